/*
 * Presses the report buttons and the menu entry of a connected main window, then checks the files
 * written under its program folder, the message boxes and the files handed to the viewer.
 * ReportWindow gives each test a temporary program folder and a booth that answers the lamp-test
 * read. System reports therefore land in PdfReports and XmlReports below that folder, with names
 * built from the booth's serial and test time. Booth and viewer failures end in error boxes, and
 * the firmware test mode writes its reports without any box. ShowLampHistory is also called
 * directly to check how failures of single booths are gathered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "panel/report_viewing.h"
#include "reports/conformance_report.h"
#include "reports/system_report_xml.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/failure_of.h"
#include "tests/support/lamp_test_block.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::uint16_t kGetLampTestResults = 0x77F2;
constexpr std::uint16_t kParamOutOfRange = 0x3305;
// Built like the keyboard-event failure: the command name, the reason, the command code in
// lower-case hex and the status name.
constexpr char kBoothFailure[] = "GetLampTestResults failed\r\nwrong result code \r\nCMD: 0x77f2\r\nPARAM_OUT_OF_RANGE";

// The window, connected, in a program folder of its own; the booth's last lamp test is
// booth 7's of 14.05.2012 15:30:59 UTC.
struct ReportWindow {
    ReportWindow() {
        LampTestBlock block;
        // The block's 32-bit value at offset 4 is the test time and the one at offset 8 is the
        // serial, 7, which the file names print as 0007.
        block.S32(4, 1337009459).S32(8, 7);
        // Answered before Connect so every report button finds this block.
        f.booth.Answer(kGetLampTestResults, {block.bytes});
        f.Connect();
    }
    std::string ReportFile() const { return folder.path() + "PdfReports/ORB-LB System Report 0007 20120514 1530.pdf"; }
    bool NoReportWritten() const {
        const std::string reports = folder.path() + "PdfReports";
        // True when the folder was never made or is empty, so a failing path may leave either.
        return !std::filesystem::exists(reports) || std::filesystem::is_empty(reports);
    }

    TempFolder folder;
    // Declared after folder because members are built in declaration order, and the fixture's
    // program path needs the folder's path.
    PanelFixture f{folder.path() + "OrbRemote"};
};

bool SameMessage(const FakeView::Message& m, const std::string& text, const std::string& caption, MessageIcon icon) {
    // Every box checked here must also have only an Ok button.
    return m.text == text && m.caption == caption && m.icon == icon && m.buttons == MessageButtons::Ok;
}

TEST(SystemReportButton, WritesAnnouncesAndShowsTheReport) {
    ReportWindow w;
    w.f.window.OnCommand(kControlSystemReportPdf);
    EXPECT_TRUE(std::filesystem::is_regular_file(w.ReportFile()));
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    // One information box announces the path, and the viewer then gets the same file.
    EXPECT_TRUE(SameMessage(w.f.view.messages[0], "results stored in file:\r\n\r\n" + w.ReportFile(), "ORB-LB",
                            MessageIcon::Information));
    EXPECT_EQ(w.f.view.viewed, std::vector<std::string>{w.ReportFile()});
    // At least one wait cursor is shown while the report is built.
    EXPECT_GE(w.f.view.waitCursors, 1);
}

TEST(SystemReportButton, ViewerThatFailsEndsInTheErrorBoxAfterTheAnnouncement) {
    ReportWindow w;
    w.f.view.viewerWorks = false;
    w.f.window.OnCommand(kControlSystemReportPdf);
    EXPECT_TRUE(std::filesystem::is_regular_file(w.ReportFile()));
    // The announcement comes first, then the viewer's failure in a separate error box.
    ASSERT_EQ(w.f.view.messages.size(), 2u);
    EXPECT_EQ(w.f.view.messages[0].caption, "ORB-LB");
    EXPECT_TRUE(SameMessage(w.f.view.messages[1], "could not show \r\n" + w.ReportFile(), "ORB4", MessageIcon::Stop));
}

TEST(SystemReportButton, BoothFailureIsShownAndNothingIsWrittenOrViewed) {
    ReportWindow w;
    // The lamp-test read is refused, so the report never gets its data.
    w.f.booth.Answer(kGetLampTestResults, {.status = kParamOutOfRange});
    w.f.window.OnCommand(kControlSystemReportPdf);
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_TRUE(SameMessage(w.f.view.messages[0], kBoothFailure, "ORB4", MessageIcon::Stop));
    EXPECT_TRUE(w.f.view.viewed.empty());
    EXPECT_TRUE(w.NoReportWritten());
}

// A cycle's end: the poll's test step reads a first value above 99.
void EndTestCycle(ReportWindow& w) {
    // A first value of 100 is above 99, so the next tick ends the test cycle.
    w.f.booth.Answer(kTestCommand, {TestAnswer(100)});
    // Starting the test first puts the window in test mode so that the tick steps the test.
    w.f.window.OnCommand(kControlStartFirmwareTest);
    w.f.window.OnTimer();
}

TEST(FirmwareTestModeReport, CycleEndWritesTheReportSilentlyThenRestartsTheTest) {
    ReportWindow w;
    EndTestCycle(w);
    // One sleep of 1000 at the cycle's end.
    EXPECT_EQ(w.f.clock.sleeps, std::vector<int>{1000});
    EXPECT_TRUE(std::filesystem::is_regular_file(w.ReportFile()));
    EXPECT_TRUE(w.f.view.messages.empty());
    EXPECT_TRUE(w.f.view.viewed.empty());
    // The last request restarts the test with code 0xE0.
    EXPECT_EQ(w.f.booth.requests.back().bytes, TestRequest(0xE0));
}

TEST(FirmwareTestModeReport, ReportFailureIsShownAndTheNextCycleStillStarts) {
    ReportWindow w;
    w.f.booth.Answer(kGetLampTestResults, {.status = kParamOutOfRange});
    EndTestCycle(w);
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_TRUE(SameMessage(w.f.view.messages[0], kBoothFailure, "ORB4", MessageIcon::Stop));
    // The failed report does not stop the next cycle from starting.
    EXPECT_EQ(w.f.booth.requests.back().bytes, TestRequest(0xE0));
    // Not taken for a lost link.
    EXPECT_EQ(w.f.booth.openCalls, 1);
    EXPECT_EQ(w.f.view.Caption(kControlStatus), "ORB-LB is connected");
}

TEST(SystemReportXmlButton, AnnouncesTheFileWithoutAViewer) {
    ReportWindow w;
    w.f.window.OnCommand(kControlSystemReportXml);
    // XML reports go to XmlReports with an upper-case .XML ending.
    const std::string file = w.folder.path() + "XmlReports/ORB-LB System Report 0007 20120514 1530.XML";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_TRUE(SameMessage(w.f.view.messages[0], "results stored in file:\r\n\r\n" + file, "ORB-LB",
                            MessageIcon::Information));
    // XML reports are only announced, never handed to the viewer.
    EXPECT_TRUE(w.f.view.viewed.empty());
}

// A booth whose every record the conformance report reads is there, all zeros.
void AnswerConformanceReads(ScriptedBooth& booth) {
    // Each pair is a command code and the size of the all-zero answer the booth gives to it.
    const std::pair<std::uint16_t, std::size_t> answers[] = {
        {0x77DE, 4}, {0x7724, 96}, {0x7723, 12}, {0x7721, 64}, {0x7720, 208}, {0x7722, 36},
        {0x77EA, 2}, {0x77EC, 1},  {0x77E8, 5},  {0x77EE, 5},  {0x77D9, 8},   {0x7725, 240},
    };
    for (const auto& [code, size] : answers) booth.Answer(code, {std::vector<std::uint8_t>(size, 0)});
}

TEST(ConformanceReportButton, AnnouncesAndShowsTheReport) {
    ReportWindow w;
    AnswerConformanceReads(w.f.booth);
    w.f.window.OnCommand(kControlConformanceReport);
    // The expected name comes from the same function, given 0 and the fake clock's time, so the
    // test does not fix the name's format.
    const std::string file = w.folder.path() + "PdfReports/" + ConformanceReportFileName(0, w.f.clock.Now());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_TRUE(SameMessage(w.f.view.messages[0], "conformance report stored in file:\r\n\r\n" + file, "ORB-LB",
                            MessageIcon::Information));
    EXPECT_EQ(w.f.view.viewed, std::vector<std::string>{file});
}

TEST(ConformanceReportButton, FirmwareTestModeWritesItSilently) {
    ReportWindow w;
    AnswerConformanceReads(w.f.booth);
    // The start command is answered with a first value of 0, so no cycle ends.
    w.f.booth.Answer(kTestCommand, {TestAnswer(0)});
    w.f.window.OnCommand(kControlStartFirmwareTest);
    w.f.window.OnCommand(kControlConformanceReport);
    // A report was written even though no box told of it.
    EXPECT_FALSE(w.NoReportWritten());
    EXPECT_TRUE(w.f.view.messages.empty());
    EXPECT_TRUE(w.f.view.viewed.empty());
}

struct ViewCase {
    const char* name;
    std::vector<std::string> chosen;  // empty: the user cancels
    bool viewerWorks;
    // Files the viewer was asked to open, in order.
    std::vector<std::string> viewed;
    // Texts of the error boxes, in order.
    std::vector<std::string> errors;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewReportButton : public testing::TestWithParam<ViewCase> {};

// Without a booth, as the button is enabled in every state.
TEST_P(ViewReportButton, OpensTheChosenFileFromThePdfReportFolder) {
    const ViewCase& c = GetParam();
    TempFolder folder;
    PanelFixture f(folder.path() + "OrbRemote");
    // No booth answers, so the button is tested while unconnected.
    f.booth.OpenFailsFirst(-1);
    f.Connect();
    // The file dialog returns these files, or cancels when the list is empty.
    f.view.files = {c.chosen.begin(), c.chosen.end()};
    f.view.viewerWorks = c.viewerWorks;
    const std::size_t requests = f.booth.requests.size();

    f.window.OnCommand(kControlViewReport);
    ASSERT_EQ(f.view.fileDialogs.size(), 1u);
    EXPECT_EQ(f.view.fileDialogs[0].filter, "pdf files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
    // The dialog starts in PdfReports under the program folder with a *.pdf pattern.
    EXPECT_EQ(f.view.fileDialogs[0].initialName, folder.path() + "PdfReports/*.pdf");
    EXPECT_EQ(f.view.viewed, c.viewed);
    std::vector<std::string> errors;
    for (const FakeView::Message& m : f.view.messages) {
        EXPECT_TRUE(m.caption == "ORB4" && m.icon == MessageIcon::Stop) << m.caption;
        errors.push_back(m.text);
    }
    EXPECT_EQ(errors, c.errors);
    // Viewing a report sends nothing to the booth.
    EXPECT_EQ(f.booth.requests.size(), requests);
}

// A cancelled dialog gives no error even when the viewer would fail, because nothing is handed to
// the viewer.
INSTANTIATE_TEST_SUITE_P(
    Panel, ViewReportButton,
    testing::Values(ViewCase{"Chosen", {"/r/PdfReports/a b.pdf"}, true, {"/r/PdfReports/a b.pdf"}, {}},
                    ViewCase{"Cancelled", {}, true, {}, {}}, ViewCase{"CancelledWithoutViewer", {}, false, {}, {}},
                    ViewCase{"ViewerFails", {"/r/a.pdf"}, false, {"/r/a.pdf"}, {"could not show \r\n/r/a.pdf"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "Lamp history" in the window's menu reads the XML reports the window stored; the booth plays no part.
TEST(LampHistoryEntry, DrawsTheStoredReportsOrSaysThereAreNone) {
    TempFolder folder;
    PanelFixture f(folder.path() + "OrbRemote");
    const std::size_t requests = f.booth.requests.size();

    // Before any XML report exists, the folder is missing and an information box says so.
    f.window.OnCommand(kCommandLampHistory);
    ASSERT_EQ(f.view.messages.size(), 1u);
    EXPECT_TRUE(SameMessage(f.view.messages[0],
                            "no lamp tests: no XML system report in folder:\r\n\r\n" + folder.path() + "XmlReports/",
                            "ORB-LB", MessageIcon::Information));
    EXPECT_TRUE(f.view.viewed.empty());

    // Three reports for serial 7, one day (86,400 s) apart, with operating hours and lamp values
    // that change from report to report.
    std::filesystem::create_directory(folder.path() + "XmlReports");
    for (int i = 0; i < 3; ++i) {
        LampTestResults r;
        r.serialNumber = 7;
        r.testTime = 1337009459 + i * 86'400;  // from 14.05.2012
        r.operatingHours.fill(100.0f * (i + 1));
        r.flLampProperties.fill({2000.0f - 100 * i, 2000, 100, 100});
        r.tungstenLampProperties.fill({1500, 100, 60});
        WriteSystemReportXmlFile(r, folder.path() + "XmlReports/" + SystemReportXmlFileName(r), Edition::OrbRemote);
    }
    f.window.OnCommand(kCommandLampHistory);
    // The history file carries the serial and the day of the newest report, the one with i = 2.
    const std::string pdf = folder.path() + "PdfReports/ORB-LB Lamp History 0007 20120516.pdf";
    EXPECT_TRUE(std::filesystem::is_regular_file(pdf));
    // The second box announces the history PDF, which is also viewed.
    ASSERT_EQ(f.view.messages.size(), 2u);
    EXPECT_TRUE(SameMessage(f.view.messages[1], "lamp history stored in file:\r\n\r\n" + pdf, "ORB-LB",
                            MessageIcon::Information));
    EXPECT_EQ(f.view.viewed, std::vector<std::string>{pdf});
    // Only stored reports are read, and the booth gets no request.
    EXPECT_EQ(f.booth.requests.size(), requests);
}

TEST(LampHistoryEntry, OnlyOrbRemoteHasIt) {
    ASSERT_EQ(OrbRemoteLayout().menu.size(), 1u);
    EXPECT_EQ(OrbRemoteLayout().menu[0].commandId, kCommandLampHistory);
    EXPECT_STREQ(OrbRemoteLayout().menu[0].caption, "Lamp history");
    // Edition::OrbRemote21's layout has no menu, and its window ignores the command without
    // showing a box.
    EXPECT_TRUE(OrbRemote21Layout().menu.empty());

    PanelFixture f("/nowhere/OrbRemote21", Edition::OrbRemote21);
    f.window.OnCommand(kCommandLampHistory);
    EXPECT_TRUE(f.view.messages.empty());
}

// One booth's history that cannot be drawn stops none after it; the failures are told at the
// end, with a serial's control characters shown, not sent.
TEST(LampHistoryEntry, EveryBoothIsDrawnAndTheFailuresListedAtTheEnd) {
    LampHistory history;
    // Four booths, of which the writer below fails for the second and the fourth.
    for (const char* serial : {"0001", "bad\x1b[2J", "0003", "0004"}) {
        BoothHistory booth;
        booth.serial = serial;
        history.booths.push_back(booth);
    }
    std::vector<std::string> drawn;
    ReportWriters writers;
    // Stands in for the PDF writer: it records the serials it draws and throws a file DeviceError
    // for the others.
    writers.lampHistoryPdf = [&](const BoothHistory& booth, const std::string&) -> std::string {
        if (booth.serial != "0001" && booth.serial != "0003") {
            throw DeviceError(ErrorKind::File, "disk full");
        }
        drawn.push_back(booth.serial);
        return "/pdf/" + booth.serial + ".pdf";
    };
    FakeView view(OrbRemoteLayout());
    EXPECT_EQ(FailureOf([&] { ShowLampHistory(view, writers, "/program/", "/reports/", history); }),
              "lamp history of 2 of 4 booths not drawn:\r\n\r\nbad\\x1B[2J: disk full\r\n\r\n0004: disk full");
    EXPECT_EQ(drawn, (std::vector<std::string>{"0001", "0003"}));
    // The histories that were drawn are still viewed, in order.
    EXPECT_EQ(view.viewed, (std::vector<std::string>{"/pdf/0001.pdf", "/pdf/0003.pdf"}));

    // With a folder error set, the failure names the reports folder and the error text.
    history.folderError = "Permission denied";
    EXPECT_EQ(FailureOf([&] { ShowLampHistory(view, writers, "/program/", "/reports/", history); }),
              "cannot read folder:\r\n\r\n/reports/\r\n\r\nPermission denied");
}

}  // namespace
