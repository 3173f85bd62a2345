/*
 * Tests the report rules as plain functions, each against a table of cases whose index or values
 * SCOPED_TRACE shows when a check fails. The rules cover date and serial texts, index names,
 * dimmer values scaled from step 0, pass and fail verdicts, and lamp status. DimmerRecord builds a
 * record in which only FL lamp 1 carries values.
 */
#include "reports/record_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/environment.h"

namespace {

TEST(BoothTimes, PrintAsUtcWithNegativeAsTheEpoch) {
    const struct {
        std::int32_t seconds;
        const char* date;
        const char* fileDate;
    } cases[] = {
        {1337009459, "14.05.2012   15:30:59", "20120514 1530"}, {0, "01.01.1970   00:00:00", "19700101 0000"},
        {-1, "01.01.1970   00:00:00", "19700101 0000"},         {INT32_MIN, "01.01.1970   00:00:00", "19700101 0000"},
        {INT32_MAX, "19.01.2038   03:14:07", "20380119 0314"},
    };
    // Local time must play no part.
    LocalZone zone("America/New_York");
    // Run under a foreign local zone, the texts must still show UTC. Negative seconds, down to
    // INT32_MIN, print as the epoch, and INT32_MAX prints as 19.01.2038.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        EXPECT_EQ(BoothDateText(c.seconds), c.date);
        EXPECT_EQ(FileDateText(c.seconds), c.fileDate);
    }
}

TEST(BoothTimes, SerialTextKeepsItsTrailingBlank) {
    // The number is zero-padded to four digits with a blank after it. Longer numbers keep all
    // their digits, and the sign of -7 takes one of the four places.
    EXPECT_EQ(SerialText(7), "0007 ");
    EXPECT_EQ(SerialText(123456), "123456 ");
    EXPECT_EQ(SerialText(-7), "-007 ");
}

TEST(IndexNames, OutOfRangeShowsTheLastName) {
    const struct {
        std::uint8_t index;
        const char* attenuator;
        const char* filter;
    } cases[] = {
        {0, "100%", "D50"},  {1, "75%", "D65"},   {2, "50%", "D75"},     {4, "12.5%", "D75"},
        {5, "12.5%", "D75"}, {7, "12.5%", "D75"}, {255, "12.5%", "D75"},
    };
    // Every index from 4 up to 255 gives the same last names as 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << int(c.index));
        EXPECT_STREQ(AttenuatorName(c.index), c.attenuator);
        EXPECT_STREQ(FilterName(c.index), c.filter);
    }
}

// FL lamp 1 with chosen step-0 readings; every step reads half the step-0 value.
LampTestResults DimmerRecord(std::uint16_t frontStepZero, std::uint16_t rearStepZero) {
    // Lamp 1's properties are brightness 2000 and 1600 and percent 120 and 80 for front and rear;
    // the later expectations are these values scaled.
    LampTestResults r;
    r.flLampProperties[1] = {2000, 1600, 120, 80};
    for (int s = 0; s < kDimSteps; ++s) {
        // Integer division: step 0 at 101 makes every other step 50, which is why a case expects
        // 50 × 120 / 101.
        r.dimmerCharacteristic[1][s] = {std::uint16_t(s == 0 ? frontStepZero : frontStepZero / 2),
                                        std::uint16_t(s == 0 ? rearStepZero : rearStepZero / 2)};
    }
    return r;
}

TEST(DerivedDimmerValues, ScaleEachSideToItsReferenceAboveTheMinimumFrequency) {
    const struct {
        std::uint16_t front, rear;
        float minimum;
        float relativeFront0, relativeFront5, relativeRear5, lightFront5, lightRear5;
    } cases[] = {
        // PDF report: 100 Hz is not enough, 101 Hz is.
        {100, 200, kPdfMinReferenceHz, 0, 0, 40, 0, 800},
        {200, 100, kPdfMinReferenceHz, 120, 60, 0, 1000, 0},
        {101, 102, kPdfMinReferenceHz, 120, 50 * 120 / 101.0f, 40, 50 * 2000 / 101.0f, 800},
        // XML report: 1000 Hz is not enough, 1002 Hz is.
        {1000, 2000, kXmlMinReferenceHz, 0, 0, 40, 0, 800},
        {1002, 500, kXmlMinReferenceHz, 120, 60, 0, 1000, 0},
    };
    // Each value is the reference scaled by reading / step-0 reading, or 0 when step 0 is not
    // above the minimum. With 200 Hz front: relative step 5 = 120 × 100/200 = 60, and light step 5
    // = 2000 × 100/200 = 1000.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.front << " / " << c.rear << " Hz, minimum " << c.minimum);
        const LampTestResults r = DimmerRecord(c.front, c.rear);
        const DimmerSeries relative = RelativeOutputPower(r, 1, c.minimum);
        const DimmerSeries light = LightOutput(r, 1, c.minimum);
        EXPECT_FLOAT_EQ(relative.front[0], c.relativeFront0);
        EXPECT_FLOAT_EQ(relative.front[5], c.relativeFront5);
        EXPECT_FLOAT_EQ(relative.rear[5], c.relativeRear5);
        EXPECT_FLOAT_EQ(light.front[5], c.lightFront5);
        EXPECT_FLOAT_EQ(light.rear[5], c.lightRear5);
    }
    // Other lamps are untouched by lamp 1's values.
    EXPECT_EQ(RelativeOutputPower(DimmerRecord(2000, 2000), 0, kPdfMinReferenceHz).front[0], 0);
}

