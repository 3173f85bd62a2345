#pragma once

#include <cstdint>

// The booth's own time: lamp hours grow with it, the LCD clock shows it and the answer
// delay of a scenario sleeps on it. Tests drive a clock of their own.
class SimClock {
public:
    virtual ~SimClock() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t NowMs() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The wall clock and real sleeps.
SimClock& RealSimClock();
