#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "device/text_format.h"
#include "protocol/booth_records.h"

// What the reports derive from the booth's records and how they judge them: one rule each,
// shared by every report.

// The lowest step-0 sensor reading a report trusts as the reference of its derived values.
constexpr float kPdfMinReferenceHz = 100.0f;
constexpr float kXmlMinReferenceHz = 1000.0f;

// A time the booth stored, as UTC; the booth marks "never" with negative values, shown as 1970.
std::tm BoothTime(std::int32_t secondsSince1970);
// "14.05.2012   15:30:59"
std::string BoothDateText(std::int32_t secondsSince1970);
// "20120514 1530", the date part of a system report's file name.
std::string FileDateText(std::int32_t secondsSince1970);
// "ORB-LB System Report 0042 20120514 1530": a system report's file name before its
// extension, the same for the PDF and the XML of one lamp test.
std::string SystemReportName(const LampTestResults& results);

// Out-of-range indexes of the lamp test record show as the last name.
const char* AttenuatorName(std::uint8_t index);
const char* FilterName(std::uint8_t index);

struct DimmerSeries {
    std::array<float, kDimSteps> front{};
    std::array<float, kDimSteps> rear{};
};

// The dimmer characteristic of one FL lamp scaled to percent of its measured output.
DimmerSeries RelativeOutputPower(const LampTestResults& results, int flLamp, float minReferenceHz);
// Scaled to its measured brightness: lux, or microwatts per square centimetre for FL-UV.
DimmerSeries LightOutput(const LampTestResults& results, int flLamp, float minReferenceHz);

// The range a judged value must keep to pass. The FL bounds still pass; the tungsten ones fail.
struct PassBand {
    float low = 0;
    float high = 0;
    bool boundsPass = true;

    bool Contains(float value) const;
    // The limit a line of this slope heads for; a flat one counts as rising.
    float LimitToward(double slope) const { return slope < 0 ? low : high; }
};
inline constexpr PassBand kFlBrightnessBand{1000, 3000, true};  // lux
inline constexpr PassBand kFlPercentBand{50, 150, true};
inline constexpr PassBand kTungstenPowerBand{95, 105, false};  // relative power, percent

// A lamp dims far enough when its mean relative output at the lowest step stays below 8 percent.
bool DimmerRangePasses(const DimmerSeries& relativeOutputPower);
bool TungstenLampPasses(const TungstenLampProperty& lamp);
// FL1 to FL3 are judged on brightness and percent; FL-UV (index 3) on percent only.
bool FlLampPasses(int flLamp, const FlLampProperty& lamp);
const char* Verdict(bool passes);  // "pass" or "fail"

// Whether a lamp group has hours and cycles left before its end-of-life limits.
bool WithinEndOfLifeLimits(const LampStatistic& statistic, const LampEndOfLifeLimits& limits);
// "OK" while a lamp group is within both of its end-of-life limits, else "EOL".
const char* LampStatus(const LampStatistic& statistic, const LampEndOfLifeLimits& limits);
