#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_clock.h"

// The virtual booth's time, moved only by the test and by the booth's own sleeps.
class ManualSimClock : public SimClock {
public:
    explicit ManualSimClock(std::int64_t startMs = 1'700'000'000'000) : nowMs_(startMs) {}

    std::int64_t NowMs() override { return nowMs_; }
    void Sleep(int milliseconds) override {
        sleeps.push_back(milliseconds);
        nowMs_ += milliseconds;
    }
    void Advance(std::int64_t milliseconds) { nowMs_ += milliseconds; }

    std::vector<int> sleeps;

private:
    std::int64_t nowMs_;
};
