#pragma once

// The seam between the device link and the driver library. Production code talks to the
// library's three functions through LibraryDriver(); tests put a scripted booth here.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    virtual int Open(short device) = 0;
    virtual bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                             int timeout) = 0;
    virtual bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) = 0;
};

// Forwards to the functions of the loaded libUSB_DLL.so.
UsbDriver& LibraryDriver();
