/*
 * Builds package files and scripted answers for the firmware tests, and reads back the codes a
 * ScriptedBooth has recorded.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fakes/scripted_booth.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

// A package of `size` bytes: a recognisable pattern, with bytes 32 to 35 set to `header`
// where they fit.
inline std::vector<std::uint8_t> PackageBytes(std::size_t size,
                                              std::vector<std::uint8_t> header = {0x02, 0x60, 0x03, 0x10}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // A file shorter than 36 bytes gets only the header bytes that fit; size 35, for example,
    // keeps the first three.
    for (std::size_t i = 0; i < header.size() && 32 + i < size; ++i) bytes[32 + i] = header[i];
    return bytes;
}

inline ScriptedAnswer Id(const std::string& text) {
    ScriptedAnswer answer;
    answer.payload.assign(text.begin(), text.end());
    // The identification is sent as text with a terminating zero.
    answer.payload.push_back(0);
    return answer;
}

// Status 0x3301 and an empty payload, ScriptedAnswer's defaults.
inline ScriptedAnswer Ok() { return {}; }

inline ScriptedAnswer Status(std::uint16_t status) {
    ScriptedAnswer answer;
    answer.status = status;
    return answer;
}

inline ScriptedAnswer BufferSize(std::int32_t size) {
    // Four bytes big-endian, so 1044 becomes 00 00 04 14; a negative size travels as its two's
    // complement.
    const auto value = static_cast<std::uint32_t>(size);
    return {{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
}

inline std::vector<std::uint16_t> Codes(const ScriptedBooth& booth) {
    std::vector<std::uint16_t> codes;
    for (const auto& request : booth.requests) codes.push_back(request.code());
    return codes;
}
