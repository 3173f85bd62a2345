#pragma once

#include <string>

#include "protocol/wire_protocol.h"

// Which booth a program reaches, decided in one place for the driver library, the clock and
// orbctl: ORB_BOOTH when it is set; otherwise the desktop user's booth file, so a program
// started from the menu reaches the lab's booth too; otherwise the default: on Linux no booth
// (the virtual booth is reached by name only, never taken for a real one), on Windows the
// maker's library beside the program.
struct BoothChoice {
    enum class Kind {
        // Nothing names a booth: the platform's default.
        Unnamed,
        // "sim": the virtual booth in-process.
        Virtual,
        // "none".
        None,
        // "tcp:HOST:PORT": a booth served by another process.
        Tcp,
        // The booth file's "library PATH": a driver library kept elsewhere than beside the program.
        Library,
        // No booth, for a reason the one line in problem gives.
        NotUnderstood,
    };
    Kind kind = Kind::Unnamed;
    wire::Endpoint endpoint;
    // The token file for a booth that asks for one; empty when none is named.
    std::string tokenFile;
    std::string library;
    std::string problem;
};

// The desktop user's booth file: $XDG_CONFIG_HOME/OrbRemote/booth (an absolute XDG_CONFIG_HOME
// only), else ~/.config/OrbRemote/booth; on Windows %APPDATA%\OrbRemote\booth. Empty when none
// can be named.
std::string BoothFilePath();

// boothVariable and tokenVariable are ORB_BOOTH and ORB_BOOTH_TOKEN_FILE (null when unset).
BoothChoice ChooseBooth(const char* boothVariable, const char* tokenVariable, const std::string& boothFile);
// The choice of this process, from its environment.
BoothChoice ChosenBooth();

// The one line a program says when nothing names its booth: how to name one.
std::string NoBoothChosenText(const std::string& boothFile);

// The token a token file holds: its text without the line end. Raises std::runtime_error,
// naming the file, when it cannot be read or is empty.
std::string ReadToken(const std::string& path);
