#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "device/booth_records.h"
#include "device/lcd_picture.h"
#include "device/usb_command.h"
#include "protocol/booth_protocol.h"

using booth::kSettingsBlockSize;
using SettingsBlock = std::span<std::uint8_t, kSettingsBlockSize>;
using ConstSettingsBlock = std::span<const std::uint8_t, kSettingsBlockSize>;

// The booth as the rest of the system sees it: one method per booth command. Each failure
// carries the command's own text in front of the transport's.
class CBoothDevice : public CUsbCommand {
public:
    using CUsbCommand::CUsbCommand;

    // Identification and buffer size
    std::string GetFirmwareID();
    // Asks the booth: one exchange each call, not a stored value.
    std::int32_t comBufSize();

    // Records
    int GetLampTestResults(LampTestResults& results);
    LampStatistic GetLampStatistic(int lampGroup);
    int GetLampIndex(int lampGroup);
    LampDescriptor ReadLampDescriptor(int lampIndex);
    LampEndOfLifeLimits GetLampEndOfLifeLimits(int lampGroup);
    FilterAndAttenuator GetFilterAndAttenuator();
    std::int32_t GetIntCalibValue(int valueIndex);
    LampCodes GetLampCode();
    SystemSettings GetSystemSettings();
    UserSettings GetUserSettings();
    OwnerRecord GetOwnerRecord();
    // False, with the record untouched, when the slot is empty.
    bool GetProfile(int profileIndex, ProfileRecord& profile);
    bool GetOperator(int operatorIndex, OperatorRecord& op);
    void ReadSettings(int area, int block, SettingsBlock destination);
    void WriteSettings(int area, int block, ConstSettingsBlock source);

    // Panel
    int GetLcdData(std::uint8_t* destination);
    void GetLcdPicture(LcdPicture& picture);
    void KeyboardEvent(std::uint16_t keyCode);
    TestRecord TestCommand(const TestRecord& request);

    // Firmware loading
    void BootLoader();
    void Download(int imageKind, std::uint32_t offset, std::uint32_t count, const std::uint8_t* bytes);
    void ProgNand(int imageKind, std::uint32_t totalLength);
    void Reboot();

    // OrbRemote21's measuring and power-module commands
    void SetLampState(std::uint16_t lampState);
    void SetDimmerVolt(int channel, float volts);
    SensorValues GetSensorValues();
    void ReadUserSettings(int settingsIndex, UserSettingsBlock& block);
    std::string PM_GetFirmwareID();
    PmCalibData PM_GetCalibData();
    void WriteText(const std::string& text);
};
