/*
 * Checks the short report written from the V21 booth against a hand-written fixture, the order in
 * which it reads the booth, and that refused facts leave no file. It then tests single report
 * lines (serial number, calibration, report date) and the 370-day calibration expiry across time
 * zones. Last comes the signer, which appends a checksum line and refuses oversized files by
 * deleting them, and whose output must pass the report check of both editions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panel/report_check.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/v21/v21_fixture.h"
#include "v21/report_facts.h"
#include "v21/report_signature.h"
#include "v21/short_report.h"

namespace {

// Seconds in a day: 86,400.
constexpr long long kDay = 24 * 60 * 60;

// All reports in these tests belong to the OrbRemote21 edition.
bool ChecksOk(const std::string& path) { return CheckReportFile(path, Edition::OrbRemote21); }

TEST(ShortReport, IsWrittenByteForByteAndSignedAndItsCheckPasses) {
    V21Fixture f;
    const std::string path = WriteShortReport(f.device, f.clock, f.folder.path());
    // The name is the prefix, the fixture moment as date and time, and the serial number padded to
    // four digits with a trailing space.
    EXPECT_EQ(path, f.folder.path() + "ORB-LB report 20231114 221320 0042 .txt");
    EXPECT_EQ(ReadText(path), ReadText(Fixture("short_report.txt")));
    EXPECT_TRUE(ChecksOk(path));
}

TEST(ShortReport, ReadsTheBoothInTheReportsOrder) {
    V21Fixture f;
    WriteShortReport(f.device, f.clock, f.folder.path());
    std::vector<std::uint16_t> codes;
    for (const RecordedRequest& request : f.booth.requests) codes.push_back(request.code());
    // Firmware id, two calibration values (serial number and calibration time, chosen by the
    // request's parameter byte), then filter and attenuator.
    std::vector<std::uint16_t> expected = {V21Booth::kGetFirmwareId, V21Booth::kGetIntCalibValue,
                                           V21Booth::kGetIntCalibValue, V21Booth::kGetFilterAndAttenuator};
    // Seven lamp indices, each followed by its descriptor; then, in a second pass, seven
    // limits/statistic pairs and finally the user settings.
    for (int n = 0; n < 7; ++n)
        expected.insert(expected.end(), {V21Booth::kGetLampIndex, V21Booth::kReadLampDescriptor});
    for (int n = 0; n < 7; ++n) {
        expected.insert(expected.end(), {V21Booth::kGetLampEndOfLifeLimits, V21Booth::kGetLampStatistic});
    }
    expected.push_back(V21Booth::kReadUserSettings);
    EXPECT_EQ(codes, expected);
}

// Booth contents that refuse the report before anything is written.
TEST(ShortReport, RefusedFactsWriteNoFile) {
    // lampsRead records whether the refusal came after the lamp records were read: the filter
    // checks fail before them, the settings and statistic checks after.
    const struct {
        const char* name;
        void (*setUp)(V21Booth&);
        const char* failure;
        bool lampsRead;
    } cases[] = {
        {"filter 3", [](V21Booth& b) { b.filter = 3; }, "invalid filter settings", false},
        {"attenuator 5", [](V21Booth& b) { b.attenuator = 5; }, "invalid filter settings", false},
        {"no PROF", [](V21Booth& b) { b.settingsText = "USER prof A"; }, "invalid config data", true},
        {"lamp statistic fails", [](V21Booth& b) { b.refusedCode = V21Booth::kGetLampStatistic; },
         "could not GetLampStatistic\r\nwrong result code \r\nCMD: 0x77d9\r\nUNKNOWN_CMD", true},
    };
    // The refused command is answered with status 0x3302, which the failure text names
    // UNKNOWN_CMD, together with the command code in lowercase hex.
    for (const auto& c : cases) {
        V21Fixture f;
        c.setUp(f.booth);
        EXPECT_EQ(FailureOf([&] { WriteShortReport(f.device, f.clock, f.folder.path()); }), c.failure) << c.name;
        EXPECT_EQ(f.FilesInFolder(), 0) << c.name;
        bool lampsRead = false;
        // GetLampIndex is the first lamp read, so its presence shows that the lamp records were
        // reached.
        for (const RecordedRequest& request : f.booth.requests) lampsRead |= request.code() == V21Booth::kGetLampIndex;
        EXPECT_EQ(lampsRead, c.lampsRead) << c.name;
    }
}

TEST(ReportFacts, SerialNumberAndCalibrationLines) {
    const struct {
        std::int32_t serial;
        std::int32_t calibrationTime;
        const char* serialText;
        const char* calibrationLine;
    } cases[] = {
        {42, 1'690'000'000, "0042 ", "calibration date:\t22.07.2023\tOK"},
        {123456, 0, "123456 ", "calibration date:\t01.01.1970\tcalibration expired"},
        {7, -5, "0007 ", "calibration date:\t01.01.1970\tcalibration expired"},
    };
    // Serial numbers under four digits are zero-padded and longer ones kept whole. A calibration
    // time of zero or below is shown as the epoch and counts as expired.
    for (const auto& c : cases) {
        V21Fixture f;
        f.booth.serialNumber = c.serial;
        f.booth.calibrationTime = c.calibrationTime;
        const ReportFacts facts = GatherReportFacts(f.device, f.clock);
        EXPECT_EQ(SerialNumberLine(facts), std::string("serial number:\t") + c.serialText);
        EXPECT_EQ(CalibrationLine(facts), c.calibrationLine);
        // With an empty folder, the path is just the prefix followed by the time and serial text.
        EXPECT_EQ(TextReportPath("", "X ", facts), std::string("X 20231114 221320 ") + c.serialText + ".txt");
    }
}

// The age is counted from the local time one hour ahead, read as standard time. So the
// boundary of 370 days lies one hour before the calendar's 370 days (two in summer time).
TEST(ReportFacts, CalibrationExpiresAfter370DaysCountedFromAnHourAhead) {
    const std::time_t now = kReportMoment;
    const struct {
        const char* zone;
        std::time_t now;
        long long calibratedBefore;  // seconds before now
        const char* verdict;
    } cases[] = {
        {"UTC", now, 370 * kDay - 3600, "calibration expired"},
        {"UTC", now, 370 * kDay - 3601, "OK"},
        {"UTC", now, 370 * kDay, "calibration expired"},
        // 14 July 2023, summer time in Berlin: the hour of daylight saving is added as well.
        {"Europe/Berlin", 1'689'300'000, 370 * kDay - 7200, "calibration expired"},
        {"Europe/Berlin", 1'689'300'000, 370 * kDay - 7201, "OK"},
        // November: standard time again.
        {"Europe/Berlin", now, 370 * kDay - 3600, "calibration expired"},
        {"Europe/Berlin", now, 370 * kDay - 3601, "OK"},
    };
    for (const auto& c : cases) {
        LocalZone zone(c.zone);
        // Worked numbers in UTC: 370 days are 31,968,000 s. Calibrated 31,964,400 s before now is
        // expired and 31,964,399 s is OK, because the added hour pushes the age over the limit.
        const auto calibration = static_cast<std::int32_t>(c.now - c.calibratedBefore);
        EXPECT_EQ(CalibrationVerdict(CalibrationAge(c.now, calibration)), std::string(c.verdict))
            << c.zone << " " << c.calibratedBefore;
    }
}

TEST(ReportFacts, ReportDateSpellsTheMonthWithATwoDigitDay) {
    LocalZone zone("UTC");
    ReportFacts facts;
    // Five days after the first of a month must give the sixth, written with a leading zero.
    facts.reportTime = 1'704'067'200 + 5 * kDay;  // 6 January 2024
    EXPECT_EQ(ReportDateLine(facts), "report date:\tJanuary 06, 2024");
}

class SignReportTest : public ::testing::Test {
protected:
    // Writes the text as raw bytes so \r\n pairs reach the file unchanged, and returns its path in
    // the temporary folder.
    std::string Write(const std::string& text) {
        const std::string path = folder.path() + "report.txt";
        WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        return path;
    }
    TempFolder folder;
};

TEST_F(SignReportTest, AppendsTheChecksumLineAndKeepsTheTextsBytes) {
    // The checksum of 24 'a' bytes is fixed in the expected text, so any change to the checksum
    // computation shows here.
    const std::string path = Write(std::string(24, 'a'));
    SignReport(path);
    EXPECT_EQ(ReadText(path), std::string(24, 'a') + "signature:\t00BEAB7E\r\n");
    EXPECT_TRUE(ChecksOk(path));
}

TEST_F(SignReportTest, ASecondSignatureCoversTheFirstAndBothCheck) {
    const std::string path = Write("Lamp report\r\nFL1 12.5 h\r\n");
    SignReport(path);
    const std::string once = ReadText(path);
    EXPECT_EQ(once, "Lamp report\r\nFL1 12.5 h\r\nsignature:\t05EC2EAC\r\n");
    SignReport(path);
    const std::string twice = ReadText(path);
    ASSERT_EQ(twice.substr(0, once.size()), once);
    // The second line is as long as the first: "signature:\t" (11 bytes), eight hex digits and
    // \r\n make 21.
    EXPECT_EQ(twice.size(), once.size() + 21);
    EXPECT_TRUE(ChecksOk(path));
}

// The signer signs only what its check reads back: no signed file is longer than the check reads.
TEST_F(SignReportTest, SignsWhatItsCheckAcceptsAndRefusesTheRest) {
    // 9,979 bytes of text plus the signature line reach kLongestSignedReport exactly.
    const std::size_t lastSigned = kLongestSignedReport - kSignatureLineSize;  // 9,979
    const std::string fits = Write(std::string(lastSigned, 'x'));
    SignReport(fits);
    EXPECT_EQ(ReadText(fits).size(), kLongestSignedReport);
    // The longest signed report passes the check of both editions.
    for (const Edition edition : {Edition::OrbRemote, Edition::OrbRemote21}) {
        EXPECT_TRUE(CheckReportFile(fits, edition));
    }

    // One byte more than fits is already refused, as are the larger sizes; the refused file is
    // removed, not left unsigned.
    for (const std::size_t size : {lastSigned + 1, std::size_t{9996}, std::size_t{9997}}) {
        SCOPED_TRACE(size);
        const std::string path = Write(std::string(size, 'x'));
        EXPECT_EQ(FailureOf([&] { SignReport(path); }), "file too big");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A missing file fails with the open error, naming the full path.
    EXPECT_EQ(FailureOf([&] { SignReport(folder.path() + "missing.txt"); }),
              "could not open file: " + folder.path() + "missing.txt");
}

}  // namespace
