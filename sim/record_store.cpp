/*
 * Builds the records a simulated booth hands out, from its BoothSetup and its lamp model. The
 * constructor derives the calibration time, takes one lamp test from the lamps as they are at that
 * moment, and fills every settings block with factory bytes. The other accessors repackage setup
 * fields into the protocol record types on each call. The lamp descriptors and the
 * group-to-descriptor map are fixed tables shared by every instance, and settings blocks can be
 * rewritten through the reference SettingsBlock returns.
 */
#include "sim/record_store.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns the day ages of the setup into offsets in Unix seconds.
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::uint16_t kLineVolts = 230;
// The booth measures its dimmer characteristic at these control voltages, step 0 first.
constexpr std::array<float, 11> kDimVoltSteps{10.5f, 9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.5f};

// Read by Descriptor and, through kGroupDescriptor, by LampIndex; entries 1, 6 and 9 belong to no
// lamp group and are reached only by index.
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

// Each byte is seed * 7 + i * 13, wrapped to 8 bits. For area 0, block 3 the seed is 3, giving 21,
// 34, 47 and so on. The start is then overwritten by a tag such as "SETTINGS 0/03": 13 characters
// plus the terminating zero byte, which the loop's <= also copies.
booth::SettingsData FactorySettings(int area, int block) {
    booth::SettingsData bytes;
    const int seed = area * booth::kSettingsBlocksPerArea + block;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed * 7 + i * 13);
    char tag[32];
    const int length = std::snprintf(tag, sizeof tag, "SETTINGS %d/%02d", area, block);
    for (int i = 0; i <= length; ++i) bytes[i] = static_cast<std::uint8_t>(tag[i]);
    return bytes;
}

// Both test times are cut to 32 bits. Every sensor reading comes from the lamp model at the moment
// this runs, so the result is fixed for the store's life.
LampTestResults BuildLampTestResults(const BoothSetup& setup, const LampModel& lamps, std::int64_t testTime,
                                     std::int64_t calibrationTime) {
    LampTestResults r;
    r.revision = 1;
    r.testTime = static_cast<std::int32_t>(testTime);
    r.serialNumber = setup.serialNumber;
    r.calibrationTime = static_cast<std::int32_t>(calibrationTime);
    r.powerModuleSerial = setup.powerModuleSerial;
    r.attenuatorIndex = setup.attenuator;
    r.filterIndex = setup.filter;
    r.lineVoltage = kLineVolts;
    for (int g = 0; g < kLampGroupCount; ++g) {
        r.operatingHours[g] = static_cast<float>(lamps.Hours(g));
        r.operatingCycles[g] = lamps.Cycles(g);
    }
    // Each FL lamp gets eleven readings, step 0 first, with front and rear dimmers at the same
    // voltage. One more reading at full dimmer voltage gives its brightness and relative values.
    for (int k = 0; k < kFlLampCount; ++k) {
        for (std::size_t s = 0; s < kDimVoltSteps.size(); ++s) {
            const SensorReading reading = lamps.SenseFl(k, kDimVoltSteps[s], kDimVoltSteps[s]);
            r.dimmerCharacteristic[k][s] = {reading.frequencyFront, reading.frequencyRear};
        }
        const SensorReading full = lamps.SenseFl(k, kMaxDimmerVolts, kMaxDimmerVolts);
        r.flLampProperties[k] = {full.brightnessFront, full.brightnessRear, full.relativeFront, full.relativeRear};
    }
    // Tungsten lamps report only the front channel, plus the power drawn.
    for (int t = 0; t < kTungstenLampCount; ++t) {
        const SensorReading reading = lamps.SenseTungsten(t);
        r.tungstenLampProperties[t] = {reading.brightnessFront, reading.relativeFront, reading.power};
    }
    return r;
}

}  // namespace

// Calibration lies (lastTestAgeDays - calibrationAgeDays) days after the test. With 5 and 40 that
// is testTime - 35 * 86,400 = testTime - 3,024,000 s. The cast to 64 bits comes before the
// multiply. calibrationTime_ is declared before lampTestResults_, so it is already set when
// BuildLampTestResults reads it.
RecordStore::RecordStore(const BoothSetup& setup, const LampModel& lamps, std::int64_t testTime)
    : setup_(setup),
      calibrationTime_(testTime +
                       (static_cast<std::int64_t>(setup.lastTestAgeDays) - setup.calibrationAgeDays) * kSecondsPerDay),
      lampTestResults_(BuildLampTestResults(setup, lamps, testTime, calibrationTime_)) {
    // Blocks go in area by area, which is the order SettingsBlock's flat index expects.
    for (int area = 0; area < booth::kSettingsAreas; ++area) {
        for (int block = 0; block < booth::kSettingsBlocksPerArea; ++block)
            settingsBlocks_.push_back(FactorySettings(area, block));
    }
}

