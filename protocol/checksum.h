#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of firmware packages and signed reports. Stores n + 4 little-endian at
// bytes 20 to 23 first, then appends the checksum of bytes 0 to n-1, low byte first.
// The buffer must have room for max(n + 4, 24) bytes. Returns n + 4.
std::size_t AppendChecksum(std::uint8_t* buffer, std::size_t n, std::uint32_t& checksum);

// The checksum AppendChecksum would append to bytes 0 to n-1, read without writing: bytes 20
// to 23 count as the stamp n + 4 whatever they hold.
std::uint32_t StampedChecksum(const std::uint8_t* buffer, std::size_t n);
