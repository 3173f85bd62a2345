#pragma once

#include <cstdint>
#include <vector>

#include "device/usb_driver.h"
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

private:
    std::vector<std::uint8_t> Answer(std::uint16_t code, RequestReader& request, std::uint16_t& status);
    std::vector<std::uint8_t> AnswerRecords(std::uint16_t code, RequestReader& request, std::uint16_t& status);
    std::vector<std::uint8_t> AnswerPanel(std::uint16_t code, RequestReader& request, std::uint16_t& status);
    std::vector<std::uint8_t> AnswerMeasuring(std::uint16_t code, RequestReader& request, std::uint16_t& status);
    std::vector<std::uint8_t> AnswerFirmware(std::uint16_t code, RequestReader& request, std::uint16_t& status);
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
