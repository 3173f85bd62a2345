/*
 * The window's firmware download, snapshot and report-check buttons are driven through a FakeView
 * that records messages, beeps, file dialogs, LCD draws and control states. Underneath sits either
 * a ScriptedBooth or the simulated SimDriver. Each Window is created, opened and polled twice in
 * its constructor, so the booth must answer GetFirmwareID and GetLcdData before the test body
 * runs. HealthyBooth scripts exactly those two answers. Questions and file dialogs take their
 * answers from the view's answers and files lists, filled before a control is pressed. The last
 * test runs a refused and then a good package through the simulated booth and reads the firmware
 * log both leave.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/control_ids.h"
#include "panel/orb_remote_dlg.h"
#include "panel/pdf_report_writers.h"
#include "panel/window_layout.h"
#include "sim/scenario.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/fakes/sim_driver.h"
#include "tests/panel/sim_package.h"
#include "tests/support/environment.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

// Compared byte for byte, with the CR-LF line breaks the window passes to the view.
constexpr const char* kQuestion = "download a new firmware\r\nare you sure ?\r\nCONTINUE ?";
constexpr const char* kComplete = "Firmware download complete \r\nthis program will terminate";
constexpr std::uint16_t kGetFirmwareId = 0x7701;
constexpr std::uint16_t kGetLcdData = 0x780E;

// Appends a terminating zero byte: "ab" gives {0x61, 0x62, 0}.
std::vector<std::uint8_t> Text(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The window over a driver of the test's choice, with its program folder in a folder of its own.
template <class Driver>
struct Window {
    // The program path is "OrbRemote" inside the temp folder, and the tests find snapshots and
    // firmware.log beside it in that folder.
    explicit Window(Driver& driver)
        : window(driver, clock, Edition::OrbRemote, view, OrbRemoteLayout(), folder.path() + "OrbRemote",
                 PdfReportWriters()) {
        window.OnCreate();
        window.OnTimer();  // the open attempt
        window.OnTimer();  // the first poll that reads the booth
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : view.messages) texts.push_back(message.text);
        return texts;
    }

    // zone is declared first, so UTC holds from before the window is built until after it is
    // destroyed. window is declared last because its constructor uses folder, clock and view.
    LocalZone zone{"UTC"};
    TempFolder folder;
    FakeClock clock;
    FakeView view{OrbRemoteLayout()};
    COrbRemoteDlg window;
};

// A healthy booth with normal firmware and an all-lit LCD, answering before the window opens.
struct HealthyBooth : ScriptedBooth {
    HealthyBooth() {
        Answer(kGetFirmwareId, {Text("ORB-LB V4.20")});
        Answer(kGetLcdData, {std::vector<std::uint8_t>(1920, 0xFF)});
    }
};

struct ScriptedWindow : ::testing::Test {
    HealthyBooth booth;
    // booth is declared before w, so it exists when w's constructor opens and polls it.
    Window<ScriptedBooth> w{booth};
};

TEST_F(ScriptedWindow, DeclinedDownloadLeavesThePanelAndThePollRunning) {
    // With no answer queued the question is declined: no file dialog opens, the download never
    // starts, and a later poll still sends requests.
    w.window.OnCommand(kControlFirmwareDownload);

    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.view.messages[0].text, kQuestion);
    EXPECT_EQ(w.view.messages[0].caption, "ORB-LB Firmware download");
    EXPECT_EQ(w.view.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(w.view.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(w.view.beeps, (std::vector<std::pair<int, int>>{{660, 100}, {880, 100}, {440, 100}}));
    EXPECT_TRUE(w.view.fileDialogs.empty());
    EXPECT_FALSE(w.window.isDownloading);

    const std::size_t before = booth.requests.size();
    w.window.OnTimer();
    EXPECT_GT(booth.requests.size(), before);
    EXPECT_TRUE(w.view.timerRunning);
}

TEST_F(ScriptedWindow, CancelledFileDialogIsNoFile) {
    // The question gets Yes, but no file is queued, so the dialog returns nothing; the window
    // reports "no file" with a stop icon and leaves F1 enabled.
    w.view.answers = {MessageAnswer::Yes};
    w.window.OnCommand(kControlFirmwareDownload);

    ASSERT_EQ(w.view.fileDialogs.size(), 1u);
    EXPECT_EQ(w.view.fileDialogs[0].filter, "bin Files (*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_EQ(w.view.fileDialogs[0].initialName, "");
    ASSERT_EQ(w.view.messages.size(), 2u);
    EXPECT_EQ(w.view.messages[1].text, "no file");
    EXPECT_EQ(w.view.messages[1].caption, "ORB4");
    EXPECT_EQ(w.view.messages[1].icon, MessageIcon::Stop);
    EXPECT_TRUE(w.view.IsEnabled(kControlF1));
    EXPECT_FALSE(w.window.isDownloading);
}

// A failure after the panel was taken away: the error is shown with the panel still
// disabled, and the next poll sets the status and the controls again.
TEST_F(ScriptedWindow, FailedDownloadGivesThePanelBackAtTheNextPoll) {
    w.view.answers = {MessageAnswer::Yes};
    WriteFile(w.folder.path() + "good.bin", SimPackage());
    w.view.files = {w.folder.path() + "good.bin"};
    // The download's exchanges after the question take these replies in turn; the fourth, a status
    // word with no data, fails comBufSize.
    booth.Queue({Text("ORB-LB V4.20")});
    booth.Queue({});
    booth.Queue({Text("ORB-LB Boot V1.0")});
    booth.Queue({.status = 0x3302});  // comBufSize, in the boot loader
    int drawsBefore = w.view.lcdDraws;
    // This runs while each box is up, and the caption check skips the question box. It checks that
    // the error box sees the panel as the failure left it: status "boot loader reached", booth
    // controls disabled, and only the view-report button still enabled.
    w.view.duringMessage = [&] {
        if (w.view.messages.back().caption != "ORB4") return;
        EXPECT_EQ(w.view.Caption(kControlStatus), "boot loader reached");
        for (int id : {kControlF1, kControlUp, kControlLongPress, kControlSnapshot, kControlFirmwareDownload,
                       kControlSystemReportPdf}) {
            EXPECT_FALSE(w.view.IsEnabled(id)) << id;
        }
        EXPECT_TRUE(w.view.IsEnabled(kControlViewReport));
    };
    w.window.OnCommand(kControlFirmwareDownload);

    ASSERT_EQ(w.view.messages.size(), 2u);
    EXPECT_EQ(w.view.messages[1].text, "could not comBufSize \r\nwrong result code \r\nCMD: 0x7811\r\nUNKNOWN_CMD");
    EXPECT_EQ(w.view.lcdDraws, drawsBefore + 1);  // wiped
    EXPECT_GE(w.view.keptPainted, 1);
    EXPECT_FALSE(w.window.isDownloading);
    EXPECT_FALSE(w.view.closed);

    // A poll that finds the boot loader's ID re-enables only the download; the next poll, finding
    // firmware again, restores F1 and the connected status.
    booth.Answer(kGetFirmwareId, {Text("ORB-LB Boot V1.0")});
    w.window.OnTimer();
    EXPECT_EQ(w.view.Caption(kControlStatus), "BOOT-LOADER DETECTED");
    EXPECT_TRUE(w.view.IsEnabled(kControlFirmwareDownload));
    EXPECT_FALSE(w.view.IsEnabled(kControlF1));

    booth.Answer(kGetFirmwareId, {Text("ORB-LB V4.20")});
    w.window.OnTimer();
    EXPECT_EQ(w.view.Caption(kControlStatus), "ORB-LB is connected");
    EXPECT_TRUE(w.view.IsEnabled(kControlF1));
}

TEST_F(ScriptedWindow, SnapshotsStoreTheMirroredLcdUnderTheirCounter) {
    // The fake clock does not move, so the two files differ only in their counter, 0001 then 0002.
    w.window.OnCommand(kControlSnapshot);
    w.window.OnCommand(kControlSnapshot);

    const std::filesystem::path snapshots = w.folder.path() + "snapshots";
    // The fake clock stands at 2023-11-14 22:13:20 UTC; the first two polls took no time.
    const std::filesystem::path first = snapshots / "snapshot 20231114 221320 0001 .bmp";
    const std::filesystem::path second = snapshots / "snapshot 20231114 221320 0002 .bmp";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    const std::string bitmap = ReadText(first);
    // That is 54 bytes before the pixel data, where the check below starts, plus 46,080 bytes of
    // pixel data, 3 per pixel.
    ASSERT_EQ(bitmap.size(), 46'134u);
    // The booth's LCD was all lit: white in blue, green, red.
    EXPECT_EQ(bitmap.substr(54, 3), std::string("\xFF\xFF\xFF"));
    EXPECT_EQ(w.view.beeps, (std::vector<std::pair<int, int>>{{880, 100}, {880, 100}}));
    EXPECT_TRUE(w.view.messages.empty());
}

TEST_F(ScriptedWindow, ReportCheckShowsItsVerdict) {
    struct Case {
        std::string content;
        const char* text;
        MessageIcon icon;
        std::vector<std::pair<int, int>> beeps;
    };
    // Both files end in the same signature line and differ only in the 24 bytes before it, so one
    // verdict is OK and the other corrupt.
    const Case cases[] = {
        {std::string(24, 'a') + "signature:\t00BEAB7E\r\n", "file is OK", MessageIcon::Information, {{660, 100}}},
        {std::string(24, 'b') + "signature:\t00BEAB7E\r\n",
         "file is corrupt",
         MessageIcon::Stop,
         {{880, 100}, {440, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Messages and beeps are cleared so that each case checks only its own run; files is
        // refilled because each dialog takes its path from it.
        w.view.messages.clear();
        w.view.beeps.clear();
        const std::string path = w.folder.path() + "report.txt";
        WriteFile(path, std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
        w.view.files = {path};
        w.window.OnCommand(kControlCheckReport);
        ASSERT_EQ(w.view.messages.size(), 1u);
        EXPECT_EQ(w.view.messages[0].text, c.text);
        EXPECT_EQ(w.view.messages[0].caption, "ORB-LB");
        EXPECT_EQ(w.view.messages[0].icon, c.icon);
        EXPECT_EQ(w.view.beeps, c.beeps);
    }
    EXPECT_EQ(w.view.fileDialogs.back().filter, "txt Files (*.txt)|*.txt|All Files (*.*)|*.*||");

    // No path is queued any more, so the dialog returns nothing and the window shows "no file"
    // under ORB4.
    w.view.messages.clear();
    w.window.OnCommand(kControlCheckReport);
    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.view.messages[0].text, "no file");
    EXPECT_EQ(w.view.messages[0].caption, "ORB4");
}

// The whole road against the virtual booth: a refused package never takes the booth out of
// its firmware, the panel stays as it was, and a good package then loads and ends the program.
TEST(FirmwareWindowSim, RefusedPackageThenRecovery) {
    SimDriver booth;
    Window<SimDriver> w(booth);
    ASSERT_EQ(w.view.Caption(kControlStatus), "ORB-LB is connected");
    WriteFile(w.folder.path() + "corrupt.bin", SimPackage(true));
    WriteFile(w.folder.path() + "good.bin", SimPackage());

    w.view.answers = {MessageAnswer::Yes};
    w.view.files = {w.folder.path() + "corrupt.bin"};
    // The refused package gets "no ORB4 code" after the question, and the next poll finds the
    // booth still in firmware with its controls enabled.
    w.window.OnCommand(kControlFirmwareDownload);
    EXPECT_EQ(w.MessageTexts(), (std::vector<std::string>{kQuestion, "no ORB4 code"}));
    w.window.OnTimer();
    EXPECT_EQ(w.view.Caption(kControlStatus), "ORB-LB is connected");
    EXPECT_TRUE(w.view.IsEnabled(kControlF1));
    EXPECT_TRUE(w.view.IsEnabled(kControlFirmwareDownload));

    w.view.messages.clear();
    w.view.answers = {MessageAnswer::Yes};
    w.view.files = {w.folder.path() + "good.bin"};
    // The good package completes: the view is closed, isDownloading stays set, and the booth
    // reports the new firmware ID.
    w.window.OnCommand(kControlFirmwareDownload);
    EXPECT_EQ(w.MessageTexts(), (std::vector<std::string>{kQuestion, kComplete}));
    EXPECT_TRUE(w.view.closed);
    EXPECT_TRUE(w.window.isDownloading);
    EXPECT_EQ(w.window.device().GetFirmwareID().rfind("ORB-LB FW V4.21.0", 0), 0u);

    // The one log holds both attempts, the refusal and the completion.
    const std::string log = ReadText(w.folder.path() + "firmware.log");
    EXPECT_NE(log.find("outcome:             failed: no ORB4 code"), std::string::npos) << log;
    EXPECT_NE(log.find("outcome:             complete"), std::string::npos) << log;
}

}  // namespace
