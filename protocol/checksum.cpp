#include "protocol/checksum.h"

#include <array>

namespace {

constexpr std::uint32_t kPolynomial = 0x09823B6E;
constexpr std::size_t kLengthFieldOffset = 20;

// XOR before the shift: not the common CRC-32 table.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t a = i;
        for (int bit = 0; bit < 8; ++bit) {
            if (a & 1) a ^= kPolynomial;
            a >>= 1;
        }
        table[i] = a;
    }
    return table;
}

constexpr auto kTable = MakeTable();

void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::size_t AppendChecksum(std::uint8_t* buffer, std::size_t n, std::uint32_t& checksum) {
    PutLittleEndian(buffer + kLengthFieldOffset, static_cast<std::uint32_t>(n + 4));
    std::uint32_t r = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) r = (r >> 8) ^ kTable[(r ^ buffer[i]) & 0xFF];
    PutLittleEndian(buffer + n, r);
    checksum = r;
    return n + 4;
}
