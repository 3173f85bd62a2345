#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/booth_protocol.h"
#include "protocol/booth_records.h"
#include "protocol/command_schema.h"
#include "sim/booth_setup.h"
#include "sim/lamp_model.h"

// The booth's records as the commands deliver them, from the booth's setup.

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

    const ::LampTestResults& LampTestResults() const { return lampTestResults_; }
    OwnerRecord Owner() const;
    ::UserSettings UserSettings() const;
    ::SystemSettings SystemSettings() const;
    ::LampCodes LampCodes() const;
    UserSettingsFields UserSettingsBlock() const;
    // Nothing for an empty slot; the caller refuses an index beyond the slots.
    std::optional<OperatorRecord> Operator(int index) const;
    std::optional<ProfileRecord> Profile(int index) const;

    booth::SettingsData& SettingsBlock(int area, int block);

    std::int64_t calibrationTime() const { return calibrationTime_; }

private:
    BoothSetup setup_;
    std::int64_t calibrationTime_;
    ::LampTestResults lampTestResults_;
    std::vector<booth::SettingsData> settingsBlocks_;
};