// Only the last step counts, through the mean of front and rear. (0 + 15.98) / 2 = 7.99 passes,
// while (16 + 0) / 2 = 8 fails.
TEST(Verdicts, DimmerRangePassesBelowEightPercentMean) {
    const struct {
        float front, rear;
        bool passes;
    } cases[] = {{7.99f, 7.99f, true}, {8.0f, 8.0f, false}, {0, 15.98f, true}, {16, 0, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.front << " / " << c.rear << " %");
        DimmerSeries relative;
        relative.front[kDimSteps - 1] = c.front;
        relative.rear[kDimSteps - 1] = c.rear;
        relative.front[0] = relative.rear[0] = 100;  // other steps do not count
        EXPECT_EQ(DimmerRangePasses(relative), c.passes);
    }
}

// Only the middle field varies; both edges, 95 and 105, fail.
TEST(Verdicts, TungstenLampPassesStrictlyBetween95And105Percent) {
    const struct {
        float relative;
        bool passes;
    } cases[] = {{95.0f, false}, {95.01f, true}, {100, true}, {104.99f, true}, {105.0f, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relative << " %");
        EXPECT_EQ(TungstenLampPasses({1500, c.relative, 40}), c.passes);
    }
}

// In these cases brightness passes from 1000 to 3000 and percent from 50 to 150, both ends
// included. Lamp 3 fails on percent alone, whatever its brightness.
TEST(Verdicts, FlLampsPassWithinInclusiveBrightnessAndPercentBounds) {
    const struct {
        int lamp;
        FlLampProperty properties;
        bool passes;
    } cases[] = {
        {0, {1000, 1000, 50, 50}, true},
        {2, {3000, 3000, 150, 150}, true},
        {1, {999.9f, 2000, 100, 100}, false},
        {1, {2000, 3000.1f, 100, 100}, false},
        {0, {2000, 2000, 49.9f, 100}, false},
        {0, {2000, 2000, 100, 150.1f}, false},
        // FL-UV: brightness is not judged.
        {3, {5, 90000, 50, 150}, true},
        {3, {2000, 2000, 100, 49.9f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lamp " << c.lamp << ": " << c.properties.brightnessFront << ", "
                                        << c.properties.brightnessRear << ", " << c.properties.percentFront << ", "
                                        << c.properties.percentRear);
        EXPECT_EQ(FlLampPasses(c.lamp, c.properties), c.passes);
    }
    EXPECT_STREQ(Verdict(true), "pass");
    EXPECT_STREQ(Verdict(false), "fail");
}

// Reaching either limit gives EOL. Cycles are compared signed, so -1 stays below a zero limit. A
// zero hour limit makes 10 hours EOL.
TEST(LampStatusRule, OkOnlyWithinBothLimits) {
    const struct {
        float hours;
        std::int32_t cycles;
        std::uint16_t eolHours, eolCycles;
        const char* status;
    } cases[] = {
        {1999.9f, 4999, 2000, 5000, "OK"}, {2000, 10, 2000, 5000, "EOL"},  // hours equal to the limit
        {10, 5000, 2000, 5000, "EOL"},                                     // cycles equal to the limit
        {10, -1, 2000, 0, "OK"},                                           // printed signed, so below a zero limit
        {10, 10, 0, 5000, "EOL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << " h, " << c.cycles << " cycles, limits " << c.eolHours << " h, "
                                        << c.eolCycles << " cycles");
        EXPECT_STREQ(LampStatus({c.hours, c.cycles}, {c.eolHours, c.eolCycles, true}), c.status);
    }
}

}  // namespace
