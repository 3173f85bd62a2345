#pragma once

#include <bit>
#include <cstdint>
#include <vector>

// A LampTestResults answer built byte by byte, little-endian, at the record's offsets.
class LampTestBlock {
public:
    static constexpr int kSize = 356;

    LampTestBlock() : bytes(kSize, 0) {}

    LampTestBlock& U8(int offset, std::uint8_t value) {
        bytes.at(offset) = value;
        return *this;
    }
    LampTestBlock& U16(int offset, std::uint16_t value) {
        bytes.at(offset) = value & 0xFF;
        bytes.at(offset + 1) = value >> 8;
        return *this;
    }
    LampTestBlock& U32(int offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.at(offset + i) = (value >> (8 * i)) & 0xFF;
        return *this;
    }
    LampTestBlock& S32(int offset, std::int32_t value) { return U32(offset, static_cast<std::uint32_t>(value)); }
    LampTestBlock& F32(int offset, float value) { return U32(offset, std::bit_cast<std::uint32_t>(value)); }

    // Offsets of the repeated groups.
    static int Hours(int group) { return 24 + 4 * group; }
    static int Cycles(int group) { return 52 + 4 * group; }
    static int Dimmer(int flLamp, int step) { return 80 + 44 * flLamp + 4 * step; }  // front; rear at +2
    static int FlLamp(int flLamp) { return 256 + 16 * flLamp; }                      // brightness f, r, percent f, r
    static int Tungsten(int lamp) { return 320 + 12 * lamp; }  // brightness, relative power, power

    std::vector<std::uint8_t> bytes;
};
