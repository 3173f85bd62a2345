#include "protocol/booth_protocol.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace booth {
namespace {

constexpr std::array<std::pair<std::uint16_t, const char*>, 31> kNames{{
    {kPmGetFirmwareId, "PM_GetFirmwareID"},
    {kPmGetCalibData, "PM_GetCalibData"},
    {kDownload, "Download"},
    {kSetDimmerVolt, "SetDimmerVolt"},
    {kProgNand, "ProgNand"},
    {kReboot, "Reboot"},
    {kTestCommand, "TestCommand"},
    {kGetProfile, "GetProfile"},
    {kGetOperator, "GetOperator"},
    {kGetSystemSettings, "GetSystemSettings"},
    {kGetUserSettings, "GetUserSettings"},
    {kGetOwnerRecord, "GetOwnerRecord"},
    {kGetLampCode, "GetLampCode"},
    {kReadSettings, "ReadSettings"},
    {kWriteSettings, "WriteSettings"},
    {kSetLampState, "SetLampState"},
    {kGetSensorValues, "GetSensorValues"},
    {kGetLampStatistic, "GetLampStatistic"},
    {kGetIntCalibValue, "GetIntCalibValue"},
    {kReadUserSettings, "ReadUserSettings"},
    {kReadLampDescriptor, "ReadLampDescriptor"},
    {kGetFilterAndAttenuator, "GetFilterAndAttenuator"},
    {kGetLampIndex, "GetLampIndex"},
    {kGetLampEndOfLifeLimits, "GetLampEndOfLifeLimits"},
    {kWriteText, "WriteText"},
    {kGetLampTestResults, "GetLampTestResults"},
    {kGetFirmwareId, "GetFirmwareID"},
    {kGetLcdData, "GetLcdData"},
    {kKeyboardEvent, "KeyboardEvent"},
    {kBootLoader, "BootLoader"},
    {kComBufSize, "comBufSize"},
}};

}  // namespace

std::string CommandName(std::uint16_t code) {
    for (const auto& [known, name] : kNames) {
        if (known == code) return name;
    }
    return {};
}

std::optional<std::uint16_t> CommandByName(const std::string& name) {
    for (const auto& [code, known] : kNames) {
        if (name == known) return code;
    }
    if (name.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(name.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace booth
