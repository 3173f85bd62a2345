#include "panel/lcd_mirror.h"

#include <algorithm>

std::vector<std::uint8_t> StretchLcd(const LcdPicture& picture) {
    std::vector<std::uint8_t> area(static_cast<std::size_t>(kLcdAreaWidth) * kLcdAreaHeight * 3);
    for (int y = 0; y < kLcdAreaHeight; ++y) {
        const std::uint8_t* source = picture.data() + (y / kLcdScale) * kLcdWidth * 3;
        std::uint8_t* row = area.data() + static_cast<std::size_t>(y) * kLcdAreaWidth * 3;
        for (int x = 0; x < kLcdAreaWidth; ++x) std::copy_n(source + (x / kLcdScale) * 3, 3, row + x * 3);
    }
    return area;
}

void FillLcd(LcdPicture& picture, Rgb colour) {
    for (std::size_t i = 0; i < picture.size(); i += 3) {
        picture[i] = colour.red;
        picture[i + 1] = colour.green;
        picture[i + 2] = colour.blue;
    }
}
