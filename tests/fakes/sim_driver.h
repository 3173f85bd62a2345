#pragma once

#include "device/usb_driver.h"
#include "sim/virtual_booth.h"

// The driver seam over a virtual booth of the test's own, so every end-to-end test
// starts from a fresh booth: healthy, or as a scenario makes it.
class SimDriver : public UsbDriver {
public:
    SimDriver() = default;
    SimDriver(const Scenario& scenario, SimClock& clock) : booth(scenario, clock) {}

    int Open(short device) override { return booth.Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        return booth.UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return booth.Measure(a, b, c, d, e, f, values);
    }

    VirtualBooth booth;
};
