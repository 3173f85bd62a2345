// A scenario file for the virtual booth, and the booth it makes answering the program's
// record commands: a scenario's texts and numbers end up in the booth's blocks.
#include "sim/scenario.h"

#include "device/booth_device.h"
#include "device/device_error.h"
#include "fuzz/fuzz_support.h"
#include "sim/virtual_booth.h"

namespace {

// The program's end stays for the process; each input brings its own booth.
class BoothSocket : public UsbDriver {
public:
    UsbDriver* booth = nullptr;
    int Open(short device) override { return booth->Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        return booth->UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return booth->Measure(a, b, c, d, e, f, values);
    }
};

template <class Action>
void Try(Action&& action) {
    try {
        action();
    } catch (const DeviceError&) {
    }
}

void AskEverything(CBoothDevice& device) {
    Try([&] { device.OpenWithRetry(); });
    Try([&] { device.GetFirmwareID(); });
    Try([&] { device.GetOwnerRecord(); });
    Try([&] { device.GetLampCode(); });
    Try([&] { device.GetUserSettings(); });
    Try([&] { device.GetSystemSettings(); });
    Try([&] {
        LampTestResults results;
        device.GetLampTestResults(results);
    });
    // Every lamp switched on once, as a booth in use: its hours and cycles come from the scenario.
    for (const std::uint16_t lampState : {0x0010, 0x0008, 0x0004, 0x0002, 0x0080, 0x0040, 0x0001, 0x0020})
        Try([&] { device.SetLampState(lampState); });
    for (int group = 0; group < kLampGroups; ++group) {
        Try([&] { device.GetLampStatistic(group); });
        Try([&] { device.GetLampEndOfLifeLimits(group); });
        Try([&] { device.ReadLampDescriptor(device.GetLampIndex(group)); });
    }
    for (int slot = 0; slot < 8; ++slot) {
        Try([&] {
            ProfileRecord profile;
            device.GetProfile(slot, profile);
        });
        Try([&] {
            OperatorRecord op;
            device.GetOperator(slot, op);
        });
    }
    Try([&] {
        UserSettingsBlock block;
        device.ReadUserSettings(0, block);
    });
    Try([&] { device.PM_GetFirmwareID(); });
    Try([&] { device.PM_GetCalibData(); });
    Try([&] { device.GetSensorValues(); });
    Try([&] {
        static LcdPicture picture;
        device.GetLcdPicture(picture);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static BoothSocket socket;
    static StillClock clock;
    static CBoothDevice device(socket, clock, Edition::OrbRemote);
    Scenario scenario;
    try {
        scenario = ParseScenario(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ScenarioError&) {
        return 0;
    }
    StillSimClock simClock;
    VirtualBooth booth(scenario, simClock);
    socket.booth = &booth;
    AskEverything(device);
    return 0;
}
