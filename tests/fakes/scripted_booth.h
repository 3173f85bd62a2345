#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "protocol/usb_driver.h"

// One answer the scripted booth gives: the frame of echo, status and payload, or a
// transport failure.
struct ScriptedAnswer {
    std::vector<std::uint8_t> payload{};
    std::uint16_t status = 0x3301;
    std::optional<std::uint16_t> echo{};  // the request's code when unset
    bool transportFails = false;
    std::optional<int> answerLength{};  // what the driver reports, when not the frame's length
    bool lengthUntouched = false;       // the driver leaves answerLength as it found it
};

struct RecordedRequest {
    std::vector<std::uint8_t> bytes;
    int timeout = 0;
    std::uint16_t code() const { return static_cast<std::uint16_t>(bytes.at(0) << 8 | bytes.at(1)); }
};

// A booth at the UsbCmdType1 seam that replays what a test scripts and records every call.
// Queued answers go first, in order; then the standing answer for the command's code;
// otherwise success with an empty payload.
class ScriptedBooth : public UsbDriver {
public:
    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;

    void Queue(ScriptedAnswer answer) { queued_.push_back(std::move(answer)); }
    void Answer(std::uint16_t code, ScriptedAnswer answer) { standing_[code] = std::move(answer); }
    // Open(0) returns 0 for the first failures calls, then 1 (forever 0 when negative).
    void OpenFailsFirst(int failures) { openFailures_ = failures; }

    // The codes of the KeyboardEvent requests so far, in order.
    std::vector<std::uint16_t> KeyEvents() const;

    std::vector<RecordedRequest> requests;
    int openCalls = 0;
    int measureCalls = 0;

private:
    std::deque<ScriptedAnswer> queued_;
    std::map<std::uint16_t, ScriptedAnswer> standing_;
    int openFailures_ = 0;
};
