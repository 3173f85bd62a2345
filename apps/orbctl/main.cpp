/*
 * orbctl's entry point, plus the registration helpers the command files call. A subcommand's
 * callback only stores its action in pendingAction, and offline and window commands also clear
 * pendingOpens. main then parses the arguments, sets ORB_BOOTH and fills the shared context with
 * the edition and folder. RunPending runs the stored action once, first opening a CBoothDevice for
 * booth commands. Parse errors exit with kExitUsage, and other exceptions exit with
 * kExitStopShown.
 */
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "apps/orbctl/orbctl.h"
#include "device/clock.h"
#include "device/device_error.h"
#include "device/program_driver.h"
#include "panel/console_view.h"
#include "panel/window_layout.h"
#include "protocol/platform.h"

namespace {

// File-scope state shared between the subcommand callbacks, which run during parsing, and
// RunPending, which runs after it. pendingOpens starts true, so booth commands open the device
// unless an offline or window command clears it.
OrbctlContext context;
OrbctlAction pendingAction;
bool pendingOpens = true;

// The program's folder with a trailing '/', or "./" when the program file cannot be found.
std::string ExecutableFolder() {
    const std::string program = platform::ProgramFile();
    if (program.empty()) return "./";
    return platform::PathText(platform::FilePath(program).parent_path()) + "/";
}

// The device lives on this stack frame, and context.device points at it only while the action
// runs. A failed open prints the edition's not-connected text and gives kExitUsage. A DeviceError
// thrown by the action gives kExitStopShown.
int RunPending() {
    if (!pendingOpens) return pendingAction(context);
    CBoothDevice device(ProgramDriver(), ProgramClock(), context.edition);
    context.device = &device;
    if (!device.TryOpen()) {
        std::cerr << LayoutOf(context.edition).connection.NotConnectedText() << "\n";
        return kExitUsage;
    }
    try {
        return pendingAction(context);
    } catch (const DeviceError& error) {
        std::cerr << TerminalText(error.text()) << "\n";
        return kExitStopShown;
    }
}

}  // namespace

void AddBoothCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                     OrbctlAction action) {
    CLI::App* sub = app.add_subcommand(name, description);
    // CLI11 runs this after parsing selects the subcommand, so the action is only stored here; it
    // runs later in RunPending.
    sub->callback([action = std::move(action)] { pendingAction = action; });
    if (command) *command = sub;
}

void AddOfflineCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                       OrbctlAction action) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->callback([action = std::move(action)] {
        pendingAction = action;
        pendingOpens = false;
    });
    if (command) *command = sub;
}

void AddWindowCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                      OrbctlAction action) {
    // The window makes its own open attempt when its action starts it.
    AddOfflineCommand(app, name, description, command, std::move(action));
}

CLI::App* AddButtonCommand(CLI::App& app, const std::string& name, const std::string& description,
                           OrbctlAction action) {
    CLI::App* command = nullptr;
    AddWindowCommand(app, name, description, &command, std::move(action));
    command->fallthrough();
    return command;
}

void AddOpenFlag(CLI::App& command) {
    // Writes straight into the global context, so the choice is in place before any action reads
    // it.
    command.add_flag("--open", context.open, "Open files in the desktop's viewer instead of printing their paths");
}

// Anything but a booth's failure (a file system refusing, memory running out) still ends
// with a message, not an abort.
int main(int argc, char** argv) try {
    platform::UseUtf8Terminal();
    CLI::App app{"orbctl: the ORB-LB light booth from the command line"};
    // Parsing fails without a subcommand. "report" also requires one of its own, so pendingAction
    // is always set when RunPending runs.
    app.require_subcommand(1);
    std::string edition = "4.2";
    std::string folder;
    app.add_option("--edition", edition, "Which program to act as")->check(CLI::IsMember({"4.2", "2.1"}));
    app.add_option("--dir", folder,
                   "Program folder (reports, logos, snapshots); default: orbctl's own. Files go to "
                   "$XDG_DATA_HOME/OrbRemote instead when it cannot be written");
    app.add_flag("--yes", context.yes, "Answer the window's questions with Yes instead of No");
    std::string booth;
    app.add_option("--booth", booth,
                   "The booth to reach, as ORB_BOOTH names it: sim, none or tcp:HOST:PORT (default: ORB_BOOTH, "
                   "else the booth file in $XDG_CONFIG_HOME/OrbRemote, else none)");
    AddDeviceCommands(app);
    AddReportCommands(app);
    AddPanelCommands(app);
    AddFirmwareCommands(app);
    AddSettingsCommands(app);
    AddV21Commands(app);
    AddTraceCommands(app);
    AddHistoryCommand(app);
    try {
        platform::Arguments arguments(argc, argv);
        app.parse(arguments.count(), arguments.values());
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        // A help request gives kExitOk, and any other parse error gives kExitUsage.
        return code == 0 ? kExitOk : kExitUsage;
    }
    // The driver library and the clock read the choice when they first need it, which is later.
    if (!booth.empty()) platform::SetEnvironment("ORB_BOOTH", booth);
    context.edition = edition == "2.1" ? Edition::OrbRemote21 : Edition::OrbRemote;
    context.folder = folder.empty() ? ExecutableFolder() : folder;
    // Either separator counts, so a Windows-style folder is not given a second separator.
    if (context.folder.back() != '/' && context.folder.back() != '\\') context.folder += '/';
    return RunPending();
} catch (const std::exception& error) {
    std::cerr << "orbctl: " << error.what() << "\n";
    // Unlike the other two programs, an unexpected failure here exits with kExitStopShown, not
    // kExitUsage.
    return kExitStopShown;
}
