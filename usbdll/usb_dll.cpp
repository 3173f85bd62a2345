#include "protocol/usb_dll.h"

#include <cstdlib>
#include <iostream>

#include "protocol/booth_selection.h"
#include "usbdll/backend.h"

namespace {

// On Linux this library is the programs' own: when nothing names a booth, there is none, so that
// the virtual booth, asked for by name only, is never taken for a real one. The Windows build
// stands in for the maker's library in the tests, where a booth stands behind it.
#ifdef ORB_UNNAMED_BOOTH
constexpr const char* kUnnamedBooth = ORB_UNNAMED_BOOTH;
#else
constexpr const char* kUnnamedBooth = "none";
#endif

UsbDriver& Current() {
    static const auto backend = [] {
        BoothChoice choice = ChosenBooth(&std::cerr);
        if (choice.booth.empty()) {
            choice.booth = kUnnamedBooth;
            if (choice.booth == "none") std::cerr << NoBoothChosenText(BoothFilePath()) << std::endl;
        }
        return MakeBackend(choice.booth.c_str(), std::getenv("ORB_BOOTH_SCENARIO"), choice.tokenFile.c_str());
    }();
    return *backend;
}

}  // namespace

int Open(short device) { return Current().Open(device); }

bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength, int timeout) {
    return Current().UsbCmdType1(request, requestLength, answer, answerLength, timeout);
}

bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) {
    return Current().Measure(a, b, c, d, e, f, values);
}
