#pragma once

#include <cstddef>
#include <cstdint>

// The firmware package as both ends of the link read it: the program before sending, the
// booth before programming. Multi-byte fields are little-endian.
namespace package {

constexpr std::size_t kSignatureOffset = 32;
constexpr std::uint16_t kSignature = 0x6002;
constexpr std::size_t kTargetOffset = 34;
constexpr int kFirstTarget = 1;  // control board targets
constexpr int kLastTarget = 6;
constexpr std::size_t kImageCodeOffset = 35;
constexpr std::uint8_t kFirmwareImageCode = 0x10;
constexpr std::uint8_t kBootImageCode = 0x01;
constexpr std::size_t kHeaderEnd = 36;
constexpr std::size_t kChecksumSize = 4;

// The image kind that goes with the download and programming commands.
constexpr int kBootImageKind = 1;
constexpr int kFirmwareImageKind = 2;

// The booth's command buffer holds the request's own fields besides a chunk.
constexpr std::int32_t kChunkOverhead = 20;

constexpr std::uint16_t Signature(const std::uint8_t* image) {
    return static_cast<std::uint16_t>(image[kSignatureOffset] | image[kSignatureOffset + 1] << 8);
}

constexpr bool IsControlBoardTarget(std::uint8_t target) { return target >= kFirstTarget && target <= kLastTarget; }

}  // namespace package
