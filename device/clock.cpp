#include "device/clock.h"

#include <chrono>
#include <thread>

void SystemClock::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::time_t SystemClock::Now() { return std::time(nullptr); }

Clock& RealClock() {
    static SystemClock clock;
    return clock;
}
