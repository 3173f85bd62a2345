/*
 * Registers the "settings" command group, whose two window commands each press one booth control.
 * "save" presses the copy-to-PC control with nothing more to pass. "load" presses the
 * copy-to-booth control and passes the chosen file's normalised absolute path along with it.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "apps/orbctl/orbctl.h"
#include "panel/control_ids.h"
#include "protocol/platform.h"

void AddSettingsCommands(CLI::App& app) {
    CLI::App* settings = app.add_subcommand("settings", "Copy the booth's system settings to a file and back");
    // Exactly one of save or load must follow "settings".
    settings->require_subcommand(1);
    AddWindowCommand(
        *settings, "save", "Store the booth's settings in SystemSettings (\"Copy Settings from ORB-LB to PC\")",
        nullptr,
        [](OrbctlContext& context) { return PressControls(context, {std::to_string(kControlCopySettingsToPc)}, {}); });

    // Shared because the option writes into it while parsing, and the action's copied closure
    // reads it later.
    auto file = std::make_shared<std::string>();
    // AddWindowCommand fills this through the pointer, so the FILE option can be attached after it
    // returns.
    CLI::App* load = nullptr;
    AddWindowCommand(
        *settings, "load",
        "Write a settings file into the booth and reboot it (\"Copy Settings from PC to ORB-LB\"); "
        "the question is answered No unless --yes",
        &load, [file](OrbctlContext& context) {
            // A file dialog answers with the full path.
            return PressControls(
                context, {std::to_string(kControlCopySettingsToBooth)},
                {platform::PathText(std::filesystem::absolute(platform::FilePath(*file)).lexically_normal())});
        });
    // CLI::ExistingFile rejects a missing path while parsing, before any window is touched.
    load->add_option("FILE", *file, "The settings file (.dat)")->required()->check(CLI::ExistingFile);
    // The window's global --yes may also follow the command.
    settings->fallthrough();
    load->fallthrough();
}
