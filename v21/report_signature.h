#pragma once

#include <cstdint>
#include <span>
#include <string>

// The buffer a signed report is read into, by its signer and by its check.
constexpr std::size_t kReportBufferSize = 10'000;
// "signature:", a tab, eight hexadecimal digits, "\r\n".
constexpr std::size_t kSignatureLineSize = 21;

// Appends "signature:\t%08X\r\n" to a finished report: the package checksum over the report's
// bytes as they stand. Only what its check can read back is signed: a report that would be
// longer than buffer once signed is refused with the check's "file too big", and removed.
void SignReport(const std::string& fileName, std::span<std::uint8_t> buffer);
