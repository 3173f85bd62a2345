#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The booth's 240 x 64 one-bit display, written with the booth's own 5 x 7 font.
class LcdCanvas {
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 64;
    static constexpr int kBytesPerRow = kWidth / 8;
    // A character cell: five pixel columns and a gap, seven rows and a gap.
    static constexpr int kCellWidth = 6;
    static constexpr int kCellHeight = 8;

    void Set(int x, int y, bool lit);
    bool Lit(int x, int y) const;
    void Text(int x, int y, const std::string& text);
    void Invert(int x, int y, int width, int height);
    void HorizontalLine(int y);
    void VerticalLine(int x, int y0, int y1);
    static int TextWidth(const std::string& text) { return static_cast<int>(text.size()) * kCellWidth; }

    // Rows from the top, 30 bytes each, the leftmost pixel in the most significant bit.
    std::vector<std::uint8_t> Data() const { return {bits_.begin(), bits_.end()}; }

private:
    std::array<std::uint8_t, kBytesPerRow * kHeight> bits_{};
};
