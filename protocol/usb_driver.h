#pragma once

// The seam between the program and the booth: the driver library's three calls. The device
// link talks to the loaded library through it, tests put a scripted booth here, and the
// virtual booth and the tcp backend are drivers themselves.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    virtual int Open(short device) = 0;
    virtual bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                             int timeout) = 0;
    virtual bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) = 0;
};
