#pragma once

#include <string>

#include "panel/panel_view.h"

// A screen that shows nothing and answers every question at once, so that a benchmark of
// the window's logic counts the logic and the booth, and no drawing.
class NullView : public PanelView {
public:
    void SetCaption(int, const std::string&) override {}
    std::string Caption(int) const override { return {}; }
    void SetEnabled(int, bool) override {}
    bool IsEnabled(int) const override { return true; }
    void SetChecked(int, bool) override {}
    bool IsChecked(int) const override { return false; }
    void SetFocus(int) override {}
    void DrawLcd(const LcdPicture&) override {}
    Rgb BackgroundPixel() override { return {}; }
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Ok;
    }
    std::string ChooseOpenFile(const std::string&, const std::string&) override { return {}; }
    void ShowWaitCursor() override {}
    void Beep(int, int) override {}
    void StartTimer(int) override {}
    void StopTimer() override {}
    bool OpenInViewer(const std::string&) override { return true; }
    void CloseWindow() override {}
    void KeepPainted() override {}
};
