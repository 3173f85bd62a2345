#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "device/device_error.h"
#include "device/lcd_picture.h"
#include "device/usb_command.h"
#include "protocol/booth_protocol.h"
#include "protocol/booth_records.h"
#include "protocol/command_schema.h"

using booth::kLcdDataSize;
using booth::kSettingsBlockSize;
using SettingsBlock = std::span<std::uint8_t, kSettingsBlockSize>;
using ConstSettingsBlock = std::span<const std::uint8_t, kSettingsBlockSize>;

// The booth as the rest of the system sees it: one method per booth command. Each failure
// carries the command's own text in front of the transport's.
class CBoothDevice : public CUsbCommand {
public:
    using CUsbCommand::CUsbCommand;

    // One exchange of the command declared in command_schema.h: its request from the
    // parameters, its answer read by its type, its wait and its failure text. A record the
    // booth may not have comes back empty when the booth answers NO_DATA.
    template <class Command, class... Args>
    typename Command::Answer Call(const Args&... parameters);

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

// The LCD's bits as the window shows them.
LcdPicture PictureOf(const booth::LcdData& data);

namespace device_detail {

// CUsbCommand's builders and readers under the names the command fields use.
struct RequestOut {
    CUsbCommand& device;
    void Byte(unsigned value) { device.PutByte(value); }
    void Word(unsigned value) { device.PutWord(value); }
    void Long(std::uint32_t value) { device.PutLong(value); }
    void Float(float value) { device.PutFloat(value); }
    void Text(const std::string& text) { device.PutText(text); }
    void Bytes(std::span<const std::uint8_t> bytes) { device.PutBytes(bytes.data(), static_cast<int>(bytes.size())); }
};

struct AnswerIn {
    CUsbCommand& device;
    std::uint8_t Byte() { return device.GetByte(); }
    std::uint16_t Word() { return device.GetWord(); }
    std::uint32_t Long() { return device.GetLong(); }
    float Float() { return device.GetFloat(); }
    std::string Text() { return device.GetText(); }
    std::vector<std::uint8_t> Bytes(int count) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        device.GetBlock(bytes.data(), count);
        return bytes;
    }
};

}  // namespace device_detail

template <class Command, class... Args>
typename Command::Answer CBoothDevice::Call(const Args&... parameters) {
    using Answer = typename Command::Answer;
    try {
        const typename Command::Parameters values{parameters...};
        StartRequest(Command::info.code);
        device_detail::RequestOut out{*this};
        std::apply([&](const auto&... value) { (WriteField(out, value), ...); }, values);
        Exchange(Command::info.timeoutMs);
        Answer answer{};
        device_detail::AnswerIn in{*this};
        ReadField(in, answer);
        return answer;
    } catch (const DeviceError& error) {
        // OrbRemote21's transport has no name for NO_DATA, so there an empty slot stays a failure.
        if constexpr (Optional<Answer>) {
            if (error.status() == booth::kNoData && KnowsNoData(edition())) return std::nullopt;
        }
        throw error.Prefixed(Command::info.failureText);
    }
}
