#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/booth_protocol.h"
#include "protocol/booth_records.h"
#include "protocol/command_fields.h"

// Every command the booth knows, declared once: its row of the command table (code, name,
// where the booth knows it, who sends it, how long the program waits, the text its failure
// starts with), its parameters in order and its answer. The program's device methods, the
// virtual booth's dispatch, the trace reader and the fuzzer all follow from these.
namespace booth {

constexpr int kLcdDataSize = 240 * 64 / 8;  // one bit a pixel

using LcdData = std::array<std::uint8_t, kLcdDataSize>;
using SettingsData = std::array<std::uint8_t, kSettingsBlockSize>;

template <class AnswerType, class... Params>
struct Exchanges {
    using Answer = AnswerType;
    using Parameters = std::tuple<Params...>;
};

namespace cmd {

constexpr int kTimeout = 1000;
// The booth renders the LCD picture before it answers.
constexpr int kLcdTimeout = 10000;
// A test step and programming the flash take the booth seconds.
constexpr int kLongTimeout = 15000;
// The booth asks its power module and waits for it.
constexpr int kPowerModuleTimeout = 8000;
constexpr int kWriteTextTimeout = 3000;

constexpr Known kFirmware = Known::InFirmware;

// The declarations read as a table, one command each.
// clang-format off

// Identification and loading firmware

struct GetFirmwareID : Exchanges<std::string> {
    static constexpr CommandInfo info{0x7701, "GetFirmwareID", Known::Everywhere, kSentByBoth, kTimeout,
                                      "could not GetFirmwareID \r\n"};
};
struct comBufSize : Exchanges<std::int32_t> {
    static constexpr CommandInfo info{0x7811, "comBufSize", Known::Everywhere, kSentByBoth, kTimeout,
                                      "could not comBufSize \r\n"};
};
// Parameter: the unlock word.
struct BootLoader : Exchanges<NoAnswer, std::uint32_t> {
    static constexpr CommandInfo info{0x7810, "BootLoader", Known::Everywhere, kSentByBoth, kTimeout,
                                      "boot loader command failed \r\n"};
};
struct Reboot : Exchanges<NoAnswer> {
    static constexpr CommandInfo info{0x7714, "Reboot", Known::Everywhere, kSentByBoth, kTimeout,
                                      "reboot failed \r\n"};
};
// Parameters: image kind, offset, the chunk.
struct Download : Exchanges<NoAnswer, std::uint8_t, std::uint32_t, Chunk> {
    static constexpr CommandInfo info{0x7603, "Download", Known::InBootLoader, kSentByBoth, kTimeout,
                                      "download failed \r\n"};
};
// Parameters: image kind, image length.
struct ProgNand : Exchanges<NoAnswer, std::uint8_t, std::uint32_t> {
    static constexpr CommandInfo info{0x7713, "ProgNand", Known::InBootLoader, kSentByBoth, kLongTimeout,
                                      "prog NAND failed \r\n"};
};

// The front panel

struct GetLcdData : Exchanges<LcdData> {
    static constexpr CommandInfo info{0x780E, "GetLcdData", kFirmware, kSentByBoth, kLcdTimeout,
                                      "could read LCD data \r\n"};
};
// Parameter: the key code.
struct KeyboardEvent : Exchanges<NoAnswer, std::uint16_t> {
    static constexpr CommandInfo info{0x780F, "KeyboardEvent", kFirmware, kSentByBoth, kTimeout,
                                      "keyboard event command failed \r\n"};
};
struct WriteText : Exchanges<NoAnswer, std::string> {
    static constexpr CommandInfo info{0x77F1, "WriteText", kFirmware, kSentByOrbRemote21, kWriteTextTimeout,
                                      "WriteText failed\r\n"};
};
struct TestCommand : Exchanges<TestRecord, TestRecord> {
    static constexpr CommandInfo info{0x7717, "TestCommand", kFirmware, kSentByOrbRemote, kLongTimeout,
                                      "test command failed \r\n"};
};

// Measuring and the power module

// Parameter: a LampSwitch.
struct SetLampState : Exchanges<NoAnswer, std::uint16_t> {
    static constexpr CommandInfo info{0x77D1, "SetLampState", kFirmware, kSentByOrbRemote21, kTimeout,
                                      "could not SetLampState\r\n"};
};
// Parameters: channel, volts.
struct SetDimmerVolt : Exchanges<NoAnswer, std::uint8_t, float> {
    static constexpr CommandInfo info{0x7753, "SetDimmerVolt", kFirmware, kSentByOrbRemote21, kTimeout,
                                      "could not SetDimmerVolt \r\n"};
};
struct GetSensorValues : Exchanges<SensorValues> {
    static constexpr CommandInfo info{0x77D8, "GetSensorValues", kFirmware, kSentByOrbRemote21, kTimeout,
                                      "could not GetSensorValues\r\n"};
};
struct PM_GetFirmwareID : Exchanges<std::string> {
    static constexpr CommandInfo info{0x7550, "PM_GetFirmwareID", kFirmware, kSentByOrbRemote21, kPowerModuleTimeout,
                                      "could not PM_GetFirmwareID \r\n"};
};
struct PM_GetCalibData : Exchanges<PmCalibData> {
    static constexpr CommandInfo info{0x7556, "PM_GetCalibData", kFirmware, kSentByOrbRemote21, kPowerModuleTimeout,
                                      "could not PM_GetCalibData \r\n"};
};

// Records. Parameters: a lamp group, a lamp index, a slot, a value index, as named.

struct GetLampTestResults : Exchanges<LampTestResults> {
    static constexpr CommandInfo info{0x77F2, "GetLampTestResults", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetLampTestResults failed\r\n"};
};
struct GetLampStatistic : Exchanges<LampStatistic, std::uint16_t> {
    static constexpr CommandInfo info{0x77D9, "GetLampStatistic", kFirmware, kSentByBoth, kTimeout,
                                      "could not GetLampStatistic\r\n"};
};
struct GetLampIndex : Exchanges<std::uint8_t, std::uint8_t> {
    static constexpr CommandInfo info{0x77EC, "GetLampIndex", kFirmware, kSentByBoth, kTimeout,
                                      "GetLampIndex failed\r\n"};
};
struct ReadLampDescriptor : Exchanges<LampDescriptor, std::uint8_t> {
    static constexpr CommandInfo info{0x77E8, "ReadLampDescriptor", kFirmware, kSentByBoth, kTimeout,
                                      "ReadLampDescriptor failed\r\n"};
};
struct GetLampEndOfLifeLimits : Exchanges<LampEndOfLifeLimits, std::uint8_t> {
    static constexpr CommandInfo info{0x77EE, "GetLampEndOfLifeLimits", kFirmware, kSentByBoth, kTimeout,
                                      "GetLampEndOfLifeLimits failed\r\n"};
};
struct GetFilterAndAttenuator : Exchanges<FilterAndAttenuator> {
    static constexpr CommandInfo info{0x77EA, "GetFilterAndAttenuator", kFirmware, kSentByBoth, kTimeout,
                                      "GetFilterAndAttenuator failed\r\n"};
};
// Parameter: a CalibValue.
struct GetIntCalibValue : Exchanges<std::int32_t, std::uint8_t> {
    static constexpr CommandInfo info{0x77DE, "GetIntCalibValue", kFirmware, kSentByBoth, kTimeout,
                                      "could not GetIntCalibValue\r\n"};
};
struct GetLampCode : Exchanges<LampCodes> {
    static constexpr CommandInfo info{0x7725, "GetLampCode", kFirmware, kSentByOrbRemote, kTimeout,
                                      "could not GetLampCode\r\n"};
};
struct GetSystemSettings : Exchanges<SystemSettings> {
    static constexpr CommandInfo info{0x7722, "GetSystemSettings", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetSystemSettings failed\r\n"};
};
struct GetUserSettings : Exchanges<UserSettings> {
    static constexpr CommandInfo info{0x7723, "GetUserSettings", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetUserSettings failed\r\n"};
};
struct GetOwnerRecord : Exchanges<OwnerRecord> {
    static constexpr CommandInfo info{0x7724, "GetOwnerRecord", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetOwnerRecord failed\r\n"};
};
// An empty slot answers NO_DATA.
struct GetProfile : Exchanges<std::optional<ProfileRecord>, std::uint8_t> {
    static constexpr CommandInfo info{0x7720, "GetProfile", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetProfile failed\r\n"};
};
struct GetOperator : Exchanges<std::optional<OperatorRecord>, std::uint8_t> {
    static constexpr CommandInfo info{0x7721, "GetOperator", kFirmware, kSentByOrbRemote, kTimeout,
                                      "GetOperator failed\r\n"};
};
struct ReadUserSettings : Exchanges<UserSettingsBlock, std::uint8_t> {
    static constexpr CommandInfo info{0x77E0, "ReadUserSettings", kFirmware, kSentByOrbRemote21, kTimeout,
                                      "ReadUserSettings failed\r\n"};
};
// Parameters: area, block.
struct ReadSettings : Exchanges<SettingsData, std::uint8_t, std::uint8_t> {
    static constexpr CommandInfo info{0x7726, "ReadSettings", kFirmware, kSentByOrbRemote, kTimeout,
                                      "could not ReadSettings"};
};
// Parameters: area, block, the unlock word, the block's bytes.
struct WriteSettings : Exchanges<NoAnswer, std::uint8_t, std::uint8_t, std::uint32_t, SettingsData> {
    static constexpr CommandInfo info{0x7727, "WriteSettings", kFirmware, kSentByOrbRemote, kTimeout,
                                      "could not WriteSettings"};
};

// clang-format on

}  // namespace cmd

template <class... Commands>
struct CommandList {};

using AllCommands =
    CommandList<cmd::GetFirmwareID, cmd::comBufSize, cmd::BootLoader, cmd::Reboot, cmd::Download, cmd::ProgNand,
                cmd::GetLcdData, cmd::KeyboardEvent, cmd::WriteText, cmd::TestCommand, cmd::SetLampState,
                cmd::SetDimmerVolt, cmd::GetSensorValues, cmd::PM_GetFirmwareID, cmd::PM_GetCalibData,
                cmd::GetLampTestResults, cmd::GetLampStatistic, cmd::GetLampIndex, cmd::ReadLampDescriptor,
                cmd::GetLampEndOfLifeLimits, cmd::GetFilterAndAttenuator, cmd::GetIntCalibValue, cmd::GetLampCode,
                cmd::GetSystemSettings, cmd::GetUserSettings, cmd::GetOwnerRecord, cmd::GetProfile, cmd::GetOperator,
                cmd::ReadUserSettings, cmd::ReadSettings, cmd::WriteSettings>;

// Calls visit with the declaration of the command with this code (visit(cmd::GetProfile{}));
// false for a code the booth does not know.
template <class Visit>
bool VisitCommand(std::uint16_t code, Visit&& visit) {
    return []<class... Commands>(std::uint16_t wanted, Visit& v, CommandList<Commands...>) {
        return ((Commands::info.code == wanted && (v(Commands{}), true)) || ...);
    }(code, visit, AllCommands{});
}

}  // namespace booth
