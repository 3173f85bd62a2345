#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "apps/orbctl/orbctl.h"
#include "device/clock.h"
#include "device/device_error.h"
#include "device/usb_driver.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsageOrNoBooth = 2;

OrbctlContext context;
OrbctlAction pendingAction;

std::string ExecutableFolder() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return path.parent_path().string() + "/";
}

// Failure texts stack their lines with "\r\n"; a terminal wants plain line ends.
std::string TerminalLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

int RunPending() {
    CBoothDevice device(LibraryDriver(), RealClock(), context.edition);
    context.device = &device;
    if (!device.TryOpen()) {
        std::cerr << (context.edition == Edition::OrbRemote ? "ORB-LB is not connected" : "ORB4 is not connected")
                  << "\n";
        return kExitUsageOrNoBooth;
    }
    try {
        return pendingAction(context);
    } catch (const DeviceError& error) {
        std::cerr << TerminalLines(error.text()) << "\n";
        return kExitFailure;
    }
}

}  // namespace

void AddBoothCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                     OrbctlAction action) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->callback([action] { pendingAction = action; });
    if (command) *command = sub;
}

int main(int argc, char** argv) {
    CLI::App app{"orbctl: the ORB-LB light booth from the command line"};
    app.require_subcommand(1);
    std::string edition = "4.2";
    std::string folder;
    app.add_option("--edition", edition, "Which program to act as")->check(CLI::IsMember({"4.2", "2.1"}));
    app.add_option("--dir", folder, "Program folder (reports, logos, snapshots); default: orbctl's own");
    AddDeviceCommands(app);
    AddReportCommands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUsageOrNoBooth;
    }
    context.edition = edition == "2.1" ? Edition::OrbRemote21 : Edition::OrbRemote;
    context.folder = folder.empty() ? ExecutableFolder() : folder;
    if (context.folder.back() != '/') context.folder += '/';
    return RunPending();
}
