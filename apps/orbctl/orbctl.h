#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "device/booth_device.h"
#include "device/edition.h"

// What every orbctl command gets: the options common to all and the one device.
struct OrbctlContext {
    Edition edition = Edition::OrbRemote;
    std::string folder;  // stands for programFolder; ends in a separator
    bool yes = false;    // questions are answered Yes
    CBoothDevice* device = nullptr;
};

// A command's body runs after the open attempt has found a booth; it returns the exit status.
using OrbctlAction = std::function<int(OrbctlContext&)>;
// Registers a subcommand whose action runs with the booth opened.
void AddBoothCommand(CLI::App& app, const std::string& name, const std::string& description,
                     CLI::App** command, OrbctlAction action);

// Registers a subcommand that stands for the window: its action makes the window's own open
// attempt and polls, so nothing is opened before it runs.
void AddWindowCommand(CLI::App& app, const std::string& name, const std::string& description,
                      CLI::App** command, OrbctlAction action);

void AddDeviceCommands(CLI::App& app);
void AddReportCommands(CLI::App& app);
void AddPanelCommands(CLI::App& app);
