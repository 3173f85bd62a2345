/*
 * Checks SaveSystemReportXml with a scripted booth that answers the lamp test request with a
 * prepared block. The written file is compared byte for byte with a fixture, validated with
 * xmllint, or replaced by a failure message. The fixture block sets out-of-range values and an
 * all-0xFF block to show how the report prints them. The failure tests show that a booth error
 * creates no folder, while a blocked folder fails when the file is opened.
 */
#include "reports/system_report_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/report_lamp_test.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::uint16_t kGetLampTestResults = 0x77F2;

// The lamp test behind fixtures/system_report.xml: booth 42 tested on 14.05.2012 15:30:59 UTC,
// a calibration time the booth marks as never, indexes beyond their names. FL1's front sensor
// reads exactly 1000 Hz at step 0 (no reference for this report), FL2's front 1001 Hz.
LampTestBlock FixtureLampTest() {
    LampTestBlock b =
        ReportLampTest({{2000, 1900, 100, 95}, {1000, 3000, 100, 100}, {1500, 1500, 80, 120}, {250, 240, 100, 100}});
    // Serial 42 also names the file, as 0042.
    b.S32(4, 1337009459).S32(8, 42).S32(12, -5).S32(16, 7).U8(20, 7).U8(21, 5).U16(22, 231);
    // Overrides group 6's cycle count, which ReportLampTest set to 306, with -1.
    b.S32(LampTestBlock::Cycles(6), -1);
    for (int s = 0; s < 11; ++s) {
        // FL2 front falls 100 per step from 1001, reaching 1 at step 10. FL3's front and rear
        // readings are equal at every step.
        const int front[4] = {1000 - 50 * s, 1001 - 100 * s, 3000 - 250 * s, 12000 - 1000 * s};
        const int rear[4] = {2000 - 100 * s, 4000 - 300 * s, 3000 - 250 * s, 11000 - 1000 * s};
        for (int k = 0; k < 4; ++k) {
            b.U16(LampTestBlock::Dimmer(k, s), front[k]).U16(LampTestBlock::Dimmer(k, s) + 2, rear[k]);
        }
    }
    return b;
}

class SystemReportXmlTest : public testing::Test {
protected:
    SystemReportXmlTest() : device(booth, clock, Edition::OrbRemote) {}
    // Scripts the answer on each call, so each test picks its block before saving.
    std::string Save(const LampTestBlock& block) {
        booth.Answer(kGetLampTestResults, {block.bytes});
        return SaveSystemReportXml(device, folder.path());
    }

    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock;
    CBoothDevice device;
};

TEST_F(SystemReportXmlTest, WritesEveryLineAsTheFixtureHasIt) {
    const std::string path = Save(FixtureLampTest());
    EXPECT_EQ(path, folder.path() + "XmlReports/ORB-LB System Report 0042 20120514 1530.XML");
    // The comparison is byte for byte, so line endings, padding and order must all match the
    // fixture.
    EXPECT_EQ(ReadText(path), ReadText(ORB_FIXTURE_DIR "system_report.xml"));
    EXPECT_EQ(HostShellOutput("xmllint --noout " + HostShellWord(path) + " 2>&1; echo $?"), "0\n");
}

TEST_F(SystemReportXmlTest, ReplacesAnEarlierFileOfTheSameName) {
    std::filesystem::create_directory(folder.path() + "XmlReports");
    const std::string path = folder.path() + "XmlReports/ORB-LB System Report 0042 20120514 1530.XML";
    // An earlier file of 100000 bytes shows that none of its old content survives the new write.
    std::ofstream(path) << std::string(100'000, 'x');
    Save(FixtureLampTest());
    EXPECT_EQ(ReadText(path), ReadText(ORB_FIXTURE_DIR "system_report.xml"));
}

// An erased record is all 0xFF bytes: every float is a NaN.
TEST_F(SystemReportXmlTest, ErasedRecordStaysWellFormed) {
    LampTestBlock erased;
    erased.bytes.assign(LampTestBlock::kSize, 0xFF);
    const std::string path = Save(erased);
    EXPECT_EQ(HostShellOutput("xmllint --noout " + HostShellWord(path) + " 2>&1; echo $?"), "0\n");
    const std::string text = ReadText(path);
    // NaN hours print as " -nan", and each line ends in CR LF.
    EXPECT_NE(text.find("hours=\" -nan\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("brightness_Lux=\" -nan\"\r\n"), std::string::npos);
    // The last 15 bytes must be the closing tag and CR LF, so the file is finished even when every
    // value is NaN.
    EXPECT_EQ(text.substr(text.size() - 15), "</LampReport>\r\n");
}

TEST_F(SystemReportXmlTest, BoothFailureWritesNothing) {
    // The failing status replaces any lamp test answer for this command.
    booth.Answer(kGetLampTestResults, {.status = 0x3305});
    EXPECT_EQ(FailureOf([&] { SaveSystemReportXml(device, folder.path()); }),
              "GetLampTestResults failed\r\nwrong result code \r\nCMD: 0x77f2\r\nPARAM_OUT_OF_RANGE");
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "XmlReports"));
}

TEST_F(SystemReportXmlTest, FolderThatCannotBeMadeIsTheOpenFailure) {
    // A plain file named XmlReports blocks the folder, and the expected text shows the failure
    // reported when the file is opened.
    std::ofstream(folder.path() + "XmlReports") << "a file where the folder should be";
    EXPECT_EQ(FailureOf([&] { Save(FixtureLampTest()); }),
              "could not open file: " + folder.path() + "XmlReports/ORB-LB System Report 0042 20120514 1530.XML");
}

}  // namespace
