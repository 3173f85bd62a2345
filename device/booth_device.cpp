#include "device/booth_device.h"

#include <vector>

#include "device/device_error.h"
#include "protocol/booth_protocol.h"

namespace {

// Runs one command; any failure is raised again with the command's own text in front.
template <class Action>
auto Guarded(const char* failureText, Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const DeviceError& error) {
        throw error.Prefixed(failureText);
    }
}

}  // namespace

std::string CBoothDevice::GetFirmwareID() {
    return Guarded("could not GetFirmwareID \r\n", [&] {
        StartRequest(booth::kGetFirmwareId);
        Exchange();
        return GetText();
    });
}

std::int32_t CBoothDevice::comBufSize() {
    return Guarded("could not comBufSize \r\n", [&] {
        StartRequest(booth::kComBufSize);
        Exchange();
        return static_cast<std::int32_t>(GetLong());
    });
}

int CBoothDevice::GetLampTestResults(LampTestResults& results) {
    return Guarded("GetLampTestResults failed\r\n", [&] {
        StartRequest(booth::kGetLampTestResults);
        Exchange();
        std::uint8_t block[LampTestResults::kSize];
        GetBlock(block, LampTestResults::kSize);
        results = ParseLampTestResults(block);
        return LampTestResults::kSize;
    });
}

LampStatistic CBoothDevice::GetLampStatistic(int lampGroup) {
    return Guarded("could not GetLampStatistic\r\n", [&] {
        StartRequest(booth::kGetLampStatistic);
        PutWord(static_cast<unsigned>(lampGroup));
        Exchange();
        LampStatistic statistic;
        statistic.hours = GetFloat();
        statistic.cycles = static_cast<std::int32_t>(GetLong());
        return statistic;
    });
}

int CBoothDevice::GetLampIndex(int lampGroup) {
    return Guarded("GetLampIndex failed\r\n", [&] {
        StartRequest(booth::kGetLampIndex);
        PutByte(static_cast<unsigned>(lampGroup));
        Exchange();
        return static_cast<int>(GetByte());
    });
}

LampDescriptor CBoothDevice::ReadLampDescriptor(int lampIndex) {
    return Guarded("ReadLampDescriptor failed\r\n", [&] {
        StartRequest(booth::kReadLampDescriptor);
        PutByte(static_cast<unsigned>(lampIndex));
        Exchange();
        LampDescriptor descriptor;
        descriptor.flag = GetByte() == 1;
        descriptor.lampId = GetByte();
        descriptor.groupBits = GetByte();
        descriptor.name = GetText();
        descriptor.longName = GetText();
        return descriptor;
    });
}

LampEndOfLifeLimits CBoothDevice::GetLampEndOfLifeLimits(int lampGroup) {
    return Guarded("GetLampEndOfLifeLimits failed\r\n", [&] {
        StartRequest(booth::kGetLampEndOfLifeLimits);
        PutByte(static_cast<unsigned>(lampGroup));
        Exchange();
        LampEndOfLifeLimits limits;
        limits.hours = GetWord();
        limits.cycles = GetWord();
        limits.enabled = GetByte() == 1;
        return limits;
    });
}

FilterAndAttenuator CBoothDevice::GetFilterAndAttenuator() {
    return Guarded("GetFilterAndAttenuator failed\r\n", [&] {
        StartRequest(booth::kGetFilterAndAttenuator);
        Exchange();
        FilterAndAttenuator setting;
        setting.filter = GetByte();
        setting.attenuator = GetByte();
        return setting;
    });
}

std::int32_t CBoothDevice::GetIntCalibValue(int valueIndex) {
    return Guarded("could not GetIntCalibValue\r\n", [&] {
        StartRequest(booth::kGetIntCalibValue);
        PutByte(static_cast<unsigned>(valueIndex));
        Exchange();
        return static_cast<std::int32_t>(GetLong());
    });
}

LampCodes CBoothDevice::GetLampCode() {
    return Guarded("could not GetLampCode\r\n", [&] {
        StartRequest(booth::kGetLampCode);
        Exchange();
        std::uint8_t block[LampCodes::kSize];
        GetBlock(block, LampCodes::kSize);
        return ParseLampCodes(block);
    });
}

