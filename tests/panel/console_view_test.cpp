/*
 * These tests drive a ConsoleView built over two string streams and check what reaches each
 * stream. The view stands in for the window's message boxes, file dialogs and controls on a
 * terminal. Error boxes go to the error stream, and other boxes go to the output stream behind
 * their caption. Questions answer No until AnswerYes, and file dialogs hand out queued paths.
 * DesktopHandler points PATH at a temporary folder holding a script named xdg-open, so
 * OpenWithDesktopHandler can be checked against its exit code and recorded arguments, on Linux
 * only.
 */
#include "panel/console_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "panel/control_ids.h"
#include "panel/desktop_viewer.h"
#include "tests/support/environment.h"
#include "tests/support/linux_only.h"
#include "tests/support/temp_folder.h"

namespace {

// out and err are declared before view, so both streams exist when view is constructed with them.
struct Console {
    std::ostringstream out;
    std::ostringstream err;
    ConsoleView view{OrbRemoteLayout(), out, err};
};

TEST(ConsoleView, ErrorBoxGoesToStandardErrorAsBareLines) {
    Console c;
    c.view.ShowError("GetProfile failed\r\nwrong result code \r\nCMD: 0x7720\r\nUNKNOWN_CMD");
    c.view.ShowError("could read LCD data \r\nUSB ERROR \r\n");
    // Each box ends in exactly one newline: the first text has no trailing CR-LF yet gains one,
    // and the second text's trailing CR-LF gives one newline, not an empty line.
    EXPECT_EQ(c.err.str(),
              "GetProfile failed\nwrong result code \nCMD: 0x7720\nUNKNOWN_CMD\ncould read LCD data \nUSB ERROR \n");
    EXPECT_EQ(c.out.str(), "");
    // An error box sets stopShown although no icon was passed to ShowError.
    EXPECT_TRUE(c.view.stopShown());
}

TEST(ConsoleView, OtherBoxesPrintTheirCaptionAndOnlyTheStopIconCounts) {
    Console c;
    // Only the caption-prefixed first line of each box carries the caption, and the CR-LF inside
    // the text becomes a plain newline.
    c.view.ShowMessage("stored in file \r\n/r/a.pdf", "ORB-LB", MessageIcon::Information, MessageButtons::Ok);
    EXPECT_FALSE(c.view.stopShown());
    c.view.ShowMessage("file is corrupt", "ORB-LB", MessageIcon::Stop, MessageButtons::Ok);
    EXPECT_EQ(c.out.str(), "ORB-LB: stored in file \n/r/a.pdf\nORB-LB: file is corrupt\n");
    EXPECT_EQ(c.err.str(), "");
    EXPECT_TRUE(c.view.stopShown());
}

TEST(ConsoleView, QuestionsAreNoUnlessYesWasGiven) {
    Console c;
    // With no AnswerYes given, a Yes/No question answers No; both questions are still printed the
    // same way.
    EXPECT_EQ(
        c.view.ShowMessage("CONTINUE ?", "ORB-LB Firmware download", MessageIcon::Information, MessageButtons::YesNo),
        MessageAnswer::No);
    c.view.AnswerYes();
    EXPECT_EQ(
        c.view.ShowMessage("CONTINUE ?", "ORB-LB Firmware download", MessageIcon::Information, MessageButtons::YesNo),
        MessageAnswer::Yes);
    EXPECT_EQ(c.out.str(), "ORB-LB Firmware download: CONTINUE ?\nORB-LB Firmware download: CONTINUE ?\n");
}

TEST(ConsoleView, FileDialogsTakeTheGivenPathsThenCancel) {
    Console c;
    // Paths are handed out in queue order, one per dialog whatever its filter; once the queue is
    // empty, a dialog returns an empty string, as a cancel would.
    c.view.QueueFiles({"a.bin", "b.txt"});
    EXPECT_EQ(c.view.ChooseOpenFile("bin Files (*.bin)|*.bin||", ""), "a.bin");
    EXPECT_EQ(c.view.ChooseOpenFile("txt Files (*.txt)|*.txt||", ""), "b.txt");
    EXPECT_EQ(c.view.ChooseOpenFile("txt Files (*.txt)|*.txt||", ""), "");
}

TEST(ConsoleView, ControlsStartAsTheLayoutSays) {
    Console c;
    // A fresh view takes its captions and enabled states from OrbRemoteLayout.
    EXPECT_EQ(c.view.Caption(kControlStatus), "ORB-LB is disconnected");
    EXPECT_TRUE(c.view.IsEnabled(kControlF1));
    EXPECT_FALSE(c.view.IsEnabled(kControlCheckReport));
    c.view.SetCaption(kControlTypedText, "ab");
    EXPECT_EQ(c.view.Caption(kControlTypedText), "ab");
}

TEST(ConsoleView, ViewerPrintsThePathUnlessAskedToOpen) {
    Console c;
    // Without OpenViewer the path is only printed, spaces unquoted, and the call reports success.
    EXPECT_TRUE(c.view.OpenInViewer("/r/PdfReports/a b.pdf"));
    EXPECT_EQ(c.out.str(), "viewer: /r/PdfReports/a b.pdf\n");
    EXPECT_EQ(c.err.str(), "");
}

// The desktop's handler as a script on PATH that records its arguments and exits as told;
// the PATH is restored afterwards.
class DesktopHandler {
public:
    // With a null script nothing is written, so the folder on PATH is empty and no handler is
    // found. Otherwise the script writes each argument followed by '|' to the folder's args file,
    // then runs the given lines, which set its exit code; owner_all makes it executable.
    explicit DesktopHandler(const char* script) {
        if (script) {
            const std::string handler = folder.path() + "xdg-open";
            std::ofstream(handler) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << folder.path() << "args'\n" << script;
            std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
        }
    }
    // A missing args file yields an empty string, since the stream reads nothing.
    std::string Arguments() const {
        std::ifstream in(folder.path() + "args");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder folder;

private:
    // Declared after folder, so folder's path exists when PATH is set; members are destroyed in
    // reverse order, so PATH is restored before the folder goes.
    ScopedVariable path_{"PATH", folder.path()};
};

// Windows opens a file through the shell's associations, which no test can stand in for.
constexpr const char* kNoHandlerOnWindows = "the desktop's handler is Linux's xdg-open, found on PATH";

struct OpenCase {
    const char* name;
    const char* script;  // null: no handler on PATH
    bool opened;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class DesktopViewer : public testing::TestWithParam<OpenCase> {};

TEST_P(DesktopViewer, HandsTheFileToTheDesktopsHandlerAndHearsItsAnswer) {
    ORB_LINUX_ONLY(kNoHandlerOnWindows);
    const OpenCase& c = GetParam();
    DesktopHandler handler(c.script);
    // In the sleeping case the script exits 3 only after two seconds, yet true is expected, so a
    // handler still running when the call returns counts as opened.
    EXPECT_EQ(OpenWithDesktopHandler("/r/Pdf Reports/a b.pdf", 300), c.opened);
    if (c.script) {
        // The whole path arrives as one argument, spaces included, followed by a single '|'.
        EXPECT_EQ(handler.Arguments(), "/r/Pdf Reports/a b.pdf|");
    }
}

// The last argument names each instance after its case's name.
INSTANTIATE_TEST_SUITE_P(Console, DesktopViewer,
                         testing::Values(OpenCase{"Opened", "exit 0\n", true}, OpenCase{"Refused", "exit 3\n", false},
                                         OpenCase{"NoHandler", nullptr, false},
                                         // A plain desktop's handler stays as long as the viewer it started.
                                         OpenCase{"StaysWithItsViewer", "/bin/sleep 2\nexit 3\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleView, ViewerAskedToOpenGoesToTheDesktopInsteadOfPrinting) {
    ORB_LINUX_ONLY(kNoHandlerOnWindows);
    DesktopHandler handler("exit 3\n");
    Console c;
    // After OpenViewer, OpenInViewer hands the path to the handler instead of printing it; this
    // script exits 3, so the call returns false.
    c.view.OpenViewer();
    EXPECT_FALSE(c.view.OpenInViewer("/r/a.pdf"));
    EXPECT_EQ(handler.Arguments(), "/r/a.pdf|");
    EXPECT_EQ(c.out.str(), "");
}

}  // namespace
