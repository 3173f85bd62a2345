#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_clock.h"

// The control board's flash and boot loader: which program runs after the next start,
// the image being received chunk by chunk, and its programming.
class FirmwareStore {
public:
    // The board's command buffer; the programs send chunks of this size less 20.
    static constexpr std::int32_t kComBufSize = 4116;
    static constexpr std::uint32_t kMaxImage = 16'777'216;

    FirmwareStore(SimClock& clock, std::string firmwareId, std::string bootLoaderId, bool startInBootLoader);

    bool inBootLoader() const { return inBootLoader_; }
    const std::string& Identification() const { return inBootLoader_ ? bootLoaderId_ : firmwareId_; }

    // What the board runs after its next start.
    void StartBootLoaderNext() { bootLoaderNext_ = true; }
    void StartFirmwareNext() { bootLoaderNext_ = false; }
    // The board starts again: the programmed firmware, if any, is now the running one.
    void Restart();

    // Each returns the status word of the answer.
    std::uint16_t Download(int imageKind, std::uint32_t offset, const std::vector<std::uint8_t>& bytes);
    std::uint16_t ProgNand(int imageKind, std::uint32_t length);

private:
    std::string IdentificationOf(std::uint32_t checksum) const;

    SimClock& clock_;
    std::string firmwareId_;
    std::string bootLoaderId_;
    std::string programmedId_;
    bool inBootLoader_;
    bool bootLoaderNext_ = false;
    int imageKind_ = 0;
    std::vector<std::uint8_t> image_;
};
