#pragma once

#include <string>

#include "protocol/usb_driver.h"

// A driver library loaded at run time and reached only by its three functions, so any library
// that exports them can stand behind the bridge, or, on Windows, behind the programs themselves.
// The library stays loaded for the process's life: nothing ever closes the device.
class DriverLibrary : public UsbDriver {
public:
    // Raises std::runtime_error naming the library, or the function it lacks.
    explicit DriverLibrary(const std::string& path);

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;

private:
    using OpenFunction = int (*)(short);
    using CommandFunction = bool (*)(unsigned char*, int, unsigned char*, int&, int);
    using MeasureFunction = bool (*)(bool, bool, bool, short, int, int, int*);

    OpenFunction open_;
    CommandFunction command_;
    MeasureFunction measure_;
};

// The driver library's file name: libUSB_DLL.so; the maker's USB_DLL.dll on Windows.
extern const char* const kDriverLibraryFile;

// The library loaded when none is named: the one beside the program.
std::string DefaultDriverLibrary();
