#include "reports/lamp_history.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "device/text_format.h"
#include "reports/booth_vocabulary.h"

namespace {

constexpr double kSecondsPerDay = 86'400;
// The reports write one decimal: a line that moves less than half of it over the fitted tests
// is flat, however its rounding tilts it.
constexpr double kFlatChange = 0.05;

struct SeriesKind {
    std::string lamp;
    int group;
    Quantity quantity;
    const char* unit;
    PassBand band;
    int lampIndex;  // among the FL or the tungsten lamps
};

double ValueOf(const StoredLampTest& test, Quantity quantity, int lamp) {
    switch (quantity) {
        case Quantity::BrightnessFront:
            return test.flLamps[lamp].brightnessFront;
        case Quantity::BrightnessRear:
            return test.flLamps[lamp].brightnessRear;
        case Quantity::FrontPercent:
            return test.flLamps[lamp].percentFront;
        case Quantity::RearPercent:
            return test.flLamps[lamp].percentRear;
        case Quantity::RelativePower:
            return test.relativePower[lamp];
    }
    return 0;
}

// The judged values in the order of the system report's tables: FL lamps, then tungsten lamps.
std::vector<SeriesKind> SeriesKinds() {
    std::vector<SeriesKind> kinds;
    for (int k = 0; k < kFlLamps; ++k) {
        // FL-UV's brightness is not judged.
        if (k != kFlUltraviolet) {
            for (Quantity q : {Quantity::BrightnessFront, Quantity::BrightnessRear}) {
                kinds.push_back({FlLampNames[k], FlLampGroups[k], q, "lux", kFlBrightnessBand, k});
            }
        }
        for (Quantity q : {Quantity::FrontPercent, Quantity::RearPercent}) {
            kinds.push_back({FlLampNames[k], FlLampGroups[k], q, "%", kFlPercentBand, k});
        }
    }
    // A tungsten lamp's group bears its name.
    for (int t = 0; t < kTungstenLamps; ++t) {
        const std::string name = TungstenLampNames[t];
        const auto group = std::find_if(LampGroupNames.begin(), LampGroupNames.end(),
                                        [&](const char* groupName) { return name == groupName; });
        kinds.push_back({name.substr(0, name.find(' ')), static_cast<int>(group - LampGroupNames.begin()),
                         Quantity::RelativePower, "%", kTungstenPowerBand, t});
    }
    return kinds;
}

// Hours left before the series leaves its band; 0 when it fails now.
double HoursLeft(const LampSeries& series) {
    if (series.failsNow) return 0;
    if (series.forecast && series.forecast->crossingHours) {
        return *series.forecast->crossingHours - series.points.back().hours;
    }
    return INFINITY;
}

BoothHistory BoothOf(const std::string& serial, const std::vector<const StoredLampTest*>& tests) {
    BoothHistory booth{serial, static_cast<int>(tests.size()), {}};
    for (const SeriesKind& kind : SeriesKinds()) {
        LampSeries series{kind.lamp, kind.quantity, kind.unit, kind.band, {}, std::nullopt, false};
        for (const StoredLampTest* test : tests) {
            series.points.push_back(
                {test->hours[kind.group], ValueOf(*test, kind.quantity, kind.lampIndex), test->testTime});
        }
        std::stable_sort(series.points.begin(), series.points.end(), [](const HistoryPoint& a, const HistoryPoint& b) {
            return a.hours < b.hours || (a.hours == b.hours && a.testTime < b.testTime);
        });
        series.failsNow =
            !series.points.empty() && !series.band.Contains(static_cast<float>(series.points.back().value));
        series.forecast = ForecastOf(series.points, series.band);
        booth.series.push_back(std::move(series));
    }
    std::stable_sort(booth.series.begin(), booth.series.end(), [](const LampSeries& a, const LampSeries& b) {
        if (a.Urgent() != b.Urgent()) return a.Urgent();
        return a.Urgent() && HoursLeft(a) < HoursLeft(b);
    });
    return booth;
}

}  // namespace

