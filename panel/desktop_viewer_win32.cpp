#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "panel/desktop_viewer.h"
#include "protocol/platform.h"

// The shell answers at once: it has found the file's handler and started it, or said why not.
bool OpenWithDesktopHandler(const std::string& path, int) {
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", platform::FilePath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Above 32 is success, as the shell has said since its first version.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
