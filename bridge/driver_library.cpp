/*
 * Forwards each booth call to the function stored in open_, command_ or measure_ and returns its
 * result unchanged.
 */
#include "bridge/driver_library.h"

// Loading the library is each platform's own: driver_library_dl.cpp, driver_library_win32.cpp.

int DriverLibrary::Open(short device) { return open_(device); }

bool DriverLibrary::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                                int timeout) {
    return command_(request, requestLength, answer, answerLength, timeout);
}

bool DriverLibrary::Measure(bool a, bool b, bool c, short d, int e, int f, int* values) {
    return measure_(a, b, c, d, e, f, values);
}
