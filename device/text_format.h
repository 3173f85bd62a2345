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

// The length of the UTF-8 character that starts at text[at], or 0 where UTF-8 text goes wrong
// there: a stray byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
std::size_t Utf8CharLength(const std::string& text, std::size_t at);

// Text from outside (a file name, a serial number a file holds) as a terminal may show it:
// control characters and bytes that are no UTF-8 become "\xNN", so none of them moves the
// cursor, clears the screen or garbles what follows.
std::string PrintableText(const std::string& text);
