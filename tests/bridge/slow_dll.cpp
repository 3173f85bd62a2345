// A driver library stuck on its booth: a command takes as many tenths of a second as the
// request's third byte says, whatever its timeout. Its answer carries the timeout it was given,
// then as many 64 KB pieces of filler as the request's fourth byte asks for.
#include <chrono>
#include <cstring>
#include <thread>

#include "protocol/usb_dll.h"

int Open(short) { return 1; }

bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength, int timeout) {
    constexpr int kTenth = 100;
    if (requestLength > 2) std::this_thread::sleep_for(std::chrono::milliseconds(kTenth * request[2]));
    const auto bits = static_cast<unsigned>(timeout);
    const unsigned char written[] = {request[0],
                                     request[1],
                                     0x33,
                                     0x01,
                                     static_cast<unsigned char>(bits >> 24),
                                     static_cast<unsigned char>(bits >> 16),
                                     static_cast<unsigned char>(bits >> 8),
                                     static_cast<unsigned char>(bits)};
    std::memcpy(answer, written, sizeof written);
    constexpr int kPiece = 64 * 1024;
    const int filler = requestLength > 3 ? kPiece * request[3] : 0;
    std::memset(answer + sizeof written, 0xA5, static_cast<std::size_t>(filler));
    answerLength = static_cast<int>(sizeof written) + filler;
    return true;
}

bool Measure(bool, bool, bool, short, int, int, int*) { return true; }
