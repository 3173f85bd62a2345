#pragma once

#include <cstdint>

// The booth's key codes, the parameter of KeyboardEvent.
constexpr std::uint16_t kKeyUp = 6;
constexpr std::uint16_t kKeyDown = 7;
constexpr std::uint16_t kKeyBackspace = 8;
constexpr std::uint16_t kLongPressBit = 0x8000;

// Soft key n (1 to 5), short or long press.
constexpr std::uint16_t SoftKeyCode(int n, bool longPress) {
    return static_cast<std::uint16_t>(n | (longPress ? kLongPressBit : 0));
}

// A typed character: its 8-bit code taken as signed and widened, so 0x80 to 0xFF become
// 0xFF80 to 0xFFFF.
constexpr std::uint16_t CharacterKeyCode(unsigned char c) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(c)));
}