SystemSettings CBoothDevice::GetSystemSettings() {
    return Guarded("GetSystemSettings failed\r\n", [&] {
        StartRequest(booth::kGetSystemSettings);
        Exchange();
        std::uint8_t block[SystemSettings::kSize];
        GetBlock(block, SystemSettings::kSize);
        return ParseSystemSettings(block);
    });
}

UserSettings CBoothDevice::GetUserSettings() {
    return Guarded("GetUserSettings failed\r\n", [&] {
        StartRequest(booth::kGetUserSettings);
        Exchange();
        std::uint8_t block[UserSettings::kSize];
        GetBlock(block, UserSettings::kSize);
        return ParseUserSettings(block);
    });
}

OwnerRecord CBoothDevice::GetOwnerRecord() {
    return Guarded("GetOwnerRecord failed\r\n", [&] {
        StartRequest(booth::kGetOwnerRecord);
        Exchange();
        std::uint8_t block[OwnerRecord::kSize];
        GetBlock(block, OwnerRecord::kSize);
        return ParseOwnerRecord(block);
    });
}

namespace {

// An empty profile or operator slot answers NO_DATA; the command then reports no record
// instead of a failure. OrbRemote21's transport has no name for that status, so there
// the slot stays a failure.
template <class Record, class Parse>
bool ReadOptionalRecord(CBoothDevice& device, const char* failureText, std::uint16_t code, int index, Record& record,
                        Parse parse) {
    try {
        device.StartRequest(code);
        device.PutByte(static_cast<unsigned>(index));
        device.Exchange();
        std::uint8_t block[Record::kSize];
        device.GetBlock(block, Record::kSize);
        record = parse(block);
        return true;
    } catch (const DeviceError& error) {
        if (error.status() == booth::kNoData && KnowsNoData(device.edition())) return false;
        throw error.Prefixed(failureText);
    }
}

}  // namespace

bool CBoothDevice::GetProfile(int profileIndex, ProfileRecord& profile) {
    return ReadOptionalRecord(*this, "GetProfile failed\r\n", booth::kGetProfile, profileIndex, profile,
                              ParseProfileRecord);
}

bool CBoothDevice::GetOperator(int operatorIndex, OperatorRecord& op) {
    return ReadOptionalRecord(*this, "GetOperator failed\r\n", booth::kGetOperator, operatorIndex, op,
                              ParseOperatorRecord);
}

void CBoothDevice::ReadSettings(int area, int block, SettingsBlock destination) {
    Guarded("could not ReadSettings", [&] {
        StartRequest(booth::kReadSettings);
        PutByte(static_cast<unsigned>(area));
        PutByte(static_cast<unsigned>(block));
        Exchange();
        GetBlock(destination.data(), kSettingsBlockSize);
    });
}

void CBoothDevice::WriteSettings(int area, int block, ConstSettingsBlock source) {
    Guarded("could not WriteSettings", [&] {
        StartRequest(booth::kWriteSettings);
        PutByte(static_cast<unsigned>(area));
        PutByte(static_cast<unsigned>(block));
        PutLong(booth::kSettingsUnlock);
        PutBytes(source.data(), kSettingsBlockSize);
        Exchange();
    });
}

int CBoothDevice::GetLcdData(std::uint8_t* destination) {
    return Guarded("could read LCD data \r\n", [&] {
        StartRequest(booth::kGetLcdData);
        Exchange();
        GetBlock(destination, kLcdDataSize);
        return kLcdDataSize;
    });
}

void CBoothDevice::GetLcdPicture(LcdPicture& picture) {
    std::vector<std::uint8_t> data(kLcdDataSize);
    // GetLcdData's own text comes first, so the message carries those words twice.
    Guarded("could read LCD data \r\n", [&] { GetLcdData(data.data()); });
    std::size_t out = 0;
    for (const std::uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool lit = (byte >> bit) & 1;
            picture[out++] = lit ? 0xFF : 0x00;
            picture[out++] = lit ? 0xFF : 0x32;
            picture[out++] = 0xFF;
        }
    }
}

void CBoothDevice::KeyboardEvent(std::uint16_t keyCode) {
    Guarded("keyboard event command failed \r\n", [&] {
        StartRequest(booth::kKeyboardEvent);
        PutWord(keyCode);
        Exchange();
    });
}

