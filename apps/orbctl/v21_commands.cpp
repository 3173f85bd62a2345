/*
 * Adds three top-level button commands that work only under the OrbRemote21 edition: short-report,
 * lamp-test and send. Each action is wrapped by InOrbRemote21, which exits with a usage error
 * under any other edition before any button is pressed. PressButton receives a callback with the
 * ConsoleWindow. short-report passes an empty one, lamp-test attaches a terminal progress printer
 * to the window's dialog, and send sets the hidden input's caption to the text.
 */
#include <iostream>
#include <memory>
#include <string>

#include "apps/orbctl/console_window.h"
#include "apps/orbctl/orbctl.h"
#include "panel/control_ids.h"
#include "v21/lamp_test.h"

namespace {

// One line as each lamp and each dimmer step begins; the waits between them stay quiet.
class TerminalLampProgress : public LampTestProgress {
public:
    // std::endl flushes, so each stage appears as it begins while the long test runs.
    void StageBegins(const LampTestStatus& status) override { std::cout << LampTestStatusText(status) << std::endl; }
    void Waiting(const LampTestStatus&) override {}
};

// The text reports and the text input exist in OrbRemote21's window only.
OrbctlAction InOrbRemote21(const std::string& name, OrbctlAction action) {
    // The name and the action are captured by value because the returned action outlives this
    // call.
    return [name, action = std::move(action)](OrbctlContext& context) {
        // Checked when the command runs, after --edition has been parsed.
        if (context.edition != Edition::OrbRemote21) {
            std::cerr << name << " is a command of OrbRemote21: give --edition 2.1\n";
            return kExitUsage;
        }
        return action(context);
    };
}

}  // namespace

void AddV21Commands(CLI::App& app) {
    AddButtonCommand(app, "short-report",
                     "Press \"Short report\": write the signed short report into the working folder (2.1)",
                     InOrbRemote21("short-report", [](OrbctlContext& context) {
                         return PressButton(context, kControlShortReport, [](ConsoleWindow&) {});
                     }));

    AddButtonCommand(app, "lamp-test",
                     "Press \"Lamp report\": run the nine-minute lamp test to a signed lamp report (2.1, needs --yes)",
                     InOrbRemote21("lamp-test", [](OrbctlContext& context) {
                         // A local of this action, so the pointer given to WatchLampTest is valid
                         // only until PressButton returns.
                         TerminalLampProgress progress;
                         return PressButton(context, kControlLampReport,
                                            [&](ConsoleWindow& window) { window.dialog.WatchLampTest(&progress); });
                     }));

    // Shared so that the parsed TEXT is still there when the action runs after parsing.
    auto text = std::make_shared<std::string>();
    AddButtonCommand(app, "send", "Type TEXT into the hidden text input and press \"send\" (2.1)",
                     InOrbRemote21("send",
                                   [text](OrbctlContext& context) {
                                       return PressButton(context, kControlSend, [text](ConsoleWindow& window) {
                                           // The text goes into the input through its caption,
                                           // which the window reads when "send" is pressed.
                                           window.view.SetCaption(kControlTextInput, *text);
                                       });
                                   }))
        ->add_option("TEXT", *text, "The text for the booth")
        ->required();
}
