/*
 * Decodes fixed-layout byte blocks from the booth into record structs. Small helpers read
 * little-endian integers (low byte first), take 32 bits unchanged as a float, and cut fixed-width
 * text slots at their first zero byte. Each Parse function applies these helpers at offsets and
 * strides taken from the booth layout namespaces. The parsers keep no state and may run in any
 * order. Each reads as far as its layout reaches without any bounds check, so the caller must pass
 * a block at least that long.
 */
#include "device/booth_records.h"

#include <bit>
#include <cstring>

namespace {

// Low byte first: the bytes 0x34, 0x12 give 0x1234. The shift works on int after promotion, so
// nothing is lost.
std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
// The cast wraps the unsigned word into two's complement, so 0xFFFF reads as -1.
std::int16_t S16(const std::uint8_t* at) { return static_cast<std::int16_t>(U16(at)); }
std::uint32_t U32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::int32_t S32(const std::uint8_t* at) { return static_cast<std::int32_t>(U32(at)); }
// The four bytes' bit pattern becomes the float as it stands, with no conversion of the numeric
// value.
float F32(const std::uint8_t* at) { return std::bit_cast<float>(U32(at)); }

// A text slot ends at its first 0 byte, or at the end of the slot.
std::string Slot(const std::uint8_t* at) {
    // memchr looks no further than kTextSlot bytes, so a slot never reads into its neighbour.
    const void* end = std::memchr(at, 0, booth::kTextSlot);
    // A slot "AB" followed by zeros gives length 2. A slot with no zero gives all kTextSlot bytes.
    const auto length = end ? static_cast<const std::uint8_t*>(end) - at : booth::kTextSlot;
    return std::string(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
}

}  // namespace

LampTestResults ParseLampTestResults(const std::uint8_t* block) {
    namespace at = booth::lamp_test_results;
    LampTestResults r;
    r.testTime = S32(block + at::kTestTime);
    r.serialNumber = S32(block + at::kSerialNumber);
    r.calibrationTime = S32(block + at::kCalibrationTime);
    r.powerModuleSerial = S32(block + at::kPowerModuleSerial);
    r.attenuatorIndex = block[at::kAttenuator];
    r.filterIndex = block[at::kFilter];
    r.lineVoltage = U16(block + at::kLineVoltage);
    // Hours and cycles are parallel arrays of 4-byte entries: group g reads kHours + 4g and
    // kCycles + 4g.
    for (int g = 0; g < kLampGroups; ++g) {
        r.operatingHours[g] = F32(block + at::kHours + 4 * g);
        r.operatingCycles[g] = S32(block + at::kCycles + 4 * g);
    }
    for (int k = 0; k < kFlLamps; ++k) {
        for (int s = 0; s < kDimSteps; ++s) {
            // For k = 1, s = 2 this is kDimmer + kDimmerLampStride + 2 * kDimmerStepStride. Each
            // step holds two 16-bit words, at step and step + 2.
            const std::uint8_t* step = block + at::kDimmer + at::kDimmerLampStride * k + at::kDimmerStepStride * s;
            r.dimmerCharacteristic[k][s] = {U16(step), U16(step + 2)};
        }
        const std::uint8_t* fl = block + at::kFlProperties + at::kFlPropertiesStride * k;
        // Each FL lamp holds four consecutive floats, starting kFlPropertiesStride bytes after the
        // previous lamp's.
        r.flLampProperties[k] = {F32(fl), F32(fl + 4), F32(fl + 8), F32(fl + 12)};
    }
    for (int t = 0; t < kTungstenLamps; ++t) {
        const std::uint8_t* lamp = block + at::kTungstenProperties + at::kTungstenPropertiesStride * t;
        // Each tungsten lamp holds three consecutive floats.
        r.tungstenLampProperties[t] = {F32(lamp), F32(lamp + 4), F32(lamp + 8)};
    }
    return r;
}

OwnerRecord ParseOwnerRecord(const std::uint8_t* block) {
    // Six text slots lie back to back, slot i at i * kTextSlot, in the order of OwnerRecord's
    // fields.
    return {Slot(block),
            Slot(block + booth::kTextSlot),
            Slot(block + 2 * booth::kTextSlot),
            Slot(block + 3 * booth::kTextSlot),
            Slot(block + 4 * booth::kTextSlot),
            Slot(block + 5 * booth::kTextSlot)};
}

UserSettings ParseUserSettings(const std::uint8_t* block) {
    namespace at = booth::user_settings;
    return {S16(block + at::kCurrentOperator), S16(block + at::kCurrentProfile)};
}

OperatorRecord ParseOperatorRecord(const std::uint8_t* block) {
    namespace at = booth::operator_record;
    OperatorRecord r;
    r.name = Slot(block + at::kName);
    r.alias = Slot(block + at::kAlias);
    // Only a gender word of 0 gives true. Any other value, negative ones included, gives false.
    r.isMale = S16(block + at::kGender) == 0;
    r.yearOfBirth = S16(block + at::kYearOfBirth);
    r.fm100Score = S16(block + at::kFm100Score);
    r.ishiharaScore = S16(block + at::kIshiharaScore);
    r.optionalScore1 = S16(block + at::kOptionalScore1);
    r.optionalScore2 = S16(block + at::kOptionalScore2);
    return r;
}

ProfileRecord ParseProfileRecord(const std::uint8_t* block) {
    namespace at = booth::profile_record;
    ProfileRecord r;
    r.name = Slot(block + at::kName);
    // Groups A and B share the count kGroupALength: A has one byte per entry, B a signed 16-bit
    // word.
    for (int i = 0; i < at::kGroupALength; ++i) {
        r.groupA[i] = block[at::kGroupA + i];
        r.groupB[i] = S16(block + at::kGroupB + 2 * i);
    }
    // Groups C and D take one byte per entry and E an unsigned 16-bit word, all kGroupCdeLength
    // long.
    for (int i = 0; i < at::kGroupCdeLength; ++i) {
        r.groupC[i] = block[at::kGroupC + i];
        r.groupD[i] = block[at::kGroupD + i];
        r.groupE[i] = U16(block + at::kGroupE + 2 * i);
    }
    for (int i = 0; i < at::kGroupFLength; ++i) r.groupF[i] = U32(block + at::kGroupF + 4 * i);
    for (int i = 0; i < booth::kFlSettings; ++i) r.luxSettings[i] = S32(block + at::kLux + 4 * i);
    return r;
}

SystemSettings ParseSystemSettings(const std::uint8_t* block) {
    namespace at = booth::system_settings;
    return {U16(block + at::kAutoDlUv), U16(block + at::kDimControlMode)};
}

LampCodes ParseLampCodes(const std::uint8_t* block) {
    LampCodes r;
    // kLampPositions text slots lie back to back from the block's start.
    for (int i = 0; i < kLampPositions; ++i) r.codes[i] = Slot(block + booth::kTextSlot * i);
    return r;
}

UserSettingsFields ParseUserSettingsBlock(const UserSettingsBlock& block) {
    // Only these three words mean their choice when they are 1; any other value is the alternative.
    constexpr std::uint16_t kChosen = 1;
    UserSettingsFields r;
    // The text runs to the first zero anywhere in the block, or takes the whole block when there
    // is none. The flags and numbers below are read at their own offsets, wherever the text ends.
    const void* end = std::memchr(block.data(), 0, block.size());
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - block.data()) : block.size();
    r.text.assign(reinterpret_cast<const char*>(block.data()), length);
    namespace at = booth::user_settings_block;
    // A stored 0 or 2 both give false here.
    r.uvAuto = U16(block.data() + at::kUvAuto) == kChosen;
    r.luxMode = U16(block.data() + at::kLuxMode) == kChosen;
    r.chinese = U16(block.data() + at::kChinese) == kChosen;
    for (int i = 0; i < booth::kFlSettings; ++i) {
        r.voltSettings[i] = F32(block.data() + at::kVolts + 4 * i);
        r.luxSettings[i] = S32(block.data() + at::kLux + 4 * i);
    }
    return r;
}
