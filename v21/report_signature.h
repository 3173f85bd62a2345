#pragma once

#include <cstddef>
#include <string>

// The longest report its check reads back, the signature line included. The signer keeps to
// it, so every report it signs can be checked.
constexpr std::size_t kLongestSignedReport = 10'000;
// "signature:", a tab, eight hexadecimal digits, "\r\n".
constexpr std::size_t kSignatureLineSize = 21;

// Appends "signature:\t%08X\r\n" to a finished report: the package checksum over the report's
// bytes as they stand. Only what its check can read back is signed: a report that would be
// longer than kLongestSignedReport once signed is refused with the check's "file too big",
// and removed.
void SignReport(const std::string& fileName);
