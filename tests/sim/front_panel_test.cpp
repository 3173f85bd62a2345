// The booth's front panel as the window sees it: every key of the panel visibly changes
// the LCD picture read through the device link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/key_codes.h"
#include "sim/scenario.h"
#include "tests/sim/sim_booth.h"
#include "tests/support/failure_of.h"

namespace {

// The value of a lit pixel's first colour byte.
constexpr std::uint8_t kLit = 0xFF;

// Each call reads the current LCD into a new picture, so two calls give separate snapshots to
// compare.
std::unique_ptr<LcdPicture> Picture(CBoothDevice& device) {
    auto picture = std::make_unique<LcdPicture>();
    device.GetLcdPicture(*picture);
    return picture;
}

// Pixels take three bytes each, stored row by row, and only the first byte is checked. For
// example, x = 2, y = 1 reads index (kLcdWidth + 2) * 3.
bool Lit(const LcdPicture& picture, int x, int y) { return picture[(y * kLcdWidth + x) * 3] == kLit; }

// Counts lit pixels across the full width, from row y0 up to but not including row y1.
int LitPixels(const LcdPicture& picture, int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) count += Lit(picture, x, y);
    }
    return count;
}

// Sends each key as its own KeyboardEvent, in order.
void Press(CBoothDevice& device, const std::vector<std::uint16_t>& keys) {
    for (const std::uint16_t key : keys) device.KeyboardEvent(key);
}

TEST(SimFrontPanel, HomeScreenShowsTitleStatusAndSoftKeyCaptions) {
    SimBooth booth;
    const auto picture = Picture(booth.device);
    // A rule under the title, a rule over the captions, and five caption boxes between.
    for (int x = 0; x < kLcdWidth; ++x) {
        // Rows 8 and 53 must be lit across the full width.
        EXPECT_TRUE(Lit(*picture, x, 8));
        EXPECT_TRUE(Lit(*picture, x, 53));
    }
    // Row 60 is lit at each boundary between the five 48-pixel caption boxes.
    for (const int x : {48, 96, 144, 192}) EXPECT_TRUE(Lit(*picture, x, 60)) << x;
    for (int box = 0; box < 5; ++box) {
        int lit = 0;
        // The inside of each box, two pixels in from its edges and in rows 55 to 63, must hold
        // more than 10 lit pixels; box 0 spans x 2 to 45.
        for (int y = 55; y < 64; ++y) {
            for (int x = box * 48 + 2; x < box * 48 + 46; ++x) lit += Lit(*picture, x, y);
        }
        EXPECT_GT(lit, 10) << "caption " << box + 1;
    }
    // Rows 10 to 51, between the two rules, hold more than 300 lit pixels.
    EXPECT_GT(LitPixels(*picture, 10, 52), 300);
}

