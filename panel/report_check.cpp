/*
 * Verifies a signed report by reading the eight hex digits near its end and comparing them with a
 * checksum recomputed over the text before the signature line.
 */
#include "panel/report_check.h"

#include <optional>
#include <vector>

#include "device/data_file.h"
#include "protocol/checksum.h"

namespace {

constexpr std::size_t kDigitsFromEnd = 10;
constexpr std::size_t kDigits = 8;
constexpr std::size_t kMinimumBuffer = 24;

// Reads exactly kDigits hex characters in either case, most significant first; any other character
// gives nullopt. Example: "0000001A" gives 26.
std::optional<std::uint32_t> HexNumber(const std::uint8_t* digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kDigits; ++i) {
        const char c = static_cast<char>(digits[i]);
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

}  // namespace

bool SignatureMatches(std::span<std::uint8_t> report, std::size_t length) {
    // A text shorter than the signature line, a length beyond the buffer or a buffer under 24
    // bytes fails the check before anything is read or written.
    if (length < kSignatureLineSize || length > report.size() || report.size() < kMinimumBuffer) return false;
    // The digits are taken before the checksum stamps bytes 20 to 23: in a short report
    // those bytes are the digits themselves.
    const std::optional<std::uint32_t> written = HexNumber(report.data() + length - kDigitsFromEnd);
    if (!written) return false;
    std::uint32_t computed = 0;
    AppendChecksum(report.data(), length - kSignatureLineSize, computed);
    return *written == computed;
}

bool CheckReportFile(const std::string& path, Edition edition) {
    CDataFile file(edition);
    file.OpenRead(path);
    std::size_t length = 0;
    std::vector<std::uint8_t> report(kLongestSignedReport);
    // The byte count ReadAll returns is taken as the report's length for the check.
    const std::size_t read = file.ReadAll(report.data(), length, report.size());
    file.CloseFile();
    return SignatureMatches(report, read);
}
