#pragma once

#include <string>
#include <string_view>

// The program's texts are UTF-8; the Windows API takes UTF-16. Every call that hands a text to
// Windows, or takes one from it, converts here.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
