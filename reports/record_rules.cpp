/*
 * Holds the rules every report shares: date and name texts from booth records, clamped name
 * lookups, dimmer series scaled from raw sensor frequencies, and the pass, fail and end-of-life
 * judgements. The three text helpers all go through BoothTime. RelativeOutputPower and LightOutput
 * share Scaled and differ only in which lamp property becomes the step-0 value. DimmerRangePasses
 * then judges a series that RelativeOutputPower produced.
 */
#include "reports/record_rules.h"

#include <algorithm>

#include "device/text_format.h"
#include "reports/booth_vocabulary.h"

std::tm BoothTime(std::int32_t secondsSince1970) {
    // Negative seconds are clamped to 0 before conversion, so every "never" shows as 01.01.1970
    // 00:00:00.
    const std::time_t seconds = secondsSince1970 < 0 ? 0 : secondsSince1970;
    std::tm time{};
    gmtime_r(&seconds, &time);
    return time;
}

std::string BoothDateText(std::int32_t secondsSince1970) {
    const std::tm t = BoothTime(secondsSince1970);
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and + 1900 here and in
    // FileDateText.
    return Format("%02d.%02d.%04d   %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
                  t.tm_sec);
}

std::string FileDateText(std::int32_t secondsSince1970) {
    const std::tm t = BoothTime(secondsSince1970);
    return Format("%04d%02d%02d %02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

std::string SystemReportName(const LampTestResults& results) {
    return "ORB-LB System Report " + SerialText(results.serialNumber) + FileDateText(results.testTime);
}

const char* AttenuatorName(std::uint8_t index) {
    // std::min clamps the index to the last entry: with four names, index 4 and index 255 both
    // give the fourth.
    return AttenuatorLevels[std::min<std::size_t>(index, AttenuatorLevels.size() - 1)];
}

const char* FilterName(std::uint8_t index) { return FilterNames[std::min<std::size_t>(index, FilterNames.size() - 1)]; }

namespace {

// Scales each side's readings so that its step-0 reading becomes that side's reference value.
DimmerSeries Scaled(const LampTestResults& results, int flLamp, float minReferenceHz, float frontReference,
                    float rearReference) {
    const auto& readings = results.dimmerCharacteristic.at(flLamp);
    // A step-0 reading at or below minReferenceHz makes that side's scale 0, so the whole side
    // reads 0 instead of dividing by a tiny reading. Example: reference 100, step-0 reading 5000
    // Hz and step-s reading 2500 Hz give 2500 * 100 / 5000 = 50.
    const auto scale = [minReferenceHz](float reference, float stepZero) {
        return stepZero > minReferenceHz ? reference / stepZero : 0.0f;
    };
    const float frontScale = scale(frontReference, readings[0].front);
    const float rearScale = scale(rearReference, readings[0].rear);
    DimmerSeries series;
    for (int s = 0; s < kDimSteps; ++s) {
        series.front[s] = readings[s].front * frontScale;
        series.rear[s] = readings[s].rear * rearScale;
    }
    return series;
}

}  // namespace

DimmerSeries RelativeOutputPower(const LampTestResults& results, int flLamp, float minReferenceHz) {
    const FlLampProperty& lamp = results.flLampProperties.at(flLamp);
    return Scaled(results, flLamp, minReferenceHz, lamp.percentFront, lamp.percentRear);
}

DimmerSeries LightOutput(const LampTestResults& results, int flLamp, float minReferenceHz) {
    const FlLampProperty& lamp = results.flLampProperties.at(flLamp);
    return Scaled(results, flLamp, minReferenceHz, lamp.brightnessFront, lamp.brightnessRear);
}

bool PassBand::Contains(float value) const {
    // With boundsPass the limits themselves pass, otherwise they fail. So 95 fails
    // kTungstenPowerBand while 95.1 passes it, but 50 passes kFlPercentBand.
    return boundsPass ? value >= low && value <= high : value > low && value < high;
}

bool DimmerRangePasses(const DimmerSeries& relativeOutputPower) {
    // The last index is the lowest dim step. Its front and rear relative outputs are averaged: for
    // example, 6 and 9 give 7.5, which passes.
    constexpr int kLowestStep = kDimSteps - 1;
    const float mean = (relativeOutputPower.front[kLowestStep] + relativeOutputPower.rear[kLowestStep]) / 2;
    return mean < 8.0f;
}

bool TungstenLampPasses(const TungstenLampProperty& lamp) { return kTungstenPowerBand.Contains(lamp.relativePower); }

bool FlLampPasses(int flLamp, const FlLampProperty& lamp) {
    const bool percentPasses = kFlPercentBand.Contains(lamp.percentFront) && kFlPercentBand.Contains(lamp.percentRear);
    if (flLamp == kFlUltraviolet) return percentPasses;
    return percentPasses && kFlBrightnessBand.Contains(lamp.brightnessFront) &&
           kFlBrightnessBand.Contains(lamp.brightnessRear);
}

const char* Verdict(bool passes) { return passes ? "pass" : "fail"; }

bool WithinEndOfLifeLimits(const LampStatistic& statistic, const LampEndOfLifeLimits& limits) {
    // Both limits are strict. A group with exactly limits.hours hours, or with cycles equal to
    // limits.cycles, counts as worn out. Cycles are compared as 64-bit signed values.
    const bool hoursLeft = limits.hours > statistic.hours;
    const bool cyclesLeft = static_cast<std::int64_t>(statistic.cycles) < limits.cycles;
    return hoursLeft && cyclesLeft;
}

const char* LampStatus(const LampStatistic& statistic, const LampEndOfLifeLimits& limits) {
    return WithinEndOfLifeLimits(statistic, limits) ? "OK" : "EOL";
}
