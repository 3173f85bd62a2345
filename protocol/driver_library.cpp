/*
 * Forwards each UsbDriver call unchanged to the function pointer the platform's constructor took
 * from the library, and names the library file that is loaded by default.
 */
#include "protocol/driver_library.h"

#include "protocol/platform.h"

// Loading the library is each platform's own: driver_library_dl.cpp, driver_library_win32.cpp.

int DriverLibrary::Open(short device) { return open_(device); }

bool DriverLibrary::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                                int timeout) {
    return command_(request, requestLength, answer, answerLength, timeout);
}

bool DriverLibrary::Measure(bool a, bool b, bool c, short d, int e, int f, int* values) {
    return measure_(a, b, c, d, e, f, values);
}

std::string DefaultDriverLibrary() {
    const std::string program = platform::ProgramFile();
    // With no program file known, the bare file name is used.
    if (program.empty()) return kDriverLibraryFile;
    // A program at /opt/app/bin/remote gives /opt/app/bin/ followed by kDriverLibraryFile.
    return platform::PathText(platform::FilePath(program).parent_path() / kDriverLibraryFile);
}
