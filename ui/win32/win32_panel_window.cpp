#include "ui/win32/win32_panel_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "device/data_folder.h"
#include "panel/desktop_viewer.h"
#include "panel/lcd_mirror.h"
#include "protocol/wide_text.h"
#include "ui/win32/dialog_template.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr int kIconResource = 128;
constexpr int kStandardDpi = 96;

// The system menu's own commands keep their low four bits for Windows, so its entries count
// in steps of 16: About is 16, the layout's entries follow from 32.
constexpr WPARAM kAboutCommand = 16;
constexpr WPARAM kFirstMenuCommand = 32;
constexpr WPARAM kMenuCommandStep = 16;
constexpr WPARAM kSystemCommandMask = 0xFFF0;

constexpr const char* kAboutEntry = "&About OrbRemote...";
constexpr const char* kAboutTitle = "About OrbRemote";
constexpr int kAboutIcon = 100;  // the About box's icon control

// The window's edits hold what was typed to the booth since start. The dialog selects an
// edit's whole text when it gives it the focus back (after a message box, on reactivation), and
// the next character would then replace it all.
LRESULT CALLBACK KeepSelection(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    return message == WM_GETDLGCODE ? result & ~DLGC_HASSETSEL : result;
}

// Windows 10 gives each monitor its own DPI; earlier systems have one for the whole screen.
UINT DpiOf(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow) return dpiForWindow(window);
    HDC screen = GetDC(window);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(window, screen);
    return static_cast<UINT>(dpi);
}

// An icon of the program's at the size the system asks for.
HICON ProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

// The common dialog's filter: the window's "a|b|c|d||" with its bars as NULs.
std::wstring FilterList(const std::string& filter) {
    std::wstring list = Wide(filter);
    std::ranges::replace(list, L'|', L'\0');
    return list;
}

