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

constexpr int kExitOk = 0;
constexpr int kExitErrorShown = 1;
constexpr int kExitUsageOrNoBooth = 2;

bool Pressable(const ControlSpec& spec) {
    return spec.shown && (spec.kind == ControlKind::Button || spec.kind == ControlKind::CheckBox);
}

// A control named by its caption as the window shows it, or by its ID.
const ControlSpec* FindPressable(const std::string& name) {
    for (const ControlSpec& spec : OrbRemoteLayout().controls) {
        if (Pressable(spec) && (name == spec.caption || name == std::to_string(spec.id))) return &spec;
    }
    return nullptr;
}

int Status(OrbctlContext& context) {
    ConsoleWindow window(context);
    std::cout << window.view.Caption(kControlStatus) << "\n";
    for (const ControlSpec& spec : OrbRemoteLayout().controls) {
        if (Pressable(spec) && window.view.IsEnabled(spec.id)) {
            std::cout << spec.id << " " << window.view.Caption(spec.id) << "\n";
        }
    }
    return window.dialog.isConnected ? kExitOk : kExitUsageOrNoBooth;
}

}  // namespace

int PressControls(OrbctlContext& context, const std::vector<std::string>& controls,
                  const std::vector<std::string>& files) {
    ConsoleWindow window(context);
    window.view.QueueFiles({files.begin(), files.end()});
    for (const std::string& name : controls) {
        const ControlSpec& spec = *FindPressable(name);
        if (!window.view.IsEnabled(spec.id)) {
            std::cerr << spec.caption << " is disabled: " << window.view.Caption(kControlStatus) << "\n";
            return kExitUsageOrNoBooth;
        }
        // A click ticks or unticks a check box before its handler runs.
        if (spec.kind == ControlKind::CheckBox) window.view.SetChecked(spec.id, !window.view.IsChecked(spec.id));
        window.dialog.OnCommand(spec.id);
        if (window.view.errorShown()) return kExitErrorShown;
    }
    return kExitOk;
}

void AddPanelCommands(CLI::App& app) {
    AddWindowCommand(app, "status", "Open the booth as the window does; print the status and the enabled controls",
                     nullptr, Status);

    auto names = std::make_shared<std::vector<std::string>>();
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* press = nullptr;
    AddWindowCommand(app, "press", "Press the window's controls in order, as a user would", &press,
                     [names, files](OrbctlContext& context) { return PressControls(context, *names, *files); });
    press->add_option("CONTROL", *names, "A button or check box by its caption (\"F1\", \"Configuration  (hold)\") or ID")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& name) { return FindPressable(name) ? std::string() : "no such control: " + name; },
            "CONTROL"));
    press->add_option("--file", *files, "The file each file dialog chooses, in order (cancelled when none is left)");
    AddOpenFlag(*press);
}
