// A driver library that reports the answer's length badly, as some do: the request's third
// byte picks how. Its answer holds zeros inside and ends at its last nonzero byte; told short,
// it leaves bytes of its own behind the length.
#include <cstring>

#include "protocol/usb_dll.h"

constexpr int kLeftBehind = 100;

int Open(short) { return 1; }

bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength, int) {
    const unsigned char written[] = {request[0], request[1], 0x33, 0x01, 'A', 0, 'B'};
    std::memcpy(answer, written, sizeof written);
    switch (requestLength > 2 ? request[2] : 3) {
        case 0:
            break;  // left as it was
        case 1:
            answerLength = 2;
            break;
        case 2:
            answerLength = 3'000'000;
            break;
        case 4:
            std::memset(answer + sizeof written, 0x5A, kLeftBehind);
            answerLength = sizeof written;
            break;
        default:
            answerLength = sizeof written + 3;
            break;  // told, zeros included
    }
    return true;
}

bool Measure(bool, bool, bool, short, int, int, int*) { return true; }