std::optional<std::int32_t> RecordStore::CalibValue(int index) const {
    if (index == booth::kCalibSerialNumber) return setup_.serialNumber;
    // The 64-bit time is cut to 32 bits here.
    if (index == booth::kCalibTime) return static_cast<std::int32_t>(calibrationTime_);
    return std::nullopt;
}

// at throws std::out_of_range for a group outside the table, so callers check the range first.
int RecordStore::LampIndex(int group) { return kGroupDescriptor.at(group); }

std::optional<LampDescriptorEntry> RecordStore::Descriptor(int index) {
    // An index outside the table gives nothing rather than throwing.
    if (index < 0 || index >= static_cast<int>(kDescriptors.size())) return std::nullopt;
    return kDescriptors[index];
}

OwnerRecord RecordStore::Owner() const {
    const auto& o = setup_.owner;
    return {o[0], o[1], o[2], o[3], o[4], o[5]};
}

UserSettings RecordStore::UserSettings() const {
    return {setup_.currentOperator, setup_.currentProfile, setup_.chinese, setup_.uvAuto};
}

SystemSettings RecordStore::SystemSettings() const {
    // The second field is inverted: 0 in dim-lux mode, 1 otherwise.
    return {static_cast<std::uint16_t>(setup_.uvAuto ? 1 : 0), static_cast<std::uint16_t>(setup_.dimLuxMode ? 0 : 1),
            setup_.filter, setup_.attenuator};
}

LampCodes RecordStore::LampCodes() const {
    ::LampCodes r;
    std::copy(setup_.lampCodes.begin(), setup_.lampCodes.end(), r.codes.begin());
    return r;
}

UserSettingsFields RecordStore::UserSettingsBlock() const {
    return {setup_.userSettingsText, setup_.uvAuto, setup_.dimLuxMode, setup_.chinese, setup_.flVolts, setup_.flLux};
}

std::optional<OperatorRecord> RecordStore::Operator(int index) const {
    // at throws for an index past the slots vector.
    const auto& slot = setup_.operators.at(index);
    if (!slot) return std::nullopt;
    return OperatorRecord{static_cast<std::uint16_t>(index),
                          slot->name,
                          slot->alias,
                          slot->male,
                          slot->yearOfBirth,
                          slot->fm100Score,
                          slot->ishiharaScore,
                          slot->optionalScore1,
                          slot->optionalScore2};
}

// Groups A to F are the profile's lamp sequence and timers: plausible, unprinted values.
std::optional<ProfileRecord> RecordStore::Profile(int index) const {
    const auto& slot = setup_.profiles.at(index);
    if (!slot) return std::nullopt;
    namespace at = booth::profile_record;
    ProfileRecord r;
    r.index = static_cast<std::uint16_t>(index);
    r.name = slot->name;
    for (int i = 0; i < at::kGroupALength; ++i) {
        // The first kLampGroupCount entries run through the groups in order (0, 1, 2, ...), and
        // the rest are 0. Group B gives each listed group 60 s times its position, so entry 2 gets
        // 180.
        r.groupA[i] = static_cast<std::uint8_t>(i < kLampGroupCount ? i : 0);
        r.groupB[i] = i < kLampGroupCount ? 60 * (i + 1) : 0;
    }
    // Only the first entry of group C is set; the others keep their defaults.
    r.groupC[0] = 1;
    r.groupD.fill(100);
    r.groupE.fill(10);
    r.luxSettings = slot->lux;
    return r;
}

// The flat index is area * kSettingsBlocksPerArea + block, and at throws for an area or block
// outside the vector.
booth::SettingsData& RecordStore::SettingsBlock(int area, int block) {
    return settingsBlocks_.at(static_cast<std::size_t>(area) * booth::kSettingsBlocksPerArea +
                              static_cast<std::size_t>(block));
}
