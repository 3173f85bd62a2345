#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/edition.h"

constexpr std::size_t kReportBufferSize = 10'000;
// "signature:", a tab, eight hexadecimal digits, "\r\n".
constexpr std::size_t kSignatureLineSize = 21;

// Whether the report's last line carries the checksum of the text before it. Works in
// place like the signer does: bytes 20 to 23 and the four bytes after the text are
// overwritten. report holds the length bytes read and must have room for at least 24.
bool SignatureMatches(std::span<std::uint8_t> report, std::size_t length);

// Reads the signed report at path into buffer (no more than its size) and checks it.
bool CheckReportFile(const std::string& path, std::span<std::uint8_t> buffer, Edition edition);
