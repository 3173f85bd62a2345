#pragma once

#include <array>
#include <cstdint>

// The booth's LCD as the booth sends it and as the window shows and stores it.
constexpr int kLcdWidth = 240;
constexpr int kLcdHeight = 64;
constexpr int kLcdPictureSize = kLcdWidth * kLcdHeight * 3;  // 46,080: red, green, blue
// Rows from the top, three bytes a pixel in the order red, green, blue.
using LcdPicture = std::array<std::uint8_t, kLcdPictureSize>;
