#pragma once

#include <limits>

#include "protocol/booth_protocol.h"

// The caller's answer buffer: the most a driver may write.
constexpr int kAnswerBufferSize = 2'000'000;
// Put into answerLength before a call: a driver that leaves it alone has reported no length.
constexpr int kAnswerLengthNotSet = std::numeric_limits<int>::min();

// Whether a reported answerLength can be an answer's. The maker's library is not bound to keep
// it true: one that leaves it alone, or reports less than the answer's header or more than the
// buffer, tells nothing of the answer's length.
constexpr bool IsAnswerLength(int reported) {
    return reported >= booth::kAnswerHeaderSize && reported <= kAnswerBufferSize;
}

// An answer of unknown length, in a buffer cleared before the call, ends at its last nonzero byte.
constexpr int UpToLastNonzero(const unsigned char* bytes, int size) {
    while (size > 0 && bytes[size - 1] == 0) --size;
    return size;
}

// The seam between the program and the booth: the driver library's three calls. The device
// link talks to the loaded library through it, tests put a scripted booth here, and the
// virtual booth and the tcp backend are drivers themselves.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    virtual int Open(short device) = 0;
    virtual bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                             int timeout) = 0;
    virtual bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) = 0;
    // Whether a model stands behind the driver (the virtual booth, a replayed trace), whose waits
    // may be shortened. A driver that cannot tell is taken for a real booth: a real lamp needs
    // its waits.
    virtual bool IsModel() { return false; }
};
