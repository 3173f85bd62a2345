/*
 * Drives the main window's key handling and LCD mirror against a scripted booth and a fake view,
 * then checks the keyboard events the booth recorded and what the view shows. Every test builds a
 * PanelFixture and calls Connect before sending commands through OnCommand; Connect is two timer
 * ticks that open the booth and run the first poll. The cases cover the plain key buttons and the
 * soft keys. They also cover the long-press check box that arms a single press, the typed-text
 * relay that turns each edit into one key code and a beep, and the stretching of the LCD picture
 * into the window area.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "panel/lcd_mirror.h"
#include "tests/panel/panel_fixture.h"

namespace {

using Codes = std::vector<std::uint16_t>;

// One key button: the control id the window receives and the only key code the booth must then
// record.
struct KeyCase {
    const char* name;
    int control;
    std::uint16_t code;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyButtons : public ::testing::TestWithParam<KeyCase> {};

// Each button must send exactly one event and show no message box, so a second event or an error
// box fails the case.
TEST_P(KeyButtons, SendTheirCode) {
    PanelFixture f;
    f.Connect();
    f.window.OnCommand(GetParam().control);
    EXPECT_EQ(f.booth.KeyEvents(), Codes{GetParam().code});
    EXPECT_TRUE(f.view.messages.empty());
}

// Controls 1000 to 1006 map to codes 1 to 7 in order. The name generator makes the listings read
// as F1, up and so on instead of parameter indexes.
INSTANTIATE_TEST_SUITE_P(Panel, KeyButtons,
                         ::testing::Values(KeyCase{"F1", 1000, 1}, KeyCase{"F2", 1001, 2}, KeyCase{"F3", 1002, 3},
                                           KeyCase{"F4", 1003, 4}, KeyCase{"F5", 1004, 5}, KeyCase{"up", 1005, 6},
                                           KeyCase{"down", 1006, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoftKeys, SendKeyRequestBytesAndMoveTypingToTheRelay) {
    PanelFixture f;
    f.Connect();
    f.window.OnCommand(SoftKeyControl(2));
    // The request is the keyboard-event code 0x780F in two bytes, high byte first, followed by key
    // 2 as 0x00 0x02.
    EXPECT_EQ(f.booth.requests.back().bytes, (std::vector<std::uint8_t>{0x78, 0x0F, 0x00, 0x02}));
    EXPECT_EQ(f.view.focus, kControlTypedText);
}

TEST(SoftKeys, ArrowKeysLeaveFocusAndControlsAlone) {
    PanelFixture f;
    f.Connect();
    f.view.controls.at(kControlLongPress).checked = true;  // ticked, but its handler has not run
    f.window.OnCommand(kControlUp);
    // Focus stays on F1, where the window put it at creation, instead of moving to the relay as it
    // does after a soft key.
    EXPECT_EQ(f.view.focus, kControlF1);
    EXPECT_TRUE(f.view.IsChecked(kControlLongPress));
    EXPECT_FALSE(f.window.isLongPress) << "the arrow keys do not read the controls";
}

TEST(LongPress, ArmsOneSoftKeyPressAndRenamesTheKeys) {
    PanelFixture f;
    f.Connect();
    // Ticking only arms: each soft key caption gains " long" and no key event goes out yet.
    f.ClickLongPress(true);
    for (int n = 1; n <= kSoftKeys; ++n) {
        EXPECT_EQ(f.view.Caption(SoftKeyControl(n)), "F" + std::to_string(n) + " long");
    }
    EXPECT_TRUE(f.booth.KeyEvents().empty());

    // The first press after arming sends the key with its high bit set, 0x8003 = 0x8000 | 3, and
    // disarms. The second press of the same key therefore sends plain 3.
    f.window.OnCommand(SoftKeyControl(3));
    f.window.OnCommand(SoftKeyControl(3));
    EXPECT_EQ(f.booth.KeyEvents(), (Codes{0x8003, 3}));
    // Disarming also unticks the box and restores every caption, so the view agrees with
    // isLongPress again.
    EXPECT_FALSE(f.view.IsChecked(kControlLongPress));
    for (int n = 1; n <= kSoftKeys; ++n) EXPECT_EQ(f.view.Caption(SoftKeyControl(n)), "F" + std::to_string(n));
}

TEST(LongPress, UntickingByHandDisarms) {
    PanelFixture f;
    f.Connect();
    f.ClickLongPress(true);
    // Unticking by hand disarms without sending anything, and the next press, F5, goes out as
    // plain 5 with no high bit.
    f.ClickLongPress(false);
    EXPECT_TRUE(f.booth.KeyEvents().empty());
    for (int n = 1; n <= kSoftKeys; ++n) EXPECT_EQ(f.view.Caption(SoftKeyControl(n)), "F" + std::to_string(n));
    f.window.OnCommand(SoftKeyControl(5));
    EXPECT_EQ(f.booth.KeyEvents(), Codes{5});
}

TEST(LongPress, FailedKeyEventLeavesTheBoxTicked) {
    PanelFixture f;
    f.Connect();
    f.ClickLongPress(true);
    f.booth.Answer(kKeyboardEvent, {.status = kUnknownCommandStatus});
    f.window.OnCommand(SoftKeyControl(1));
    ASSERT_EQ(f.view.messages.size(), 1u);
    // The text joins the command's name, the reason, the command code in lower-case hex and the
    // status name, each part but the last ended by \r\n.
    EXPECT_EQ(f.view.messages[0].text,
              "keyboard event command failed \r\nwrong result code \r\nCMD: 0x780f\r\nUNKNOWN_CMD");
    EXPECT_EQ(f.view.messages[0].caption, "ORB4");
    EXPECT_EQ(f.view.messages[0].icon, MessageIcon::Stop);
    // A failed press does not use up the armed long press: the flag, the box and the caption all
    // stay as they were.
    EXPECT_TRUE(f.window.isLongPress);
    EXPECT_TRUE(f.view.IsChecked(kControlLongPress));
    EXPECT_EQ(f.view.Caption(SoftKeyControl(1)), "F1 long");
}

// Each change of the relay sends one code: the last character when it grew, 8 otherwise.
struct RelayStep {
    const char* text;
    std::uint16_t code;
    // 1000 Hz when the relay text grew, 500 Hz for a deletion; every beep lasts 20, as the loop
    // checks.
    int beepHz;
};

TEST(TypedTextRelay, EachChangeSendsOneCodeWithItsBeep) {
    // The steps run in order on one window, and each text is the whole relay content after an
    // edit. Lengths are counted in characters, not bytes: the step that swaps z for ÿ goes from 5
    // to 6 bytes but stays at 4 characters, so it sends 8. 0xFFE9 is 0xE9 widened to 16 bits with
    // its sign.
    const RelayStep steps[] = {
        {"a", 0x61, 1000},
        {"", 8, 500},
        {"\xC3\xA9", 0xFFE9, 1000},      // é, 0xE9 in the booth's 8-bit set
        {"\xC3\xA9xyz", 0x7A, 1000},     // a paste sends only its last character
        {"\xC3\xA9xy\xC3\xBF", 8, 500},  // replaced, no longer: a deletion
        {"\xC3\xA9xy\xC3\xBF\x7F", 0x7F, 1000},
        {"\xC3\xA9xy\xC3\xBF\x7F\xE2\x82\xAC", '?', 1000},  // € lies outside the booth's set
        {"\xC3\xA9", 8, 500},                               // several deleted at once: one 8
    };
    PanelFixture f;
    f.Connect();
    for (const RelayStep& step : steps) {
        SCOPED_TRACE(step.text);
        // Beeps are cleared on each step so the check sees only this edit's beep.
        f.view.beeps.clear();
        const std::size_t before = f.booth.KeyEvents().size();
        f.Type(step.text);
        // Exactly one new event per edit, even for the three-character paste or the deletion of
        // several characters.
        ASSERT_EQ(f.booth.KeyEvents().size(), before + 1);
        EXPECT_EQ(f.booth.KeyEvents().back(), step.code);
        EXPECT_EQ(f.view.beeps, (std::vector<std::pair<int, int>>{{step.beepHz, 20}}));
    }
    // The final text is one two-byte character, so a length of 1 confirms that characters are
    // counted. The relay keeps what was typed instead of being cleared.
    EXPECT_EQ(f.window.lastTextLength, 1);
    EXPECT_EQ(f.view.Caption(kControlTypedText), "\xC3\xA9");
}

TEST(TypedTextRelay, FailedSendKeepsTheLastLength) {
    PanelFixture f;
    // The open attempt fails, so after the single tick the window is unconnected and its keys are
    // disabled.
    f.booth.OpenFailsFirst(-1);
    f.booth.Answer(kKeyboardEvent, {.transportFails = true});
    f.window.OnTimer();
    f.Type("ab");
    ASSERT_EQ(f.view.messages.size(), 1u) << "the relay is not disabled with the keys";
    EXPECT_EQ(f.view.messages[0].caption, "ORB4");
    // The length is recorded only after a successful send, so the failed edit of two characters
    // leaves it at 0.
    EXPECT_EQ(f.window.lastTextLength, 0);
}

TEST(LcdMirror, ALitPixelIsAThreeByThreeSquareAtTheAreaCorner) {
    PanelFixture f;
    // 1920 bytes at one bit per pixel give 240 × 64 pixels, and each pixel is stretched three
    // times both ways into the 720 × 192 area checked at the end.
    std::vector<std::uint8_t> lcd(1920, 0);
    lcd[0] = 0x80;  // row 0, column 0
    // Answered before Connect so the first poll reads this picture instead of the fixture's dark
    // one.
    f.booth.Answer(kGetLcdData, {lcd});
    f.Connect();
    const std::vector<std::uint8_t> area = StretchLcd(f.view.lcd);
    const auto windowPixel = [&](int x, int y) {
        // Converts window coordinates into an offset in the area's RGB bytes, three bytes per
        // pixel, with rows kLcdAreaWidth pixels long.
        const std::size_t at = (static_cast<std::size_t>(y - kLcdAreaY) * kLcdAreaWidth + (x - kLcdAreaX)) * 3;
        return std::vector<std::uint8_t>(area.begin() + at, area.begin() + at + 3);
    };
    const std::vector<std::uint8_t> white = {255, 255, 255};
    const std::vector<std::uint8_t> blue = {0, 50, 255};
    // Window pixels 10 to 12 are white in both directions, so the area's corner sits at window
    // position 10, 10.
    for (int y = 10; y <= 12; ++y) {
        for (int x = 10; x <= 12; ++x) EXPECT_EQ(windowPixel(x, y), white) << x << "," << y;
    }
    EXPECT_EQ(windowPixel(13, 10), blue);
    EXPECT_EQ(windowPixel(10, 13), blue);
    // Window position 729, 201 is area pixel 719, 191, the bottom-right one, which stays unlit
    // blue.
    EXPECT_EQ(windowPixel(729, 201), blue);
    EXPECT_EQ(area.size(), 720u * 192 * 3);
}

}  // namespace