INT_PTR CALLBACK AboutProc(HWND about, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageW(about, kAboutIcon, STM_SETICON, static_cast<WPARAM>(lParam), 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(about, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

Win32PanelWindow::Win32PanelWindow(const WindowLayout& layout, std::string programFolder)
    : layout_(layout), programFolder_(std::move(programFolder)) {}

Win32PanelWindow::~Win32PanelWindow() {
    for (HBITMAP picture : pictures_) DeleteObject(picture);
    if (largeIcon_) DestroyIcon(largeIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void Win32PanelWindow::RunModal(PanelEvents& events) {
    // The manifest asks for the common controls of version 6, which draw in the system's style.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    events_ = &events;
    const DialogTemplate dialog = MainWindowTemplate(layout_);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.data(), nullptr, &DialogProc,
                            reinterpret_cast<LPARAM>(this));
    events_ = nullptr;
    dialog_ = nullptr;
}

INT_PTR CALLBACK Win32PanelWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* window = reinterpret_cast<Win32PanelWindow*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        window->dialog_ = dialog;
        window->OnInitDialog();
        // The logic has put the focus where it belongs.
        return FALSE;
    }
    auto* window = reinterpret_cast<Win32PanelWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return window ? window->OnMessage(message, wParam) : FALSE;
}

void Win32PanelWindow::OnInitDialog() {
    if (HMENU menu = GetSystemMenu(dialog_, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        WPARAM command = kFirstMenuCommand;
        for (const MenuEntry& entry : layout_.menu) {
            AppendMenuW(menu, MF_STRING, command, Wide(entry.caption).c_str());
            command += kMenuCommandStep;
        }
        AppendMenuW(menu, MF_STRING, kAboutCommand, Wide(kAboutEntry).c_str());
    }
    largeIcon_ = ProgramIcon(SM_CXICON, SM_CYICON);
    smallIcon_ = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_));
    SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    for (const ControlEntry& entry : layout_.controls) {
        if (entry.kind == ControlKind::Edit) SetWindowSubclass(Control(entry.id), &KeepSelection, 0, 0);
        if (entry.kind != ControlKind::Picture) continue;
        // A missing bitmap leaves the control empty.
        const std::wstring file = Wide(LogoPath(programFolder_, entry.caption));
        auto* picture = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (!picture) continue;
        pictures_.push_back(picture);
        SendDlgItemMessageW(dialog_, entry.id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    }
    Dispatch([this] { events_->OnCreate(); });
}

INT_PTR Win32PanelWindow::OnMessage(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_COMMAND:
            OnControl(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_TIMER:
            if (wParam == kPollTimer) Dispatch([this] { events_->OnTimer(); });
            return TRUE;
        case WM_SYSCOMMAND:
            return OnSystemCommand(wParam);
        case WM_SETCURSOR:
            if (!waitCursor_) return FALSE;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default:
            return FALSE;
    }
}

void Win32PanelWindow::OnControl(int controlId, int notification) {
    // Escape and the close box end the program; the hidden OK button plays no part.
    if (controlId == IDCANCEL) {
        EndDialog(dialog_, IDCANCEL);
        return;
    }
    const ControlEntry* entry = layout_.Find(controlId);
    if (!entry) return;
    const bool pressed =
        notification == BN_CLICKED && (entry->kind == ControlKind::Button || entry->kind == ControlKind::CheckBox);
    const bool edited = notification == EN_CHANGE && entry->kind == ControlKind::Edit && !settingText_;
    if (pressed || edited) Dispatch([&] { events_->OnCommand(controlId); });
}

bool Win32PanelWindow::OnSystemCommand(WPARAM command) {
    const WPARAM id = command & kSystemCommandMask;
    if (id == kAboutCommand) {
        ShowAbout();
        return true;
    }
    if (id < kFirstMenuCommand) return false;
    const std::size_t index = (id - kFirstMenuCommand) / kMenuCommandStep;
    if (index >= layout_.menu.size()) return false;
    Dispatch([&] { events_->OnCommand(layout_.menu[index].commandId); });
    return true;
}

void Win32PanelWindow::Dispatch(const std::function<void()>& call) {
    ++dispatchDepth_;
    call();
    // Message boxes run their own dispatches; only the outermost one ends the wait.
    if (--dispatchDepth_ == 0 && waitCursor_) {
        waitCursor_ = false;
        // A move to where the mouse is lets the control under it set its own cursor again.
        POINT where;
        if (GetCursorPos(&where)) SetCursorPos(where.x, where.y);
    }
}

void Win32PanelWindow::SetCaption(int controlId, const std::string& text) {
    if (Caption(controlId) == text) return;
    settingText_ = true;
    SetWindowTextW(Control(controlId), Wide(text).c_str());
    settingText_ = false;
}

std::string Win32PanelWindow::Caption(int controlId) const {
    HWND control = Control(controlId);
    std::wstring text(GetWindowTextLengthW(control) + 1, L'\0');
    text.resize(GetWindowTextW(control, text.data(), static_cast<int>(text.size())));
    return Utf8(text);
}

void Win32PanelWindow::SetEnabled(int controlId, bool enabled) { EnableWindow(Control(controlId), enabled); }

bool Win32PanelWindow::IsEnabled(int controlId) const { return IsWindowEnabled(Control(controlId)); }

void Win32PanelWindow::SetChecked(int controlId, bool checked) {
    if (IsChecked(controlId) != checked) CheckDlgButton(dialog_, controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32PanelWindow::IsChecked(int controlId) const { return IsDlgButtonChecked(dialog_, controlId) == BST_CHECKED; }

// Straight to the control, hidden or not: the relay for typing is a hidden edit.
void Win32PanelWindow::SetFocus(int controlId) { ::SetFocus(Control(controlId)); }

void Win32PanelWindow::DrawLcd(const LcdPicture& picture) {
    // Each LCD pixel is 3 x 3 device pixels at 100 %, and a whole multiple of that on a screen
    // of higher DPI: a fraction would smear the booth's pixels.
    const int scale = std::max(1, static_cast<int>(DpiOf(dialog_)) / kStandardDpi);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kLcdWidth;
    info.bmiHeader.biHeight = -kLcdHeight;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // A 24-bit DIB stores blue, green, red; a row of 240 pixels needs no padding.
    LcdPicture bits = picture;
    for (std::size_t i = 0; i < bits.size(); i += 3) std::swap(bits[i], bits[i + 2]);
    HDC client = GetDC(dialog_);
    StretchDIBits(client, kLcdAreaX * scale, kLcdAreaY * scale, kLcdAreaWidth * scale, kLcdAreaHeight * scale, 0, 0,
                  kLcdWidth, kLcdHeight, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(dialog_, client);
}

Rgb Win32PanelWindow::BackgroundPixel() {
    HDC client = GetDC(dialog_);
    COLORREF colour = GetPixel(client, 0, 0);
    ReleaseDC(dialog_, client);
    // No pixel to read while the window is minimized: the dialog's face colour is what it shows.
    if (colour == CLR_INVALID) colour = GetSysColor(COLOR_3DFACE);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

MessageAnswer Win32PanelWindow::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                            MessageButtons buttons) {
    const UINT style = (icon == MessageIcon::Stop ? MB_ICONSTOP : MB_ICONINFORMATION) |
                       (buttons == MessageButtons::Ok ? MB_OK : MB_YESNO);
    // The user reads and answers under the normal cursor; the wait goes on once the box is closed.
    const bool waiting = waitCursor_;
    waitCursor_ = false;
    const int answer = MessageBoxW(dialog_, Wide(text).c_str(), Wide(caption).c_str(), style);
    if (waiting) ShowWaitCursor();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string Win32PanelWindow::ChooseOpenFile(const std::string& filter, const std::string& initialName) {
    const std::wstring filters = FilterList(filter);
    std::wstring initial = Wide(initialName);
    std::ranges::replace(initial, L'/', L'\\');
    // An initial name with a wildcard only says where to start.
    std::wstring folder;
    const std::size_t nameStart = initial.find_last_of(L'\\') + 1;
    if (initial.find(L'*', nameStart) != std::wstring::npos) {
        folder = initial.substr(0, nameStart);
        initial.clear();
    }
    std::vector<wchar_t> file(32768, L'\0');
    std::ranges::copy(initial.substr(0, file.size() - 1), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = dialog_;
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The working folder stays: OrbRemote21 writes its reports there.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return {};
    return Utf8(file.data());
}

void Win32PanelWindow::ShowWaitCursor() {
    // Back to the arrow once the handler has returned (Dispatch).
    waitCursor_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void Win32PanelWindow::Beep(int frequencyHz, int durationMs) {
    ::Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(durationMs));
}

void Win32PanelWindow::StartTimer(int periodMs) { SetTimer(dialog_, kPollTimer, static_cast<UINT>(periodMs), nullptr); }

void Win32PanelWindow::StopTimer() { KillTimer(dialog_, kPollTimer); }

bool Win32PanelWindow::OpenInViewer(const std::string& path) { return OpenWithDesktopHandler(path); }

void Win32PanelWindow::CloseWindow() { EndDialog(dialog_, IDOK); }

void Win32PanelWindow::KeepPainted() {
    MSG message;
    // What the user does meanwhile is dropped, not delivered once the action has ended: a click
    // on "Lamp report" during the test must not start a second one.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&message);
}

void Win32PanelWindow::ShowAbout() {
    DialogTemplate about(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kAboutTitle, {0, 0, 320, 42});
    about.AddItem(WS_CHILD | WS_VISIBLE | SS_ICON, kStaticAtom, kAboutIcon, {10, 10, 20, 20}, "");
    about.AddItem(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kStaticAtom, -1, {40, 10, 215, 24}, layout_.aboutText);
    about.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kButtonAtom, IDOK, {262, 10, 50, 14}, "OK");
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), about.data(), dialog_, &AboutProc,
                            reinterpret_cast<LPARAM>(largeIcon_));
}
