#include "sim/record_store.h"

#include <cstdio>

#include "protocol/record_layout.h"
#include "sim/frame.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::size_t kTextSlot = booth::kTextSlot;
constexpr std::uint16_t kLineVolts = 230;
// The booth measures its dimmer characteristic at these control voltages, step 0 first.
constexpr std::array<float, 11> kDimVoltSteps{10.5f, 9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.5f};

constexpr std::array<LampDescriptorEntry, 10> kDescriptors{{
    {true, 11, 0x01, "D65", "Daylight D65 simulator"},
    {true, 12, 0x01, "D50", "Daylight D50 simulator"},
    {true, 21, 0x02, "TL84", "TL84 F11 4000K"},
    {true, 22, 0x04, "CWF", "CWF F2 cool white"},
    {true, 23, 0x10, "U30", "U30 F12 3000K"},
    {true, 31, 0x08, "UV", "UV blacklight BLB"},
    {false, 24, 0x12, "U35", "U35 3500K spare"},
    {true, 41, 0x20, "A", "Incandescent A 2856K"},
    {true, 42, 0x40, "HZ", "Horizon 2300K"},
    {false, 43, 0x60, "A+HZ", "Incandescent and horizon"},
}};

// Descriptor index of lamp groups DL, FL1, FL2, UV, FL3, IncA, HZ.
constexpr std::array<int, kLampGroupCount> kGroupDescriptor{0, 2, 3, 5, 4, 7, 8};

std::vector<std::uint8_t> FactorySettings(int area, int block) {
    std::vector<std::uint8_t> bytes(booth::kSettingsBlockSize);
    const int seed = area * booth::kSettingsBlocksPerArea + block;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed * 7 + i * 13);
    char tag[32];
    const int length = std::snprintf(tag, sizeof tag, "SETTINGS %d/%02d", area, block);
    for (int i = 0; i <= length; ++i) bytes[i] = static_cast<std::uint8_t>(tag[i]);
    return bytes;
}

std::vector<std::uint8_t> BuildLampTestResults(const BoothSetup& setup, const LampModel& lamps, std::int64_t testTime,
                                               std::int64_t calibrationTime) {
    namespace at = booth::lamp_test_results;
    LeBlock block(at::kSize);
    block.I32(at::kRevision, 1);
    block.I32(at::kTestTime, static_cast<std::int32_t>(testTime));
    block.I32(at::kSerialNumber, setup.serialNumber);
    block.I32(at::kCalibrationTime, static_cast<std::int32_t>(calibrationTime));
    block.I32(at::kPowerModuleSerial, setup.powerModuleSerial);
    block.U8(at::kAttenuator, setup.attenuator);
    block.U8(at::kFilter, setup.filter);
    block.U16(at::kLineVoltage, kLineVolts);
    for (int g = 0; g < kLampGroupCount; ++g) {
        block.F32(at::kHours + 4 * g, static_cast<float>(lamps.Hours(g)));
        block.I32(at::kCycles + 4 * g, lamps.Cycles(g));
    }
    for (int k = 0; k < kFlLampCount; ++k) {
        for (std::size_t s = 0; s < kDimVoltSteps.size(); ++s) {
            const SensorReading reading = lamps.SenseFl(k, kDimVoltSteps[s], kDimVoltSteps[s]);
            const std::size_t step = at::kDimmer + at::kDimmerLampStride * k + at::kDimmerStepStride * s;
            block.U16(step, reading.frequencyFront);
            block.U16(step + 2, reading.frequencyRear);
        }
        const SensorReading full = lamps.SenseFl(k, kMaxDimmerVolts, kMaxDimmerVolts);
        const std::size_t fl = at::kFlProperties + at::kFlPropertiesStride * k;
        block.F32(fl, full.brightnessFront);
        block.F32(fl + 4, full.brightnessRear);
        block.F32(fl + 8, full.relativeFront);
        block.F32(fl + 12, full.relativeRear);
    }
    for (int t = 0; t < kTungstenLampCount; ++t) {
        const SensorReading reading = lamps.SenseTungsten(t);
        const std::size_t lamp = at::kTungstenProperties + at::kTungstenPropertiesStride * t;
        block.F32(lamp, reading.brightnessFront);
        block.F32(lamp + 4, reading.relativeFront);
        block.F32(lamp + 8, reading.power);
    }
    return block.bytes();
}

}  // namespace

RecordStore::RecordStore(const BoothSetup& setup, const LampModel& lamps, std::int64_t testTime)
    : setup_(setup),
      calibrationTime_(testTime +
                       (static_cast<std::int64_t>(setup.lastTestAgeDays) - setup.calibrationAgeDays) * kSecondsPerDay),
      lampTestResults_(BuildLampTestResults(setup, lamps, testTime, calibrationTime_)) {
    for (int area = 0; area < booth::kSettingsAreas; ++area) {
        for (int block = 0; block < booth::kSettingsBlocksPerArea; ++block)
            settingsBlocks_.push_back(FactorySettings(area, block));
    }
}

std::optional<std::int32_t> RecordStore::CalibValue(int index) const {
    if (index == booth::kCalibSerialNumber) return setup_.serialNumber;
    if (index == booth::kCalibTime) return static_cast<std::int32_t>(calibrationTime_);
    return std::nullopt;
}

