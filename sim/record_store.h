#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/booth_protocol.h"
#include "sim/booth_setup.h"
#include "sim/lamp_model.h"

// The booth's records as the commands deliver them: scalar answers through the caller's
// writer, record blocks built whole in the layouts of protocol/record_layout.h.

struct LampDescriptorEntry {
    bool flag;
    std::uint8_t lampId;
    std::uint8_t groupBits;
    const char* name;
    const char* longName;
};

class RecordStore {
public:
    // The last lamp test is the one the booth ran at testTime with its lamps as they are.
    RecordStore(const BoothSetup& setup, const LampModel& lamps, std::int64_t testTime);

    BoothSetup& setup() { return setup_; }
    const BoothSetup& setup() const { return setup_; }

    // Calibration value 1 (serial number) or 2 (calibration time); nothing for another index.
    std::optional<std::int32_t> CalibValue(int index) const;
    // The descriptor index of a lamp group, and the descriptors themselves.
    static int LampIndex(int group);
    static std::optional<LampDescriptorEntry> Descriptor(int index);

    const std::vector<std::uint8_t>& LampTestResults() const { return lampTestResults_; }
    std::vector<std::uint8_t> Owner() const;
    std::vector<std::uint8_t> UserSettings() const;
    std::vector<std::uint8_t> SystemSettings() const;
    std::vector<std::uint8_t> LampCodes() const;
    std::vector<std::uint8_t> UserSettingsBlock() const;
    // Nothing for an empty slot; the caller refuses an index beyond the slots.
    std::optional<std::vector<std::uint8_t>> Operator(int index) const;
    std::optional<std::vector<std::uint8_t>> Profile(int index) const;

    std::vector<std::uint8_t>& SettingsBlock(int area, int block);

    std::int64_t calibrationTime() const { return calibrationTime_; }

private:
    BoothSetup setup_;
    std::int64_t calibrationTime_;
    std::vector<std::uint8_t> lampTestResults_;
    std::vector<std::vector<std::uint8_t>> settingsBlocks_;
};
