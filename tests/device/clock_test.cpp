/*
 * Tests WaitScale and ScaledClock. WaitScale reads a scale text for a booth, returns the divisor
 * its waits are to use, and writes a one-line complaint to the given stream when it refuses one.
 * ScaledClock divides each sleep on a base clock by the scale and carries what is left over. The
 * Booth fake counts how often the booth is asked whether it is a model.
 */
#include "device/clock.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"

namespace {

// Counts IsModel calls, so the test can show the question is asked only when a scale text is set.
class Booth : public ScriptedBooth {
public:
    explicit Booth(bool model) : model_(model) {}
    bool IsModel() override {
        ++questions;
        return model_;
    }
    int questions = 0;

private:
    bool model_;
};

// Only whole numbers from 1 to 1000, on a booth that says it is a model, change the divisor. Zero,
// negatives, fractions, empty text, overflowing numbers and a booth that is not a model all fall
// back to 1 with a complaint. An unset scale gives 1 in silence.
TEST(WaitScale, HonouredOnlyForAModelAndAWholeNumberUpTo1000) {
    const struct {
        bool model;
        const char* scale;
        int divisor;
        bool complains;
    } cases[] = {
        {true, nullptr, 1, false},
        {false, nullptr, 1, false},
        {true, "100", 100, false},
        {true, "1000", 1000, false},
        {true, "1", 1, false},
        {true, "1001", 1, true},
        {true, "0", 1, true},
        {true, "-5", 1, true},
        {true, "2.5", 1, true},
        {true, "", 1, true},
        {true, "99999999999", 1, true},
        // A real booth, or a driver that cannot tell, keeps its waits.
        {false, "100", 1, true},
    };
    for (const auto& c : cases) {
        Booth booth(c.model);
        std::ostringstream err;
        EXPECT_EQ(WaitScale(booth, c.scale, err), c.divisor) << c.model << " " << (c.scale ? c.scale : "unset");
        EXPECT_EQ(err.str().empty(), !c.complains) << err.str();
        if (c.complains) {
            EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
        }
        // Asking a tcp booth opens its connection: not for a variable that is unset.
        EXPECT_EQ(booth.questions, c.scale ? 1 : 0);
    }
}

// With scale 100, each 200 sleep is 2 on the base clock, and 300 of them make 600. A 50 sleep is
// half a unit, carried over until the next 50 completes it, which gives 601.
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
