#pragma once

#include <memory>

// What stands behind the driver library's three functions, chosen by ORB_BOOTH.
class Backend {
public:
    virtual ~Backend() = default;
    virtual int Open(short device) = 0;
    virtual bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer,
                             int& answerLength, int timeout) = 0;
    virtual bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) = 0;
};

// selection (ORB_BOOTH): "sim" or unset, the virtual booth in-process, set up by the
// scenario file when one is named (ORB_BOOTH_SCENARIO); "tcp:HOST:PORT", a booth served by
// orb-booth-sim; "none", no booth. Anything else, or a scenario that cannot be read,
// behaves as no booth after one line on standard error that says why.
std::unique_ptr<Backend> MakeBackend(const char* selection, const char* scenarioPath);
