#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A package the virtual booth programs: it names its firmware by the first 17 bytes. A
// corrupt one has its signature's bytes swapped.
inline std::vector<std::uint8_t> SimPackage(bool corrupt = false) {
    std::vector<std::uint8_t> bytes(20'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string version = "ORB-LB FW V4.21.0";
    std::copy(version.begin(), version.end(), bytes.begin());
    bytes[32] = corrupt ? 0x60 : 0x02;
    bytes[33] = corrupt ? 0x02 : 0x60;
    bytes[34] = 0x03;
    bytes[35] = 0x10;
    return bytes;
}
