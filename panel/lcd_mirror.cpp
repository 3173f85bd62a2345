#include "panel/lcd_mirror.h"

#include <algorithm>

std::vector<std::uint8_t> StretchLcd(const LcdPicture& picture) {
    constexpr std::size_t kRowBytes = std::size_t{kLcdAreaWidth} * 3;
    std::vector<std::uint8_t> area(kRowBytes * kLcdAreaHeight);
    // The window shows a picture at every poll: each LCD row is widened once, byte by byte,
    // and its other window rows are copies of that one.
    for (int y = 0; y < kLcdHeight; ++y) {
        const std::uint8_t* source = picture.data() + static_cast<std::size_t>(y) * kLcdWidth * 3;
        std::uint8_t* const first = area.data() + static_cast<std::size_t>(y) * kLcdScale * kRowBytes;
        std::uint8_t* out = first;
        for (int x = 0; x < kLcdWidth; ++x, source += 3) {
            for (int copy = 0; copy < kLcdScale; ++copy) {
                *out++ = source[0];
                *out++ = source[1];
                *out++ = source[2];
            }
        }
        for (int copy = 1; copy < kLcdScale; ++copy) std::copy_n(first, kRowBytes, first + copy * kRowBytes);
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