const char* QuantityName(Quantity quantity) {
    switch (quantity) {
        case Quantity::BrightnessFront:
            return "brightness_front";
        case Quantity::BrightnessRear:
            return "brightness_rear";
        case Quantity::FrontPercent:
            return "front_percent";
        case Quantity::RearPercent:
            return "rear_percent";
        case Quantity::RelativePower:
            return "relative_power";
    }
    return "";
}

std::optional<Forecast> ForecastOf(const std::vector<HistoryPoint>& points, const PassBand& band) {
    const std::size_t first = points.size() > kFitPoints ? points.size() - kFitPoints : 0;
    const std::vector<HistoryPoint> fitted(points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
    std::set<double> distinctHours;
    for (const HistoryPoint& p : fitted) distinctHours.insert(p.hours);
    if (distinctHours.size() < 3) return std::nullopt;

    const double n = static_cast<double>(fitted.size());
    double meanHours = 0, meanValue = 0;
    for (const HistoryPoint& p : fitted) {
        meanHours += p.hours / n;
        meanValue += p.value / n;
    }
    double sxy = 0, sxx = 0;
    for (const HistoryPoint& p : fitted) {
        sxy += (p.hours - meanHours) * (p.value - meanValue);
        sxx += (p.hours - meanHours) * (p.hours - meanHours);
    }
    Forecast forecast;
    forecast.slope = sxy / sxx;
    forecast.intercept = meanValue - forecast.slope * meanHours;
    forecast.firstHours = fitted.front().hours;
    forecast.lastHours = fitted.back().hours;
    if (std::abs(forecast.slope * (forecast.lastHours - forecast.firstHours)) < kFlatChange) {
        forecast.slope = 0;
        forecast.intercept = meanValue;
        return forecast;
    }

    const double limit = forecast.slope < 0 ? band.low : band.high;
    const double crossing = (limit - forecast.intercept) / forecast.slope;
    if (!(crossing > forecast.lastHours)) return forecast;
    forecast.crossingHours = crossing;
    const double days = static_cast<double>(fitted.back().testTime - fitted.front().testTime) / kSecondsPerDay;
    if (days > 0) {
        const double hoursPerDay = (forecast.lastHours - forecast.firstHours) / days;
        const double secondsAhead = (crossing - forecast.lastHours) / hoursPerDay * kSecondsPerDay;
        // Beyond any date worth printing, the hours alone say it.
        constexpr double kTenThousandYears = 1e4 * 365.25 * kSecondsPerDay;
        if (secondsAhead < kTenThousandYears) {
            forecast.crossingTime = fitted.back().testTime + static_cast<std::int64_t>(std::llround(secondsAhead));
        }
    }
    return forecast;
}

bool LampSeries::Urgent() const { return HoursLeft(*this) <= kSoonHours; }

LampHistory BuildLampHistory(const StoredReports& reports) {
    // serial -> report date -> the first file of that lamp test
    std::map<std::string, std::map<std::string, const StoredLampTest*>> byBooth;
    for (const StoredLampTest& test : reports.tests) byBooth[test.serial].emplace(test.reportDate, &test);
    LampHistory history;
    history.skipped = reports.skipped;
    for (const auto& [serial, tests] : byBooth) {
        std::vector<const StoredLampTest*> distinct;
        for (const auto& entry : tests) distinct.push_back(entry.second);
        history.booths.push_back(BoothOf(serial, distinct));
    }
    return history;
}

LampHistory ReadLampHistory(const std::string& folder) { return BuildLampHistory(ReadStoredReports(folder)); }

std::string DateText(std::int64_t secondsSince1970) {
    const std::time_t seconds = secondsSince1970;
    std::tm t{};
    gmtime_r(&seconds, &t);
    return Format("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string ForecastText(const LampSeries& series) {
    if (series.failsNow) return "fails now";
    if (!series.forecast) return "too few tests";
    const Forecast& f = *series.forecast;
    if (!f.crossingHours) return "none";
    const double limit = f.slope < 0 ? series.band.low : series.band.high;
    std::string text = Format("%.0f %s at %.0f h", limit, series.unit, *f.crossingHours);
    if (f.crossingTime) text += ", " + DateText(*f.crossingTime);
    return text;
}
