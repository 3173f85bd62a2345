/*
 * Registers the window commands firmware, snapshot and check-report. Each one presses one of the
 * window's buttons through PressButton. Before the press, it queues the file the button's dialog
 * will receive and attaches a TerminalProgress that prints the download stages. snapshot queues an
 * empty name. check-report is pressed even when the window shows the button disabled.
 */
#include <iostream>
#include <memory>
#include <string>

#include "apps/orbctl/console_window.h"
#include "apps/orbctl/orbctl.h"
#include "firmware/firmware_download.h"
#include "panel/control_ids.h"

namespace {

constexpr int kProgressSteps = 10;

// One line per stage; the chunks only at every tenth of the image, so a 16 MB package
// does not flood the terminal.
class TerminalProgress : public DownloadProgress {
public:
    void BootLoaderReached(const std::string& identification) override {
        std::cout << "boot loader: " << identification << std::endl;
    }
    void ChunkSent(std::uint32_t sent, std::uint32_t total) override {
        // The step runs from 0 at the start to kProgressSteps at the end. The product is widened
        // to 64 bits so that sent times 10 cannot wrap. For example, 1,600,000 of 16,000,000 bytes
        // gives step 1.
        const int step = static_cast<int>(std::uint64_t{sent} * kProgressSteps / total);
        // Only the first chunk that enters a new tenth prints. lastStep_ starts at -1, so the
        // first chunk always prints.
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

// Presses one of the window's buttons with the file its dialog is to choose.
int PressWithFile(OrbctlContext& context, int controlId, const std::string& file, bool mayBeDisabled = false) {
    // The window, and with it the dialog holding &progress, is created and destroyed inside
    // PressButton, so progress outlives every use of it.
    TerminalProgress progress;
    return PressButton(
        context, controlId,
        [&](ConsoleWindow& window) {
            window.dialog.WatchDownload(&progress);
            window.view.QueueFiles({file});
        },
        mayBeDisabled);
}

}  // namespace

void AddFirmwareCommands(CLI::App& app) {
    // A shared pointer so that the FILE option fills the string the action reads when it runs.
    auto package = std::make_shared<std::string>();
    AddButtonCommand(
        app, "firmware", "Press \"Firmware DownLoad\": load a package into the booth (needs --yes)",
        [package](OrbctlContext& context) { return PressWithFile(context, kControlFirmwareDownload, *package); })
        ->add_option("FILE", *package, "The package file (*.bin)")
        ->required();

    // The snapshot button's dialog is given an empty file name.
    AddButtonCommand(app, "snapshot", "Press \"Snapshot\": store the booth's LCD in the folder snapshots",
                     [](OrbctlContext& context) { return PressWithFile(context, kControlSnapshot, ""); });

    auto report = std::make_shared<std::string>();
    AddButtonCommand(
        app, "check-report", "Press \"check report\": check a signed text report (exit 1 when corrupt)",
        [report](OrbctlContext& context) { return PressWithFile(context, kControlCheckReport, *report, true); })
        ->add_option("FILE", *report, "The report file (*.txt)")
        ->required();
}
