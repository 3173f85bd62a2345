/*
 * Implements the platform.h calls for POSIX, passing UTF-8 names and arguments to the system
 * unchanged as bytes. The user folders follow the XDG base directory rules and accept only
 * absolute variables.
 */
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "protocol/platform.h"

namespace platform {

namespace {

// Relative values are not valid in the XDG variables and are ignored, as other programs do.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

std::string WithoutFinalSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// An XDG base folder: the variable when it is absolute, else ~/fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
    if (std::string folder = AbsoluteVariable(variable); !folder.empty()) return WithoutFinalSeparator(folder);
    const std::string home = AbsoluteVariable("HOME");
    // For example, XDG_CONFIG_HOME unset and HOME=/home/u/ give /home/u/.config; without an
    // absolute HOME the result is empty.
    return home.empty() ? "" : WithoutFinalSeparator(home) + "/" + fallback;
}

}  // namespace

std::FILE* OpenFile(const std::string& utf8Name, const char* mode) { return std::fopen(utf8Name.c_str(), mode); }

std::string ProgramFile() {
    std::error_code error;
    // On Linux /proc/self/exe links to the running program's file; without /proc the read fails
    // and the result is empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? "" : program.string();
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return value;
}

void SetEnvironment(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

bool IsInstallFolder(const std::filesystem::path& absoluteFolder) {
    const std::filesystem::path folder = absoluteFolder.lexically_normal();
    auto part = folder.begin();
    // The first element is the root "/", so the second names the top folder: /opt/app and
    // /usr/lib/x give true, / and /home/usr give false.
    if (part == folder.end() || ++part == folder.end()) return false;
    return *part == "usr" || *part == "opt";
}

bool CanWriteInto(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

bool OthersMayRead(const std::string& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

std::string UserSettingsFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

std::string LocalTimeText(std::time_t when, const char* pattern) {
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    // strftime_l returns 0 when the text would not fit in 128 bytes, which gives an empty string.
    const std::size_t length = strftime_l(text, sizeof text, pattern, &local, english);
    return {text, length};
}

std::time_t UtcSeconds(std::tm utc) { return timegm(&utc); }

Arguments::Arguments(int argc, char** argv) : texts_(argv, argv + argc) {
    // Each pointer points into a string of texts_, which is not changed afterwards, so the
    // pointers stay valid.
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

void UseUtf8Terminal() {}

}  // namespace platform
