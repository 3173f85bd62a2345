#pragma once

#include <cstdint>
#include <vector>

#include "device/booth_device.h"
#include "panel/panel_view.h"

// Where and how large the window shows the booth's LCD: stretched by 3 at client pixel (10, 10).
constexpr int kLcdScale = 3;
constexpr int kLcdAreaX = 10;
constexpr int kLcdAreaY = 10;
constexpr int kLcdAreaWidth = kLcdWidth * kLcdScale;    // 720
constexpr int kLcdAreaHeight = kLcdHeight * kLcdScale;  // 192

// The picture as the window shows it: kLcdAreaHeight rows of kLcdAreaWidth pixels, top row
// first, red, green, blue; each LCD pixel a kLcdScale square.
std::vector<std::uint8_t> StretchLcd(const LcdPicture& picture);

void FillLcd(LcdPicture& picture, Rgb colour);
