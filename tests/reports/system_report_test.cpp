/*
 * Drives SaveSystemReportPdf against a scripted booth that answers the lamp test request with a
 * prepared block, then reads the PDF back through word and content-stream helpers. Each test
 * checks one part of the result: file name and folder, text at fixed positions, chart segments and
 * line counts, logo placement, an all-0xFF record, and the failure messages for a booth error and
 * a blocked folder. A last test runs the report against the simulated booth so the values it
 * stores are read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reports/report_folders.h"
#include "reports/system_report_pdf.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/manual_sim_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/fakes/sim_driver.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/report_lamp_test.h"
#include "tests/support/failure_of.h"
#include "tests/support/temp_folder.h"

namespace {

// PDF y runs upward from the page bottom, so a report y is placed at kPageHeight - y * kPt, as the
// checks below compute.
constexpr double kPageHeight = 841;

// A lamp test whose values sit on the report's boundaries: FL1's front sensor reads only
// 100 Hz at step 0, FL2 dims just far enough and FL3 not quite, IncA runs at exactly 95 percent.
LampTestBlock SampleLampTest() {
    // The four rows give each FL lamp's brightness front, rear and percent front, rear, in that
    // order.
    LampTestBlock b =
        ReportLampTest({{2000, 1900, 100, 95}, {1000, 3000, 100, 100}, {999, 2000, 100, 100}, {250, 240, 100, 100}});
    // Serial 7 and power module 42 appear zero-padded to four digits, as 0007 and 0042.
    b.S32(4, 1337009459)  // 14.05.2012 15:30:59 UTC
        .S32(8, 7)
        .S32(12, 1325376000)  // 01.01.2012 00:00:00 UTC
        .S32(16, 42)
        .U8(20, 7)  // attenuator out of range: shows as the last level
        .U8(21, 1)
        .U16(22, 230);
    // Eleven dimmer steps per lamp: step 0 is the 10.5 V row and step 10 the 0.5 V row of the
    // tables.
    for (int s = 0; s < 11; ++s) {
        // FL1 front reads 100 at step 0 and 90 after that. Its rear falls 1500 per step, from
        // 16000 to 1000 at step 10.
        b.U16(LampTestBlock::Dimmer(0, s), s == 0 ? 100 : 90).U16(LampTestBlock::Dimmer(0, s) + 2, 16000 - 1500 * s);
        // FL2 steps 0 to 9 drop 288 front and 289 rear per step, then step 10 is set directly to
        // 256 and 255.
        b.U16(LampTestBlock::Dimmer(1, s), s == 10 ? 256 : 3200 - 288 * s)
            .U16(LampTestBlock::Dimmer(1, s) + 2, s == 10 ? 255 : 3200 - 289 * s);
        // FL3 ends at 3200 - 294 * 10 = 260 on both sides, which is the 8.125 percent that fails.
        b.U16(LampTestBlock::Dimmer(2, s), 3200 - 294 * s).U16(LampTestBlock::Dimmer(2, s) + 2, 3200 - 294 * s);
        // FL-UV falls 1000 per step on both sides, starting at 12000 front and 11000 rear.
        b.U16(LampTestBlock::Dimmer(3, s), 12000 - 1000 * s).U16(LampTestBlock::Dimmer(3, s) + 2, 11000 - 1000 * s);
    }
    return b;
}

// device is declared after booth and clock because it is built from them. The constructor scripts
// the lamp test answer before any test body runs.
class SystemReportTest : public testing::Test {
protected:
    SystemReportTest() : device(booth, clock, Edition::OrbRemote) { booth.Answer(0x77F2, {SampleLampTest().bytes}); }
    // Copies the product and maker logos from the build's binary folder into the report folder,
    // where the logo test expects them.
    void WithLogos() {
        for (const char* logo : {kProductLogoFile, kMakerLogoFile}) {
            std::filesystem::copy_file(std::string(ORB_BIN_DIR) + logo, folder.path() + logo);
        }
    }

    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock;
    CBoothDevice device;
};

TEST_F(SystemReportTest, IsNamedFromSerialAndTestTimeInAFreshReportFolder) {
    // The name takes the record's serial as four digits and its test time, not the fake clock's.
    const std::string path = SaveSystemReportPdf(device, folder.path());
    EXPECT_EQ(path, folder.path() + "PdfReports/ORB-LB System Report 0007 20120514 1530.pdf");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // qpdf must exit with 0, meaning the file passes its structural check.
    EXPECT_EQ(HostShellOutput("qpdf --check " + HostShellWord(path) + " >/dev/null 2>&1; echo $?"), "0\n");
    // Exactly one booth request is sent, carrying only the two command bytes.
    ASSERT_EQ(booth.requests.size(), 1u);
    EXPECT_EQ(booth.requests[0].bytes, (std::vector<std::uint8_t>{0x77, 0xF2}));
}

TEST_F(SystemReportTest, PageTextsStandAtTheirPlaces) {
    // PdfWords yields positioned words, and TextAt returns the text found at a given x, y and font
    // size.
    const auto words = PdfWords(SaveSystemReportPdf(device, folder.path()));
    // Each entry is a report position, a font size and the text expected there. The attenuator
    // index 7 shows as 12.5%, and the entries cover every pass and fail edge SampleLampTest sets
    // up.
    const struct {
        double x, y, size;
        const char* text;
    } expected[] = {
        {50, 10, 16, "System Report"},
        {20, 21, 8, "Report date:"},
        {60, 21, 8, "14.05.2012   15:30:59"},
        {60, 24, 8, "01.01.2012   00:00:00"},
        {20, 27, 8, "ORB-LB serial number:"},
        {60, 27, 8, "0007"},
        {60, 30, 8, "0042"},
        {20, 33, 8, "Attenuator output level:"},
        {60, 33, 8, "12.5%"},
        {60, 36, 8, "D65"},
        {20, 39, 8, "Mains line volt with DL:"},
        {60, 39, 8, "230 V"},
        {40, 47, 8, "lamp statistic"},
        {20, 51, 8, "lamp"},
        {20, 55, 8, "DL"},
        {40, 55, 8, "1234.5"},
        {70, 55, 8, "300"},
        {20, 64, 8, "UV"},
        {20, 73, 8, "HZ"},
        {40, 73, 8, "1240.5"},
        {70, 73, 8, "306"},
        {20, 83, 8, "dimmer characteristic for light to frequency sensors"},
        {101, 87, 8, "FL-UV [Hz]"},
        {20, 91, 8, " 10.5"},
        {35, 91, 8, "100"},
        {46, 91, 8, "16000"},
        {20, 121, 8, "  0.5"},
        {46, 121, 8, "1000"},
        {20, 139, 8, "dimmer characteristic for relative output power"},
        {101, 143, 8, "FL-UV [%]"},
        {35, 147, 8, " 0.0"},  // FL1 front: 100 Hz at step 0 is no reference
        {46, 147, 8, "95.0"},
        {57, 177, 8, " 8.0"},  // FL2 at 0.5 V: 8.0 and 7.97, mean below 8
        {68, 177, 8, " 8.0"},
        {20, 180, 8, "result:"},
        {57, 180, 8, "pass"},
        {68, 180, 8, "pass"},
        {79, 177, 8, " 8.1"},  // FL3: 8.125 percent on both sides
        {79, 180, 8, "fail"},
        {90, 180, 8, "fail"},
        {101, 198, 8, "FL-UV [uW/cm^2]"},
        {35, 202, 8, "   0"},
        {46, 202, 8, "1900"},
        {101, 202, 8, " 250"},
        {20, 246, 8, "tungsten lamp properties"},
        {20, 253, 8, "DL"},
        {35, 253, 8, " 1500 lux"},
        {50, 253, 8, " 60.0 W"},
        {65, 253, 8, "100.0 %"},
        {80, 253, 8, "pass"},
        {20, 256, 8, "IncA"},
        {65, 256, 8, " 95.0 %"},
        {80, 256, 8, "fail"},
        {80, 259, 8, "pass"},
        {20, 272, 8, "FL lamp"},
        {20, 276, 8, "FL1"},
        {40, 276, 8, " 2000 lux"},
        {100, 276, 8, " 95.0 %"},
        {120, 276, 8, "pass"},
        {40, 279, 8, " 1000 lux"},
        {60, 279, 8, " 3000 lux"},
        {120, 279, 8, "pass"},
        {20, 282, 8, "FL3"},
        {120, 282, 8, "fail"},
        {20, 285, 8, "FL-UV"},
        {40, 285, 8, " 2.50 W/m2"},
        {60, 285, 8, " 2.40 W/m2"},
        {80, 285, 8, "100.0 %"},
        {120, 285, 8, "pass"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "at x " << e.x << ", y " << e.y);
        EXPECT_EQ(TextAt(words, e.x, e.y, e.size), e.text);
    }
}

TEST_F(SystemReportTest, ChartsCarryFourMeanCurvesEach) {
    // PdfOperands collects the numeric operands of each m (move-to) and l (line-to) operator, in
    // stream order.
    const auto lines = PdfContentLines(SaveSystemReportPdf(device, folder.path()));
    const auto moves = PdfOperands(lines, "m");
    const auto draws = PdfOperands(lines, "l");
    // A segment from (10.5 V, mean of step 0) to (9.0 V, mean of step 1) in a chart's frame.
    const auto hasSegment = [&](double top, double yMax, double mean0, double mean1) {
        // Maps voltage v to x = 150 + 50 * v / 11, so 10.5 V lands at about 197.73. A mean maps to
        // y, with 0 at top + 45 and yMax at top, then both are scaled by kPt and flipped into
        // PDF's upward axis.
        const auto at = [&](double v, double mean) {
            return std::pair((150 + 50 * v / 11) * kPt, kPageHeight - (top + 45 - 45 * mean / yMax) * kPt);
        };
        const auto [x0, y0] = at(10.5, mean0);
        const auto [x1, y1] = at(9.0, mean1);
        // A match needs the move and the line at the same index to be the segment's two ends, so
        // each curve segment is expected as its own m/l pair.
        for (std::size_t i = 0; i < moves.size() && i < draws.size(); ++i) {
            if (std::abs(moves[i][0] - x0) < 0.01 && std::abs(moves[i][1] - y0) < 0.01 &&
                std::abs(draws[i][0] - x1) < 0.01 && std::abs(draws[i][1] - y1) < 0.01) {
                return true;
            }
        }
        return false;
    };
    // Sensor readings: FL1 (100 + 16000) / 2, then (90 + 14500) / 2.
    EXPECT_TRUE(hasSegment(78, 20000, 8050, 7295));
    // FL-UV sensor means are (12000 + 11000) / 2 = 11500 at step 0 and (11000 + 10000) / 2 = 10500
    // at step 1.
    EXPECT_TRUE(hasSegment(78, 20000, 11500, 10500));  // FL-UV
    // Relative output: FL1's front side is zero throughout, its rear 95 percent at step 0.
    EXPECT_TRUE(hasSegment(134, 160, 47.5, 95.0 * 14500 / 16000 / 2));
    // FL2 at step 1 has front 2912 of 3200 and rear 2911 of 3200, so the mean is 100 minus the
    // mean of the two drops in percent.
    EXPECT_TRUE(hasSegment(134, 160, 100, 100 - (288.0 + 289.0) / 3200 * 100 / 2));
    // Light output: FL2 at step 0 is the mean of its front and rear brightness.
    EXPECT_TRUE(hasSegment(189, 3000, 2000, (1000 * 2912.0 / 3200 + 3000 * 2911.0 / 3200) / 2));
    // Lines: 4 frame + 6 rules + grids (12 + 11, 12 + 9, 12 + 7) + 3 charts x 4 curves x 10 segments.
    EXPECT_EQ(moves.size(), 4u + 6u + 63u + 120u);
}

TEST_F(SystemReportTest, LogosHangAtTheirPlacesWhenPresent) {
    // Both logo files must be in the report folder before the report is saved.
    WithLogos();
    // Each cm operator carries the six numbers of an image's placement matrix, and one is expected
    // per logo.
    const auto placements = PdfOperands(PdfContentLines(SaveSystemReportPdf(device, folder.path())), "cm");
    ASSERT_EQ(placements.size(), 2u);
    // Each matrix has a width, a negated height derived from the width by a fixed ratio, and the
    // translation of its corner on the page, all in kPt units.
    const std::vector<std::vector<double>> expected = {
        {30 * kPt, 0, 0, -30 * 79 / 200.0 * kPt, 170 * kPt, kPageHeight - 22 * kPt},
        {80 * kPt, 0, 0, -80 * 52 / 300.0 * kPt, 120 * kPt, kPageHeight - 2 * kPt},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(placements[i][j], expected[i][j], 0.01) << i << "," << j;
    }
}

// An erased record is all 0xFF bytes: every float is a NaN, every sensor reads 65535 Hz.
TEST_F(SystemReportTest, ErasedRecordKeepsTheWholePage) {
    // Replaces the constructor's answer with a full-size block of 0xFF bytes.
    booth.Answer(0x77F2, {std::vector<std::uint8_t>(LampTestBlock::kSize, 0xFF)});
    const std::string path = SaveSystemReportPdf(device, folder.path());
    EXPECT_EQ(HostShellOutput("qpdf --check " + HostShellWord(path) + " >/dev/null 2>&1; echo $?"), "0\n");
    const auto words = PdfWords(path);
    // A NaN float prints as -nan, padded like a number in that column.
    EXPECT_EQ(TextAt(words, 40, 55, 8), " -nan");
    EXPECT_EQ(TextAt(words, 35, 147, 8), "-nan");
    EXPECT_EQ(TextAt(words, 20, 285, 8), "FL-UV");
    EXPECT_EQ(TextAt(words, 120, 285, 8), "fail");
    // The sensor curves stand; the derived ones, all NaN, are left out.
    EXPECT_EQ(PdfOperands(PdfContentLines(path), "m").size(), 4u + 6u + 63u + 40u);
}

TEST_F(SystemReportTest, BoothFailureWritesNothing) {
    // The queued failing status is the reply the lamp test request receives, as the expected
    // failure text shows.
    booth.Queue({.status = 0x3305});
    EXPECT_EQ(FailureOf([&] { SaveSystemReportPdf(device, folder.path()); }),
              "GetLampTestResults failed\r\nwrong result code \r\nCMD: 0x77f2\r\nPARAM_OUT_OF_RANGE");
    // The report folder is not created, so the failure comes before anything is written to disk.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "PdfReports"));
}

TEST_F(SystemReportTest, UnwritableReportFolderIsAFailureNotAnAnnouncement) {
    // A plain file named PdfReports keeps the folder from being made. The failure then names the
    // full report path.
    std::ofstream(folder.path() + "PdfReports") << "a file where the folder should be";
    EXPECT_EQ(FailureOf([&] { SaveSystemReportPdf(device, folder.path()); }),
              "could not save \r\n" + folder.path() + "PdfReports/ORB-LB System Report 0007 20120514 1530.pdf");
}

// The virtual booth's last lamp test, two days before its clock's now.
TEST(SystemReportOfVirtualBooth, ReadsBackAsTheBoothStoredIt) {
    TempFolder folder;
    for (const char* logo : {kProductLogoFile, kMakerLogoFile}) {
        std::filesystem::copy_file(std::string(ORB_BIN_DIR) + logo, folder.path() + logo);
    }
    // This is the simulated booth's own clock, separate from the FakeClock handed to the device.
    ManualSimClock boothClock(1'700'000'000'000);  // 14.11.2023 22:13:20 UTC
    SimDriver driver(Scenario{}, boothClock);
    FakeClock clock;
    CBoothDevice device(driver, clock, Edition::OrbRemote);
    // The device must open the simulated booth before the report can read its lamp test.
    ASSERT_TRUE(device.TryOpen());

    const std::string path = SaveSystemReportPdf(device, folder.path());
    // The serial 1234 and the test time two days before the booth clock come from the default
    // Scenario.
    EXPECT_EQ(path, folder.path() + "PdfReports/ORB-LB System Report 1234 20231112 2213.pdf");
    const auto words = PdfWords(path);
    const struct {
        double x, y;
        const char* text;
    } expected[] = {
        {60, 21, "12.11.2023   22:13:20"},
        {60, 24, "15.09.2023   22:13:20"},
        {60, 27, "1234"},
        {60, 30, "5678"},
        {60, 33, "100%"},
        {60, 36, "D65"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "at x " << e.x << ", y " << e.y);
        EXPECT_EQ(TextAt(words, e.x, e.y, 8), e.text);
    }
    const auto lines = PdfContentLines(path);
    // All 120 curve segments are drawn here, unlike the 40 drawn for the erased record.
    EXPECT_EQ(PdfOperands(lines, "m").size(), 4u + 6u + 63u + 120u);
    EXPECT_EQ(PdfOperands(lines, "cm").size(), 2u);
}

}  // namespace
