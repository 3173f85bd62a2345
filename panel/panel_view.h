#pragma once

#include <cstdint>
#include <string>

#include "device/lcd_picture.h"

enum class MessageIcon { Information, Stop };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The only way the window's logic touches the screen. ui/qt implements it with widgets,
// tests/fakes with a recorder, orbctl with the terminal. Controls are named by their IDs.
// Texts and paths are UTF-8.
class PanelView {
public:
    virtual ~PanelView() = default;

    // The caption of a button or static, the text of an edit field.
    virtual void SetCaption(int controlId, const std::string& text) = 0;
    virtual std::string Caption(int controlId) const = 0;
    virtual void SetEnabled(int controlId, bool enabled) = 0;
    virtual bool IsEnabled(int controlId) const = 0;
    virtual void SetChecked(int controlId, bool checked) = 0;
    virtual bool IsChecked(int controlId) const = 0;
    virtual void SetFocus(int controlId) = 0;

    // Shows the picture stretched by 3 at client pixel (10, 10).
    virtual void DrawLcd(const LcdPicture& picture) = 0;
    // The colour of client pixel (0, 0): the window's background.
    virtual Rgb BackgroundPixel() = 0;

    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    // The error box: the handler frame's failure text, caption "ORB4", the stop icon, OK.
    virtual void ShowError(const std::string& text) {
        ShowMessage(text, "ORB4", MessageIcon::Stop, MessageButtons::Ok);
    }
    // filter: the dialog's filter list, "bin Files (*.bin)|*.bin|All Files (*.*)|*.*||".
    // Empty when the user cancels.
    virtual std::string ChooseOpenFile(const std::string& filter, const std::string& initialName) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void Beep(int frequencyHz, int durationMs) = 0;

    virtual void StartTimer(int periodMs) = 0;
    virtual void StopTimer() = 0;

    // Opens the file in the desktop's default viewer; false when that failed.
    virtual bool OpenInViewer(const std::string& path) = 0;
    // Ends the dialog as its OK button would; the program then ends.
    virtual void CloseWindow() = 0;
    // Keeps the window painted during a long action without accepting user input.
    virtual void KeepPainted() = 0;
};
