#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/record_layout.h"

// The booth's records as the commands deliver them: the program reads them and the virtual
// booth writes them. Block answers (those with a kSize) are packed little-endian structures,
// read and written field by field at the offsets of record_layout.h. The others travel
// big-endian, their Fields() in order.

using booth::kDimSteps;
using booth::kFlLamps;
using booth::kLampGroups;
using booth::kLampPositions;
using booth::kTungstenLamps;

struct DimmerReading {
    std::uint16_t front = 0;  // Hz
    std::uint16_t rear = 0;   // Hz
};

struct FlLampProperty {
    float brightnessFront = 0;  // lux; microwatts per square centimetre for FL-UV
    float brightnessRear = 0;
    float percentFront = 0;
    float percentRear = 0;
};

struct TungstenLampProperty {
    float brightness = 0;     // lux
    float relativePower = 0;  // percent
    float power = 0;          // watts
};

struct LampTestResults {
    static constexpr int kSize = booth::lamp_test_results::kSize;
    std::int32_t revision = 0;
    std::int32_t testTime = 0;  // seconds since 1970 UTC
    std::int32_t serialNumber = 0;
    std::int32_t calibrationTime = 0;  // seconds since 1970 UTC
    std::int32_t powerModuleSerial = 0;
    std::uint8_t attenuatorIndex = 0;
    std::uint8_t filterIndex = 0;
    std::uint16_t lineVoltage = 0;  // volts, with the DL lamp on
    std::array<float, kLampGroups> operatingHours{};
    std::array<std::int32_t, kLampGroups> operatingCycles{};
    std::array<std::array<DimmerReading, kDimSteps>, kFlLamps> dimmerCharacteristic{};
    std::array<FlLampProperty, kFlLamps> flLampProperties{};
    std::array<TungstenLampProperty, kTungstenLamps> tungstenLampProperties{};
};

struct LampStatistic {
    float hours = 0;
    std::int32_t cycles = 0;

    auto Fields() { return std::tie(hours, cycles); }
};

struct LampEndOfLifeLimits {
    std::uint16_t hours = 0;
    std::uint16_t cycles = 0;
    bool enabled = false;

    auto Fields() { return std::tie(hours, cycles, enabled); }
};

struct LampDescriptor {
    bool flag = false;
    std::uint8_t lampId = 0;
    std::uint8_t groupBits = 0;  // 0x01 DL, 0x02 FL1, 0x04 FL2, 0x08 UV, 0x10 FL3, 0x20 IncA, 0x40 HZ
    std::string name;
    std::string longName;

    auto Fields() { return std::tie(flag, lampId, groupBits, name, longName); }
};

struct FilterAndAttenuator {
    std::uint8_t filter = 0;
    std::uint8_t attenuator = 0;

    auto Fields() { return std::tie(filter, attenuator); }
};

struct OwnerRecord {
    static constexpr int kSize = booth::owner_record::kSize;
    std::string companyName;
    std::string department;
    std::string location;
    std::string brand;
    std::string remarks;
    std::string sixthText;
};

struct UserSettings {
    static constexpr int kSize = booth::user_settings::kSize;
    std::int16_t currentOperator = 0;
    std::int16_t currentProfile = 0;
    bool chinese = false;
    bool uvAuto = false;
};

struct OperatorRecord {
    static constexpr int kSize = booth::operator_record::kSize;
    std::uint16_t index = 0;
    std::string name;
    std::string alias;
    bool isMale = false;  // the gender field is 0
    std::int32_t yearOfBirth = 0;
    std::int32_t fm100Score = 0;
    std::int32_t ishiharaScore = 0;
    std::int32_t optionalScore1 = 0;
    std::int32_t optionalScore2 = 0;
};

struct ProfileRecord {
    static constexpr int kSize = booth::profile_record::kSize;
    std::uint16_t index = 0;
    std::string name;
    std::array<std::uint8_t, booth::profile_record::kGroupALength> groupA{};
    std::array<std::int32_t, booth::profile_record::kGroupBLength> groupB{};
    std::array<std::uint8_t, booth::profile_record::kGroupCdeLength> groupC{};
    std::array<std::uint8_t, booth::profile_record::kGroupCdeLength> groupD{};
    std::array<std::uint16_t, booth::profile_record::kGroupCdeLength> groupE{};
    std::array<std::uint32_t, booth::profile_record::kGroupFLength> groupF{};
    std::array<std::int32_t, booth::kFlSettings> luxSettings{};  // FL1, FL2, FL3
};

struct SystemSettings {
    static constexpr int kSize = booth::system_settings::kSize;
    std::uint16_t autoDlUv = 0;        // zero off
    std::uint16_t dimControlMode = 0;  // zero lux mode, non-zero voltage mode
    std::uint16_t filter = 0;
    std::uint16_t attenuator = 0;
};

struct LampCodes {
    static constexpr int kSize = booth::lamp_codes::kSize;
    std::array<std::string, kLampPositions> codes;
};

struct TestRecord {
    std::uint16_t testCode = 0;
    std::array<std::int32_t, 4> values{};
    std::array<float, 2> reals{};
    std::string text;

    auto Fields() { return std::tie(testCode, values, reals, text); }
};

struct SensorValues {
    std::array<float, 4> unused{};
    std::uint16_t frequencyFront = 0;  // Hz
    std::uint16_t frequencyRear = 0;   // Hz
    float relativeFront = 0;           // percent
    float relativeRear = 0;            // percent
    float brightnessFront = 0;         // lux; microwatts per square centimetre for FL-UV
    float brightnessRear = 0;
    float power = 0;  // watts

    auto Fields() {
        return std::tie(unused, frequencyFront, frequencyRear, relativeFront, relativeRear, brightnessFront,
                        brightnessRear, power);
    }
};

struct PmCalibData {
    std::int32_t unused = 0;
    std::int32_t serialNumber = 0;
    std::array<float, 8> unusedFloats{};

    auto Fields() { return std::tie(unused, serialNumber, unusedFloats); }
};

// OrbRemote21's user-settings block, kept as the booth sends it.
using UserSettingsBlock = std::array<std::uint8_t, booth::user_settings_block::kSize>;

// What OrbRemote21's reports read from that block; the other bytes are the booth's.
struct UserSettingsFields {
    static constexpr int kSize = booth::user_settings_block::kSize;
    std::string text;  // up to the first 0 byte
    bool uvAuto = false;
    bool luxMode = false;  // dim control by lux; by voltage otherwise
    bool chinese = false;
    std::array<float, booth::kFlSettings> voltSettings{};        // FL1, FL2, FL3, volts
    std::array<std::int32_t, booth::kFlSettings> luxSettings{};  // FL1, FL2, FL3, lux
};

// A record's block from its bytes (exactly its kSize), and the block of a record.
template <class Record>
Record ReadRecord(const std::uint8_t* block);
template <class Record>
std::vector<std::uint8_t> WriteRecord(Record record);
