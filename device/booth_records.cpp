#include "device/booth_records.h"

#include <bit>
#include <cstring>

namespace {

constexpr int kTextSlot = 16;

std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::int16_t S16(const std::uint8_t* at) { return static_cast<std::int16_t>(U16(at)); }
std::uint32_t U32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::int32_t S32(const std::uint8_t* at) { return static_cast<std::int32_t>(U32(at)); }
float F32(const std::uint8_t* at) { return std::bit_cast<float>(U32(at)); }

// A text slot ends at its first 0 byte, or at the end of the slot.
std::string Slot(const std::uint8_t* at) {
    const void* end = std::memchr(at, 0, kTextSlot);
    const auto length = end ? static_cast<const std::uint8_t*>(end) - at : kTextSlot;
    return std::string(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
}

}  // namespace

LampTestResults ParseLampTestResults(const std::uint8_t* block) {
    LampTestResults r;
    r.testTime = S32(block + 4);
    r.serialNumber = S32(block + 8);
    r.calibrationTime = S32(block + 12);
    r.powerModuleSerial = S32(block + 16);
    r.attenuatorIndex = block[20];
    r.filterIndex = block[21];
    r.lineVoltage = U16(block + 22);
    for (int g = 0; g < kLampGroups; ++g) {
        r.operatingHours[g] = F32(block + 24 + 4 * g);
        r.operatingCycles[g] = S32(block + 52 + 4 * g);
    }
    for (int k = 0; k < kFlLamps; ++k) {
        for (int s = 0; s < kDimSteps; ++s) {
            const std::uint8_t* at = block + 80 + 44 * k + 4 * s;
            r.dimmerCharacteristic[k][s] = {U16(at), U16(at + 2)};
        }
        const std::uint8_t* fl = block + 256 + 16 * k;
        r.flLampProperties[k] = {F32(fl), F32(fl + 4), F32(fl + 8), F32(fl + 12)};
    }
    for (int t = 0; t < kTungstenLamps; ++t) {
        const std::uint8_t* at = block + 320 + 12 * t;
        r.tungstenLampProperties[t] = {F32(at), F32(at + 4), F32(at + 8)};
    }
    return r;
}

OwnerRecord ParseOwnerRecord(const std::uint8_t* block) {
    return {Slot(block), Slot(block + 16), Slot(block + 32), Slot(block + 48), Slot(block + 64), Slot(block + 80)};
}

UserSettings ParseUserSettings(const std::uint8_t* block) { return {S16(block), S16(block + 2)}; }

OperatorRecord ParseOperatorRecord(const std::uint8_t* block) {
    OperatorRecord r;
    r.name = Slot(block + 16);
    r.alias = Slot(block + 32);
    r.isMale = S16(block + 52) == 0;
    r.yearOfBirth = S16(block + 54);
    r.fm100Score = S16(block + 56);
    r.ishiharaScore = S16(block + 58);
    r.optionalScore1 = S16(block + 60);
    r.optionalScore2 = S16(block + 62);
    return r;
}

ProfileRecord ParseProfileRecord(const std::uint8_t* block) {
    ProfileRecord r;
    r.name = Slot(block + 16);
    for (int i = 0; i < 10; ++i) {
        r.groupA[i] = block[32 + i];
        r.groupB[i] = S16(block + 64 + 2 * i);
    }
    for (int i = 0; i < 8; ++i) {
        r.groupC[i] = block[128 + i];
        r.groupD[i] = block[136 + i];
        r.groupE[i] = U16(block + 144 + 2 * i);
    }
    for (int i = 0; i < 4; ++i) r.groupF[i] = U32(block + 176 + 4 * i);
    for (int i = 0; i < 3; ++i) r.luxSettings[i] = S32(block + 192 + 4 * i);
    return r;
}

SystemSettings ParseSystemSettings(const std::uint8_t* block) { return {U16(block), U16(block + 2)}; }

LampCodes ParseLampCodes(const std::uint8_t* block) {
    LampCodes r;
    for (int i = 0; i < kLampPositions; ++i) r.codes[i] = Slot(block + kTextSlot * i);
    return r;
}

UserSettingsFields ParseUserSettingsBlock(const UserSettingsBlock& block) {
    // Only these three words mean their choice when they are 1; any other value is the alternative.
    constexpr std::uint16_t kChosen = 1;
    UserSettingsFields r;
    const void* end = std::memchr(block.data(), 0, block.size());
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - block.data()) : block.size();
    r.text.assign(reinterpret_cast<const char*>(block.data()), length);
    r.uvAuto = U16(block.data() + 80) == kChosen;
    r.luxMode = U16(block.data() + 82) == kChosen;
    r.chinese = U16(block.data() + 84) == kChosen;
    for (int i = 0; i < 3; ++i) {
        r.voltSettings[i] = F32(block.data() + 336 + 4 * i);
        r.luxSettings[i] = S32(block.data() + 352 + 4 * i);
    }
    return r;
}
