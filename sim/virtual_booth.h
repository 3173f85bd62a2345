#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/booth_protocol.h"
#include "protocol/usb_driver.h"
#include "sim/fault_injector.h"
#include "sim/firmware_store.h"
#include "sim/front_panel.h"
#include "sim/lamp_model.h"
#include "sim/record_store.h"
#include "sim/scenario.h"
#include "sim/sim_clock.h"

class RequestReader;

// The virtual booth: answers the driver library's three calls as a real cabinet would.
// It knows its records, its lamps, its front panel and its firmware, and shows the faults
// its scenario names.
class VirtualBooth : public UsbDriver {
public:
    // A healthy booth on the wall clock.
    VirtualBooth();
    explicit VirtualBooth(const Scenario& scenario, SimClock& clock = RealSimClock());

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;
    bool IsModel() override { return true; }

private:
    // What a command handler gives back: the status word and, on success, the payload.
    struct Reply {
        std::uint16_t status;
        std::vector<std::uint8_t> payload;
    };
    struct Handler;
    static const Handler* FindHandler(std::uint16_t code);

    // One handler per command; each takes its request's parameters already read and
    // checked complete, so a handler only answers.
    Reply GetFirmwareId();
    Reply ComBufSize();
    Reply BootLoader(std::uint32_t unlock);
    Reply Download(RequestReader& request);
    Reply ProgNand(std::uint8_t kind, std::uint32_t length);
    Reply Reboot();
    Reply GetLcdData();
    Reply KeyboardEvent(std::uint16_t key);
    Reply WriteText(const std::string& text);
    Reply TestCommand(std::uint16_t testCode, std::uint32_t value0, std::uint32_t value1, std::uint32_t value2,
                      std::uint32_t value3, float real1, float real2, const std::string& text);
    Reply SetLampState(std::uint16_t state);
    Reply SetDimmerVolt(std::uint8_t channel, float volts);
    Reply GetSensorValues();
    Reply PmGetFirmwareId();
    Reply PmGetCalibData();
    Reply GetLampTestResults();
    Reply GetLampStatistic(std::uint16_t group);
    Reply GetLampIndex(std::uint8_t group);
    Reply ReadLampDescriptor(std::uint8_t index);
    Reply GetLampEndOfLifeLimits(std::uint8_t group);
    Reply GetFilterAndAttenuator();
    Reply GetIntCalibValue(std::uint8_t index);
    Reply GetLampCode();
    Reply GetSystemSettings();
    Reply GetUserSettings();
    Reply GetOwnerRecord();
    Reply GetProfile(std::uint8_t index);
    Reply GetOperator(std::uint8_t index);
    Reply ReadUserSettings(std::uint8_t index);
    Reply ReadSettings(std::uint8_t area, std::uint8_t block);
    Reply WriteSettings(std::uint8_t area, std::uint8_t block, std::uint32_t unlock,
                        const std::array<std::uint8_t, booth::kSettingsBlockSize>& bytes);

    // The board restarts: it leaves the bus and comes back after a few open attempts.
    void DropLink();

    SimClock& clock_;
    int answerDelayMs_;
    FaultInjector faults_;
    LampModel lamps_;
    RecordStore records_;
    FirmwareStore firmware_;
    FrontPanel panel_;
    bool isOpen_ = false;
    int restartOpensLeft_ = 0;
    int testProgress_ = 0;
    bool testRunning_ = false;
};
