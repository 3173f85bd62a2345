#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "protocol/driver_library.h"
#include "protocol/platform.h"

namespace {

// The three functions as the maker's compiler decorated them: cdecl, 32-bit pointers, int&
// passed as a pointer, bool in one byte.
constexpr const char* kOpenSymbol = "?Open@@YAHF@Z";
constexpr const char* kCommandSymbol = "?UsbCmdType1@@YA_NPAEH0AAHH@Z";
constexpr const char* kMeasureSymbol = "?Measure@@YA_N_N00FHHPAH@Z";

std::string LoadFailure(DWORD error) {
    switch (error) {
        case ERROR_MOD_NOT_FOUND:
            return "not found, or a library it needs is missing";
        case ERROR_BAD_EXE_FORMAT:
            return "not a 32-bit Windows library";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        default:
            return "Windows error " + std::to_string(error);
    }
}

template <typename Function>
Function Take(HMODULE library, const std::string& path, const char* symbol, const char* name) {
    const FARPROC found = ::GetProcAddress(library, symbol);
    if (!found) throw std::runtime_error(path + " has no " + name + " (" + symbol + ")");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

}  // namespace

const char* const kDriverLibraryFile = "USB_DLL.dll";

DriverLibrary::DriverLibrary(const std::string& path) {
    // By its full path, and with that folder searched first for the libraries it needs itself,
    // as the maker's may bring some beside it.
    std::error_code error;
    const std::filesystem::path fullPath = std::filesystem::absolute(platform::FilePath(path), error);
    const std::string full = platform::PathText(fullPath);
    const HMODULE library = ::LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        throw std::runtime_error("cannot load the driver library " + full + ": " + LoadFailure(::GetLastError()));
    }
    open_ = Take<OpenFunction>(library, full, kOpenSymbol, "Open");
    command_ = Take<CommandFunction>(library, full, kCommandSymbol, "UsbCmdType1");
    measure_ = Take<MeasureFunction>(library, full, kMeasureSymbol, "Measure");
}
