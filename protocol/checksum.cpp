/*
 * Computes and appends the 32-bit checksum of a buffer whose bytes 20 to 23 count as the
 * little-endian length n + 4. MakeTables builds eight lookup tables from kPolynomial at compile
 * time. Sum uses them to take eight bytes per step, then finishes byte by byte. StampedChecksum
 * chains Sum over the bytes before the stamp, the stamp and the rest, starting from 0xFFFFFFFF
 * with no final inversion. AppendChecksum writes the stamp into the buffer first, so the stored
 * bytes match what was summed.
 */
#include "protocol/checksum.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kPolynomial = 0x09823B6E;
constexpr std::size_t kLengthFieldOffset = 20;
constexpr std::size_t kLengthFieldSize = 4;
constexpr int kSlices = 8;

using Table = std::array<std::uint32_t, 256>;

// XOR before the shift: not the common CRC-32 table. Table k > 0 gives what byte i does
// followed by k zero bytes, so that eight bytes are taken in one step: a 16 MB package is
// summed by the program before it is sent and by the booth after it arrived.
constexpr std::array<Table, kSlices> MakeTables() {
    std::array<Table, kSlices> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t a = i;
        for (int bit = 0; bit < 8; ++bit) {
            if (a & 1) a ^= kPolynomial;
            a >>= 1;
        }
        tables[0][i] = a;
    }
    for (int k = 1; k < kSlices; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t previous = tables[k - 1][i];
            // One more zero byte after table k-1: shift out its low byte and fold that byte
            // through table 0.
            tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr auto kTables = MakeTables();

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutLittleEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Sum(std::uint32_t r, const std::uint8_t* bytes, std::size_t n) {
    for (; n >= kSlices; n -= kSlices, bytes += kSlices) {
        // The 32-bit remainder mixes only into the first four bytes; byte j of the eight goes
        // through table 7-j because 7-j bytes follow it in this step.
        const std::uint32_t low = r ^ LittleEndian32(bytes);
        const std::uint32_t high = LittleEndian32(bytes + 4);
        r = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
            kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
            kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    }
    for (; n > 0; --n, ++bytes) r = (r >> 8) ^ kTables[0][(r ^ *bytes) & 0xFF];
    return r;
}

}  // namespace

std::uint32_t StampedChecksum(const std::uint8_t* buffer, std::size_t n) {
    std::uint8_t stamp[kLengthFieldSize];
    // n + 4 counts the checksum about to be appended.
    PutLittleEndian(stamp, static_cast<std::uint32_t>(n + 4));
    // Clamping to n keeps the stamp inside the summed range: with n = 10 no stamp byte is summed;
    // with n = 22 bytes 0 to 19 and stamp bytes 0 and 1 are summed, and nothing after.
    const std::size_t stampStart = std::min(n, kLengthFieldOffset);
    const std::size_t stampEnd = std::min(n, kLengthFieldOffset + kLengthFieldSize);
    std::uint32_t r = Sum(0xFFFFFFFF, buffer, stampStart);
    r = Sum(r, stamp, stampEnd - stampStart);
    return Sum(r, buffer + stampEnd, n - stampEnd);
}

std::size_t AppendChecksum(std::uint8_t* buffer, std::size_t n, std::uint32_t& checksum) {
    PutLittleEndian(buffer + kLengthFieldOffset, static_cast<std::uint32_t>(n + 4));
    checksum = StampedChecksum(buffer, n);
    // When n < 24 the checksum overwrites the stamp's tail (n = 22: bytes 22 and 23); those bytes
    // lie beyond n and were never summed.
    PutLittleEndian(buffer + n, checksum);
    return n + 4;
}
