#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// printf-style formatting, byte-identical to C's, for the formats the booth's files use
// ("%5.1f", "%04d ", "0x%x"...).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "0042 ", serial numbers as file names and reports show them.
std::string SerialText(std::int32_t serialNumber);

// The local time in the names of the files the programs create: "20120515 143005 ".
inline constexpr char kFileTimePattern[] = "%Y%m%d %H%M%S ";

// The computer's local time through a strftime pattern ("%Y%m%d %H%M%S "). Names of months
// and days are always English: the windowing toolkit switches the process to the user's
// locale, and file names and report dates must not change with it.
std::string LocalTimeText(std::time_t when, const char* pattern);
