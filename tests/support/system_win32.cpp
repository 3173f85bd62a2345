#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "tests/support/environment.h"
#include "tests/support/host_shell.h"
#include "tests/support/server_process.h"

namespace {

// A fresh wine start of a program takes far longer than a fork.
constexpr auto kStartupTimeout = std::chrono::seconds(30);

std::wstring Wide(const std::string& utf8) { return platform::FilePath(utf8).wstring(); }

// One argument as the C runtime's parser of the command line reads it back: quoted when it
// holds a blank or a quote, a quote escaped, and backslashes doubled where they precede one.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring line = Quoted(Wide(program));
    for (const std::string& argument : arguments) line += L" " + Quoted(Wide(argument));
    return line;
}

// A handle the child inherits; the parent closes its copy once the child runs.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

HANDLE NullDevice(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// A file made afresh for the child to write, inheritable.
HANDLE NewFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts program with the three standard handles given (each inheritable, each closed here);
// its process handle, or nullptr.
HANDLE Start(const std::string& program, const std::vector<std::string>& arguments, HANDLE in, HANDLE out, HANDLE err) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring line = CommandLine(program, arguments);
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    for (HANDLE handle : {in, out, err}) {
        if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    if (!started) return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

// A pipe whose reading end stays here and whose writing end the child inherits.
bool Pipe(HANDLE& reading, HANDLE& writing) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!::CreatePipe(&reading, &writing, &inherit, 0)) return false;
    ::SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    return true;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> arguments,
                             const std::string& errPath) {
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!Pipe(reading, writing)) return;
    const HANDLE err = errPath.empty() ? Inheritable(::GetStdHandle(STD_ERROR_HANDLE)) : NewFile(errPath);
    const HANDLE process = Start(program, arguments, NullDevice(GENERIC_READ), writing, err);
    child_ = reinterpret_cast<std::intptr_t>(process);
    // An anonymous pipe cannot be waited on with a time limit: look for bytes until the line
    // ends, the child leaves (the pipe breaks), or the time is up.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartupTimeout;
    while (process && std::chrono::steady_clock::now() < deadline) {
        DWORD available = 0;
        if (!::PeekNamedPipe(reading, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        char c = 0;
        DWORD read = 0;
        if (!::ReadFile(reading, &c, 1, &read, nullptr) || read != 1 || c == '\n') break;
        if (c != '\r') line += c;
    }
    ::CloseHandle(reading);
    const auto colon = line.rfind(':');
    if (line.starts_with("listening on ") && colon != std::string::npos) port_ = std::stoi(line.substr(colon + 1));
}

void ServerProcess::Stop() {
    if (child_ == 0) return;
    const HANDLE process = reinterpret_cast<HANDLE>(child_);
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    child_ = 0;
}

bool ServerProcess::Running() {
    if (child_ != 0 && ::WaitForSingleObject(reinterpret_cast<HANDLE>(child_), 0) == WAIT_OBJECT_0) {
        ::CloseHandle(reinterpret_cast<HANDLE>(child_));
        child_ = 0;
    }
    return child_ != 0;
}

Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!Pipe(reading, writing)) return {-1, "pipe failed"};
    const HANDLE process = Start(program, arguments, NullDevice(GENERIC_READ), NullDevice(GENERIC_WRITE), writing);
    std::string err;
    char buffer[256];
    for (DWORD n = 0; ::ReadFile(reading, buffer, sizeof buffer, &n, nullptr) && n > 0;) err.append(buffer, n);
    ::CloseHandle(reading);
    if (!process) return {-1, "cannot start " + program};
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    ::CloseHandle(process);
    return {static_cast<int>(status), err};
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
    // An empty value removes the variable: Windows has no variable that is set and empty.
    platform::SetEnvironment(name, value.value_or(""));
}

namespace {

// The C runtime reads TZ as a name, the hours west of UTC and a summer time's name; it knows
// nothing of the tz database.
std::string ZoneVariable(const std::string& zone) {
    const struct {
        const char* name;
        const char* variable;
    } zones[] = {
        {"UTC", "UTC0"},
        {"America/New_York", "EST5EDT"},
        {"Europe/Berlin", "CET-1CEST"},
    };
    for (const auto& z : zones) {
        if (zone == z.name) return z.variable;
    }
    throw std::invalid_argument("no TZ of the C runtime for the zone " + zone);
}

}  // namespace

LocalZone::LocalZone(const char* zone) : before_(platform::Environment("TZ")) {
    SetVariable("TZ", ZoneVariable(zone));
    ::_tzset();
}

LocalZone::~LocalZone() {
    SetVariable("TZ", before_);
    ::_tzset();
}

namespace {

// A Linux program prints nothing the test could wait on: the file it writes last says it is done.
constexpr auto kShellTimeout = std::chrono::seconds(60);

// wine's own names of a file on either side, exported by its kernel32; a Windows that is not
// wine has neither, and no build machine's shell either.
std::string UnixName(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) throw std::runtime_error("the build machine's shell is reached only under wine");
    char* name = toUnix(Wide(windowsPath).c_str());
    if (!name) throw std::runtime_error("wine has no Linux name for " + windowsPath);
    std::string text = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
}

std::wstring WindowsName(const char* unixPath) {
    using ToWindows = WCHAR*(CDECL*)(const char*);
    const auto toWindows = reinterpret_cast<ToWindows>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* name = toWindows ? toWindows(unixPath) : nullptr;
    if (!name) throw std::runtime_error(std::string("wine has no Windows name for ") + unixPath);
    std::wstring text = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
}

// A word of the shell's in single quotes, which keep everything but a single quote.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string HostShellOutput(const std::string& command) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::random_device random;
    const std::string name = "orb-shell-" + std::to_string(random()) + std::to_string(random());
    const std::string out = ShellQuoted(UnixName(platform::PathText(folder)) + "/" + name);
    const std::string part = ShellQuoted(UnixName(platform::PathText(folder)) + "/" + name + ".part");
    const std::string script =
        "PATH=/usr/local/bin:/usr/bin:/bin:$PATH; (" + command + ") >" + part + "; mv " + part + " " + out;
    const std::wstring shell = WindowsName("/bin/sh");
    std::wstring line = Quoted(L"sh") + L" -c " + Quoted(Wide(script));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        throw std::runtime_error("cannot start the build machine's shell for " + command);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    const std::filesystem::path result = folder / name;
    const auto deadline = std::chrono::steady_clock::now() + kShellTimeout;
    std::error_code error;
    while (!std::filesystem::exists(result, error)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no end of " + command);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text;
    {
        std::ifstream in(result, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(result, error);
    return text;
}

std::string HostShellWord(const std::string& path) {
    // By its folder: a file the command is still to write has no name of wine's yet.
    const std::filesystem::path file = platform::FilePath(path);
    return ShellQuoted(UnixName(platform::PathText(file.parent_path())) + "/" + platform::PathText(file.filename()));
}
