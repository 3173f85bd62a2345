// A driver library that answers as the virtual booth does but keeps no true answer length: it
// reports the length STANDIN_ANSWER_LENGTH names, or leaves answerLength alone ("untouched").
#include <cstdlib>
#include <string>

#include "protocol/usb_dll.h"
#include "usbdll/backend.h"

namespace {

UsbDriver& Booth() {
    static const auto backend =
        MakeBackend(ChooseBooth(std::getenv("ORB_BOOTH"), nullptr, ""), std::getenv("ORB_BOOTH_SCENARIO"));
    return *backend;
}

}  // namespace

int Open(short device) { return Booth().Open(device); }

bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength, int timeout) {
    int trueLength = 0;
    const bool answered = Booth().UsbCmdType1(request, requestLength, answer, trueLength, timeout);
    const char* reported = std::getenv("STANDIN_ANSWER_LENGTH");
    if (reported && std::string(reported) != "untouched") answerLength = std::atoi(reported);
    return answered;
}

bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) {
    return Booth().Measure(a, b, c, d, e, f, values);
}
