#include "protocol/booth_protocol.h"

#include <algorithm>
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
    {kGetFirmwareId, Known::Everywhere, kSentByBoth, kTimeout, "GetFirmwareID"},
    {kComBufSize, Known::Everywhere, kSentByBoth, kTimeout, "comBufSize"},
    {kBootLoader, Known::Everywhere, kSentByBoth, kTimeout, "BootLoader"},
    {kReboot, Known::Everywhere, kSentByBoth, kTimeout, "Reboot"},
    {kDownload, Known::InBootLoader, kSentByBoth, kTimeout, "Download"},
    {kProgNand, Known::InBootLoader, kSentByBoth, kLongTimeout, "ProgNand"},
    {kGetLcdData, Known::InFirmware, kSentByBoth, kLcdTimeout, "GetLcdData"},
    {kKeyboardEvent, Known::InFirmware, kSentByBoth, kTimeout, "KeyboardEvent"},
    {kWriteText, Known::InFirmware, kSentByOrbRemote21, kWriteTextTimeout, "WriteText"},
    {kTestCommand, Known::InFirmware, kSentByOrbRemote, kLongTimeout, "TestCommand"},
    {kSetLampState, Known::InFirmware, kSentByOrbRemote21, kTimeout, "SetLampState"},
    {kSetDimmerVolt, Known::InFirmware, kSentByOrbRemote21, kTimeout, "SetDimmerVolt"},
    {kGetSensorValues, Known::InFirmware, kSentByOrbRemote21, kTimeout, "GetSensorValues"},
    {kPmGetFirmwareId, Known::InFirmware, kSentByOrbRemote21, kPowerModuleTimeout, "PM_GetFirmwareID"},
    {kPmGetCalibData, Known::InFirmware, kSentByOrbRemote21, kPowerModuleTimeout, "PM_GetCalibData"},
    {kGetLampTestResults, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetLampTestResults"},
    {kGetLampStatistic, Known::InFirmware, kSentByBoth, kTimeout, "GetLampStatistic"},
    {kGetLampIndex, Known::InFirmware, kSentByBoth, kTimeout, "GetLampIndex"},
    {kReadLampDescriptor, Known::InFirmware, kSentByBoth, kTimeout, "ReadLampDescriptor"},
    {kGetLampEndOfLifeLimits, Known::InFirmware, kSentByBoth, kTimeout, "GetLampEndOfLifeLimits"},
    {kGetFilterAndAttenuator, Known::InFirmware, kSentByBoth, kTimeout, "GetFilterAndAttenuator"},
    {kGetIntCalibValue, Known::InFirmware, kSentByBoth, kTimeout, "GetIntCalibValue"},
    {kGetLampCode, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetLampCode"},
    {kGetSystemSettings, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetSystemSettings"},
    {kGetUserSettings, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetUserSettings"},
    {kGetOwnerRecord, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetOwnerRecord"},
    {kGetProfile, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetProfile"},
    {kGetOperator, Known::InFirmware, kSentByOrbRemote, kTimeout, "GetOperator"},
    {kReadUserSettings, Known::InFirmware, kSentByOrbRemote21, kTimeout, "ReadUserSettings"},
    {kReadSettings, Known::InFirmware, kSentByOrbRemote, kTimeout, "ReadSettings"},
    {kWriteSettings, Known::InFirmware, kSentByOrbRemote, kTimeout, "WriteSettings"},
};

}  // namespace

std::optional<std::uint16_t> RequestCode(std::span<const std::uint8_t> request) {
    if (request.size() < kCommandCodeSize) return std::nullopt;
    return static_cast<std::uint16_t>(request[0] << 8 | request[1]);
}

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(std::uint16_t code) {
    for (const CommandInfo& command : kCommands) {
        if (command.code == code) return &command;
    }
    return nullptr;
}

int LongestTimeoutMs() {
    int longest = 0;
    for (const CommandInfo& command : kCommands) longest = std::max(longest, command.timeoutMs);
    return longest;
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
