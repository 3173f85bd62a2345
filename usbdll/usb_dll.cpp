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
constexpr BoothChoice::Kind kUnnamedBooth = BoothChoice::Kind::ORB_UNNAMED_BOOTH;
#else
constexpr BoothChoice::Kind kUnnamedBooth = BoothChoice::Kind::None;
#endif

UsbDriver& Current() {
    static const auto backend = [] {
        BoothChoice choice = ChosenBooth();
        // Only the programs load a library the booth file names; here it names no booth.
        if (choice.kind == BoothChoice::Kind::Unnamed || choice.kind == BoothChoice::Kind::Library) {
            choice.kind = kUnnamedBooth;
            if (choice.kind == BoothChoice::Kind::None) std::cerr << NoBoothChosenText(BoothFilePath()) << std::endl;
        }
        return MakeBackend(choice, std::getenv("ORB_BOOTH_SCENARIO"));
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
