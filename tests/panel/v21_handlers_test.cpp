/*
 * Tests the OrbRemote21 window's report, send and polling behaviour against a scripted booth whose
 * fixed answers make a valid report. Window21 connects once and watches a working folder, so each
 * test can check which report files were written. RecordedStages collects the stage texts
 * announced during the lamp test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/panel/panel_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/working_folder.h"

namespace {

constexpr std::uint16_t kGetSensorValues = 0x77D8;
constexpr std::uint16_t kWriteText = 0x77F1;

struct RecordedStages : LampTestProgress {
    // Keeps each stage's text. Waiting updates are ignored.
    void StageBegins(const LampTestStatus& status) override { stages.push_back(LampTestStatusText(status)); }
    void Waiting(const LampTestStatus&) override {}
    std::vector<std::string> stages;
};

// OrbRemote21's window over a booth whose records make a valid report.
struct Window21 : PanelFixture {
    // The program folder path does not exist, which this edition tolerates because it keeps no
    // program folder. The serial answer 0, 0, 0, 42 appears as "0042" in report names.
    Window21() : PanelFixture("/nonexistent/orb/OrbRemote21", Edition::OrbRemote21) {
        booth.Answer(0x77EC, {{3}});                              // GetLampIndex
        booth.Answer(0x77E8, {{1, 3, 0x02, 'A', 0, 'B', 0}});     // ReadLampDescriptor
        booth.Answer(0x77EE, {{0x07, 0xD0, 0x4E, 0x20, 1}});      // GetLampEndOfLifeLimits
        booth.Answer(0x77D9, {std::vector<std::uint8_t>(8, 0)});  // GetLampStatistic
        booth.Answer(0x77DE, {{0, 0, 0, 42}});                    // GetIntCalibValue
        booth.Answer(0x77EA, {{0, 0}});                           // GetFilterAndAttenuator
        std::vector<std::uint8_t> settings(384, 0);
        settings[0] = 'P', settings[1] = 'R', settings[2] = 'O', settings[3] = 'F';
        booth.Answer(0x77E0, {settings});  // ReadUserSettings
        booth.Answer(kGetSensorValues, {std::vector<std::uint8_t>(40, 0)});
        booth.Answer(0x7550, {TextPayload("PM V1")});              // PM_GetFirmwareID
        booth.Answer(0x7556, {std::vector<std::uint8_t>(40, 0)});  // PM_GetCalibData
        Connect();
    }
    WorkingFolder working;
};

TEST(LampReportButton, DeclinedQuestionSendsNothing) {
    Window21 f;
    const std::size_t requests = f.booth.requests.size();
    f.window.OnCommand(kControlLampReport);
    EXPECT_EQ(f.booth.requests.size(), requests);
    ASSERT_EQ(f.view.messages.size(), 1u);
    EXPECT_EQ(f.view.messages[0].text, "this test will last 9 minutes\r\nplease wait\r\nCONTINUE with test ?");
    EXPECT_EQ(f.view.messages[0].caption, "ORB-LB Lamp Report");
    EXPECT_EQ(f.view.messages[0].buttons, MessageButtons::YesNo);
    // Declining after the three-tone prompt must send no request and write no file.
    EXPECT_EQ(f.view.beeps, (std::vector<std::pair<int, int>>{{660, 100}, {880, 100}, {440, 100}}));
    EXPECT_TRUE(f.working.Files().empty());
}

TEST(LampReportButton, RunsTheTestWithItsProgressAndNamesTheSignedReport) {
    Window21 f;
    RecordedStages watcher;
    f.window.WatchLampTest(&watcher);
    f.view.answers = {MessageAnswer::Yes};
    f.window.OnCommand(kControlLampReport);

    const std::vector<std::string> files = f.working.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("ORB-LB lamp report ", 0), 0u) << files[0];
    ASSERT_EQ(f.view.messages.size(), 2u);
    EXPECT_EQ(f.view.messages[1].text, "results stored in file:\r\n\r\n" + files[0]);
    EXPECT_EQ(f.view.messages[1].caption, "ORB-LB Lamp Report");
    // 4 × 12 + 3 = 51 stages are expected.
    EXPECT_EQ(watcher.stages.size(), 4u * 12 + 3);
    // The window must have been repainted at least 524,000 / 200 = 2,620 times during the test.
    EXPECT_GE(f.view.keptPainted, 524'000 / 200);
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB4 is connected") << "the status line is given back";

    // The window's own check accepts what it wrote.
    f.view.files = {files[0]};
    // Checking the report reuses the path the report wrote, queued as the dialog's answer.
    f.window.OnCommand(kControlCheckReport);
    EXPECT_EQ(f.view.messages.back().text, "file is OK");
}

TEST(LampReportButton, AFailureWhileMeasuringIsShownAndLeavesNoReport) {
    Window21 f;
    // The transport fails on the sensor read, which cancels the test partway through. An error
    // message appears, no report is left, and the status line is restored.
    f.booth.Answer(kGetSensorValues, {.transportFails = true});
    f.view.answers = {MessageAnswer::Yes};
    f.window.OnCommand(kControlLampReport);
    ASSERT_EQ(f.view.messages.size(), 2u);
    EXPECT_EQ(f.view.messages[1].text, "could not GetSensorValues\r\nUSB ERROR \r\n");
    EXPECT_EQ(f.view.messages[1].caption, "ORB4");
    EXPECT_EQ(f.view.messages[1].icon, MessageIcon::Stop);
    EXPECT_TRUE(f.working.Files().empty());
    EXPECT_EQ(f.view.Caption(kControlStatus), "ORB4 is connected");
}

TEST(ShortReportButton, WritesTheSignedReportIntoTheWorkingFolder) {
    Window21 f;
    f.window.OnCommand(kControlShortReport);
    const std::vector<std::string> files = f.working.Files();
    ASSERT_EQ(files.size(), 1u);
    // The name ends with the padded serial, a blank and the extension.
    EXPECT_EQ(files[0].substr(files[0].size() - 10), " 0042 .txt");
    ASSERT_EQ(f.view.messages.size(), 1u);
    EXPECT_EQ(f.view.messages[0].text, "results stored in file:\r\n\r\n" + files[0]);
    EXPECT_EQ(f.view.messages[0].caption, "ORB-LB");
}

TEST(SendButton, SendsTheTextInputWithItsZero) {
    Window21 f;
    f.view.controls.at(kControlTextInput).caption = "hi";
    f.window.OnCommand(kControlSend);
    ASSERT_EQ(f.booth.requests.back().code(), kWriteText);
    // The request is the command code, the text's bytes, then a terminating zero, sent with a 3000
    // timeout.
    EXPECT_EQ(f.booth.requests.back().bytes, (std::vector<std::uint8_t>{0x77, 0xF1, 'h', 'i', 0}));
    EXPECT_EQ(f.booth.requests.back().timeout, 3000);
    EXPECT_TRUE(f.view.messages.empty());
}

TEST(Window21, PollsOnlyTheLcdAndKeepsNoProgramFolder) {
    Window21 f;
    f.window.OnTimer();
    EXPECT_EQ(f.RequestsOf(kGetFirmwareId), 0);
    // After one timer tick the window has asked only for LCD data, never for the firmware id.
    EXPECT_EQ(f.RequestsOf(kGetLcdData), 2);
    EXPECT_EQ(f.window.programFolder, "");
}

}  // namespace
