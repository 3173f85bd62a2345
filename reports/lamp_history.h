#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/record_rules.h"
#include "reports/stored_report.h"

// Every stored lamp test of a booth as one series per lamp and judged value, and when each
// value will leave its pass band at the rate the lamp has been losing it.

enum class Quantity { BrightnessFront, BrightnessRear, FrontPercent, RearPercent, RelativePower };
// "brightness_front", "brightness_rear", "front_percent", "rear_percent", "relative_power"
const char* QuantityName(Quantity quantity);

// A lamp that leaves its band within this many hours of use is listed with those that fail now.
inline constexpr double kSoonHours = 500;
// The line follows the lamp's recent ageing: its newest tests, not its first ones.
inline constexpr int kFitPoints = 8;

struct HistoryPoint {
    double hours = 0;  // the lamp group's operating hours at the test
    double value = 0;
    std::int64_t testTime = 0;  // seconds since 1970 UTC
};

struct Forecast {
    // The least-squares line value = intercept + slope * hours over the fitted points.
    double slope = 0;
    double intercept = 0;
    double firstHours = 0;  // the fitted points' span
    double lastHours = 0;
    // Where the line meets the limit it heads for, beyond the last test; none for a flat line.
    std::optional<double> crossingHours;
    // When, at the rate of use between the first and the last fitted test.
    std::optional<std::int64_t> crossingTime;

    double SlopePer100h() const { return slope * 100; }
};

// Fits the newest kFitPoints points (ordered by hours); nothing for fewer than 3 distinct hours.
std::optional<Forecast> ForecastOf(const std::vector<HistoryPoint>& points, const PassBand& band);

struct LampSeries {
    std::string lamp;  // "FL1", "FL_UV", "DL", "IncA", "HZ"
    Quantity quantity = Quantity::BrightnessFront;
    const char* unit = "";  // "lux" or "%"
    PassBand band;
    std::vector<HistoryPoint> points;  // ordered by hours
    std::optional<Forecast> forecast;
    bool failsNow = false;  // the newest test is outside the band

    // Fails now, or will within kSoonHours of use.
    bool Urgent() const;
};

struct BoothHistory {
    std::string serial;              // trimmed, as the reports write it
    int reports = 0;                 // distinct lamp tests
    std::vector<LampSeries> series;  // urgent ones first, soonest first
};

struct LampHistory {
    std::vector<BoothHistory> booths;  // by serial
    std::vector<SkippedReport> skipped;
};

// Groups the lamp tests by booth; two reports of one booth with one report date count once.
LampHistory BuildLampHistory(const StoredReports& reports);
LampHistory ReadLampHistory(const std::string& folder);

// "2027-03-04"
std::string DateText(std::int64_t secondsSince1970);
// "fails now", "1000 lux at 2310 h, 2027-03-04", "none" or "too few tests".
std::string ForecastText(const LampSeries& series);
