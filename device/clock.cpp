/*
 * Provides the real clock, a clock that shortens waits, and the choice of the program run's clock.
 * ScaledClock divides each sleep by its divisor before handing it to the base clock. ProgramClock
 * builds its clock on first call from RealClock and WaitScale, so ORB_WAIT_SCALE and the driver
 * are consulted once per process.
 */
#include "device/clock.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "device/program_driver.h"

void SystemClock::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::time_t SystemClock::Now() { return std::time(nullptr); }

Clock& RealClock() {
    static SystemClock clock;
    return clock;
}

void ScaledClock::Sleep(int milliseconds) {
    owedMs_ += milliseconds;
    // With divisor 10, Sleep(25) sleeps 2 and keeps 5. A following Sleep(7) then owes 12, sleeps 1
    // and keeps 2.
    const long long now = owedMs_ / divisor_;
    owedMs_ -= now * divisor_;
    if (now > 0) base_.Sleep(static_cast<int>(now));
}

int WaitScale(UsbDriver& driver, const char* scaleVariable, std::ostream& err) {
    if (!scaleVariable) return 1;
    if (!driver.IsModel()) {
        err << "ORB_WAIT_SCALE ignored: only a virtual booth (ORB_BOOTH=sim or tcp:HOST:PORT) may shorten the waits\n";
        return 1;
    }
    const std::string scale = scaleVariable;
    int value = 0;
    for (const char c : scale) {
        // Checking the value before each digit stops the loop once it passes 1000, so a long
        // string cannot overflow. A sign, space or empty string ends up as 0 and is rejected
        // below.
        if (c < '0' || c > '9' || value > kMaxWaitScale) {
            value = 0;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxWaitScale) {
        err << "ORB_WAIT_SCALE ignored: " << scale << " is not a whole number from 1 to " << kMaxWaitScale << "\n";
        return 1;
    }
    return value;
}

Clock& ProgramClock() {
    static ScaledClock clock(RealClock(), WaitScale(ProgramDriver(), std::getenv("ORB_WAIT_SCALE"), std::cerr));
    return clock;
}
