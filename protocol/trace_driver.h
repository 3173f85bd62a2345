#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "protocol/usb_driver.h"

// Passes every call on to another driver and appends it, with its results, to a trace file
// (protocol/trace_format.h), one line per call, written whole as the call returns. Lines of
// several programs tracing into one file therefore never mix.
class TraceDriver : public UsbDriver {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // Appends to the file, creating it; raises std::system_error when it cannot be opened.
    TraceDriver(UsbDriver& traced, const std::string& path, Now now = std::chrono::system_clock::now);
    ~TraceDriver() override;
    TraceDriver(const TraceDriver&) = delete;
    TraceDriver& operator=(const TraceDriver&) = delete;

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;
    bool IsModel() override { return traced_.IsModel(); }

private:
    void Append(const std::string& text);

    UsbDriver& traced_;
    Now now_;
    int file_ = -1;
};
