#pragma once

#include <ctime>

// Every sleep and every reading of the wall clock goes through here, so tests can run
// a 15-second open retry or a nine-minute lamp test without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(int milliseconds) = 0;
    virtual std::time_t Now() = 0;
};

class SystemClock : public Clock {
public:
    void Sleep(int milliseconds) override;
    std::time_t Now() override;
};

// The process-wide real clock.
Clock& RealClock();
