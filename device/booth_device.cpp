/*
 * Implements CBoothDevice's per-command methods as thin wrappers over Call, each naming its
 * command type from command_schema.h. Each wrapper reshapes the typed answer into its method's
 * form: a return value, a reference to fill, bytes copied into a caller's buffer, or a bool for a
 * record slot that may be empty. PictureOf expands the LCD's packed bits into three bytes per
 * pixel.
 */
#include "device/booth_device.h"

#include <algorithm>

std::string CBoothDevice::GetFirmwareID() { return Call<booth::cmd::GetFirmwareID>(); }

std::int32_t CBoothDevice::comBufSize() { return Call<booth::cmd::comBufSize>(); }

int CBoothDevice::GetLampTestResults(LampTestResults& results) {
    results = Call<booth::cmd::GetLampTestResults>();
    // The count returned is the record's fixed size, whatever the exchange carried.
    return LampTestResults::kSize;
}

LampStatistic CBoothDevice::GetLampStatistic(int lampGroup) { return Call<booth::cmd::GetLampStatistic>(lampGroup); }

int CBoothDevice::GetLampIndex(int lampGroup) { return Call<booth::cmd::GetLampIndex>(lampGroup); }

LampDescriptor CBoothDevice::ReadLampDescriptor(int lampIndex) {
    return Call<booth::cmd::ReadLampDescriptor>(lampIndex);
}

LampEndOfLifeLimits CBoothDevice::GetLampEndOfLifeLimits(int lampGroup) {
    return Call<booth::cmd::GetLampEndOfLifeLimits>(lampGroup);
}

FilterAndAttenuator CBoothDevice::GetFilterAndAttenuator() { return Call<booth::cmd::GetFilterAndAttenuator>(); }

std::int32_t CBoothDevice::GetIntCalibValue(int valueIndex) { return Call<booth::cmd::GetIntCalibValue>(valueIndex); }

LampCodes CBoothDevice::GetLampCode() { return Call<booth::cmd::GetLampCode>(); }

SystemSettings CBoothDevice::GetSystemSettings() { return Call<booth::cmd::GetSystemSettings>(); }

UserSettings CBoothDevice::GetUserSettings() { return Call<booth::cmd::GetUserSettings>(); }

OwnerRecord CBoothDevice::GetOwnerRecord() { return Call<booth::cmd::GetOwnerRecord>(); }

namespace {

// The record is overwritten only when the answer is present; an empty slot leaves it as the caller
// passed it.
template <class Record>
bool Fill(const std::optional<Record>& answer, Record& record) {
    if (answer) record = *answer;
    return answer.has_value();
}

}  // namespace

bool CBoothDevice::GetProfile(int profileIndex, ProfileRecord& profile) {
    return Fill(Call<booth::cmd::GetProfile>(profileIndex), profile);
}

bool CBoothDevice::GetOperator(int operatorIndex, OperatorRecord& op) {
    return Fill(Call<booth::cmd::GetOperator>(operatorIndex), op);
}

void CBoothDevice::ReadSettings(int area, int block, SettingsBlock destination) {
    const booth::SettingsData bytes = Call<booth::cmd::ReadSettings>(area, block);
    std::copy(bytes.begin(), bytes.end(), destination.begin());
}

void CBoothDevice::WriteSettings(int area, int block, ConstSettingsBlock source) {
    booth::SettingsData bytes;
    std::copy(source.begin(), source.end(), bytes.begin());
    // The write carries kSettingsUnlock in front of the block's bytes.
    Call<booth::cmd::WriteSettings>(area, block, booth::kSettingsUnlock, bytes);
}

int CBoothDevice::GetLcdData(std::uint8_t* destination) {
    const booth::LcdData data = Call<booth::cmd::GetLcdData>();
    // The destination must have room for the whole LcdData; the count returned is kLcdDataSize.
    std::copy(data.begin(), data.end(), destination);
    return kLcdDataSize;
}

// Each data byte gives eight pixels, most significant bit first, and each pixel takes three bytes:
// a lit pixel is FF FF FF and a dark one is 00 32 FF. For example, byte 0x80 gives one lit pixel
// then seven dark ones, which is 24 bytes of picture.
LcdPicture PictureOf(const booth::LcdData& data) {
    LcdPicture picture;
    std::size_t out = 0;
    for (const std::uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool lit = (byte >> bit) & 1;
            picture[out++] = lit ? 0xFF : 0x00;
            picture[out++] = lit ? 0xFF : 0x32;
            picture[out++] = 0xFF;
        }
    }
    return picture;
}

void CBoothDevice::GetLcdPicture(LcdPicture& picture) {
    try {
        // Call already puts GetLcdData's failure text in front of the error, so adding it again
        // here repeats it.
        picture = PictureOf(Call<booth::cmd::GetLcdData>());
    } catch (const DeviceError& error) {
        // GetLcdData's own text comes first, so the message carries those words twice.
        throw error.Prefixed(booth::cmd::GetLcdData::info.failureText);
    }
}

void CBoothDevice::KeyboardEvent(std::uint16_t keyCode) { Call<booth::cmd::KeyboardEvent>(keyCode); }

TestRecord CBoothDevice::TestCommand(const TestRecord& request) { return Call<booth::cmd::TestCommand>(request); }

// The request carries kBootLoaderUnlock as its only parameter.
void CBoothDevice::BootLoader() { Call<booth::cmd::BootLoader>(booth::kBootLoaderUnlock); }

void CBoothDevice::Download(int imageKind, std::uint32_t offset, std::uint32_t count, const std::uint8_t* bytes) {
    // The bytes pointer must hold at least count bytes.
    Call<booth::cmd::Download>(imageKind, offset, Chunk{{bytes, count}});
}

void CBoothDevice::ProgNand(int imageKind, std::uint32_t totalLength) {
    Call<booth::cmd::ProgNand>(imageKind, totalLength);
}

void CBoothDevice::Reboot() { Call<booth::cmd::Reboot>(); }

void CBoothDevice::SetLampState(std::uint16_t lampState) { Call<booth::cmd::SetLampState>(lampState); }

void CBoothDevice::SetDimmerVolt(int channel, float volts) { Call<booth::cmd::SetDimmerVolt>(channel, volts); }

SensorValues CBoothDevice::GetSensorValues() { return Call<booth::cmd::GetSensorValues>(); }

void CBoothDevice::ReadUserSettings(int settingsIndex, UserSettingsBlock& block) {
    block = Call<booth::cmd::ReadUserSettings>(settingsIndex);
}

std::string CBoothDevice::PM_GetFirmwareID() { return Call<booth::cmd::PM_GetFirmwareID>(); }

PmCalibData CBoothDevice::PM_GetCalibData() { return Call<booth::cmd::PM_GetCalibData>(); }

void CBoothDevice::WriteText(const std::string& text) { Call<booth::cmd::WriteText>(text); }
