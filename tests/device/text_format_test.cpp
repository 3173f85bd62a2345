/*
 * Checks Format against the exact texts printf gives on Linux, one case per family of conversions,
 * so reports stay alike on every system; NaN and infinity get several cases for their sign, case
 * and padding.
 */
#include "device/text_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// What an erased record holds where a float belongs.
const double kErased = std::bit_cast<float>(std::uint32_t{0xFFFFFFFF});
// A quiet NaN with no sign bit, which prints as plain "nan", while kErased prints with a minus
// sign.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The texts C's printf writes on Linux, which the reports carry on every system.
TEST(Format, WritesWhatCsPrintfWrites) {
    // Each case formats first and stores the text, and the loop at the end compares every case
    // against its expected text.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"padded fraction", Format("%5.1f|%6.1f|%5.0f", 3.14159, -2.25, 1234.5), "  3.1|  -2.2| 1234"},
        {"signed and rounded", Format("%+.1f %.0f %.0f", 0.05, 2.5, 3.5), "+0.1 2 4"},
        {"shortest", Format("%g %g %g", 0.0001, 1e-5, 123456789.0), "0.0001 1e-05 1.23457e+08"},
        {"integers", Format("%04d |%02d|%d|%u", 42, 7, -12, 4000000000u), "0042 |07|-12|4000000000"},
        {"hexadecimal", Format("0x%x %02x %08X", 0x7701u, 0xAu, 0xDEADBEEFu), "0x7701 0a DEADBEEF"},
        {"wide integers", Format("%lld %ld", -9000000000LL, -5L), "-9000000000 -5"},
        {"texts and characters", Format("%s|%-6s|%5s|%c|%%", "ORB", "ab", "xyz", 'Q'), "ORB|ab    |  xyz|Q|%"},
        {"width and precision as arguments", Format("%*d|%-*d|%.*f", 5, 42, 4, 7, 2, 3.14159), "   42|7   |3.14"},
        {"an erased record's float", Format("%5.1f|%f|%6.1f", kErased, kErased, kErased), " -nan|-nan|  -nan"},
        {"its sign left-aligned and upper case", Format("%-6.1f|%E|%G", kErased, kErased, kErased), "-nan  |-NAN|-NAN"},
        {"NaN without a sign", Format("%5.1f|%+.1f|%f", kNan, kNan, kNan), "  nan|+nan|nan"},
        {"infinities", Format("%5.1f|%f", -HUGE_VAL, HUGE_VAL), " -inf|inf"},
        {"plain text", Format("no conversion at all"), "no conversion at all"},
    };
    // The case name goes to the failure message so the broken family shows directly.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

}  // namespace
