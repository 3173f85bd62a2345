/*
 * Runs the main window's timer-driven connection handling against a scripted booth and a fake
 * view. It checks which status text and which enabled controls each edition shows when no booth, a
 * booth or a boot loader answers, and what each poll sends. OnCreate starts a 10 ms timer, and the
 * first tick tries to open the booth and measures twice. Later ticks, every 200 ms, read the
 * identification and mirror the LCD, and a lost link wipes the mirror once. Other tests cover the
 * error box of a failing recovery, polls skipped during a download or a handler's message box, the
 * firmware test mode and the application's run loop.
 */
#include "panel/orb_remote_dlg.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "device/device_error.h"
#include "panel/lcd_mirror.h"
#include "panel/orb_remote_app.h"
#include "tests/panel/panel_fixture.h"

namespace {

using Ids = std::set<int>;

// Ids of the enabled controls without kControlNone, so a set comparison sees only real controls.
Ids EnabledControls(const FakeView& view) {
    Ids enabled;
    for (const auto& [id, control] : view.controls) {
        if (id != kControlNone && control.enabled) enabled.insert(id);
    }
    return enabled;
}

// Every control that is never enabled or disabled by the connection state but starts enabled.
const Ids kAlwaysEnabled = {kControlStatus, kControlTypedText, kControlViewReport};
// Controls of Edition::OrbRemote that are enabled only while a booth runs normal firmware; the
// boot loader leaves them off.
const Ids kPanel = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1011,
                    1014, 1015, 1017, 1019, 1020, 1021, 1022, 1027, 1029, 1030};

// In Edition::OrbRemote21 the logo and check report stay enabled without a booth, and no firmware
// download control is enabled in any state.
const Ids kAlwaysEnabled21 = {kControlStatus, kControlTypedText, kControlCheckReport, kControlLogo};
const Ids kPanel21 = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1011, 1014, 1015, 1017, 1018};

