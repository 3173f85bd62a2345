#include "protocol/usb_dll.h"

#include <cstdlib>
#include <iostream>

#include "protocol/booth_selection.h"
#include "usbdll/backend.h"

namespace {

UsbDriver& Current() {
    static const auto backend = [] {
        const BoothChoice choice = ChosenBooth(&std::cerr);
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
