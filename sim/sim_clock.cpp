/*
 * Supplies the wall-clock SimClock: NowMs reads system_clock in epoch milliseconds, and Sleep
 * blocks the calling thread.
 */
#include "sim/sim_clock.h"

#include <chrono>
#include <thread>

namespace {

class WallClock : public SimClock {
public:
    std::int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

}  // namespace

SimClock& RealSimClock() {
    // Built on first use and shared by every caller.
    static WallClock clock;
    return clock;
}
