/*
 * Builds each booth's lamp history from stored lamp test reports and forecasts when each judged
 * value will leave its pass band. BuildLampHistory groups tests by normalised serial and report
 * date and drops same-date files that disagree. BoothOf then turns each booth's tests, ordered by
 * test time, into one series per judged quantity. Each series goes through JudgeHours, which flags
 * impossible hour counts and numbers lamp replacements, then Fitted, which picks recent points of
 * the current lamp, then ForecastOf, which fits a line with a 95 % range and a calendar date.
 * Urgent series are sorted first, and text helpers format forecasts and file-safe serials.
 */
#include "reports/lamp_history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "device/text_format.h"
#include "reports/booth_vocabulary.h"

namespace {

constexpr double kSecondsPerDay = 86'400;
// The reports write one decimal: a line that moves less than half of it over the fitted tests
// is flat, however its rounding tilts it.
constexpr double kFlatChange = 0.05;

// group indexes a test's hours array. lampIndex indexes flLamps for the FL quantities and
// relativePower for the tungsten one.
struct SeriesKind {
    std::string lamp;
    int group;
    Quantity quantity;
    const char* unit;
    PassBand band;
    int lampIndex;  // among the FL or the tungsten lamps
};

// lamp is an FL index for the first four quantities and a tungsten index for RelativePower. The
// final return is reached only for a value outside the enum.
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
    // With four FL lamps and three tungsten lamps this yields 17 kinds. FL1, FL2 and FL3 give four
    // each, FL-UV gives two (its percents), and each tungsten lamp gives one relative power.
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
        // "DL  " matches group 0, "IncA" group 5 and "HZ  " group 6. The name is cut at its first
        // space, so "DL  " becomes "DL"; "IncA" has no space and stays whole.
        kinds.push_back({name.substr(0, name.find(' ')), static_cast<int>(group - LampGroupNames.begin()),
                         Quantity::RelativePower, "%", kTungstenPowerBand, t});
    }
    return kinds;
}

// The two-sided 95 % quantile of Student's t for a fit's degrees of freedom: the fit of three
// tests is far less sure than its standard error alone says.
double T95(int degrees) {
    constexpr double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228};
    // ForecastOf needs three distinct hours, so it asks for at least one degree. Below that, the
    // margin becomes infinite.
    if (degrees < 1) return INFINITY;
    if (degrees <= static_cast<int>(std::size(kTable))) return kTable[degrees - 1];
    // Within 0.01 of the quantile from eleven degrees on.
    return 1.96 + 2.5 / degrees;
}

// Hours left before the series leaves its band; 0 when it fails now.
double HoursLeft(const LampSeries& series) {
    // A series with no forecast or no crossing gets infinite hours, so it never counts as urgent.
    if (series.failsNow) return 0;
    if (series.forecast && series.forecast->crossingHours) {
        return *series.forecast->crossingHours - series.forecast->lastHours;
    }
    return INFINITY;
}

// Marks the tests whose hours cannot be, and numbers the lamps: hours going back mean a new
// lamp in the place, unless the test after it comes back to where the lamp was, which is the
// counter misreading once.
void JudgeHours(std::vector<HistoryPoint>& points) {
    // The first pass excludes negative and impossible hours from every later comparison.
    std::vector<HistoryPoint*> possible;
    for (HistoryPoint& p : points) {
        if (p.hours < 0) {
            p.doubt = "negative hours";
        } else if (p.hours > kImpossibleHours) {
            p.doubt = Format("%.1f h, more than any lamp lasts", p.hours);
        } else {
            possible.push_back(&p);
        }
    }
    const HistoryPoint* kept = nullptr;
    // A point is compared with the last point kept and the next possible point. For 100, 900, 110,
    // the 900 is ahead. For 100, 5, 110, the 5 is behind. For 100, 5, 10, nothing is doubted, and
    // this reads as a lamp change. The first and last possible points are never doubted here.
    for (std::size_t k = 0; k < possible.size(); ++k) {
        HistoryPoint& p = *possible[k];
        if (kept && k + 1 < possible.size()) {
            const double before = kept->hours, after = possible[k + 1]->hours;
            if (p.hours > after && before <= after) {
                p.doubt = Format("%.1f h, ahead of the tests before and after it", p.hours);
            } else if (p.hours < before && after >= before) {
                p.doubt = Format("%.1f h, behind the tests before and after it", p.hours);
            }
        }
        if (p.doubt.empty()) kept = &p;
    }
    int lamp = 0;
    kept = nullptr;
    // The lamp number rises each time the hours drop below the last undoubted point. A doubtful
    // point takes the number of the lamp in place when it was measured.
    for (HistoryPoint& p : points) {
        if (p.doubt.empty()) {
            if (kept && p.hours < kept->hours) ++lamp;
            kept = &p;
        }
        p.lamp = lamp;
    }
}

