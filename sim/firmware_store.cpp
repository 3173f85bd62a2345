/*
 * Models the control board's boot choice and flash programming. Download collects an image from
 * in-order chunks. ProgNand checks the whole image's header and trailing checksum, and for
 * firmware it records the identification the image will carry. Restart makes that identification
 * the running one once the board starts outside the boot loader. StartBootLoaderNext decides which
 * program Restart picks, and the clock supplies the build date.
 */
#include "sim/firmware_store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "protocol/booth_protocol.h"
#include "protocol/checksum.h"
#include "protocol/package_layout.h"

namespace {

using namespace package;

constexpr std::size_t kVersionLength = 17;

// Reads four bytes least significant first: 0x78 0x56 0x34 0x12 give 0x12345678. The top byte is
// shifted as an unsigned value, so it never reaches the sign bit of an int.
std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | static_cast<std::uint32_t>(bytes[3])
                                                                                       << 24;
}

}  // namespace

FirmwareStore::FirmwareStore(SimClock& clock, std::string firmwareId, std::string bootLoaderId, bool startInBootLoader)
    : clock_(clock),
      firmwareId_(std::move(firmwareId)),
      bootLoaderId_(std::move(bootLoaderId)),
      inBootLoader_(startInBootLoader) {}

void FirmwareStore::Restart() {
    // One restart uses up a request for the boot loader, so the restart after it runs the firmware
    // unless it is asked for again.
    inBootLoader_ = bootLoaderNext_;
    bootLoaderNext_ = false;
    // Only a programmed firmware image sets programmedId_. A restart into the boot loader leaves
    // it pending until a later restart into the firmware.
    if (!inBootLoader_ && !programmedId_.empty()) {
        firmwareId_ = programmedId_;
        programmedId_.clear();
    }
}

std::uint16_t FirmwareStore::Download(int imageKind, std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return booth::kErrorZeroSize;
    if (imageKind != kBootImageKind && imageKind != kFirmwareImageKind) return booth::kParamOutOfRange;
    if (bytes.size() > static_cast<std::size_t>(kComBufSize - kChunkOverhead)) return booth::kParamOutOfRange;
    // Offset 0 starts a new image and throws away any partial one, even one of the other kind.
    if (offset == 0) {
        image_.clear();
        imageKind_ = imageKind;
    }
    // Chunks come strictly in order; anything else would leave holes in the flash.
    if (offset != image_.size() || imageKind != imageKind_) return booth::kParamOutOfRange;
    if (offset + bytes.size() > kMaxImage) return booth::kParamOutOfRange;
    image_.insert(image_.end(), bytes.begin(), bytes.end());
    return booth::kSuccess;
}

std::uint16_t FirmwareStore::ProgNand(int imageKind, std::uint32_t length) {
    if (image_.empty() || length == 0) return booth::kErrorZeroSize;
    if (imageKind != imageKind_) return booth::kParamOutOfRange;
    if (length != image_.size()) return booth::kNotAllRead;
    // The image must hold at least the header and the trailing checksum before any of those fields
    // are read.
    if (length < kHeaderEnd + kChecksumSize) return booth::kParamOutOfRange;
    const std::uint8_t wantedCode = imageKind == kFirmwareImageKind ? kFirmwareImageCode : kBootImageCode;
    if (Signature(image_.data()) != kSignature || !IsControlBoardTarget(image_[kTargetOffset]) ||
        image_[kImageCodeOffset] != wantedCode) {
        return booth::kParamOutOfRange;
    }
    // The last kChecksumSize bytes hold the stamped checksum of everything before them, stored
    // little-endian.
    const std::size_t dataLength = length - kChecksumSize;
    const std::uint32_t checksum = StampedChecksum(image_.data(), dataLength);
    if (checksum != LittleEndian32(image_.data() + dataLength)) return booth::kErrorCrc32;
    if (imageKind == kFirmwareImageKind) programmedId_ = IdentificationOf(checksum);
    return booth::kSuccess;
}

// The version is the image's first 17 bytes when they are printable text, otherwise it is
// made from the checksum; the build date is the day of programming.
std::string FirmwareStore::IdentificationOf(std::uint32_t checksum) const {
    std::string version(image_.begin(), image_.begin() + kVersionLength);
    const bool printable = std::all_of(version.begin(), version.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    char text[64];
    if (!printable) {
        // Keeping the low 28 bits gives exactly seven hex digits: checksum 0x9ABCDEF0 yields
        // ABCDEF0.
        std::snprintf(text, sizeof text, "ORB-LB FW %07X", static_cast<unsigned>(checksum & 0x0FFFFFFF));
        version = text;
    }
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The build date comes from the simulated clock in UTC, not the host's clock, and is appended
    // straight after the version.
    const std::time_t now = static_cast<std::time_t>(clock_.NowMs() / 1000);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::snprintf(text, sizeof text, "%s %02d %04d", kMonths[utc.tm_mon], utc.tm_mday, utc.tm_year + 1900);
    return version + text;
}
