/*
 * Implements the window commands status and press, plus PressControls and PressButton, which other
 * command files use to drive a ConsoleWindow. Each call builds a fresh window; its constructor
 * makes the open attempt and the first polls. It then checks that the control can be pressed and
 * is enabled, and calls OnCommand. A stop box gives kExitStopShown, and an unknown or disabled
 * control gives kExitUsage.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/orbctl/console_window.h"
#include "apps/orbctl/orbctl.h"
#include "panel/console_view.h"
#include "panel/control_ids.h"
#include "panel/orb_remote_dlg.h"
#include "panel/window_layout.h"

namespace {

// Only shown buttons and check boxes can be pressed; other kinds, and hidden controls, cannot be
// named.
bool Pressable(const ControlEntry& entry) {
    return entry.shown && (entry.kind == ControlKind::Button || entry.kind == ControlKind::CheckBox);
}

// A control named by its caption as the edition's window shows it, or by its ID.
const ControlEntry* FindPressable(const WindowLayout& layout, const std::string& name) {
    // The first match in layout order wins, whether the name matches a caption or an ID.
    for (const ControlEntry& entry : layout.controls) {
        if (Pressable(entry) && (name == entry.caption || name == std::to_string(entry.id))) return &entry;
    }
    return nullptr;
}

// Prints the status caption, then the ID and caption of each enabled pressable control. It exits
// with kExitOk only when the dialog reports a connection, otherwise with kExitUsage.
int Status(OrbctlContext& context) {
    ConsoleWindow window(context);
    std::cout << window.view.Caption(kControlStatus) << "\n";
    for (const ControlEntry& entry : LayoutOf(context.edition).controls) {
        if (Pressable(entry) && window.view.IsEnabled(entry.id)) {
            std::cout << entry.id << " " << window.view.Caption(entry.id) << "\n";
        }
    }
    return window.dialog.isConnected ? kExitOk : kExitUsage;
}

}  // namespace

int PressControls(OrbctlContext& context, const std::vector<std::string>& controls,
                  const std::vector<std::string>& files) {
    ConsoleWindow window(context);
    // Files are queued once for the whole sequence; each file dialog takes the next one.
    window.view.QueueFiles({files.begin(), files.end()});
    for (const std::string& name : controls) {
        // Looked up again in the chosen edition's layout, because the parse-time check accepts the
        // controls of either window.
        const ControlEntry* found = FindPressable(LayoutOf(context.edition), name);
        if (!found) {
            std::cerr << "no such control in this edition's window: " << name << "\n";
            return kExitUsage;
        }
        const ControlEntry& entry = *found;
        if (!window.view.IsEnabled(entry.id)) {
            std::cerr << entry.caption << " is disabled: " << window.view.Caption(kControlStatus) << "\n";
            return kExitUsage;
        }
        // A click ticks or unticks a check box before its handler runs.
        if (entry.kind == ControlKind::CheckBox) window.view.SetChecked(entry.id, !window.view.IsChecked(entry.id));
        window.dialog.OnCommand(entry.id);
        // Stops at the first press that showed a stop box, and later controls are not pressed.
        if (window.view.stopShown()) return kExitStopShown;
    }
    return kExitOk;
}

int PressButton(OrbctlContext& context, int controlId, const std::function<void(ConsoleWindow&)>& prepare,
                bool mayBeDisabled) {
    ConsoleWindow window(context);
    if (!mayBeDisabled && !window.view.IsEnabled(controlId)) {
        std::cerr << window.view.Caption(controlId) << " is disabled: " << window.view.Caption(kControlStatus) << "\n";
        return kExitUsage;
    }
    // prepare runs before OnCommand, so queued files and attached progress are in place when the
    // button's handler asks for them.
    prepare(window);
    window.dialog.OnCommand(controlId);
    return window.view.stopShown() ? kExitStopShown : kExitOk;
}

void AddPanelCommands(CLI::App& app) {
    AddWindowCommand(app, "status", "Open the booth as the window does; print the status and the enabled controls",
                     nullptr, Status);

    // Shared with the action so that the values parsed into the options are the ones pressed.
    auto names = std::make_shared<std::vector<std::string>>();
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* press = nullptr;
    AddWindowCommand(app, "press", "Press the window's controls in order, as a user would", &press,
                     [names, files](OrbctlContext& context) { return PressControls(context, *names, *files); });
    press
        ->add_option("CONTROL", *names,
                     "A button or check box by its caption (\"F1\", \"Configuration  (hold)\") or ID")
        ->required()
        ->check(CLI::Validator(
            // The edition is not known yet while arguments are checked: either window's controls pass.
            [](const std::string& name) {
                const bool known = FindPressable(OrbRemoteLayout(), name) || FindPressable(OrbRemote21Layout(), name);
                return known ? std::string() : "no such control: " + name;
            },
            "CONTROL"));
    // When the queue runs out, the next file dialog is cancelled.
    press->add_option("--file", *files, "The file each file dialog chooses, in order (cancelled when none is left)");
    AddOpenFlag(*press);
}
