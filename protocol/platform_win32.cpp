#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <memory>

#include "protocol/platform.h"
#include "protocol/wide_text.h"

namespace platform {

namespace {

std::string WithoutFinalSeparator(std::string folder) {
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

std::string FolderVariable(const char* name) {
    const std::optional<std::string> value = Environment(name);
    return value ? WithoutFinalSeparator(*value) : "";
}

// Whether folder is base or lies within it, compared as Windows compares names.
bool IsWithin(const std::filesystem::path& folder, const std::string& base) {
    if (base.empty()) return false;
    const std::wstring inner = folder.lexically_normal().wstring();
    const std::wstring outer = FilePath(base).lexically_normal().wstring();
    if (inner.size() < outer.size() || ::_wcsnicmp(inner.c_str(), outer.c_str(), outer.size()) != 0) return false;
    return inner.size() == outer.size() || inner[outer.size()] == L'\\' || inner[outer.size()] == L'/';
}

}  // namespace

std::FILE* OpenFile(const std::string& utf8Name, const char* mode) {
    return ::_wfopen(FilePath(utf8Name).c_str(), Wide(mode).c_str());
}

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) return Utf8(path.substr(0, length));
        // Cut short: a path beyond MAX_PATH, in a folder with long names enabled.
        path.resize(path.size() * 2);
    }
}

std::optional<std::string> Environment(const char* name) {
    const wchar_t* value = ::_wgetenv(Wide(name).c_str());
    if (!value) return std::nullopt;
    return Utf8(value);
}

void SetEnvironment(const char* name, const std::string& value) {
    ::_wputenv_s(Wide(name).c_str(), Wide(value).c_str());
}

bool IsInstallFolder(const std::filesystem::path& absoluteFolder) {
    return IsWithin(absoluteFolder, FolderVariable("ProgramFiles")) ||
           IsWithin(absoluteFolder, FolderVariable("ProgramFiles(x86)"));
}

bool OthersMayRead(const std::string&) { return false; }

bool CanWriteInto(const std::string& folder) {
    // The folder's read-only attribute says nothing of who may make files in it: only trying does.
    wchar_t probe[MAX_PATH + 1];
    if (::GetTempFileNameW(FilePath(folder).c_str(), L"orb", 0, probe) == 0) return false;
    ::DeleteFileW(probe);
    return true;
}

std::string UserSettingsFolder() { return FolderVariable("APPDATA"); }

std::string UserDataFolder() { return FolderVariable("LOCALAPPDATA"); }

std::string LocalTimeText(std::time_t when, const char* pattern) {
    // The programs never set a locale of the desktop's: the C runtime's strftime is the C
    // locale's.
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return {text, length};
}

std::time_t UtcSeconds(std::tm utc) { return ::_mkgmtime(&utc); }

Arguments::Arguments(int, char**) {
    // argv holds the command line in the code page of the day; the wide one is what was typed.
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> wide(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                                 &::LocalFree);
    for (int i = 0; wide && i < count; ++i) texts_.push_back(Utf8(wide.get()[i]));
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

void UseUtf8Terminal() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
