#include <iostream>
#include <memory>
#include <string>

#include "apps/orbctl/console_window.h"
#include "apps/orbctl/orbctl.h"
#include "firmware/firmware_download.h"
#include "panel/control_ids.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kProgressSteps = 10;

// One line per stage; the chunks only at every tenth of the image, so a 16 MB package
// does not flood the terminal.
class TerminalProgress : public DownloadProgress {
public:
    void BootLoaderReached(const std::string& identification) override {
        std::cout << "boot loader: " << identification << std::endl;
    }
    void ChunkSent(std::uint32_t sent, std::uint32_t total) override {
        const int step = static_cast<int>(std::uint64_t{sent} * kProgressSteps / total);
        if (step == lastStep_) return;
        lastStep_ = step;
        std::cout << "sent " << sent << " of " << total << " bytes" << std::endl;
    }
    void Programming(std::uint32_t imageLength) override {
        std::cout << "programming " << imageLength << " bytes" << std::endl;
    }
    void Restarting() override { std::cout << "restarting" << std::endl; }
    void NewFirmware(const std::string& identification) override {
        std::cout << "new identification: " << identification << std::endl;
    }

private:
    int lastStep_ = -1;
};

constexpr int kExitUsageOrNoBooth = 2;

// Presses one of the window's buttons with the file its dialog is to choose. A button the
// window would not let the user press is refused as the press command refuses it.
int PressWithFile(OrbctlContext& context, int controlId, const std::string& file, bool mayBeDisabled = false) {
    ConsoleWindow window(context);
    if (!mayBeDisabled && !window.view.IsEnabled(controlId)) {
        std::cerr << window.view.Caption(controlId) << " is disabled: " << window.view.Caption(kControlStatus) << "\n";
        return kExitUsageOrNoBooth;
    }
    TerminalProgress progress;
    window.dialog.WatchDownload(&progress);
    window.view.QueueFiles({file});
    window.dialog.OnCommand(controlId);
    return window.view.stopShown() ? kExitFailed : kExitOk;
}

// The window's global --yes may also follow the command.
CLI::App* WindowCommand(CLI::App& app, const std::string& name, const std::string& description, OrbctlAction action) {
    CLI::App* command = nullptr;
    AddWindowCommand(app, name, description, &command, std::move(action));
    command->fallthrough();
    return command;
}

}  // namespace

void AddFirmwareCommands(CLI::App& app) {
    auto package = std::make_shared<std::string>();
    WindowCommand(
        app, "firmware", "Press \"Firmware DownLoad\": load a package into the booth (needs --yes)",
        [package](OrbctlContext& context) { return PressWithFile(context, kControlFirmwareDownload, *package); })
        ->add_option("FILE", *package, "The package file (*.bin)")
        ->required();

    WindowCommand(app, "snapshot", "Press \"Snapshot\": store the booth's LCD in the folder snapshots",
                  [](OrbctlContext& context) { return PressWithFile(context, kControlSnapshot, ""); });

    auto report = std::make_shared<std::string>();
    WindowCommand(
        app, "check-report", "Press \"check report\": check a signed text report (exit 1 when corrupt)",
        [report](OrbctlContext& context) { return PressWithFile(context, kControlCheckReport, *report, true); })
        ->add_option("FILE", *report, "The report file (*.txt)")
        ->required();
}
