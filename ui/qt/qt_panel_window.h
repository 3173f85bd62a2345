#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "panel/panel_events.h"
#include "panel/window_layout.h"
#include "ui/qt/tone_player.h"

class QLineEdit;
class LcdSurface;

// The main window on Qt Widgets: a fixed-size dialog built from a window layout, with the
// LCD painted over its top left. The logic behind it learns of presses through PanelEvents.
class QtPanelWindow : public QDialog, public PanelWindow {
    Q_OBJECT
public:
    // programFolder: where the picture controls' bitmaps lie.
    QtPanelWindow(const WindowLayout& layout, const std::string& programFolder);

    void RunModal(PanelEvents& events) override;
    // Hands the window's events to the logic and shows it, for a caller with its own event loop.
    void Attach(PanelEvents& events);

    // The widget of a control, for tests.
    QWidget* control(int controlId) const;
    // The font metrics the layout was converted with.
    const DialogUnits& units() const { return units_; }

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* MakeControl(const ControlEntry& entry, const std::string& programFolder);
    void Command(int controlId);
    // Every call into the window's logic goes through here.
    void Dispatch(const std::function<void()>& call);
    // A control whose look changes after the LCD was drawn over it paints itself on top, as
    // it would on a screen where the LCD is drawn straight into the window.
    void ComeForward(QWidget* widget);
    void ShowAbout();

    const WindowLayout& layout_;
    DialogUnits units_{};
    std::map<int, QWidget*> controls_;
    LcdSurface* lcd_ = nullptr;
    QTimer timer_;
    TonePlayer tones_;
    PanelEvents* events_ = nullptr;
    // A hidden edit cannot hold the focus, so the window passes typing on to it while it
    // is the relay's turn.
    QLineEdit* relay_ = nullptr;
    bool relaying_ = false;
    int dispatchDepth_ = 0;
    bool waitCursor_ = false;
};
