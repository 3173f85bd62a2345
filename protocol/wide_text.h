#pragma once

#include <string>
#include <string_view>

// Windows only. The programs' texts are UTF-8; the Windows API takes UTF-16. Every call that hands
// a text to Windows, or takes one from it, converts here: the platform seam's Windows half and the
// Windows window.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
