#pragma once

#include <cstdint>
#include <string>

// printf-style formatting, byte-identical to C's, for the formats the booth's files use
// ("%5.1f", "%04d ", "0x%x"...).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "0042 ", serial numbers as file names and reports show them.
std::string SerialText(std::int32_t serialNumber);

// The local time in the names of the files the programs create: "20120515 143005 ".
inline constexpr char kFileTimePattern[] = "%Y%m%d %H%M%S ";