// The tests the line goes through: the lamp in place now, over its newest kFitSpanHours.
std::vector<HistoryPoint> Fitted(std::vector<HistoryPoint>& points) {
    // fitted is set on the caller's points, which is why they are taken by non-const reference,
    // while the line is fitted on the returned copies. With no undoubted point, nothing is fitted.
    const auto newest = std::find_if(points.rbegin(), points.rend(), [](auto& p) { return p.doubt.empty(); });
    std::vector<HistoryPoint> fitted;
    if (newest == points.rend()) return fitted;
    for (HistoryPoint& p : points) {
        if (p.doubt.empty() && p.lamp == newest->lamp && p.hours >= newest->hours - kFitSpanHours) {
            p.fitted = true;
            fitted.push_back(p);
        }
    }
    return fitted;
}

// Hours and measured values are compared exactly. Other fields, such as the test time, play no
// part.
bool SameValues(const StoredLampTest& a, const StoredLampTest& b) {
    const auto same = [](const StoredFlLamp& x, const StoredFlLamp& y) {
        return x.brightnessFront == y.brightnessFront && x.brightnessRear == y.brightnessRear &&
               x.percentFront == y.percentFront && x.percentRear == y.percentRear;
    };
    return a.hours == b.hours && a.relativePower == b.relativePower &&
           std::equal(a.flLamps.begin(), a.flLamps.end(), b.flLamps.begin(), same);
}

