#include "device/library_driver.h"
#include "protocol/usb_dll.h"

namespace {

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
};

}  // namespace

UsbDriver& LibraryDriver() {
    static DllDriver driver;
    return driver;
}
