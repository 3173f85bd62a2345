#include "device/clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/fakes/fake_clock.h"

namespace {

TEST(WaitScale, HonouredOnlyForTheVirtualBoothAndAWholeNumberUpTo1000) {
    const struct {
        std::string booth;
        const char* scale;
        int divisor;
        bool complains;
    } cases[] = {
        {"sim", nullptr, 1, false},
        {"", nullptr, 1, false},
        {"sim", "100", 100, false},
        {"sim", "1000", 1000, false},
        {"sim", "1", 1, false},
        {"sim", "1001", 1, true},
        {"sim", "0", 1, true},
        {"sim", "-5", 1, true},
        {"sim", "2.5", 1, true},
        {"sim", "", 1, true},
        {"sim", "99999999999", 1, true},
        // A real booth, or none named, keeps its waits; so does a tcp booth that does not
        // greet as a virtual one (here: no server at all).
        {"", "100", 1, true},
        {"tcp:127.0.0.1:1", "7", 1, true},
        {"none", "100", 1, true},
        {"usb", "100", 1, true},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(WaitScale(c.booth, c.scale, err), c.divisor) << c.booth << " " << c.scale;
        EXPECT_EQ(err.str().empty(), !c.complains) << err.str();
        if (c.complains) {
            EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
        }
    }
}

TEST(ScaledClock, ShortWaitsAddUpAsTheLongOneWould) {
    FakeClock base;
    ScaledClock scaled(base, 100);
    for (int i = 0; i < 300; ++i) scaled.Sleep(200);  // a minute in slices
    EXPECT_EQ(base.elapsedMs(), 600);
    scaled.Sleep(50);
    EXPECT_EQ(base.elapsedMs(), 600) << "half a millisecond is owed, not lost";
    scaled.Sleep(50);
    EXPECT_EQ(base.elapsedMs(), 601);
    EXPECT_EQ(scaled.Now(), base.Now());
}

}  // namespace
