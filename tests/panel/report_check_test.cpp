/*
 * Feeds written files to CheckReportFile and buffers to SignatureMatches to pin down the
 * signed-report format: the text, then "signature:\t", eight hex digits and a line end. The cases
 * show that bytes 20 to 23 of the text are overwritten before the sum and that the label and the
 * line end are not compared. They also show that lower-case digits pass, that a file of 10,001
 * bytes and files shorter than the 21-byte empty report fail, and how a missing file is reported.
 */
#include "panel/report_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

// Signed texts whose signatures were worked out by hand from the checksum's definition.
const std::string kTwentyFourA = std::string(24, 'a') + "signature:\t00BEAB7E\r\n";
// The text is 25 bytes long, so the label starts at byte 25 and the digits at byte 36.
const std::string kLampReport = "Lamp report\r\nFL1 12.5 h\r\nsignature:\t05EC2EAC\r\n";
// Texts of 2 and 12 bytes: the stamp at bytes 20 to 23 falls on the signature digits.
const std::string kTwoBytes = "xysignature:\t01D4AA8E\r\n";
const std::string kTwelveBytes = "0123456789ABsignature:\t04823C8A\r\n";
// An empty text: the only signature whose first digit is not 0.
const std::string kEmptyText = "signature:\tFFFFFFFF\r\n";

class ReportCheckTest : public ::testing::Test {
protected:
    // "OK", "corrupt", or the failure text.
    std::string Check(const std::string& content) {
        // Each call overwrites the same file in the test's own folder.
        const std::string path = folder.path() + "report.txt";
        WriteFile(path, std::vector<std::uint8_t>(content.begin(), content.end()));
        std::string verdict;
        const std::string failure =
            FailureOf([&] { verdict = CheckReportFile(path, Edition::OrbRemote21) ? "OK" : "corrupt"; });
        // verdict is set only when CheckReportFile returns; otherwise the text from FailureOf is
        // the result.
        return verdict.empty() ? failure : verdict;
    }

    TempFolder folder;
};

TEST_F(ReportCheckTest, IntactReportsPass) {
    for (const std::string& report : {kTwentyFourA, kLampReport, kTwoBytes, kTwelveBytes, kEmptyText}) {
        SCOPED_TRACE(report);
        EXPECT_EQ(Check(report), "OK");
    }
    std::string lowerCase = kLampReport;
    // size - 10 steps back over the CRLF and the eight digits to the first digit.
    lowerCase.replace(lowerCase.size() - 10, 8, "05ec2eac");
    EXPECT_EQ(Check(lowerCase), "OK");
}

TEST_F(ReportCheckTest, ChangesOutsideTheStampAndLabelAreCaught) {
    struct Case {
        std::size_t position;
        char replacement;
        const char* outcome;
    };
    // The lamp report's text is bytes 0 to 24, its label 25 to 35, its digits 36 to 43.
    const Case cases[] = {
        {0, 'l', "corrupt"},  {19, 'x', "corrupt"}, {24, 'x', "corrupt"},  // text bytes
        {20, 'Q', "OK"},      {23, 'Q', "OK"},                             // replaced by the stamp
        {25, 'S', "OK"},      {35, ' ', "OK"},                             // the label and its tab
        {36, '1', "corrupt"}, {43, 'D', "corrupt"},                        // the digits
        {44, '\n', "OK"},                                                  // the line end is not read
    };
    // Bytes 20 and 23 lie inside the text but are stamped before the sum, and byte 44 is the \r.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.position);
        std::string report = kLampReport;
        report[c.position] = c.replacement;
        EXPECT_EQ(Check(report), c.outcome);
    }
}

TEST_F(ReportCheckTest, NonHexDigitsAreCorrupt) {
    for (const char* digits : {"00BEAB7G", " 0BEAB7E", "+0BEAB7E", "0x BEAB7"}) {
        SCOPED_TRACE(digits);
        std::string report = kTwentyFourA;
        // kTwentyFourA's digits start at byte 35, after 24 text bytes and the 11-byte label.
        report.replace(35, 8, digits);
        EXPECT_EQ(Check(report), "corrupt");
    }
}

TEST_F(ReportCheckTest, ShortFilesAreCorruptWithoutTouchingTheBuffer) {
    std::array<std::uint8_t, kLongestSignedReport> buffer{};
    buffer.fill(0xA5);
    // All three sizes are shorter than the 21-byte empty report, the smallest report that can be
    // signed.
    for (std::size_t size : {0, 1, 20}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        // The last size bytes of kEmptyText, so the 20-byte case lacks only the label's first
        // letter.
        const std::string report = kEmptyText.substr(kEmptyText.size() - size);
        EXPECT_EQ(Check(report), "corrupt");
        std::copy(report.begin(), report.end(), buffer.begin());
        EXPECT_FALSE(SignatureMatches(buffer, size));
        // The buffer past size must still hold the 0xA5 fill, which shows that the check writes
        // nothing beyond the given length.
        const auto firstTouched = std::find_if(buffer.begin() + static_cast<long>(size), buffer.end(),
                                               [](std::uint8_t byte) { return byte != 0xA5; });
        EXPECT_EQ(firstTouched - buffer.begin(), static_cast<long>(buffer.size())) << "the first byte written";
    }
}

TEST_F(ReportCheckTest, SizeLimitIsTheLongestSignedReport) {
    // Exactly 10,000 bytes: 9,979 text bytes plus the 21-byte signature line.
    const std::string report = std::string(10'000 - 21, 'r') + "signature:\t07F330BD\r\n";
    ASSERT_EQ(report.size(), 10'000u);
    EXPECT_EQ(Check(report), "OK");
    // One byte more fails with the size error instead of a corrupt verdict.
    EXPECT_EQ(Check(report + "r"), "file too big");
}

TEST_F(ReportCheckTest, MissingFile) {
    const std::string missing = folder.path() + "missing.txt";
    // The failure text names the full path.
    EXPECT_EQ(FailureOf([&] { CheckReportFile(missing, Edition::OrbRemote21); }), "could not open file: " + missing);
}

}  // namespace
