#pragma once

#include <cstdint>
#include <span>
#include <string>

// Appends "signature:\t%08X\r\n" to a finished report: the package checksum over the report's
// bytes as they stand. buffer takes the report and the checksum, so a report longer than
// buffer's size less four bytes is refused with "file too big" and stays unsigned.
void SignReport(const std::string& fileName, std::span<std::uint8_t> buffer);
