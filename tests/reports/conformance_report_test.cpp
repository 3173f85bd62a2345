/*
 * Tests saving a conformance report: it must read the scripted booth's answers in one fixed order,
 * write one PDF named by local time, and put each text at its place on the page. A filter setting
 * outside its names, or a booth failure, must leave no file behind. QueueBooth queues the answers
 * in the order the report reads them, so each test calls it (through Save) before
 * SaveConformanceReport. The fixture's device reads from that booth and from the fake clock. The
 * last two tests check the date helpers on their own.
 */
#include "reports/conformance_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/report_folders.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/reports/pdf_reading.h"
#include "tests/support/environment.h"
#include "tests/support/failure_of.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint16_t kNoData = 0x332F;

// Writes width bytes, most significant first; BigEndian(42, 4) gives 00 00 00 2A.
Bytes BigEndian(std::uint32_t value, int width) {
    Bytes bytes;
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}
// The text's bytes followed by one zero byte.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}
// a is taken by value, so joining fields of one answer returns a new vector and leaves its
// operands alone.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A block answer: little-endian values and texts put at their offsets.
struct Block {
    explicit Block(int size) : bytes(size, 0) {}
    // Least significant byte first: Le(0, 0x0102, 2) stores 02 then 01. at() throws if the field
    // runs past the block.
    Block& Le(int offset, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    // Copies without a terminator; the block's zero fill ends a shorter text.
    Block& Slot(int offset, const std::string& text) {
        std::copy(text.begin(), text.end(), bytes.begin() + offset);
        return *this;
    }
    Bytes bytes;
};

// What the scripted booth holds; the answers are queued in the report's reading order.
struct BoothContents {
    // The page test expects only the first 17 of these characters after the firmware label.
    std::string firmwareId = "ORB-LB FW V4.20.3Mar 17 2026";  // 28 characters
    std::int32_t calibrationTime = 1330992000;                // 06.03.2012 00:00:00 UTC
    bool hasOperator = true;
    bool hasProfile = true;
    std::uint8_t filter = 1;
    std::uint8_t attenuator = 3;
};

// The 38 answers here match the 38 requests checked in the first test: nine single reads, two per
// lamp group twice over, then the lamp codes.
void QueueBooth(ScriptedBooth& booth, const BoothContents& c) {
    booth.Queue({Text(c.firmwareId)});
    booth.Queue({BigEndian(42, 4)});
    booth.Queue({BigEndian(static_cast<std::uint32_t>(c.calibrationTime), 4)});
    Block owner(96);
    owner.Slot(0, "Acme Print").Slot(16, "Quality Lab").Slot(32, "Hall 3").Slot(48, "ORB-LB 40").Slot(64, "audit");
    booth.Queue({owner.bytes});
    // The low byte 02 becomes the parameter of the operator request {0x77, 0x21, 2}, and the
    // second field 5 that of {0x77, 0x20, 5}.
    booth.Queue({Block(12).Le(0, 0x0102, 2).Le(2, 5, 2).bytes});  // operator slot 2 in the low byte
    if (c.hasOperator) {
        Block op(64);
        // Name at 16 and alias at 32, then two-byte fields; the page shows 2 as "female", 1979 as
        // the year, and the cast keeps -4 as its two's complement so the page can show "-4".
        op.Slot(16, "Tom Baker").Slot(32, "TOM").Le(52, 2, 2).Le(54, 1979, 2).Le(56, 24, 2).Le(58, 17, 2);
        op.Le(60, 3, 2).Le(62, static_cast<std::uint16_t>(-4), 2);
        booth.Queue({op.bytes});
    } else {
        // An absent record answers with kNoData and no bytes; the page then shows labels with
        // empty values.
        booth.Queue({.status = kNoData});
    }
    if (c.hasProfile) {
        // Profile name at 16 and three four-byte values; the page shows "NIGHT" and, at 165.25,
        // "700".
        booth.Queue({Block(208).Slot(16, "NIGHT").Le(192, 900, 4).Le(196, 800, 4).Le(200, 700, 4).bytes});
    } else {
        booth.Queue({.status = kNoData});
    }
    booth.Queue({Block(36).Le(0, 1, 2).Le(2, 0, 2).bytes});
    // With the defaults 1 and 3 the page shows "D65" and "25%"; other values fail before any file
    // is written.
    booth.Queue({{c.filter, c.attenuator}});
    for (int g = 0; g < 7; ++g) {
        // The byte answered here becomes the parameter of the group's next request, {0x77, 0xE8,
        // 10 + g}.
        booth.Queue({{static_cast<std::uint8_t>(10 + g)}});
        booth.Queue({Bytes{1, static_cast<std::uint8_t>(20 + g), 0x01} + Text("N" + std::to_string(g)) +
                     Text(g == 0 ? "Daylight D65 simulator with a long name" : "long " + std::to_string(g))});
    }
    for (int g = 0; g < 7; ++g) {
        // 1000 and 5000 show as the DL row's limit columns. Hours are sent as the float's bits: g
        // = 0 gives "  0.0" and the count 300 + g gives "300".
        booth.Queue({BigEndian(1000, 2) + BigEndian(5000, 2) + Bytes{1}});
        // Group 2 has burnt exactly its limit: EOL.
        const float hours = g == 2 ? 1000.0f : 100.25f * g;
        booth.Queue({BigEndian(std::bit_cast<std::uint32_t>(hours), 4) + BigEndian(300 + g, 4)});
    }
    Block codes(240);
    // Fifteen 16-byte slots, C0 to C14, the first and last shown under "Lamp codes".
    for (int p = 0; p < 15; ++p) codes.Slot(16 * p, "C" + std::to_string(p));
    booth.Queue({codes.bytes});
}

class ConformanceReportTest : public testing::Test {
protected:
    // Members are built in declaration order, so zone, booth and clock exist before the device
    // that uses them.
    ConformanceReportTest() : device(booth, clock, Edition::OrbRemote) {}
    std::string Save(const BoothContents& contents = {}) {
        QueueBooth(booth, contents);
        return SaveConformanceReport(device, clock, folder.path());
    }
    // True when the PdfReports folder is missing or holds nothing.
    bool NoReport() const {
        const std::string reports = folder.path() + "PdfReports";
        return !std::filesystem::exists(reports) || std::filesystem::is_empty(reports);
    }

