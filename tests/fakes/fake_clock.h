/*
 * Stands in for Clock with a millisecond counter that moves only on Sleep or Advance, and records
 * each requested sleep for tests to compare.
 */
#pragma once

#include <ctime>
#include <vector>

#include "device/clock.h"

// Time that passes only when the code under test sleeps.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::time_t start = 1'700'000'000) : nowMs_(static_cast<long long>(start) * 1000) {}

    void Sleep(int milliseconds) override {
        sleeps.push_back(milliseconds);
        nowMs_ += milliseconds;
    }
    // Whole seconds only: 999 ms of sleeping may leave Now unchanged.
    std::time_t Now() override { return static_cast<std::time_t>(nowMs_ / 1000); }
    void Advance(int milliseconds) { nowMs_ += milliseconds; }
    // Sums sleeps alone; time added through Advance is not counted.
    long long elapsedMs() const {
        long long total = 0;
        for (int s : sleeps) total += s;
        return total;
    }

    std::vector<int> sleeps;

private:
    long long nowMs_;
};