TestRecord CBoothDevice::TestCommand(const TestRecord& request) {
    return Guarded("test command failed \r\n", [&] {
        StartRequest(booth::kTestCommand);
        PutWord(request.testCode);
        for (const std::int32_t value : request.values) PutLong(static_cast<std::uint32_t>(value));
        for (const float real : request.reals) PutFloat(real);
        PutText(request.text);
        Exchange();
        TestRecord result;
        result.testCode = GetWord();
        for (std::int32_t& value : result.values) value = static_cast<std::int32_t>(GetLong());
        for (float& real : result.reals) real = GetFloat();
        result.text = GetText();
        return result;
    });
}

void CBoothDevice::BootLoader() {
    Guarded("boot loader command failed \r\n", [&] {
        StartRequest(booth::kBootLoader);
        PutLong(booth::kBootLoaderUnlock);
        Exchange();
    });
}

void CBoothDevice::Download(int imageKind, std::uint32_t offset, std::uint32_t count, const std::uint8_t* bytes) {
    Guarded("download failed \r\n", [&] {
        StartRequest(booth::kDownload);
        PutByte(static_cast<unsigned>(imageKind));
        PutLong(offset);
        PutLong(count);
        PutBytes(bytes, static_cast<int>(count));
        Exchange();
    });
}

void CBoothDevice::ProgNand(int imageKind, std::uint32_t totalLength) {
    Guarded("prog NAND failed \r\n", [&] {
        StartRequest(booth::kProgNand);
        PutByte(static_cast<unsigned>(imageKind));
        PutLong(totalLength);
        Exchange();
    });
}

void CBoothDevice::Reboot() {
    Guarded("reboot failed \r\n", [&] {
        StartRequest(booth::kReboot);
        Exchange();
    });
}

void CBoothDevice::SetLampState(std::uint16_t lampState) {
    Guarded("could not SetLampState\r\n", [&] {
        StartRequest(booth::kSetLampState);
        PutWord(lampState);
        Exchange();
    });
}

void CBoothDevice::SetDimmerVolt(int channel, float volts) {
    Guarded("could not SetDimmerVolt \r\n", [&] {
        StartRequest(booth::kSetDimmerVolt);
        PutByte(static_cast<unsigned>(channel));
        PutFloat(volts);
        Exchange();
    });
}

SensorValues CBoothDevice::GetSensorValues() {
    return Guarded("could not GetSensorValues\r\n", [&] {
        StartRequest(booth::kGetSensorValues);
        Exchange();
        SensorValues values;
        for (float& unused : values.unused) unused = GetFloat();
        values.frequencyFront = GetWord();
        values.frequencyRear = GetWord();
        values.relativeFront = GetFloat();
        values.relativeRear = GetFloat();
        values.brightnessFront = GetFloat();
        values.brightnessRear = GetFloat();
        values.power = GetFloat();
        return values;
    });
}

void CBoothDevice::ReadUserSettings(int settingsIndex, UserSettingsBlock& block) {
    Guarded("ReadUserSettings failed\r\n", [&] {
        StartRequest(booth::kReadUserSettings);
        PutByte(static_cast<unsigned>(settingsIndex));
        Exchange();
        for (std::uint8_t& byte : block) byte = GetByte();
    });
}

std::string CBoothDevice::PM_GetFirmwareID() {
    return Guarded("could not PM_GetFirmwareID \r\n", [&] {
        StartRequest(booth::kPmGetFirmwareId);
        Exchange();
        return GetText();
    });
}

PmCalibData CBoothDevice::PM_GetCalibData() {
    return Guarded("could not PM_GetCalibData \r\n", [&] {
        StartRequest(booth::kPmGetCalibData);
        Exchange();
        PmCalibData data;
        data.unused = static_cast<std::int32_t>(GetLong());
        data.serialNumber = static_cast<std::int32_t>(GetLong());
        for (float& value : data.unusedFloats) value = GetFloat();
        return data;
    });
}

void CBoothDevice::WriteText(const std::string& text) {
    Guarded("WriteText failed\r\n", [&] {
        StartRequest(booth::kWriteText);
        PutText(text);
        Exchange();
    });
}
