#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/firmware_store.h"
#include "sim/lamp_model.h"
#include "sim/lcd_canvas.h"
#include "sim/record_store.h"
#include "sim/sim_clock.h"

// The booth's front panel: a small menu on the LCD driven by the soft keys, the arrows and
// typed characters. Soft keys act on the screen shown; a long press switches a lamp at once.
//
// Home    F1 Lamps, F2 Setup, F3 Text, F4 Info, F5 all lamps off; up/down pick the profile.
// Lamps   up/down select a lamp group, F1 on, F2 off, F5 back.
// Setup   up/down select an item, F1 changes it, F5 back.
// Text    typed characters and backspace edit the line, F1 keeps it as the home message,
//         F2 clears it, F5 back. Typing on any other screen opens this one.
// Info    identification, serial number, calibration; F5 back.
// Long F1 to F5 switch on DL, FL1, FL2, FL3 or IncA and return home.
class FrontPanel {
public:
    FrontPanel(SimClock& clock, LampModel& lamps, RecordStore& records, const FirmwareStore& firmware);

    // False for a code the booth does not know.
    bool Key(std::uint16_t code);
    // Text sent by the computer, shown on the home screen.
    void ShowMessage(const std::string& text) { message_ = text; }

    std::vector<std::uint8_t> Render() const;

private:
    enum class Screen { Home, Lamps, Setup, Text, Info };
    static constexpr int kSetupItems = 4;

    void SoftKey(int n);
    void Arrow(int step);
    void Type(char c);
    void Backspace();
    void ChangeSetupItem();

    void DrawHome(LcdCanvas& lcd) const;
    void DrawLamps(LcdCanvas& lcd) const;
    void DrawSetup(LcdCanvas& lcd) const;
    void DrawText(LcdCanvas& lcd) const;
    void DrawInfo(LcdCanvas& lcd) const;
    std::string LampLine(int group) const;
    std::string SetupLine(int item) const;

    SimClock& clock_;
    LampModel& lamps_;
    RecordStore& records_;
    const FirmwareStore& firmware_;
    Screen screen_ = Screen::Home;
    int lampSelection_ = 0;
    int setupSelection_ = 0;
    std::string editText_;
    std::string message_;
};
