#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/booth_protocol.h"
#include "protocol/command_schema.h"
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
    // What a command's behaviour gives back: the status word and, on success, the answer.
    template <class Answer>
    struct Outcome {
        std::uint16_t status;
        Answer answer{};
    };
    template <class Command>
    using Reply = Outcome<typename Command::Answer>;
    template <class Command>
    std::vector<std::uint8_t> Answer(std::uint16_t& status, RequestReader& request);

    // One behaviour per command; each takes its request's parameters already read and checked
    // complete, so a behaviour only answers.
    Reply<booth::cmd::GetFirmwareID> On(booth::cmd::GetFirmwareID);
    Reply<booth::cmd::comBufSize> On(booth::cmd::comBufSize);
    Reply<booth::cmd::BootLoader> On(booth::cmd::BootLoader, std::uint32_t unlock);
    // A chunk's length is among its parameters, so it reads its own request.
    Reply<booth::cmd::Download> On(booth::cmd::Download, RequestReader& request);
    Reply<booth::cmd::ProgNand> On(booth::cmd::ProgNand, std::uint8_t kind, std::uint32_t length);
    Reply<booth::cmd::Reboot> On(booth::cmd::Reboot);
    Reply<booth::cmd::GetLcdData> On(booth::cmd::GetLcdData);
    Reply<booth::cmd::KeyboardEvent> On(booth::cmd::KeyboardEvent, std::uint16_t key);
    Reply<booth::cmd::WriteText> On(booth::cmd::WriteText, const std::string& text);
    Reply<booth::cmd::TestCommand> On(booth::cmd::TestCommand, const TestRecord& request);
    Reply<booth::cmd::SetLampState> On(booth::cmd::SetLampState, std::uint16_t state);
    Reply<booth::cmd::SetDimmerVolt> On(booth::cmd::SetDimmerVolt, std::uint8_t channel, float volts);
    Reply<booth::cmd::GetSensorValues> On(booth::cmd::GetSensorValues);
    Reply<booth::cmd::PM_GetFirmwareID> On(booth::cmd::PM_GetFirmwareID);
    Reply<booth::cmd::PM_GetCalibData> On(booth::cmd::PM_GetCalibData);
    Reply<booth::cmd::GetLampTestResults> On(booth::cmd::GetLampTestResults);
    Reply<booth::cmd::GetLampStatistic> On(booth::cmd::GetLampStatistic, std::uint16_t group);
    Reply<booth::cmd::GetLampIndex> On(booth::cmd::GetLampIndex, std::uint8_t group);
    Reply<booth::cmd::ReadLampDescriptor> On(booth::cmd::ReadLampDescriptor, std::uint8_t index);
    Reply<booth::cmd::GetLampEndOfLifeLimits> On(booth::cmd::GetLampEndOfLifeLimits, std::uint8_t group);
    Reply<booth::cmd::GetFilterAndAttenuator> On(booth::cmd::GetFilterAndAttenuator);
    Reply<booth::cmd::GetIntCalibValue> On(booth::cmd::GetIntCalibValue, std::uint8_t index);
    Reply<booth::cmd::GetLampCode> On(booth::cmd::GetLampCode);
    Reply<booth::cmd::GetSystemSettings> On(booth::cmd::GetSystemSettings);
    Reply<booth::cmd::GetUserSettings> On(booth::cmd::GetUserSettings);
    Reply<booth::cmd::GetOwnerRecord> On(booth::cmd::GetOwnerRecord);
    Reply<booth::cmd::GetProfile> On(booth::cmd::GetProfile, std::uint8_t index);
    Reply<booth::cmd::GetOperator> On(booth::cmd::GetOperator, std::uint8_t index);
    Reply<booth::cmd::ReadUserSettings> On(booth::cmd::ReadUserSettings, std::uint8_t index);
    Reply<booth::cmd::ReadSettings> On(booth::cmd::ReadSettings, std::uint8_t area, std::uint8_t block);
    Reply<booth::cmd::WriteSettings> On(booth::cmd::WriteSettings, std::uint8_t area, std::uint8_t block,
                                        std::uint32_t unlock, const booth::SettingsData& bytes);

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
