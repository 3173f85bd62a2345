#pragma once

#include <deque>
#include <iosfwd>
#include <map>
#include <string>

#include "panel/panel_view.h"
#include "panel/window_layout.h"

// The window on a terminal, for orbctl: the controls are remembered, not shown; the error
// box goes to the error stream as bare text, every other message box to the output stream
// as "CAPTION: text"; questions take a fixed answer; file dialogs take the given paths in order.
class ConsoleView : public PanelView {
public:
    ConsoleView(const WindowLayout& layout, std::ostream& out, std::ostream& err);

    // Questions are answered Yes instead of No.
    void AnswerYes() { answerYes_ = true; }
    // Files are opened in the desktop's viewer instead of printed.
    void OpenViewer() { openViewer_ = true; }
    // The next file dialogs return these paths, one each, then empty (cancelled).
    void QueueFiles(const std::deque<std::string>& paths) { files_ = paths; }
    // A message box with the stop icon has been shown: an error, or a check that failed.
    bool stopShown() const { return stopShown_; }

    void SetCaption(int controlId, const std::string& text) override;
    std::string Caption(int controlId) const override;
    void SetEnabled(int controlId, bool enabled) override;
    bool IsEnabled(int controlId) const override;
    void SetChecked(int controlId, bool checked) override;
    bool IsChecked(int controlId) const override;
    void SetFocus(int) override {}
    void DrawLcd(const LcdPicture&) override {}
    Rgb BackgroundPixel() override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void ShowError(const std::string& text) override;
    std::string ChooseOpenFile(const std::string& filter, const std::string& initialName) override;
    void ShowWaitCursor() override {}
    void Beep(int, int) override {}
    void StartTimer(int) override {}
    void StopTimer() override {}
    // Prints "viewer: " and the path on the output stream, or, once OpenViewer() was called,
    // hands the file to the desktop's default handler.
    bool OpenInViewer(const std::string& path) override;
    void CloseWindow() override {}
    void KeepPainted() override {}

private:
    struct Control {
        std::string caption;
        bool enabled = false;
        bool checked = false;
    };
    std::map<int, Control> controls_;
    std::ostream& out_;
    std::ostream& err_;
    bool answerYes_ = false;
    bool openViewer_ = false;
    bool stopShown_ = false;
    std::deque<std::string> files_;
};

// Text whose lines end in "\r\n" as a terminal prints it: one line end each.
std::string TerminalText(const std::string& text);
