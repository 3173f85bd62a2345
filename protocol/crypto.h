#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The booth's token check, on the platform's own crypto library: nothing here is hand-made.
using Digest = std::array<std::uint8_t, 32>;

Digest HmacSha256(const std::string& key, const std::vector<std::uint8_t>& data);
// Unpredictable bytes, for the nonce a connection must answer.
std::vector<std::uint8_t> RandomBytes(std::size_t count);
// Compares in a time that does not tell where the first difference lies.
bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);