int RecordStore::LampIndex(int group) { return kGroupDescriptor.at(group); }

std::optional<LampDescriptorEntry> RecordStore::Descriptor(int index) {
    if (index < 0 || index >= static_cast<int>(kDescriptors.size())) return std::nullopt;
    return kDescriptors[index];
}

std::vector<std::uint8_t> RecordStore::Owner() const {
    LeBlock block(booth::owner_record::kSize);
    for (int i = 0; i < kOwnerTexts; ++i) block.Text(kTextSlot * i, kTextSlot, setup_.owner[i]);
    return block.bytes();
}

std::vector<std::uint8_t> RecordStore::UserSettings() const {
    namespace at = booth::user_settings;
    LeBlock block(at::kSize);
    block.U16(at::kCurrentOperator, static_cast<std::uint16_t>(setup_.currentOperator));
    block.U16(at::kCurrentProfile, static_cast<std::uint16_t>(setup_.currentProfile));
    block.U16(at::kChinese, setup_.chinese ? 1 : 0);
    block.U16(at::kUvAuto, setup_.uvAuto ? 1 : 0);
    return block.bytes();
}

std::vector<std::uint8_t> RecordStore::SystemSettings() const {
    namespace at = booth::system_settings;
    LeBlock block(at::kSize);
    block.U16(at::kAutoDlUv, setup_.uvAuto ? 1 : 0);
    block.U16(at::kDimControlMode, setup_.dimLuxMode ? 0 : 1);
    block.U16(at::kFilter, setup_.filter);
    block.U16(at::kAttenuator, setup_.attenuator);
    return block.bytes();
}

std::vector<std::uint8_t> RecordStore::LampCodes() const {
    LeBlock block(booth::lamp_codes::kSize);
    for (int i = 0; i < kLampCodePositions; ++i) block.Text(kTextSlot * i, kTextSlot, setup_.lampCodes[i]);
    return block.bytes();
}

std::vector<std::uint8_t> RecordStore::UserSettingsBlock() const {
    namespace at = booth::user_settings_block;
    LeBlock block(at::kSize);
    block.Text(at::kText, at::kTextLength, setup_.userSettingsText);
    block.U16(at::kUvAuto, setup_.uvAuto ? 1 : 2);
    block.U16(at::kLuxMode, setup_.dimLuxMode ? 1 : 2);
    block.U16(at::kChinese, setup_.chinese ? 1 : 2);
    for (int i = 0; i < kFlSettings; ++i) {
        block.F32(at::kVolts + 4 * i, setup_.flVolts[i]);
        block.I32(at::kLux + 4 * i, setup_.flLux[i]);
    }
    return block.bytes();
}

std::optional<std::vector<std::uint8_t>> RecordStore::Operator(int index) const {
    const auto& slot = setup_.operators.at(index);
    if (!slot) return std::nullopt;
    namespace at = booth::operator_record;
    LeBlock block(at::kSize);
    block.U16(at::kIndex, static_cast<unsigned>(index));
    block.Text(at::kName, kTextSlot, slot->name);
    block.Text(at::kAlias, kTextSlot, slot->alias);
    block.U16(at::kGender, slot->male ? 0 : 1);
    block.U16(at::kYearOfBirth, static_cast<std::uint16_t>(slot->yearOfBirth));
    block.U16(at::kFm100Score, static_cast<std::uint16_t>(slot->fm100Score));
    block.U16(at::kIshiharaScore, static_cast<std::uint16_t>(slot->ishiharaScore));
    block.U16(at::kOptionalScore1, static_cast<std::uint16_t>(slot->optionalScore1));
    block.U16(at::kOptionalScore2, static_cast<std::uint16_t>(slot->optionalScore2));
    return block.bytes();
}

// Groups A to F are the profile's lamp sequence and timers: plausible, unprinted values.
std::optional<std::vector<std::uint8_t>> RecordStore::Profile(int index) const {
    const auto& slot = setup_.profiles.at(index);
    if (!slot) return std::nullopt;
    namespace at = booth::profile_record;
    LeBlock block(at::kSize);
    block.U16(at::kIndex, static_cast<unsigned>(index));
    block.Text(at::kName, kTextSlot, slot->name);
    for (int i = 0; i < at::kGroupALength; ++i) {
        block.U8(at::kGroupA + i, i < kLampGroupCount ? i : 0);
        block.U16(at::kGroupB + 2 * i, static_cast<unsigned>(i < kLampGroupCount ? 60 * (i + 1) : 0));
    }
    for (int i = 0; i < at::kGroupCdeLength; ++i) {
        block.U8(at::kGroupC + i, i == 0 ? 1 : 0);
        block.U8(at::kGroupD + i, 100);
        block.U16(at::kGroupE + 2 * i, 10);
    }
    for (int i = 0; i < at::kGroupFLength; ++i) block.I32(at::kGroupF + 4 * i, 0);
    for (int i = 0; i < kFlSettings; ++i) block.I32(at::kLux + 4 * i, slot->lux[i]);
    return block.bytes();
}

std::vector<std::uint8_t>& RecordStore::SettingsBlock(int area, int block) {
    return settingsBlocks_.at(static_cast<std::size_t>(area) * booth::kSettingsBlocksPerArea +
                              static_cast<std::size_t>(block));
}
