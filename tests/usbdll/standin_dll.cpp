// Another driver library with the same three functions: a booth that only knows its name.
#include <cstring>

#include "protocol/usb_dll.h"

int Open(short) { return 1; }

bool UsbCmdType1(unsigned char* request, int, unsigned char* answer, int& answerLength, int) {
    static const char kIdentification[] = "STAND-IN ORB";
    answer[0] = request[0];
    answer[1] = request[1];
    answer[2] = 0x33;
    answer[3] = 0x01;
    std::memcpy(answer + 4, kIdentification, sizeof kIdentification);
    answerLength = 4 + static_cast<int>(sizeof kIdentification);
    return true;
}

bool Measure(bool, bool, bool, short, int, int, int*) { return true; }
