#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <vector>

#include "protocol/trace_format.h"
#include "protocol/usb_driver.h"

// A booth that answers from a driver trace (protocol/trace_format.h), so a session recorded at
// a customer's site plays again in the lab. Each request gets the recorded answer of the next
// call in the trace with the very same request bytes; a request the trace holds no (more)
// answers for fails as a lost link would, with one line on the report stream. Open and Measure
// give their recorded results in order, then their last one again.
class ReplayBooth : public UsbDriver {
public:
    ReplayBooth(const std::vector<trace::TraceLine>& lines, std::ostream& report);

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;

private:
    template <typename Result>
    struct Results {
        std::vector<Result> recorded;
        std::size_t next = 0;
        Result Take(Result none);
    };

    std::map<std::vector<std::uint8_t>, std::deque<trace::CommandCall>> answers_;
    Results<int> opens_;
    Results<bool> measures_;
    std::ostream& report_;
};
