#pragma once

#include <string>

// printf-style formatting, byte-identical to C's, for the formats the booth's files use
// ("%5.1f", "%04d ", "0x%x"...).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
