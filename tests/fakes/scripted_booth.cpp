/*
 * Implements the scripted booth's driver calls: each transfer is recorded first, then answered
 * from the queue, the standing answers or a default Ok frame. KeyEvents later reads the recorded
 * requests back.
 */
#include "tests/fakes/scripted_booth.h"

#include <algorithm>

int ScriptedBooth::Open(short) {
    ++openCalls;
    // Example: with failures 2, the first two calls return 0 and the third returns 1. With the
    // default 0, every call returns 1.
    if (openFailures_ < 0) return 0;
    return openCalls > openFailures_ ? 1 : 0;
}

bool ScriptedBooth::Measure(bool, bool, bool, short, int, int, int*) {
    ++measureCalls;
    return true;
}

bool ScriptedBooth::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                                int timeout) {
    // Recorded before the reply is chosen, so even a scripted transport failure shows up in
    // requests.
    requests.push_back({std::vector<std::uint8_t>(request, request + requestLength), timeout});
    const std::uint16_t code = requests.back().code();
    ScriptedAnswer reply;
    // A queued answer is taken whatever the command code, so a queue must follow the test's order
    // of requests exactly.
    if (!queued_.empty()) {
        reply = std::move(queued_.front());
        queued_.pop_front();
    } else if (const auto standing = standing_.find(code); standing != standing_.end()) {
        reply = standing->second;
    }
    if (reply.transportFails) return false;
    const std::uint16_t echo = reply.echo.value_or(code);
    answer[0] = static_cast<unsigned char>(echo >> 8);
    answer[1] = static_cast<unsigned char>(echo);
    answer[2] = static_cast<unsigned char>(reply.status >> 8);
    answer[3] = static_cast<unsigned char>(reply.status);
    std::copy(reply.payload.begin(), reply.payload.end(), answer + 4);
    if (reply.lengthUntouched) return true;
    // Example: Id("ABC") has a four-byte payload, so answerLength becomes 8.
    answerLength = reply.answerLength.value_or(static_cast<int>(4 + reply.payload.size()));
    return true;
}

std::vector<std::uint16_t> ScriptedBooth::KeyEvents() const {
    constexpr std::uint16_t kKeyboardEvent = 0x780F;
    std::vector<std::uint16_t> keys;
    for (const RecordedRequest& request : requests) {
        if (request.code() == kKeyboardEvent)
            keys.push_back(static_cast<std::uint16_t>(request.bytes.at(2) << 8 | request.bytes.at(3)));
    }
    return keys;
}
