#pragma once

#include <iosfwd>
#include <string>

// Which booth a program reaches, decided in one place for the driver library, the clock and
// orbctl: ORB_BOOTH when it is set; otherwise the desktop user's booth file, so a program
// started from the menu reaches the lab's booth too; otherwise the default: on Linux no booth
// (the virtual booth is reached by name only, never taken for a real one), on Windows the
// maker's library beside the program.
struct BoothChoice {
    // "sim", "none", "tcp:HOST:PORT", or, from ORB_BOOTH, whatever text it holds; empty when
    // nothing names a booth or the booth file names a library.
    std::string booth;
    // The token file for a booth that asks for one; empty when none is named.
    std::string tokenFile;
    // The booth file's "library PATH": a driver library kept elsewhere than beside the program.
    std::string library;
};

// The desktop user's booth file: $XDG_CONFIG_HOME/OrbRemote/booth (an absolute XDG_CONFIG_HOME
// only), else ~/.config/OrbRemote/booth; on Windows %APPDATA%\OrbRemote\booth. Empty when none
// can be named.
std::string BoothFilePath();

// boothVariable and tokenVariable are ORB_BOOTH and ORB_BOOTH_TOKEN_FILE (null when unset).
// A booth file that cannot be understood gives "none", after one line on err (when given).
BoothChoice ChooseBooth(const char* boothVariable, const char* tokenVariable, const std::string& boothFile,
                        std::ostream* err);
// The choice of this process, from its environment.
BoothChoice ChosenBooth(std::ostream* err);

// The one line a program says when nothing names its booth: how to name one.
std::string NoBoothChosenText(const std::string& boothFile);

// The token a token file holds: its text without the line end. Raises std::runtime_error,
// naming the file, when it cannot be read or is empty.
std::string ReadToken(const std::string& path);
