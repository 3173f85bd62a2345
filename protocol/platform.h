#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the operating system spells differently below the window, each said once: the POSIX half
// in platform_posix.cpp, the Windows half in platform_win32.cpp. Texts and paths are UTF-8
// inside the programs; the Windows half turns them into the wide characters its calls take, so a
// lab's folder "C:\Prüfstand\OrbRemote" works for every file.
namespace platform {

// A UTF-8 path as the file system library takes it, and back. (A path made from a plain
// std::string reads it in the Windows code page, not UTF-8.)
inline std::filesystem::path FilePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// std::fopen for a UTF-8 name. Every file is opened in binary mode ("b" in mode), so a report's
// bytes are the same on both systems.
std::FILE* OpenFile(const std::string& utf8Name, const char* mode);

// The running program's own file, absolute; empty when the system cannot tell.
std::string ProgramFile();

// An environment variable's value in UTF-8; nothing when it is unset.
std::optional<std::string> Environment(const char* name);
// Sets it for this process and the programs it starts.
void SetEnvironment(const char* name, const std::string& value);

// Whether the program's folder is one where programs are installed, which keeps no user's
// files even when the user may write there: /usr and /opt; Program Files.
bool IsInstallFolder(const std::filesystem::path& absoluteFolder);
// Whether this process may make a file in the existing folder.
bool CanWriteInto(const std::string& folder);
// Whether users other than the file's owner may read it: its group or everyone. Windows keeps
// who may read a file in a list this does not read: false there.
bool OthersMayRead(const std::string& file);

// The folders of each user's own files, without a final separator; empty when none can be
// named. Settings: $XDG_CONFIG_HOME or ~/.config; %APPDATA%. Data: $XDG_DATA_HOME or
// ~/.local/share; %LOCALAPPDATA%.
std::string UserSettingsFolder();
std::string UserDataFolder();

// The computer's local time, through a strftime pattern in the C locale, whatever the desktop's
// language: the files carry English month names and plain digits.
std::string LocalTimeText(std::time_t when, const char* pattern);
// timegm: the seconds since 1970 of a broken-down UTC time.
std::time_t UtcSeconds(std::tm utc);

// The command line as UTF-8, for a parser that takes argc and argv.
class Arguments {
public:
    Arguments(int argc, char** argv);
    int count() const { return static_cast<int>(pointers_.size()) - 1; }
    char** values() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;  // into texts_, ending with null as argv does
};

// Makes the terminal show UTF-8 as such: a path with "ü" prints as it is.
void UseUtf8Terminal();

}  // namespace platform
