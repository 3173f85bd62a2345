/*
 * Implements the front-panel menu as a small state machine and draws it onto a fresh LcdCanvas.
 * Key hands each code to SoftKey, Arrow, Type or Backspace. These change the screen, the
 * selections or the edited text. They can also change state held elsewhere: the lamp model and the
 * booth setup in the record store. Render reads that same state and draws the current screen from
 * scratch on every call, so nothing drawn carries over between calls. Every title line shows the
 * simulated clock in UTC.
 */
#include "sim/front_panel.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "protocol/key_codes.h"

namespace {

constexpr int kSoftKeys = 5;
constexpr std::uint16_t kFirstPrintable = 0x20;
constexpr std::uint16_t kLastPrintable = 0x7E;
constexpr std::uint16_t kLastSevenBit = 0x7F;
constexpr std::uint16_t kFirstWidenedHigh = 0xFF80;

constexpr int kTitleLineY = 8;
constexpr int kFirstRowY = 11;
constexpr int kRowPitch = 10;
constexpr int kRows = 4;
constexpr int kCaptionLineY = 53;
constexpr int kCaptionTextY = 56;
// Each of the five captions gets a fifth of the display width. Rows are cut to the number of
// character cells that fit across the display.
constexpr int kCaptionWidth = LcdCanvas::kWidth / kSoftKeys;
constexpr std::size_t kLineCharacters = LcdCanvas::kWidth / LcdCanvas::kCellWidth;
constexpr std::size_t kMaxEditLength = 36;

constexpr std::array<const char*, kLampGroupCount> kLampNames{"DL", "FL1", "FL2", "UV", "FL3", "IncA", "HZ"};
constexpr std::array<int, kSoftKeys> kQuickLamps{kLampDL, kLampFL1, kLampFL2, kLampFL3, kLampIncA};
constexpr std::array<const char*, 3> kFilterNames{"D50", "D65", "D75"};
constexpr std::array<const char*, 5> kAttenuatorNames{"100%", "75%", "50%", "25%", "12.5%"};

// snprintf truncates output longer than the 128-byte buffer.
std::string Printf(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Row 0 sits at y 11 and row 3 at y 41, between the title line at 8 and the caption line at 53.
int RowY(int row) { return kFirstRowY + kRowPitch * row; }

void Row(LcdCanvas& lcd, int row, const std::string& text) { lcd.Text(0, RowY(row), text.substr(0, kLineCharacters)); }

void Frame(LcdCanvas& lcd, const std::string& title, const std::string& clock,
           const std::array<const char*, kSoftKeys>& captions) {
    lcd.Text(0, 0, title);
    // The clock is right-aligned in the title line.
    lcd.Text(LcdCanvas::kWidth - LcdCanvas::TextWidth(clock), 0, clock);
    lcd.HorizontalLine(kTitleLineY);
    lcd.HorizontalLine(kCaptionLineY);
    for (int n = 0; n < kSoftKeys; ++n) {
        if (n > 0) lcd.VerticalLine(n * kCaptionWidth, kCaptionLineY, LcdCanvas::kHeight - 1);
        const std::string caption = captions[n];
        // Centres each caption in its field, shifted one pixel right.
        lcd.Text(n * kCaptionWidth + (kCaptionWidth - LcdCanvas::TextWidth(caption)) / 2 + 1, kCaptionTextY, caption);
    }
}

// Inverts from one pixel above the row to the bottom of its cell, so the band covers the whole
// text.
void Highlight(LcdCanvas& lcd, int row) { lcd.Invert(0, RowY(row) - 1, LcdCanvas::kWidth, LcdCanvas::kCellHeight + 1); }

// An index out of range from the setup record shows "?" instead of reading past the table.
const char* Name(const auto& table, unsigned index) { return index < table.size() ? table[index] : "?"; }

}  // namespace

FrontPanel::FrontPanel(SimClock& clock, LampModel& lamps, RecordStore& records, const FirmwareStore& firmware)
    : clock_(clock), lamps_(lamps), records_(records), firmware_(firmware) {}

bool FrontPanel::Key(std::uint16_t code) {
    // Codes 1 to 5 are the soft keys. The same codes plus kLongPressBit are long presses and go
    // through kQuickLamps, so a long F3 switches on FL2.
    if (code >= 1 && code <= kSoftKeys) {
        SoftKey(code);
    } else if (code > kLongPressBit && code <= kLongPressBit + kSoftKeys) {
        lamps_.SwitchOn(kQuickLamps[code - kLongPressBit - 1]);
        screen_ = Screen::Home;
    } else if (code == kKeyUp || code == kKeyDown) {
        Arrow(code == kKeyUp ? -1 : 1);
    } else if (code == kKeyBackspace) {
        Backspace();
    } else if ((code >= kFirstPrintable && code <= kLastPrintable) || code >= kFirstWidenedHigh) {
        Type(static_cast<char>(code & 0xFF));
    } else if (code == 0 || code > kLastSevenBit) {
        return false;
    }
    // Other control characters and DEL are accepted and change nothing.
    return true;
}

void FrontPanel::SoftKey(int n) {
    switch (screen_) {
        case Screen::Home:
            if (n == 1) screen_ = Screen::Lamps;
            if (n == 2) screen_ = Screen::Setup;
            if (n == 3) screen_ = Screen::Text;
            if (n == 4) screen_ = Screen::Info;
            // Switching off goes through SwitchOn, so the burning lamp's hours are booked.
            if (n == 5) lamps_.SwitchOff();
            break;
        case Screen::Lamps:
            if (n == 1) lamps_.SwitchOn(lampSelection_);
            if (n == 2) lamps_.SwitchOff();
            if (n == 5) screen_ = Screen::Home;
            break;
        case Screen::Setup:
            if (n == 1) ChangeSetupItem();
            if (n == 5) screen_ = Screen::Home;
            break;
        case Screen::Text:
            // OK keeps the edited line as the home message but leaves it in the editor.
            if (n == 1) {
                message_ = editText_;
                screen_ = Screen::Home;
            }
            if (n == 2) editText_.clear();
            if (n == 5) screen_ = Screen::Home;
            break;
        case Screen::Info:
            if (n == 5) screen_ = Screen::Home;
            break;
    }
}

void FrontPanel::Arrow(int step) {
    if (screen_ == Screen::Lamps) {
        // Adding kLampGroupCount before the modulo keeps the index non-negative. Stepping up from
        // 0 gives (0 - 1 + 7) % 7 = 6, the last group.
        lampSelection_ = (lampSelection_ + step + kLampGroupCount) % kLampGroupCount;
    } else if (screen_ == Screen::Setup) {
        setupSelection_ = (setupSelection_ + step + kSetupItems) % kSetupItems;
    } else if (screen_ == Screen::Home) {
        // The arrows step through the profiles that hold data.
        BoothSetup& setup = records_.setup();
        const int slots = static_cast<int>(setup.profiles.size());
        // Tries each slot once in the step's direction and ends on the current one. The double
        // modulo wraps negatives: with 8 slots, current 0 and step -1, (-1 % 8 + 8) % 8 = 7. When
        // no slot holds data, the current profile stays as it was.
        for (int i = 1; i <= slots; ++i) {
            const int candidate = ((setup.currentProfile + step * i) % slots + slots) % slots;
            if (setup.profiles[candidate]) {
                setup.currentProfile = static_cast<std::int16_t>(candidate);
                break;
            }
        }
    }
}

void FrontPanel::Type(char c) {
    // Typing on any screen jumps to the text editor. Characters beyond 36 are dropped.
    screen_ = Screen::Text;
    if (editText_.size() < kMaxEditLength) editText_ += c;
}

void FrontPanel::Backspace() {
    if (screen_ == Screen::Text && !editText_.empty()) editText_.pop_back();
}

void FrontPanel::ChangeSetupItem() {
    BoothSetup& setup = records_.setup();
    switch (setupSelection_) {
        case 0:
            // Each change steps cyclically; after the last filter or attenuator it wraps back to
            // index 0.
            setup.filter = static_cast<std::uint8_t>((setup.filter + 1) % kFilterNames.size());
            break;
        case 1:
            setup.attenuator = static_cast<std::uint8_t>((setup.attenuator + 1) % kAttenuatorNames.size());
            break;
        case 2:
            setup.uvAuto = !setup.uvAuto;
            break;
        case 3:
            setup.dimLuxMode = !setup.dimLuxMode;
            break;
    }
}

std::vector<std::uint8_t> FrontPanel::Render() const {
    LcdCanvas lcd;
    switch (screen_) {
        case Screen::Home:
            DrawHome(lcd);
            break;
        case Screen::Lamps:
            DrawLamps(lcd);
            break;
        case Screen::Setup:
            DrawSetup(lcd);
            break;
        case Screen::Text:
            DrawText(lcd);
            break;
        case Screen::Info:
            DrawInfo(lcd);
            break;
    }
    return lcd.Data();
}

namespace {

// The simulated time of day in UTC, as hh:mm:ss.
std::string ClockText(std::int64_t nowMs) {
    const std::time_t now = static_cast<std::time_t>(nowMs / 1000);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return Printf("%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace

void FrontPanel::DrawHome(LcdCanvas& lcd) const {
    const BoothSetup& setup = records_.setup();
    Frame(lcd, "ORB-LB", ClockText(clock_.NowMs()), {"Lamps", "Setup", "Text", "Info", "Off"});
    const int on = lamps_.lampOn();
    Row(lcd, 0,
        on == kNoLamp ? std::string("Lamp: all off") : Printf("Lamp: %s on  %.1f h", kLampNames[on], lamps_.Hours(on)));
    Row(lcd, 1,
        Printf("Filter: %s   Attenuator: %s", Name(kFilterNames, setup.filter),
               Name(kAttenuatorNames, setup.attenuator)));
    // An operator or profile index out of range, or an empty slot, shows "-".
    const auto& op = setup.currentOperator >= 0 && setup.currentOperator < static_cast<int>(setup.operators.size())
                         ? setup.operators[setup.currentOperator]
                         : std::nullopt;
    const auto& profile = setup.currentProfile >= 0 && setup.currentProfile < static_cast<int>(setup.profiles.size())
                              ? setup.profiles[setup.currentProfile]
                              : std::nullopt;
    Row(lcd, 2,
        Printf("Operator: %s  Profile: %s", op ? op->alias.c_str() : "-", profile ? profile->name.c_str() : "-"));
    Row(lcd, 3, message_.empty() ? std::string("Ready") : message_);
}

std::string FrontPanel::LampLine(int group) const {
    return Printf("%c %-4s %8.1f h %7d cycles", group == lamps_.lampOn() ? '*' : ' ', kLampNames[group],
                  lamps_.Hours(group), lamps_.Cycles(group));
}

void FrontPanel::DrawLamps(LcdCanvas& lcd) const {
    Frame(lcd, "Lamps", ClockText(clock_.NowMs()), {"On", "Off", "", "", "Back"});
    // Scrolls the four visible rows so the selection stays on screen. With seven groups, selection
    // 5 gives first = max(0, min(5 - 3, 3)) = 2: groups 2 to 5 are shown, with the selection on
    // the last row.
    const int first = std::max(0, std::min(lampSelection_ - (kRows - 1), kLampGroupCount - kRows));
    for (int row = 0; row < kRows; ++row) {
        Row(lcd, row, LampLine(first + row));
        if (first + row == lampSelection_) Highlight(lcd, row);
    }
}

std::string FrontPanel::SetupLine(int item) const {
    const BoothSetup& setup = records_.setup();
    switch (item) {
        case 0:
            return Printf("Filter        %s", Name(kFilterNames, setup.filter));
        case 1:
            return Printf("Attenuator    %s", Name(kAttenuatorNames, setup.attenuator));
        case 2:
            return Printf("UV mode       %s", setup.uvAuto ? "auto" : "manual");
        // Item 3, and any higher index, shows the dim-control line.
        default:
            return Printf("Dim control   %s", setup.dimLuxMode ? "lux" : "voltage");
    }
}

void FrontPanel::DrawSetup(LcdCanvas& lcd) const {
    Frame(lcd, "Setup", ClockText(clock_.NowMs()), {"Change", "", "", "", "Back"});
    for (int row = 0; row < kSetupItems; ++row) {
        Row(lcd, row, SetupLine(row));
        if (row == setupSelection_) Highlight(lcd, row);
    }
}

void FrontPanel::DrawText(LcdCanvas& lcd) const {
    Frame(lcd, "Text", ClockText(clock_.NowMs()), {"OK", "Clear", "", "", "Back"});
    Row(lcd, 0, "Enter text:");
    // The trailing underscore marks the cursor after the edited text.
    Row(lcd, 1, "> " + editText_ + "_");
    Row(lcd, 2, "Home message:");
    Row(lcd, 3, message_);
}

void FrontPanel::DrawInfo(LcdCanvas& lcd) const {
    const BoothSetup& setup = records_.setup();
    Frame(lcd, "Info", ClockText(clock_.NowMs()), {"", "", "", "", "Back"});
    Row(lcd, 0, firmware_.Identification());
    Row(lcd, 1, Printf("Serial no. %04d   PM serial %d", setup.serialNumber, setup.powerModuleSerial));
    // The calibration time is converted as seconds since the epoch and shown as a UTC
    // day.month.year date.
    const std::time_t calibration = static_cast<std::time_t>(records_.calibrationTime());
    std::tm utc{};
    gmtime_r(&calibration, &utc);
    Row(lcd, 2, Printf("Calibrated %02d.%02d.%04d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900));
    Row(lcd, 3, setup.powerModuleId);
}
