// Every booth command of both programs over an answer from the fuzzer: what the program
// makes of a booth that answers nonsense, of any length.
#include "device/booth_device.h"

#include <array>
#include <functional>
#include <vector>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::vector<std::function<void(CBoothDevice&)>>& Commands() {
    static const std::vector<std::function<void(CBoothDevice&)>> commands{
        [](CBoothDevice& d) { d.GetFirmwareID(); },
        [](CBoothDevice& d) { d.comBufSize(); },
        [](CBoothDevice& d) {
            LampTestResults results;
            d.GetLampTestResults(results);
        },
        [](CBoothDevice& d) { d.GetLampStatistic(1); },
        [](CBoothDevice& d) { d.GetLampIndex(1); },
        [](CBoothDevice& d) { d.ReadLampDescriptor(1); },
        [](CBoothDevice& d) { d.GetLampEndOfLifeLimits(1); },
        [](CBoothDevice& d) { d.GetFilterAndAttenuator(); },
        [](CBoothDevice& d) { d.GetIntCalibValue(1); },
        [](CBoothDevice& d) { d.GetLampCode(); },
        [](CBoothDevice& d) { d.GetSystemSettings(); },
        [](CBoothDevice& d) { d.GetUserSettings(); },
        [](CBoothDevice& d) { d.GetOwnerRecord(); },
        [](CBoothDevice& d) {
            ProfileRecord profile;
            d.GetProfile(1, profile);
        },
        [](CBoothDevice& d) {
            OperatorRecord op;
            d.GetOperator(1, op);
        },
        [](CBoothDevice& d) {
            std::array<std::uint8_t, kSettingsBlockSize> block{};
            d.ReadSettings(0, 0, block);
        },
        [](CBoothDevice& d) {
            const std::array<std::uint8_t, kSettingsBlockSize> block{};
            d.WriteSettings(0, 0, block);
        },
        [](CBoothDevice& d) {
            std::vector<std::uint8_t> lcd(kLcdDataSize);
            d.GetLcdData(lcd.data());
        },
        [](CBoothDevice& d) {
            static LcdPicture picture;
            d.GetLcdPicture(picture);
        },
        [](CBoothDevice& d) { d.KeyboardEvent(0x0001); },
        [](CBoothDevice& d) {
            d.TestCommand(TestRecord{1, {}, {}, "test"});
        },
        [](CBoothDevice& d) { d.BootLoader(); },
        [](CBoothDevice& d) {
            const std::array<std::uint8_t, 16> chunk{};
            d.Download(2, 0, chunk.size(), chunk.data());
        },
        [](CBoothDevice& d) { d.ProgNand(2, 16); },
        [](CBoothDevice& d) { d.Reboot(); },
        [](CBoothDevice& d) { d.SetLampState(1); },
        [](CBoothDevice& d) { d.SetDimmerVolt(1, 8.5f); },
        [](CBoothDevice& d) { d.GetSensorValues(); },
        [](CBoothDevice& d) {
            UserSettingsBlock block;
            d.ReadUserSettings(1, block);
        },
        [](CBoothDevice& d) { d.PM_GetFirmwareID(); },
        [](CBoothDevice& d) { d.PM_GetCalibData(); },
        [](CBoothDevice& d) { d.WriteText("text"); },
    };
    return commands;
}

}  // namespace

// Input: command (1), edition (1), reported answer length (4), then the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzLink<CBoothDevice> link;
    FuzzInput input(data, size);
    const auto& command = Commands()[input.Byte() % Commands().size()];
    CBoothDevice& device = link.EditionFrom(input);
    link.driver.AnswerFrom(input);
    try {
        command(device);
    } catch (const DeviceError&) {
    }
    return 0;
}
