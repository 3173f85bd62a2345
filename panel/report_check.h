#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/edition.h"
#include "v21/report_signature.h"

// Whether the report's last line carries the checksum of the text before it. Works in
// place like the signer does: bytes 20 to 23 and the four bytes after the text are
// overwritten. report holds the length bytes read and must have room for at least 24.
bool SignatureMatches(std::span<std::uint8_t> report, std::size_t length);

// Reads the signed report at path (no longer than kLongestSignedReport) and checks it.
bool CheckReportFile(const std::string& path, Edition edition);
