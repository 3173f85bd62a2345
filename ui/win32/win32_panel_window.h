#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/panel_events.h"
#include "panel/window_layout.h"

// The main window on the Windows API: a modal dialog built in memory from a window layout, with
// the LCD drawn straight into its client area. The logic behind it learns of presses, menu
// choices and the timer through PanelEvents.
class Win32PanelWindow : public PanelWindow {
public:
    // programFolder: where the picture controls' bitmaps lie.
    Win32PanelWindow(const WindowLayout& layout, std::string programFolder);
    Win32PanelWindow(const Win32PanelWindow&) = delete;
    Win32PanelWindow& operator=(const Win32PanelWindow&) = delete;
    ~Win32PanelWindow() override;

    void RunModal(PanelEvents& events) override;

    void SetCaption(int controlId, const std::string& text) override;
    std::string Caption(int controlId) const override;
    void SetEnabled(int controlId, bool enabled) override;
    bool IsEnabled(int controlId) const override;
    void SetChecked(int controlId, bool checked) override;
    bool IsChecked(int controlId) const override;
    void SetFocus(int controlId) override;
    void DrawLcd(const LcdPicture& picture) override;
    Rgb BackgroundPixel() override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string ChooseOpenFile(const std::string& filter, const std::string& initialName) override;
    void ShowWaitCursor() override;
    void Beep(int frequencyHz, int durationMs) override;
    void StartTimer(int periodMs) override;
    void StopTimer() override;
    bool OpenInViewer(const std::string& path) override;
    void CloseWindow() override;
    void KeepPainted() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam);
    void OnInitDialog();
    void OnControl(int controlId, int notification);
    bool OnSystemCommand(WPARAM command);
    // Every call into the window's logic goes through here.
    void Dispatch(const std::function<void()>& call);
    HWND Control(int controlId) const { return GetDlgItem(dialog_, controlId); }
    void ShowAbout();

    const WindowLayout& layout_;
    std::string programFolder_;
    HWND dialog_ = nullptr;
    PanelEvents* events_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::vector<HBITMAP> pictures_;
    // Set while the window itself changes an edit's text, which is no edit by the user.
    bool settingText_ = false;
    int dispatchDepth_ = 0;
    bool waitCursor_ = false;
};
