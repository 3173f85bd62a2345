#include "usbdll/backend.h"

#include <cstdio>
#include <string_view>

#include "sim/virtual_booth.h"

namespace {

class NoBooth : public Backend {
public:
    int Open(short) override { return 0; }
    bool UsbCmdType1(unsigned char*, int, unsigned char*, int&, int) override { return false; }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return false; }
};

class SimBackend : public Backend {
public:
    int Open(short device) override { return booth_.Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        return booth_.UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return booth_.Measure(a, b, c, d, e, f, values);
    }

private:
    VirtualBooth booth_;
};

}  // namespace

std::unique_ptr<Backend> MakeBackend(const char* selection) {
    const std::string_view choice = selection ? selection : "sim";
    if (choice == "sim" || choice.empty()) return std::make_unique<SimBackend>();
    if (choice != "none") {
        std::fprintf(stderr, "ORB_BOOTH=%.*s is not understood; use sim, none or tcp:HOST:PORT\n",
                     static_cast<int>(choice.size()), choice.data());
    }
    return std::make_unique<NoBooth>();
}
