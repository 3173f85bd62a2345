#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "device/booth_device.h"
#include "device/edition.h"
#include "device/lcd_picture.h"

// orbctl's exit status, for every command: the action ended with an information box or none;
// a box with the stop icon was shown (an error, or a check that failed); a usage error, or no
// booth to act on.
constexpr int kExitOk = 0;
constexpr int kExitStopShown = 1;
constexpr int kExitUsage = 2;

// What every orbctl command gets: the options common to all and the one device.
struct OrbctlContext {
    Edition edition = Edition::OrbRemote;
    std::string folder;  // stands for programFolder; ends in a separator
    bool yes = false;    // questions are answered Yes
    bool open = false;   // the window's viewer opens files instead of printing their paths
    CBoothDevice* device = nullptr;
};

// A command's body runs after the open attempt has found a booth; it returns the exit status.
using OrbctlAction = std::function<int(OrbctlContext&)>;
// Registers a subcommand whose action runs with the booth opened.
void AddBoothCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                     OrbctlAction action);

// Registers a subcommand that stands for the window: its action makes the window's own open
// attempt and polls, so nothing is opened before it runs.
void AddWindowCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                      OrbctlAction action);

// Registers a subcommand that needs no booth: nothing is opened before its action runs.
void AddOfflineCommand(CLI::App& app, const std::string& name, const std::string& description, CLI::App** command,
                       OrbctlAction action);

// Gives a window command the --open flag: files go to the desktop's viewer.
void AddOpenFlag(CLI::App& command);

// Runs the window on the terminal and presses its controls in order (by caption or ID), the
// files answering its file dialogs; returns the exit status, stopping at the first press that
// showed a box with the stop icon.
int PressControls(OrbctlContext& context, const std::vector<std::string>& controls,
                  const std::vector<std::string>& files);

class ConsoleWindow;
// Runs the window on the terminal and presses one button, after prepare has set the window up;
// returns the exit status as PressControls does. A button the window would not let
// the user press is refused, unless mayBeDisabled.
int PressButton(OrbctlContext& context, int controlId, const std::function<void(ConsoleWindow&)>& prepare,
                bool mayBeDisabled = false);

// The window's global --yes may also follow such a command.
CLI::App* AddButtonCommand(CLI::App& app, const std::string& name, const std::string& description, OrbctlAction action);

void AddDeviceCommands(CLI::App& app);
void AddReportCommands(CLI::App& app);
void AddPanelCommands(CLI::App& app);
void AddFirmwareCommands(CLI::App& app);
void AddSettingsCommands(CLI::App& app);
void AddV21Commands(CLI::App& app);
void AddTraceCommands(CLI::App& app);
void AddHistoryCommand(CLI::App& app);

// Prints an LCD picture on the terminal, two pixel rows per line.
void PrintLcd(const LcdPicture& picture);
