#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/record_rules.h"
#include "reports/stored_report.h"

// Every stored lamp test of a booth as one series per lamp and judged value, and when each
// value will leave its pass band at the rate the lamp in place now has been losing it.

enum class Quantity { BrightnessFront, BrightnessRear, FrontPercent, RearPercent, RelativePower };
// "brightness_front", "brightness_rear", "front_percent", "rear_percent", "relative_power"
const char* QuantityName(Quantity quantity);

// A lamp that leaves its band within this many hours of use is listed with those that fail now.
inline constexpr double kSoonHours = 500;
// The line follows the lamp's ageing over this many hours of use before its newest test: long
// enough that the scatter of weekly tests a few hours apart cannot tilt it, short enough that a
// long-lived lamp's steeper first hours do not.
inline constexpr double kFitSpanHours = 1000;
// No lamp of the booth lasts more than 2000 h; a counter showing ten lifetimes is broken (a
// glitch reads 65535).
inline constexpr double kImpossibleHours = 20'000;

struct HistoryPoint {
    double hours = 0;  // the lamp group's operating hours at the test
    double value = 0;
    std::int64_t testTime = 0;  // seconds since 1970 UTC
    // Which lamp of its place: 0 for the first the reports know, one more after each change.
    int lamp = 0;
    // Why the hours cannot be, when they cannot: such a test is shown, never fitted, and tells
    // nothing of a lamp change.
    std::string doubt;
    bool fitted = false;
};

struct Forecast {
    // The least-squares line value = intercept + slope * hours over the fitted points.
    double slope = 0;
    double intercept = 0;
    double slopeError = 0;  // the slope's standard error
    int points = 0;
    double firstHours = 0;  // the fitted points' span
    double lastHours = 0;
    // Where the line meets the limit it heads for, beyond the last test; none for a flat line.
    std::optional<double> crossingHours;
    // Where lines as steep as the fit allows either way (95 %) meet it; no latest when the limit
    // may never be met.
    std::optional<double> earliestHours;
    std::optional<double> latestHours;
    // When, at the rate of use between the first and the last fitted test.
    std::optional<std::int64_t> crossingTime;

    double SlopePer100h() const { return slope * 100; }
};

// Fits every point given (a lamp's tests in the order they were taken); nothing for fewer than
// 3 distinct hours.
std::optional<Forecast> ForecastOf(const std::vector<HistoryPoint>& points, const PassBand& band);

struct LampSeries {
    std::string lamp;  // "FL1", "FL_UV", "DL", "IncA", "HZ"
    Quantity quantity = Quantity::BrightnessFront;
    const char* unit = "";  // "lux" or "%"
    PassBand band;
    std::vector<HistoryPoint> points;  // in the order of their tests, the newest last
    std::optional<Forecast> forecast;  // over the lamp in place now
    bool failsNow = false;             // the newest test is outside the band

    const HistoryPoint& Newest() const { return points.back(); }
    // The first test of the lamp in place now, when it replaced another.
    const HistoryPoint* LampChange() const;
    // Tests whose hours cannot be.
    int Doubtful() const;
    // Fails now, or will within kSoonHours of use.
    bool Urgent() const;
};

struct BoothHistory {
    std::string serial;              // trimmed, as the newest report writes it
    int reports = 0;                 // distinct lamp tests
    std::vector<LampSeries> series;  // urgent ones first, soonest first
};

struct LampHistory {
    std::vector<BoothHistory> booths;  // by serial
    std::vector<SkippedReport> skipped;
    std::string folderError;  // why the folder cannot be read
};

// "0042", "042" and "42" are one booth: a serial of digits is its number.
std::string SerialKey(const std::string& serial);

// Groups the lamp tests by booth; two reports of one booth with one report date count once when
// they agree, and are both skipped when they do not.
LampHistory BuildLampHistory(const StoredReports& reports);
LampHistory ReadLampHistory(const std::string& folder);

// The serial as a file name may hold it: no separator or control character, at most 40 bytes;
// a serial that had to change gets a mark of the whole, so two booths never share a file.
std::string FileNameSerial(const std::string& serial);

// "2027-03-04"
std::string DateText(std::int64_t secondsSince1970);
// "fails now", "1000 lux at 2310 h (2200-2450 h), 2027-03-04", "none" or "too few tests".
std::string ForecastText(const LampSeries& series);
