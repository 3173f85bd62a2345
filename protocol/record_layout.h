#pragma once

// The record blocks some commands answer with: packed little-endian structures of fixed size.
// The program reads them and the virtual booth writes them by these sizes and byte offsets.
// An offset named ...Stride is the distance from one element of a repeated field to the next.
namespace booth {

// Texts inside a record sit in slots of this size, ended by a 0 byte when shorter.
constexpr int kTextSlot = 16;

constexpr int kLampGroups = 7;     // DL, FL1, FL2, UV, FL3, IncA, HZ
constexpr int kFlLamps = 4;        // FL1, FL2, FL3, FL-UV
constexpr int kTungstenLamps = 3;  // DL, IncA, HZ
constexpr int kDimSteps = 11;
constexpr int kLampPositions = 15;
constexpr int kOwnerTexts = 6;
constexpr int kFlSettings = 3;  // FL1, FL2, FL3

// GetLampTestResults
namespace lamp_test_results {
constexpr int kSize = 356;
constexpr int kRevision = 0;
constexpr int kTestTime = 4;
constexpr int kSerialNumber = 8;
constexpr int kCalibrationTime = 12;
constexpr int kPowerModuleSerial = 16;
constexpr int kAttenuator = 20;
constexpr int kFilter = 21;
constexpr int kLineVoltage = 22;
constexpr int kHours = 24;   // a float per lamp group
constexpr int kCycles = 52;  // an int32 per lamp group
// Per FL lamp and dimmer step: the front and rear frequency, two uint16.
constexpr int kDimmer = 80;
constexpr int kDimmerLampStride = 44;
constexpr int kDimmerStepStride = 4;
// Per FL lamp: brightness front and rear, percent front and rear, four floats.
constexpr int kFlProperties = 256;
constexpr int kFlPropertiesStride = 16;
// Per tungsten lamp: brightness, relative power, power, three floats.
constexpr int kTungstenProperties = 320;
constexpr int kTungstenPropertiesStride = 12;
}  // namespace lamp_test_results

// GetOwnerRecord: kOwnerTexts text slots.
namespace owner_record {
constexpr int kSize = 96;
}

// GetUserSettings
namespace user_settings {
constexpr int kSize = 12;
constexpr int kCurrentOperator = 0;  // int16
constexpr int kCurrentProfile = 2;   // int16
constexpr int kChinese = 4;          // uint16, 1 for yes
constexpr int kUvAuto = 6;           // uint16, 1 for yes
}  // namespace user_settings

// GetSystemSettings
namespace system_settings {
constexpr int kSize = 36;
constexpr int kAutoDlUv = 0;        // uint16, zero off
constexpr int kDimControlMode = 2;  // uint16, zero lux mode
constexpr int kFilter = 4;          // uint16
constexpr int kAttenuator = 6;      // uint16
}  // namespace system_settings

// GetLampCode: kLampPositions text slots.
namespace lamp_codes {
constexpr int kSize = 240;
}

// GetOperator
namespace operator_record {
constexpr int kSize = 64;
constexpr int kIndex = 0;  // uint16
constexpr int kName = 16;
constexpr int kAlias = 32;
constexpr int kGender = 52;  // int16, 0 for male
constexpr int kYearOfBirth = 54;
constexpr int kFm100Score = 56;
constexpr int kIshiharaScore = 58;
constexpr int kOptionalScore1 = 60;
constexpr int kOptionalScore2 = 62;
}  // namespace operator_record

// GetProfile: groups A to F are the profile's lamp sequence and timers.
namespace profile_record {
constexpr int kSize = 208;
constexpr int kIndex = 0;  // uint16
constexpr int kName = 16;
constexpr int kGroupA = 32;  // 10 uint8
constexpr int kGroupALength = 10;
constexpr int kGroupB = 64;  // 10 int16
constexpr int kGroupBLength = 10;
constexpr int kGroupC = 128;  // 8 uint8
constexpr int kGroupD = 136;  // 8 uint8
constexpr int kGroupE = 144;  // 8 uint16
constexpr int kGroupCdeLength = 8;
constexpr int kGroupF = 176;  // 4 uint32
constexpr int kGroupFLength = 4;
constexpr int kLux = 192;  // kFlSettings int32
}  // namespace profile_record

// ReadUserSettings: OrbRemote21's settings block.
namespace user_settings_block {
constexpr int kSize = 384;
constexpr int kText = 0;
constexpr int kTextLength = 80;
// uint16 each, 1 for the choice, anything else for the alternative.
constexpr int kUvAuto = 80;
constexpr int kLuxMode = 82;
constexpr int kChinese = 84;
constexpr int kVolts = 336;  // kFlSettings floats
constexpr int kLux = 352;    // kFlSettings int32
}  // namespace user_settings_block

}  // namespace booth
