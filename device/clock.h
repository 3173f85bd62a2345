#pragma once

#include <ctime>
#include <iosfwd>

#include "protocol/usb_driver.h"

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

// Waits shortened by a whole factor, for trying the programs against the virtual booth
// without sitting through the real lamps' settling times. The remainder of each division
// is carried over, so many short waits add up as one long one would.
class ScaledClock : public Clock {
public:
    ScaledClock(Clock& base, int divisor) : base_(base), divisor_(divisor) {}
    void Sleep(int milliseconds) override;
    std::time_t Now() override { return base_.Now(); }

private:
    Clock& base_;
    int divisor_;
    long long owedMs_ = 0;  // times divisor_
};

constexpr int kMaxWaitScale = 1000;

// The divisor ORB_WAIT_SCALE asks for: a whole number from 1 to 1000, honoured only while a
// model stands behind the driver, since a real lamp needs its waits. Anything else gives 1,
// with one line on err saying why. Null stands for an unset variable; the driver is asked
// only when it is set.
int WaitScale(UsbDriver& driver, const char* scaleVariable, std::ostream& err);

// The clock of a program run: the real one, with ORB_WAIT_SCALE applied for ProgramDriver().
Clock& ProgramClock();