    // Local time is UTC here, so the file name's 221320 is the fake clock's UTC time.
    LocalZone zone{"UTC"};
    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock{1'700'000'000};  // 14.11.2023 22:13:20
    CBoothDevice device;
};

TEST_F(ConformanceReportTest, ReadsEverythingInOrderThenWritesTheFileNamedByLocalTime) {
    const std::string path = Save();
    // The serial 42 from the second answer appears as four digits, followed by the local date and
    // time.
    EXPECT_EQ(path, folder.path() + "PdfReports/ORB-LB Conformance Report 0042 20231114 221320 .pdf");
    // qpdf --check must exit with 0.
    EXPECT_EQ(HostShellOutput("qpdf --check " + HostShellWord(path) + " >/dev/null 2>&1; echo $?"), "0\n");

    std::vector<Bytes> expected = {{0x77, 0x01},    {0x77, 0xDE, 1}, {0x77, 0xDE, 2}, {0x77, 0x24}, {0x77, 0x23},
                                   {0x77, 0x21, 2}, {0x77, 0x20, 5}, {0x77, 0x22},    {0x77, 0xEA}};
    for (std::uint8_t g = 0; g < 7; ++g) {
        expected.push_back({0x77, 0xEC, g});
        expected.push_back({0x77, 0xE8, static_cast<std::uint8_t>(10 + g)});
    }
    for (std::uint8_t g = 0; g < 7; ++g) {
        expected.push_back({0x77, 0xEE, g});
        expected.push_back({0x77, 0xD9, 0, g});
    }
    expected.push_back({0x77, 0x25});
    // 9 + 2 × 7 + 2 × 7 + 1 = 38.
    ASSERT_EQ(booth.requests.size(), 38u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(booth.requests[i].bytes, expected[i]) << i;
}

struct Placed {
    double x, y;
    const char* text;
};

void ExpectTexts(const std::string& path, const std::vector<Placed>& expected) {
    const auto words = PdfWords(path);
    for (const Placed& e : expected) {
        EXPECT_EQ(TextAt(words, e.x, e.y, e.y == 10 ? 16 : 12), e.text) << "at x " << e.x << ", y " << e.y;
    }
}

TEST_F(ConformanceReportTest, PageTextsStandAtTheirPlaces) {
    ExpectTexts(Save(), {
                            {25, 10, "Conformance Report"},
                            {20, 25, "Report date:"},
                            {70, 25, "14. November 2023  22:13:20"},
                            {70, 29.5, "06. March 2012"},
                            {70, 34, "0042"},
                            {20, 38.5, "ORB-LB firmware ID:"},
                            {70, 38.5, "ORB-LB FW V4.20.3"},
                            {20, 60, "Company information:"},
                            {70, 66.75, "Acme Print"},
                            {70, 84.75, "audit"},
                            {20, 101.75, "Alias name:"},
                            {70, 101.75, "TOM"},
                            {70, 106.25, "female"},
                            {70, 110.75, "1979"},
                            {70, 128.75, "-4"},
                            {70, 151.75, "NIGHT"},
                            {70, 165.25, "700"},
                            {70, 181.75, "on"},
                            {70, 186.25, "lux mode"},
                            {20, 206.75, "Attenuator output level:"},
                            {70, 206.75, "25%"},
                            {70, 211.25, "D65"},
                            {20, 230, "Lamp lifetime values"},
                            {190, 236.75, "status"},
                            {20, 241.75, "DL"},
                            {35, 241.75, "10"},
                            {45, 241.75, "20"},
                            {55, 241.75, "N0"},
                            {105, 241.75, "  0.0"},
                            {125, 241.75, "300"},
                            {148, 241.75, "1000"},
                            {170, 241.75, "5000"},
                            {190, 241.75, "OK"},
                            {20, 250.75, "FL2"},
                            {105, 250.75, "1000.0"},
                            {190, 250.75, "EOL"},
                            {20, 268.75, "HZ"},
                            {75, 268.75, "long 6"},
                            {130, 145, "Lamp codes"},
                            {130, 151.75, "DL left"},
                            {160, 151.75, "C0"},
                            {130, 214.75, "HZ rear2"},
                            {160, 214.75, "C14"},
                        });
}

TEST_F(ConformanceReportTest, LongLampNameStaysInItsColumn) {
    const auto words = PdfWords(Save());
    double rightmost = 0;
    for (const PdfWord& w : words) {
        if (w.text == "simulator" || w.text == "long" || w.text == "name") rightmost = std::max(rightmost, w.xMax);
    }
    // The long name's words must end past 90 and before 105, where the hours column starts.
    EXPECT_GT(rightmost, 90 * kPt);
    EXPECT_LT(rightmost, 105 * kPt);
}

TEST_F(ConformanceReportTest, AbsentOperatorShowsLabelsOnlyAndAbsentProfileShowsNothingSet) {
    ExpectTexts(Save({.hasOperator = false, .hasProfile = false}), {
                                                                       {20, 101.75, "Alias name:"},
                                                                       {70, 101.75, ""},
                                                                       {20, 106.25, "Gender:"},
                                                                       {70, 106.25, ""},
                                                                       {20, 128.75, "OptionalScore 2:"},
                                                                       {70, 128.75, ""},
                                                                       {20, 151.75, "Name:"},
                                                                       {70, 151.75, ""},
                                                                       {70, 156.25, "0"},
                                                                       {70, 165.25, "0"},
                                                                       {130, 151.75, "DL left"},
                                                                   });
}

TEST_F(ConformanceReportTest, FilterSettingBeyondItsNamesStopsBeforeAnyFile) {
    // Each case puts the filter, the attenuator or both outside their names.
    const struct { std::uint8_t filter, attenuator; } cases[] = {{3, 0}, {0, 5}, {255, 255}};
    for (const auto& c : cases) {
        ScriptedBooth fresh;
        // A fresh booth and device per case, so no answers are left over from the previous case.
        CBoothDevice freshDevice(fresh, clock, Edition::OrbRemote);
        QueueBooth(fresh, {.filter = c.filter, .attenuator = c.attenuator});
        EXPECT_EQ(FailureOf([&] { SaveConformanceReport(freshDevice, clock, folder.path()); }),
                  "invalid filter settings");
        // Nine requests end with {0x77, 0xEA}, the read that returns the filter settings.
        EXPECT_EQ(fresh.requests.size(), 9u) << "reading goes no further";
        EXPECT_TRUE(NoReport());
    }
}

TEST_F(ConformanceReportTest, BoothFailureWhileReadingLeavesNoFile) {
    // Only the firmware text is answered properly; the second request, {0x77, 0xDE, 1}, gets a
    // failure status, and the message names that command.
    booth.Queue({Text("ORB-LB FW")});
    booth.Queue({.status = 0x3305});
    EXPECT_EQ(FailureOf([&] { SaveConformanceReport(device, clock, folder.path()); }),
              "could not GetIntCalibValue\r\nwrong result code \r\nCMD: 0x77de\r\nPARAM_OUT_OF_RANGE");
    EXPECT_TRUE(NoReport());
}

// The computer dates the report in its own zone; the booth's calibration stays UTC.
TEST(ConformanceDates, FileNameTakesLocalTime) {
    LocalZone zone("America/New_York");
    // 22:13:20 UTC in November is 17:13:20 in New York, five hours behind. 1325376000 is
    // 01.01.2012 00:00 UTC, so the calibration day stays in January although New York would still
    // be on 31 December.
    EXPECT_EQ(ConformanceReportFileName(42, 1'700'000'000), "ORB-LB Conformance Report 0042 20231114 171320 .pdf");
    EXPECT_EQ(CalibrationDayText(1325376000), "01. Jan 2012");
}

TEST(CalibrationDay, MonthNamesAndTheYearsBlank) {
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {1325721600, "05. Jan 2012"},  // 05.01.2012
        {1330992000, "06. March 2012"},
        {1356912000, "31. December 2012"},
        {-1, "01. Jan 1970"},
    };
    // Of these cases only January is abbreviated; March and December are written in full.
    for (const auto& c : cases) EXPECT_EQ(CalibrationDayText(c.seconds), c.text) << c.seconds;
}

}  // namespace
