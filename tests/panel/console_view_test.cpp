#include "panel/console_view.h"

#include <gtest/gtest.h>

#include <sstream>

#include "panel/control_ids.h"

namespace {

struct Console {
    std::ostringstream out;
    std::ostringstream err;
    ConsoleView view{OrbRemoteLayout(), out, err};
};

TEST(ConsoleView, ErrorBoxGoesToStandardErrorAsBareLines) {
    Console c;
    c.view.ShowMessage("GetProfile failed\r\nwrong result code \r\nCMD: 0x7720\r\nUNKNOWN_CMD", "ORB4",
                       MessageIcon::Stop, MessageButtons::Ok);
    c.view.ShowMessage("could read LCD data \r\nUSB ERROR \r\n", "ORB4", MessageIcon::Stop, MessageButtons::Ok);
    EXPECT_EQ(c.err.str(),
              "GetProfile failed\nwrong result code \nCMD: 0x7720\nUNKNOWN_CMD\ncould read LCD data \nUSB ERROR \n");
    EXPECT_EQ(c.out.str(), "");
    EXPECT_TRUE(c.view.errorShown());
}

TEST(ConsoleView, OtherBoxesPrintTheirCaptionAndAreNoErrors) {
    Console c;
    c.view.ShowMessage("file is corrupt", "ORB-LB", MessageIcon::Stop, MessageButtons::Ok);
    c.view.ShowMessage("stored in file \r\n/r/a.pdf", "ORB-LB", MessageIcon::Information, MessageButtons::Ok);
    EXPECT_EQ(c.out.str(), "ORB-LB: file is corrupt\nORB-LB: stored in file \n/r/a.pdf\n");
    EXPECT_FALSE(c.view.errorShown());
}

TEST(ConsoleView, QuestionsAreNoUnlessYesWasGiven) {
    Console c;
    EXPECT_EQ(c.view.ShowMessage("CONTINUE ?", "ORB-LB Firmware download", MessageIcon::Information,
                                 MessageButtons::YesNo),
              MessageAnswer::No);
    c.view.AnswerYes();
    EXPECT_EQ(c.view.ShowMessage("CONTINUE ?", "ORB-LB Firmware download", MessageIcon::Information,
                                 MessageButtons::YesNo),
              MessageAnswer::Yes);
    EXPECT_EQ(c.out.str(), "ORB-LB Firmware download: CONTINUE ?\nORB-LB Firmware download: CONTINUE ?\n");
}

TEST(ConsoleView, FileDialogsTakeTheGivenPathsThenCancel) {
    Console c;
    c.view.QueueFiles({"a.bin", "b.txt"});
    EXPECT_EQ(c.view.ChooseOpenFile("bin Files (*.bin)|*.bin||", ""), "a.bin");
    EXPECT_EQ(c.view.ChooseOpenFile("txt Files (*.txt)|*.txt||", ""), "b.txt");
    EXPECT_EQ(c.view.ChooseOpenFile("txt Files (*.txt)|*.txt||", ""), "");
}

TEST(ConsoleView, ControlsStartAsTheLayoutSays) {
    Console c;
    EXPECT_EQ(c.view.Caption(kControlStatus), "ORB-LB is disconnected");
    EXPECT_TRUE(c.view.IsEnabled(kControlF1));
    EXPECT_FALSE(c.view.IsEnabled(kControlCheckReport));
    c.view.SetCaption(kControlTypedText, "ab");
    EXPECT_EQ(c.view.Caption(kControlTypedText), "ab");
}

}  // namespace