// tests: one booth's, in the order of their tests.
BoothHistory BoothOf(const std::vector<const StoredLampTest*>& tests) {
    // tests must not be empty. The booth takes the serial as written in its newest test.
    BoothHistory booth{tests.back()->serial, static_cast<int>(tests.size()), {}};
    for (const SeriesKind& kind : SeriesKinds()) {
        LampSeries series{kind.lamp, kind.quantity, kind.unit, kind.band, {}, std::nullopt, false};
        for (const StoredLampTest* test : tests) {
            series.points.push_back(
                {test->hours[kind.group], ValueOf(*test, kind.quantity, kind.lampIndex), test->testTime, 0, {}, false});
        }
        JudgeHours(series.points);
        // The light was measured whatever the counter said: the newest test decides.
        series.failsNow = !series.band.Contains(static_cast<float>(series.Newest().value));
        series.forecast = ForecastOf(Fitted(series.points), series.band);
        booth.series.push_back(std::move(series));
    }
    // Urgent series come first, and among them the one with the fewest hours left. The comparator
    // returns false for any two non-urgent series, so the stable sort keeps them in the
    // SeriesKinds order.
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

// Three distinct hours guarantee sxx > 0 and n - 2 >= 1 for the least-squares fit below.
std::optional<Forecast> ForecastOf(const std::vector<HistoryPoint>& fitted, const PassBand& band) {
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
    forecast.points = static_cast<int>(fitted.size());
    forecast.slope = sxy / sxx;
    forecast.intercept = meanValue - forecast.slope * meanHours;
    double squares = 0;
    for (const HistoryPoint& p : fitted) {
        const double residual = p.value - (forecast.intercept + forecast.slope * p.hours);
        squares += residual * residual;
    }
    // This is the standard error of the slope: the residual variance over n - 2 degrees of
    // freedom, divided by sxx.
    forecast.slopeError = std::sqrt(squares / (n - 2) / sxx);
    forecast.firstHours = *distinctHours.begin();
    forecast.lastHours = *distinctHours.rbegin();
    // For example, a slope of 0.0001 lux per hour over 400 h changes the line by 0.04. That counts
    // as flat: the slope is set to 0, the value is held at its mean, and there is no crossing.
    if (std::abs(forecast.slope * (forecast.lastHours - forecast.firstHours)) < kFlatChange) {
        forecast.slope = 0;
        forecast.intercept = meanValue;
        return forecast;
    }

    // The limit is the band edge the line is heading for. A crossing that is not after the last
    // fitted test gives no crossing at all, and the negated comparison also catches a NaN.
    const double limit = band.LimitToward(forecast.slope);
    const double crossing = (limit - forecast.intercept) / forecast.slope;
    if (!(crossing > forecast.lastHours)) return forecast;
    forecast.crossingHours = crossing;
    // Lines through the fit's centre, as steep as its error allows either way; one that turns
    // away from the limit never meets it.
    const double margin = T95(forecast.points - 2) * forecast.slopeError;
    // A steeper line meets the limit sooner and gives the earliest hours. A shallower one gives
    // the latest. Both are clamped to no earlier than the last test. When the margin reverses the
    // sign, latestHours stays empty and the text reads "or later".
    for (const double slope : {forecast.slope - margin, forecast.slope + margin}) {
        if (!(slope * forecast.slope > 0)) continue;
        const double hours = std::max(meanHours + (limit - meanValue) / slope, forecast.lastHours);
        if (std::abs(slope) > std::abs(forecast.slope)) {
            forecast.earliestHours = hours;
        } else {
            forecast.latestHours = hours;
        }
    }
    // With a perfect fit both slopes equal the fitted one. Only latestHours would have been set,
    // so both are pinned to the crossing.
    if (margin == 0) forecast.latestHours = forecast.earliestHours = crossing;

    const HistoryPoint& first = fitted.front();
    const HistoryPoint& last = fitted.back();
    // The booth's pace comes from the first and last fitted tests. For example, 200 h over 10 days
    // is 20 h a day, so a crossing 400 h ahead lies 20 days after the last test. A date needs both
    // time and hours to advance.
    const double days = static_cast<double>(last.testTime - first.testTime) / kSecondsPerDay;
    if (days > 0 && last.hours > first.hours) {
        const double hoursPerDay = (last.hours - first.hours) / days;
        const double secondsAhead = (crossing - last.hours) / hoursPerDay * kSecondsPerDay;
        // Beyond any date worth printing, the hours alone say it.
        constexpr double kTenThousandYears = 1e4 * 365.25 * kSecondsPerDay;
        if (secondsAhead < kTenThousandYears) {
            forecast.crossingTime = last.testTime + static_cast<std::int64_t>(std::llround(secondsAhead));
        }
    }
    return forecast;
}

// This returns the first undoubted point of the current lamp, where that lamp began. Lamp 0 is the
// first lamp seen, so it yields nullptr.
const HistoryPoint* LampSeries::LampChange() const {
    const int current = Newest().lamp;
    if (current == 0) return nullptr;
    for (const HistoryPoint& p : points) {
        if (p.lamp == current && p.doubt.empty()) return &p;
    }
    return nullptr;
}

int LampSeries::Doubtful() const {
    return static_cast<int>(std::count_if(points.begin(), points.end(), [](auto& p) { return !p.doubt.empty(); }));
}

bool LampSeries::Urgent() const { return HoursLeft(*this) <= kSoonHours; }

// A serial made entirely of a number loses its leading zeros, so "0042" and "42" both key as "42".
// Anything else comes back unchanged, such as "42A", an empty serial, or one too large for long.
std::string SerialKey(const std::string& serial) {
    long number = 0;
    const auto [end, error] = std::from_chars(serial.data(), serial.data() + serial.size(), number);
    if (serial.empty() || error != std::errc() || end != serial.data() + serial.size()) return serial;
    return std::to_string(number);
}

LampHistory BuildLampHistory(const StoredReports& reports) {
    // booth -> report date -> the files of that lamp test, in file name order
    std::map<std::string, std::map<std::string, std::vector<const StoredLampTest*>>> byBooth;
    for (const StoredLampTest& test : reports.tests) byBooth[SerialKey(test.serial)][test.reportDate].push_back(&test);
    LampHistory history;
    history.skipped = reports.skipped;
    history.folderError = reports.folderError;
    for (const auto& booth : byBooth) {
        std::vector<const StoredLampTest*> distinct;
        // When every file of a report date agrees, only the first one stands for that test.
        for (const auto& [date, files] : booth.second) {
            const StoredLampTest& first = *files.front();
            const bool agree = std::all_of(files.begin(), files.end(),
                                           [&first](const StoredLampTest* t) { return SameValues(*t, first); });
            if (agree) {
                distinct.push_back(&first);
                continue;
            }
            // Which of them the booth measured, no file name can tell.
            for (const StoredLampTest* test : files) {
                std::string why = "the same lamp test (" + date + ") as ";
                bool listed = false;
                for (const StoredLampTest* other : files) {
                    if (other == test) continue;
                    if (listed) why += ", ";
                    why += other->file;
                    listed = true;
                }
                why += " with other values: neither is taken";
                history.skipped.push_back({test->file, why});
            }
        }
        if (distinct.empty()) continue;
        std::stable_sort(distinct.begin(), distinct.end(),
                         [](const StoredLampTest* a, const StoredLampTest* b) { return a->testTime < b->testTime; });
        history.booths.push_back(BoothOf(distinct));
    }
    // Booths are ordered by their serial string, not by their key.
    std::stable_sort(history.booths.begin(), history.booths.end(),
                     [](const BoothHistory& a, const BoothHistory& b) { return a.serial < b.serial; });
    return history;
}

LampHistory ReadLampHistory(const std::string& folder) { return BuildLampHistory(ReadStoredReports(folder)); }

std::string FileNameSerial(const std::string& serial) {
    constexpr std::size_t kLongest = 40;
    constexpr std::string_view kSeparators = "/\\:*?\"<>|";
    std::string safe;
    // At most 40 bytes are kept, and only whole characters. A control character, DEL, a path
    // separator or wildcard, or an invalid UTF-8 start becomes "_". An invalid start advances one
    // byte.
    for (std::size_t i = 0; i < serial.size();) {
        const std::size_t length = std::max<std::size_t>(Utf8CharLength(serial, i), 1);
        if (safe.size() + length > kLongest) break;
        const auto c = static_cast<unsigned char>(serial[i]);
        const bool unfit = c < 0x20 || c == 0x7F || kSeparators.find(serial[i]) != std::string_view::npos ||
                           Utf8CharLength(serial, i) == 0;
        safe += unfit ? std::string("_") : serial.substr(i, length);
        i += length;
    }
    // A changed serial gets a hash of the original text appended, so two serials that clean to the
    // same text still get different file names.
    if (safe == serial) return safe;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : serial) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return safe + Format("~%08x", hash);
}
// By the calendar of <chrono>: the C runtime of 32-bit Windows gives up on dates a forecast may
// well reach.
std::string DateText(std::int64_t secondsSince1970) {
    // floor rounds toward earlier days, so a negative second before 1970 falls on 1969-12-31, not
    // on 1970-01-01.
    const std::chrono::sys_days day =
        std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(secondsSince1970)));
    const std::chrono::year_month_day date(day);
    return Format("%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
}

std::string ForecastText(const LampSeries& series) {
    if (series.failsNow) return "fails now";
    if (!series.forecast) return "too few tests";
    const Forecast& f = *series.forecast;
    if (!f.crossingHours) return "none";
    const double limit = series.band.LimitToward(f.slope);
    // For example, a limit of 80 lux crossed at 1234.4 h gives "80 lux at 1234 h". The range is
    // added as " (1100-1400 h)" only when both ends round differently. With no latest, it reads "
    // (X h or later)", where X falls back to the crossing itself when there is no earliest.
    std::string text = Format("%.0f %s at %.0f h", limit, series.unit, *f.crossingHours);
    const std::string earliest = Format("%.0f", f.earliestHours.value_or(*f.crossingHours));
    if (!f.latestHours) {
        text += " (" + earliest + " h or later)";
    } else if (const std::string latest = Format("%.0f", *f.latestHours); latest != earliest) {
        text += " (" + earliest + "-" + latest + " h)";
    }
    if (f.crossingTime) text += ", " + DateText(*f.crossingTime);
    return text;
}