// Each key, pressed where it has a job, leaves another picture than before.
TEST(SimFrontPanel, EveryKeyVisiblyChangesThePicture) {
    // The setup keys are pressed before the first picture, so the tested key acts on the screen
    // they lead to. A true second argument to SoftKeyCode gives the long press.
    const struct {
        const char* name;
        std::vector<std::uint16_t> setup;
        std::uint16_t key;
    } cases[] = {
        {"F1 opens the lamps", {}, SoftKeyCode(1, false)},
        {"F2 opens the setup", {}, SoftKeyCode(2, false)},
        {"F3 opens the text line", {}, SoftKeyCode(3, false)},
        {"F4 opens the info", {}, SoftKeyCode(4, false)},
        {"F5 switches the lamp off", {SoftKeyCode(2, true)}, SoftKeyCode(5, false)},
        {"long F1 switches DL on", {}, SoftKeyCode(1, true)},
        {"long F2 switches FL1 on", {}, SoftKeyCode(2, true)},
        {"long F3 switches FL2 on", {}, SoftKeyCode(3, true)},
        {"long F4 switches FL3 on", {}, SoftKeyCode(4, true)},
        {"long F5 switches IncA on", {}, SoftKeyCode(5, true)},
        {"down moves the lamp selection", {SoftKeyCode(1, false)}, kKeyDown},
        {"up moves the setup selection", {SoftKeyCode(2, false)}, kKeyUp},
        {"up picks another profile", {}, kKeyUp},
        {"a typed character opens the text line", {}, CharacterKeyCode('a')},
        {"a typed character extends the text", {CharacterKeyCode('a')}, CharacterKeyCode('b')},
        {"a high character shows too", {CharacterKeyCode('a')}, CharacterKeyCode(0xE4)},
        {"backspace shortens the text", {CharacterKeyCode('a')}, kKeyBackspace},
        {"F2 in the text line clears it", {CharacterKeyCode('a')}, SoftKeyCode(2, false)},
        {"F1 in the setup changes the filter", {SoftKeyCode(2, false)}, SoftKeyCode(1, false)},
        {"F5 goes back home", {SoftKeyCode(4, false)}, SoftKeyCode(5, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh booth, so earlier key presses do not carry over.
        SimBooth booth;
        Press(booth.device, c.setup);
        const auto before = Picture(booth.device);
        booth.device.KeyboardEvent(c.key);
        // The whole pictures are compared, so any changed pixel counts.
        EXPECT_NE(*Picture(booth.device), *before);
    }
}

TEST(SimFrontPanel, SetupChangesReachTheRecordsAndTheTextReachesHome) {
    SimBooth booth;
    // F2 opens the setup and Down moves its selection; two F1 presses there leave the attenuator
    // at 2.
    Press(booth.device, {SoftKeyCode(2, false), kKeyDown, SoftKeyCode(1, false), SoftKeyCode(1, false)});
    EXPECT_EQ(booth.device.GetFilterAndAttenuator().attenuator, 2);
    // F5 returns home, and that picture is the baseline for the message.
    Press(booth.device, {SoftKeyCode(5, false)});
    const auto home = Picture(booth.device);

    // Typing "OK" opens the text line and F1 leaves it; rows 40 to 51 then differ from the
    // baseline while rows 0 to 39 keep their lit count.
    Press(booth.device, {CharacterKeyCode('O'), CharacterKeyCode('K'), SoftKeyCode(1, false)});
    const auto withMessage = Picture(booth.device);
    // Only the message row differs from the home screen before.
    EXPECT_EQ(LitPixels(*withMessage, 0, 40), LitPixels(*home, 0, 40));
    EXPECT_NE(LitPixels(*withMessage, 40, 52), LitPixels(*home, 40, 52));
}

// The calibration is as old as its own age says, whatever the last test's age: also when the
// two ages lie so far apart that their difference of days leaves an int.
TEST(SimFrontPanel, InfoDatesTheCalibrationByItsOwnAge) {
    // Both ages are in days, about 2e9 apart from zero in opposite directions, so their difference
    // of 4e9 does not fit a 32-bit int.
    SimBooth farApart(
        ParseScenario(R"({"booth": {"calibrationAgeDays": 2000000000, "lastTestAgeDays": -2000000000}})"));
    SimBooth testedToday(ParseScenario(R"({"booth": {"calibrationAgeDays": 2000000000, "lastTestAgeDays": 0}})"));
    // F4 opens the info screen on both booths.
    for (SimBooth* booth : {&farApart, &testedToday}) Press(booth->device, {SoftKeyCode(4, false)});
    EXPECT_EQ(*Picture(farApart.device), *Picture(testedToday.device));
}

TEST(SimFrontPanel, TheClockTicksWithTheBoothsTime) {
    SimBooth booth;
    const auto before = Picture(booth.device);
    // One second of booth time is enough to change the clock on the display.
    booth.boothClock.Advance(1000);
    EXPECT_NE(*Picture(booth.device), *before);
}

TEST(SimFrontPanel, ComputerTextShowsAtHome) {
    SimBooth booth({}, Edition::OrbRemote21);
    const auto before = Picture(booth.device);
    // Text sent with WriteText changes only rows 40 to 51, like the typed message above.
    booth.device.WriteText("Hello booth");
    const auto after = Picture(booth.device);
    EXPECT_EQ(LitPixels(*after, 0, 40), LitPixels(*before, 0, 40));
    EXPECT_NE(LitPixels(*after, 40, 52), LitPixels(*before, 40, 52));
}

// The firmware test mode: a cycle started with 0xE0 ends when a 0xE2 answer passes 99.
TEST(SimFrontPanel, TestCyclesReportTheirProgress) {
    SimBooth booth;
    // Sends a TestRecord holding only the test code and returns the booth's answer record.
    const auto send = [&](std::uint16_t code) {
        TestRecord request;
        request.testCode = code;
        return booth.device.TestCommand(request);
    };
    send(0xE0);
    std::vector<std::int32_t> progress;
    // Each 0xE2 after a 0xE0 reports progress in steps of 25.
    for (int i = 0; i < 4; ++i) progress.push_back(send(0xE2).values[0]);
    EXPECT_EQ(progress, (std::vector<std::int32_t>{25, 50, 75, 100}));
    // A new 0xE0 restarts the cycle and answers 0.
    EXPECT_EQ(send(0xE0).values[0], 0);
    // The answer echoes the test code.
    EXPECT_EQ(send(0xE2).testCode, 0xE2);
    // After 0xE1 the next 0xE2 answers 25 again, as after a start.
    send(0xE1);
    EXPECT_EQ(send(0xE2).values[0], 25);
    // 0xE3 is not a test code the booth takes.
    EXPECT_NE(FailureOf([&] { send(0xE3); }).find("PARAM_OUT_OF_RANGE"), std::string::npos);
}

TEST(SimFrontPanel, RefusesCodesNoKeyMakes) {
    SimBooth booth;
    // The same booth is kept for all the codes, and each one is refused with PARAM_OUT_OF_RANGE on
    // command 0x780f.
    for (const std::uint16_t code : {0x0000, 0x0080, 0x0100, 0x8000, 0x8006, 0x8007, 0x7FFF}) {
        SCOPED_TRACE(testing::Message() << "key code 0x" << std::hex << code);
        EXPECT_EQ(FailureOf([&] { booth.device.KeyboardEvent(code); }),
                  "keyboard event command failed \r\nwrong result code \r\nCMD: 0x780f\r\nPARAM_OUT_OF_RANGE");
    }
}

}  // namespace