// Takes the first set by value so the shared constants are never changed.
Ids Union(Ids a, const Ids& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct StateCase {
    const char* name;
    Edition edition;
    const char* firmwareId;  // null: no booth answers the open attempt
    const char* statusText;
    Ids enabled;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ConnectionStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ConnectionStates, StatusTextAndEnabledControls) {
    const StateCase& state = GetParam();
    // A program path under a folder that does not exist, so nothing the window looks for in its
    // folder is found.
    PanelFixture f("/nonexistent/orb/OrbRemote", state.edition);
    if (state.firmwareId) {
        f.booth.Answer(kGetFirmwareId, {TextPayload(state.firmwareId)});
    } else {
        // With no booth answering the open attempt, both of Connect's ticks leave the window
        // unconnected.
        f.booth.OpenFailsFirst(-1);
    }
    f.Connect();
    EXPECT_EQ(f.view.Caption(kControlStatus), state.statusText);
    EXPECT_EQ(EnabledControls(f.view), state.enabled);
}

// The Edition::OrbRemote cases differ only in the identification. With none, only the
// always-enabled controls and the logo are on. Normal firmware adds the panel and firmware
// download, and an identification containing "Boot" adds firmware download without the panel.
INSTANTIATE_TEST_SUITE_P(
    Panel, ConnectionStates,
    ::testing::Values(StateCase{"NotConnected", Edition::OrbRemote, nullptr, "ORB-LB is not connected",
                                Union(kAlwaysEnabled, {kControlLogo})},
                      StateCase{"Connected", Edition::OrbRemote, "ORB-LB V4.20  2012-05-15", "ORB-LB is connected",
                                Union(Union(kAlwaysEnabled, kPanel), {kControlLogo, kControlFirmwareDownload})},
                      // "Boot" anywhere in the identification, case as written.
                      StateCase{"BootLoader", Edition::OrbRemote, "ORB4 BootLoader V1.3", "BOOT-LOADER DETECTED",
                                Union(kAlwaysEnabled, {kControlLogo, kControlFirmwareDownload})},
                      // "check report" works without a booth in OrbRemote21.
                      StateCase{"NotConnected21", Edition::OrbRemote21, nullptr, "ORB4 is not connected",
                                kAlwaysEnabled21},
                      StateCase{"Connected21", Edition::OrbRemote21, "ORB-LB V2.10", "ORB4 is connected",
                                Union(kAlwaysEnabled21, kPanel21)},
                      // OrbRemote21 never reads the identification: a boot loader
                      // is a booth like any other.
                      StateCase{"BootLoader21", Edition::OrbRemote21, "ORB4 BootLoader V1.3", "ORB4 is connected",
                                Union(kAlwaysEnabled21, kPanel21)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelPoll, FirstPollComesAfter10msAndReplacesTheTemplateText) {
    PanelFixture f;
    f.booth.OpenFailsFirst(-1);
    // Before any tick, the view still shows the layout's own status text and enabled controls.
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB-LB is disconnected");
    EXPECT_TRUE(f.view.IsEnabled(kControlF1));
    // OnCreate starts the timer at 10 ms so the first poll comes almost at once; after that tick
    // the timer runs at 200.
    EXPECT_EQ(f.view.timerPeriods, std::vector<int>{10});
    EXPECT_EQ(f.view.focus, kControlF1);

    f.window.OnTimer();
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB-LB is not connected");
    EXPECT_FALSE(f.view.IsEnabled(kControlF1));
    EXPECT_EQ(f.view.timerPeriods, (std::vector<int>{10, 200}));
    // A failed open does no measuring and shows no message, so an absent booth causes no error
    // box.
    EXPECT_EQ(f.booth.openCalls, 1);
    EXPECT_EQ(f.booth.measureCalls, 0);
    EXPECT_TRUE(f.view.messages.empty());
}

TEST(PanelPoll, OpenAttemptMeasuresTwiceThenPollsReadIdentificationAndLcd) {
    PanelFixture f;
    f.Connect();
    EXPECT_EQ(f.booth.openCalls, 1);
    // The first tick opens the booth and measures twice; only the second tick reads the
    // identification and the LCD.
    EXPECT_EQ(f.booth.measureCalls, 2);
    EXPECT_EQ(f.RequestsOf(kGetFirmwareId), 1);
    EXPECT_EQ(f.RequestsOf(kGetLcdData), 1);
    EXPECT_EQ(f.view.lcdDraws, 1);
    EXPECT_TRUE(f.window.isLcdShown);
    f.window.OnTimer();
    EXPECT_EQ(f.view.lcdDraws, 2) << "the picture is drawn on every poll, changed or not";
}

TEST(PanelPoll, LostLinkWipesTheLcdOnceAndShowsNoMessage) {
    PanelFixture f;
    f.Connect();
    // The identification read now fails at transport, and the next open fails too.
    f.LoseBooth();
    f.window.OnTimer();
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB-LB is not connected");
    EXPECT_EQ(f.view.lcdDraws, 2);
    // Every pixel of the wiped area is 212, 208, 200.
    for (std::size_t i = 0; i < f.view.lcd.size(); i += 3) {
        ASSERT_EQ(f.view.lcd[i], 212);
        ASSERT_EQ(f.view.lcd[i + 1], 208);
        ASSERT_EQ(f.view.lcd[i + 2], 200);
    }
    EXPECT_FALSE(f.window.isConnected);
    EXPECT_FALSE(f.window.isLcdShown);

    f.window.OnTimer();
    f.window.OnTimer();
    EXPECT_EQ(f.view.lcdDraws, 2) << "the area stays wiped";
    EXPECT_TRUE(f.view.messages.empty());
    // The poll keeps its 200 ms period after the loss.
    EXPECT_EQ(f.view.timerPeriods.back(), 200);
}

TEST(PanelPoll, BoothThatComesBackIsMirroredAgain) {
    PanelFixture f;
    f.Connect();
    f.LoseBooth();
    f.window.OnTimer();
    // The next open succeeds again, so Connect's two ticks reopen the booth and read it.
    f.booth.OpenFailsFirst(0);
    f.booth.Answer(kGetFirmwareId, {TextPayload("ORB-LB V4.20")});
    f.Connect();
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB-LB is connected");
    // Three draws in all: the first mirror, the wipe and the new mirror.
    EXPECT_EQ(f.view.lcdDraws, 3);
    EXPECT_TRUE(f.view.IsEnabled(kControlF1));
}

// A driver whose open attempt itself fails with a message text.
struct BrokenOpenBooth : ScriptedBooth {
    // Throws a transport DeviceError while broken; otherwise it opens as the scripted booth does.
    int Open(short device) override {
        if (broken) throw DeviceError(ErrorKind::Transport, "USB ERROR \r\n");
        return ScriptedBooth::Open(device);
    }
    bool broken = false;
};

TEST(PanelPoll, FailureInsideTheRecoveryIsShownOnce) {
    BrokenOpenBooth booth;
    booth.Answer(kGetFirmwareId, {TextPayload("ORB-LB V4.20")});
    booth.Answer(kGetLcdData, {std::vector<std::uint8_t>(1920, 0)});
    FakeClock clock;
    FakeView view(OrbRemoteLayout());
    // Built by hand because PanelFixture owns a plain ScriptedBooth, not this one.
    COrbRemoteDlg window(booth, clock, Edition::OrbRemote, view, OrbRemoteLayout(), "/nonexistent/orb/OrbRemote");
    window.OnCreate();
    // This tick opens the booth; the next tick is the first to read the identification.
    window.OnTimer();
    // That read fails at transport and the recovery's open then throws, so both failures fall
    // within one tick.
    booth.Answer(kGetFirmwareId, {.transportFails = true});
    booth.broken = true;
    window.OnTimer();
    // Only the thrown text is shown, once, in an Ok box.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "USB ERROR \r\n");
    EXPECT_EQ(view.messages[0].caption, "ORB4");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(view.messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(view.timerRunning) << "the poll goes on after the message";
}

TEST(PanelPoll, BootLoaderIsEnteredAndLeft) {
    PanelFixture f;
    // "Boot" in the identification marks the boot loader.
    f.booth.Answer(kGetFirmwareId, {TextPayload("ORB4 Boot V1.3")});
    f.Connect();
    EXPECT_TRUE(f.window.isBootLoader);
    EXPECT_EQ(f.RequestsOf(kGetLcdData), 0) << "no picture in the boot loader";
    EXPECT_EQ(f.view.lcdDraws, 0);
    // isLcdShown is set although nothing is drawn, so the link loss below still wipes the area
    // once.
    EXPECT_TRUE(f.window.isLcdShown);

    // A restart loses the link; the booth is back before the identification is read again.
    f.LoseBooth();
    f.window.OnTimer();
    EXPECT_EQ(f.view.lcdDraws, 1) << "the wipe";
    f.booth.OpenFailsFirst(0);
    f.booth.Answer(kGetFirmwareId, {TextPayload("ORB-LB V4.21")});
    // This tick reopens the booth. The status still says boot loader because the identification is
    // read only on the next tick.
    f.window.OnTimer();
    EXPECT_EQ(f.view.Caption(kControlStatus), "BOOT-LOADER DETECTED") << "until the identification is read";
    f.window.OnTimer();
    EXPECT_FALSE(f.window.isBootLoader);
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB-LB is connected");
    EXPECT_TRUE(f.view.IsEnabled(kControlF1));
    // The LCD is read again only after the normal firmware is identified.
    EXPECT_EQ(f.RequestsOf(kGetLcdData), 1);
}

TEST(PanelPoll, DownloadSuspendsPolling) {
    PanelFixture f;
    f.Connect();
    const std::size_t requests = f.booth.requests.size();
    // Set directly, as a download would set it; the next tick stops the timer instead of polling.
    f.window.isDownloading = true;
    f.window.OnTimer();
    EXPECT_FALSE(f.view.timerRunning);
    EXPECT_EQ(f.booth.requests.size(), requests);
    EXPECT_EQ(f.view.timerPeriods.back(), 200) << "not started again";
}

TEST(PanelPoll, TimerDuringAHandlersMessageBoxDoesNotPoll) {
    PanelFixture f;
    f.Connect();
    f.booth.Answer(kKeyboardEvent, {.status = kUnknownCommandStatus});
    std::size_t requestsDuringBox = 0;
    // Runs while the handler's error box is open, as a timer message can arrive then.
    f.view.duringMessage = [&] {
        const std::size_t before = f.booth.requests.size();
        f.window.OnTimer();
        // Counts the requests sent by the nested tick, which must send none while the handler is
        // still inside its box.
        requestsDuringBox = f.booth.requests.size() - before;
    };
    f.window.OnCommand(kControlF1);
    ASSERT_EQ(f.view.messages.size(), 1u);
    EXPECT_EQ(requestsDuringBox, 0u);
}

TEST(PanelWindow, ProgramFolderComesFromTheProgramPath) {
    PanelFixture f;
    // The folder is the program path up to and including its last slash.
    EXPECT_EQ(f.window.programFolder, "/nonexistent/orb/");
}

TEST(PanelWindow, ButtonsWithoutAnActionDoNothing) {
    PanelFixture f;
    f.Connect();
    const std::size_t requests = f.booth.requests.size();
    // Each of these ids reaches OnCommand without any action: no request is sent and no message is
    // shown.
    for (const int id :
         {kControlSnapshot, kControlOk, kControlSend, kControlLampTestText, kControlShortReport, kControlLampReport}) {
        f.window.OnCommand(id);
    }
    EXPECT_EQ(f.booth.requests.size(), requests);
    EXPECT_TRUE(f.view.messages.empty());
}

TEST(FirmwareTestMode, StartAndStopSendTheirCodesWithZeros) {
    PanelFixture f;
    f.Connect();
    f.window.OnCommand(kControlStartFirmwareTest);
    EXPECT_TRUE(f.window.isFirmwareTest);
    // Start sends test code 0xE0 and stop sends 0xE1, each with every other field zero.
    EXPECT_EQ(f.booth.requests.back().bytes, TestRequest(0xE0));
    f.window.OnCommand(kControlStopFirmwareTest);
    EXPECT_FALSE(f.window.isFirmwareTest);
    EXPECT_EQ(f.booth.requests.back().bytes, TestRequest(0xE1));
    // Each of the two commands shows the wait cursor once.
    EXPECT_EQ(f.view.waitCursors, 2);
}

TEST(FirmwareTestMode, EachPollStepsTheTestAndA99StaysInTheCycle) {
    PanelFixture f;
    f.Connect();
    f.window.OnCommand(kControlStartFirmwareTest);
    // A first value of 99 does not end the cycle; only a value above 99 does.
    f.booth.Answer(kTestCommand, {TestAnswer(99)});
    f.window.OnTimer();
    // Each tick in test mode sends one step, code 0xE2.
    EXPECT_EQ(f.booth.requests.back().bytes, TestRequest(0xE2));
    EXPECT_TRUE(f.clock.sleeps.empty());
    // Two test requests: the start and this tick's step.
    EXPECT_EQ(f.RequestsOf(kTestCommand), 2);
}

TEST(PanelApplication, RunsTheMainWindowUntilItCloses) {
    ScriptedBooth booth;
    booth.Answer(kGetFirmwareId, {TextPayload("ORB-LB V4.20")});
    booth.Answer(kGetLcdData, {std::vector<std::uint8_t>(1920, 0)});
    FakeClock clock;
    FakeView window(OrbRemoteLayout());
    // Stands in for the message loop with two ticks, the open attempt and the first poll.
    window.whileOpen = [](PanelEvents& events) {
        events.OnTimer();
        events.OnTimer();
    };
    COrbRemoteApp application(booth, clock, Edition::OrbRemote, OrbRemoteLayout(), "/nonexistent/orb/OrbRemote", {});
    application.Run(window);
    // The window ends connected with one LCD draw, so Run handed the ticks to the main window's
    // logic.
    EXPECT_EQ(window.Caption(kControlStatus), "ORB-LB is connected");
    EXPECT_EQ(window.lcdDraws, 1);
}

}  // namespace
