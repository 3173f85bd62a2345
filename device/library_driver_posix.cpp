#include "device/library_driver.h"
#include "protocol/booth_selection.h"
#include "protocol/usb_dll.h"
#include "protocol/wire_protocol.h"

namespace {

constexpr int kGreetingTimeoutMs = 2000;

class DllDriver : public UsbDriver {
public:
    int Open(short device) override { return ::Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        return ::UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return ::Measure(a, b, c, d, e, f, values);
    }
    // The library's own connection lies behind its three functions, out of reach, and any
    // library with them may stand in: a tcp booth is asked for its greeting on a connection of
    // this question's own.
    bool IsModel() override {
        const BoothChoice choice = ChosenBooth();
        if (choice.kind == BoothChoice::Kind::Virtual) return true;
        if (choice.kind != BoothChoice::Kind::Tcp) return false;
        const auto greeting = wire::AskGreeting(choice.endpoint, kGreetingTimeoutMs);
        return greeting && greeting->version == wire::kVersion && greeting->behind != wire::Behind::DriverLibrary;
    }
};

}  // namespace

UsbDriver& LibraryDriver() {
    static DllDriver driver;
    return driver;
}
