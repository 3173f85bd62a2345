// What the tests under wine cannot see from X: the dialog font's base units, and the texts of
// another program's windows.
//   window_probe units         "CX CY": the base units of 8-point "MS Sans Serif" on this screen,
//                              measured as dialog templates measure them
//   window_probe text TITLE ID the text of control ID of the window titled TITLE
// Exit status 1 when the window or the control is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

std::wstring Wide(const char* utf8) {
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), static_cast<int>(wide.size()));
    wide.pop_back();
    return wide;
}

// The height of the font's cell, and the average width of the letters A to Z and a to z
// rounded to whole pixels: what a dialog's units are a quarter and an eighth of.
int PrintBaseUnits() {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(screen, &metrics);
    const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    GetTextExtentPoint32W(screen, alphabet, 52, &extent);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    std::printf("%ld %ld\n", (extent.cx / 26 + 1) / 2, metrics.tmHeight);
    return 0;
}

int PrintText(const char* title, int controlId) {
    HWND window = FindWindowW(nullptr, Wide(title).c_str());
    HWND control = window ? GetDlgItem(window, controlId) : nullptr;
    if (!control) return 1;
    // Read from the system's copy of the text, without a message: the program's thread may be
    // busy with a long action.
    std::wstring text(GetWindowTextLengthW(control) + 1, L'\0');
    text.resize(GetWindowTextW(control, text.data(), static_cast<int>(text.size())));
    std::printf("%s\n", Utf8(text).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "units" && argc == 2) return PrintBaseUnits();
    if (command == "text" && argc == 4) return PrintText(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: window_probe units | text TITLE ID\n");
    return 2;
}
