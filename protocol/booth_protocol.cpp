#include "protocol/booth_protocol.h"

#include <cstdlib>

namespace booth {
namespace {

constexpr int kTimeout = 1000;
// The booth renders the LCD picture before it answers.
constexpr int kLcdTimeout = 10000;
// A test step and programming the flash take the booth seconds.
constexpr int kLongTimeout = 15000;
// The booth asks its power module and waits for it.
constexpr int kPowerModuleTimeout = 8000;
constexpr int kWriteTextTimeout = 3000;

constexpr CommandInfo kCommands[] = {
    {kGetFirmwareId, "GetFirmwareID", kTimeout, Known::Everywhere, kSentByBoth},
    {kComBufSize, "comBufSize", kTimeout, Known::Everywhere, kSentByBoth},
    {kBootLoader, "BootLoader", kTimeout, Known::Everywhere, kSentByBoth},
    {kReboot, "Reboot", kTimeout, Known::Everywhere, kSentByBoth},
    {kDownload, "Download", kTimeout, Known::InBootLoader, kSentByBoth},
    {kProgNand, "ProgNand", kLongTimeout, Known::InBootLoader, kSentByBoth},
    {kGetLcdData, "GetLcdData", kLcdTimeout, Known::InFirmware, kSentByBoth},
    {kKeyboardEvent, "KeyboardEvent", kTimeout, Known::InFirmware, kSentByBoth},
    {kWriteText, "WriteText", kWriteTextTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kTestCommand, "TestCommand", kLongTimeout, Known::InFirmware, kSentByOrbRemote},
    {kSetLampState, "SetLampState", kTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kSetDimmerVolt, "SetDimmerVolt", kTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kGetSensorValues, "GetSensorValues", kTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kPmGetFirmwareId, "PM_GetFirmwareID", kPowerModuleTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kPmGetCalibData, "PM_GetCalibData", kPowerModuleTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kGetLampTestResults, "GetLampTestResults", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetLampStatistic, "GetLampStatistic", kTimeout, Known::InFirmware, kSentByBoth},
    {kGetLampIndex, "GetLampIndex", kTimeout, Known::InFirmware, kSentByBoth},
    {kReadLampDescriptor, "ReadLampDescriptor", kTimeout, Known::InFirmware, kSentByBoth},
    {kGetLampEndOfLifeLimits, "GetLampEndOfLifeLimits", kTimeout, Known::InFirmware, kSentByBoth},
    {kGetFilterAndAttenuator, "GetFilterAndAttenuator", kTimeout, Known::InFirmware, kSentByBoth},
    {kGetIntCalibValue, "GetIntCalibValue", kTimeout, Known::InFirmware, kSentByBoth},
    {kGetLampCode, "GetLampCode", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetSystemSettings, "GetSystemSettings", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetUserSettings, "GetUserSettings", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetOwnerRecord, "GetOwnerRecord", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetProfile, "GetProfile", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kGetOperator, "GetOperator", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kReadUserSettings, "ReadUserSettings", kTimeout, Known::InFirmware, kSentByOrbRemote21},
    {kReadSettings, "ReadSettings", kTimeout, Known::InFirmware, kSentByOrbRemote},
    {kWriteSettings, "WriteSettings", kTimeout, Known::InFirmware, kSentByOrbRemote},
};

}  // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(std::uint16_t code) {
    for (const CommandInfo& command : kCommands) {
        if (command.code == code) return &command;
    }
    return nullptr;
}

std::string CommandName(std::uint16_t code) {
    const CommandInfo* command = FindCommand(code);
    return command ? command->name : "";
}

std::optional<std::uint16_t> CommandByName(const std::string& name) {
    for (const CommandInfo& command : kCommands) {
        if (name == command.name) return command.code;
    }
    if (name.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(name.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace booth
