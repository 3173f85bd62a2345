#include "reports/lamp_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "device/text_format.h"
#include "reports/lamp_history_pdf.h"
#include "reports/system_report_xml.h"
#include "tests/reports/pdf_reading.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::int64_t kDay = 86'400;
constexpr std::int32_t kNewYear2026 = 1767225600;  // 01.01.2026 00:00:00 UTC

std::vector<HistoryPoint> Points(std::initializer_list<std::pair<double, float>> hoursAndValues) {
    std::vector<HistoryPoint> points;
    for (const auto& [hours, value] : hoursAndValues) points.push_back({hours, value, 0, 0, {}, false});
    return points;
}

TEST(LampForecast, LeastSquaresLineAndWhereItMeetsTheLimitItHeadsFor) {
    const struct {
        const char* name;
        std::vector<HistoryPoint> points;
        PassBand band;
        double slopePer100h;
        std::optional<double> crossingHours;
        // Where lines as steep as the fit allows either way meet the limit; 0 for none.
        double earliest = 0;
        double latest = 0;
    } cases[] = {
        {"three points on a falling line", Points({{100, 2000}, {200, 1900}, {300, 1800}}), kFlBrightnessBand, -100,
         1100, 1100, 1100},
        // Means 250 h and 1850 lux; sum of dx*dy -52000 over sum of dx^2 50000; the line is 2110 - 1.04 h.
        // Residuals -6, 18, -18, 6: the slope's error is sqrt(720 / 2 / 50000) = 0.08485, and t for two
        // degrees of freedom is 4.303: slopes -1.4051 and -0.6749 through (250, 1850) meet 1000 lux at
        // 250 + 850 / 1.4051 and 250 + 850 / 0.6749.
        {"scattered points", Points({{300, 1780}, {100, 2000}, {400, 1700}, {200, 1920}}), kFlBrightnessBand, -104,
         1110 / 1.04, 854.93, 1509.49},
        // The slope -0.05 lux/h with an error of 0.0387; 4.303 times that turns the line upwards: the
        // limit may never be met.
        {"too scattered to say when", Points({{100, 2000}, {200, 2000}, {300, 1980}, {400, 1990}}), kFlBrightnessBand,
         -5, 20100, 4831.03, 0},
        {"rising towards the upper limit", Points({{1000, 130}, {1100, 135}, {1200, 140}, {1300, 145}}), kFlPercentBand,
         5, 1400, 1400, 1400},
        // 0.02 % over the fitted span is less than the reports' last digit: flat.
        {"a flat line meets nothing", Points({{100, 99.5f}, {200, 99.5f}, {300, 99.52f}}), kTungstenPowerBand, 0,
         std::nullopt},
        // The line 101.67 - 0.025 h passes 95 at 266.7 h, behind the last test: no crossing ahead.
        {"already past the limit", Points({{100, 99}, {200, 97}, {300, 94}}), kTungstenPowerBand, -2.5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto forecast = ForecastOf(c.points, c.band);
        ASSERT_TRUE(forecast);
        EXPECT_NEAR(forecast->SlopePer100h(), c.slopePer100h, 1e-6);
        ASSERT_EQ(forecast->crossingHours.has_value(), c.crossingHours.has_value());
        if (c.crossingHours) {
            EXPECT_NEAR(*forecast->crossingHours, *c.crossingHours, 1e-6);
            ASSERT_TRUE(forecast->earliestHours);
            EXPECT_NEAR(*forecast->earliestHours, c.earliest, 0.05);
            EXPECT_EQ(forecast->latestHours.has_value(), c.latest != 0);
            if (forecast->latestHours) {
                EXPECT_NEAR(*forecast->latestHours, c.latest, 0.05);
            }
        }
    }
}

TEST(LampForecast, NeedsThreeDistinctHours) {
    EXPECT_FALSE(ForecastOf(Points({{100, 2000}, {200, 1900}}), kFlBrightnessBand));
    EXPECT_FALSE(ForecastOf(Points({{100, 2000}, {200, 1900}, {200, 1800}}), kFlBrightnessBand));
    EXPECT_FALSE(ForecastOf({}, kFlBrightnessBand));
}

TEST(LampForecast, DateFollowsTheRateOfUseBetweenTheFittedTests) {
    // 300 h in 90 days; the limit lies 700 h beyond the last test: 210 days after 01.04.2026.
    std::vector<HistoryPoint> points;
    for (int i = 0; i < 4; ++i)
        points.push_back({100.0 + 100 * i, 2000.0f - 100 * i, kNewYear2026 + 30 * i * kDay, 0, {}, false});
    const auto forecast = ForecastOf(points, kFlBrightnessBand);
    ASSERT_TRUE(forecast && forecast->crossingTime);
    EXPECT_EQ(DateText(*forecast->crossingTime), "2026-10-28");

    // Tests of one day give no rate, so no date.
    for (HistoryPoint& p : points) p.testTime = kNewYear2026;
    EXPECT_FALSE(ForecastOf(points, kFlBrightnessBand)->crossingTime);
}

// A healthy lamp test of one booth: every value in the middle of its band.
LampTestResults HealthyTest(std::int32_t serial, int day, float hours) {
    LampTestResults r;
    r.serialNumber = serial;
    r.testTime = kNewYear2026 + static_cast<std::int32_t>(day * kDay);
    r.calibrationTime = kNewYear2026 - 100 * kDay;
    for (int g = 0; g < kLampGroups; ++g) r.operatingHours[g] = hours + 1000 * g;
    for (int k = 0; k < kFlLamps; ++k) r.flLampProperties[k] = {2000, 2000, 100, 100};
    for (int t = 0; t < kTungstenLamps; ++t) r.tungstenLampProperties[t] = {1500, 100, 60};
    return r;
}

class LampHistoryFolder : public testing::Test {
protected:
    void Write(const LampTestResults& r, const std::string& name = "") {
        const std::string file = name.empty() ? SystemReportXmlFileName(r) : name;
        WriteSystemReportXmlFile(r, folder.path() + file, Edition::OrbRemote);
    }
    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream(folder.path() + name, std::ios::binary) << text;
    }
    // Booth 42's healthy report as the program writes it, for a case to change.
    std::string GoodReport() {
        Write(HealthyTest(42, 0, 100), "good.xml");
        std::ifstream in(folder.path() + "good.xml", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string Changed(std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    std::optional<StoredLampTest> ReadText(const std::string& text, std::string& why) {
        WriteText("changed.xml", text);
        return ReadStoredReport(folder.path() + "changed.xml", why);
    }
    static const LampSeries& Find(const BoothHistory& booth, const std::string& lamp, Quantity quantity) {
        for (const LampSeries& s : booth.series) {
            if (s.lamp == lamp && s.quantity == quantity) return s;
        }
        throw std::runtime_error("no series " + lamp);
    }

    void WriteBooth42();

    static constexpr char kSerial[] = "ORB_LB_serialNumber=\"0042 \"";  // as GoodReport writes it
    TempFolder folder;
};

// Booth 42 tested four times, a month apart: FL2's front brightness falls 100 lux per 100 h of
// the FL2 group, FL-UV's rear percent rises towards 150 (UV group), HZ's relative power ends
// below its band, DL's ends exactly on its excluded bound. The last test is stored twice.
void LampHistoryFolder::WriteBooth42() {
    const float hzPower[] = {96.0f, 95.8f, 95.6f, 94.9f};
    const float uvRear[] = {130, 135, 140, 145};
    for (int i = 0; i < 4; ++i) {
        LampTestResults r = HealthyTest(42, 30 * i, 100.0f * (i + 1));
        r.flLampProperties[1].brightnessFront = 2000.0f - 100 * i;
        r.flLampProperties[3].percentRear = uvRear[i];
        r.tungstenLampProperties[2].relativePower = hzPower[i];
        r.tungstenLampProperties[0].relativePower = i == 3 ? 95.0f : 100.0f;
        Write(r);
        if (i == 3) Write(r, "the last test again.xml");
    }
}

TEST_F(LampHistoryFolder, SeriesPerBoothLampAndValueWithTheirForecasts) {
    WriteBooth42();
    Write(HealthyTest(7, 0, 10));
    Write(HealthyTest(7, 30, 20));
    Write(HealthyTest(7, 60, 20), "same hours, another day.XML");
    WriteText("broken.xml", "<?xml version=\"1.0\"?>\r\n<LampReport>\r\n<Info\r\n");
    WriteText("settings.xml", "<?xml version=\"1.0\"?>\n<Settings/>\n");
    WriteText("notes.txt", "not a report");

    const LampHistory history = ReadLampHistory(folder.path());

    ASSERT_EQ(history.booths.size(), 2u);
    const BoothHistory& booth7 = history.booths[0];
    const BoothHistory& booth42 = history.booths[1];
    EXPECT_EQ(booth7.serial, "0007");
    EXPECT_EQ(booth7.reports, 3);
    EXPECT_EQ(booth42.serial, "0042");
    EXPECT_EQ(booth42.reports, 4) << "the same report date counts once";
    // FL1 to FL3 four values each, FL-UV two, three tungsten lamps.
    EXPECT_EQ(booth42.series.size(), 17u);

    // Booth 7 has two distinct hours only: no forecast anywhere.
    for (const LampSeries& s : booth7.series) EXPECT_FALSE(s.forecast) << s.lamp << " " << QuantityName(s.quantity);

    const LampSeries& fl2 = Find(booth42, "FL2", Quantity::BrightnessFront);
    ASSERT_EQ(fl2.points.size(), 4u);
    EXPECT_EQ(fl2.points[0].hours, 2100) << "FL2's own group";
    EXPECT_EQ(fl2.points[3].value, 1700);
    EXPECT_STREQ(fl2.unit, "lux");
    ASSERT_TRUE(fl2.forecast);
    EXPECT_NEAR(fl2.forecast->SlopePer100h(), -100, 1e-4);
    EXPECT_NEAR(*fl2.forecast->crossingHours, 3100, 1e-3);
    EXPECT_EQ(ForecastText(fl2), "1000 lux at 3100 h, 2026-10-28");
    EXPECT_FALSE(fl2.failsNow);
    EXPECT_FALSE(fl2.Urgent());

    const LampSeries& uv = Find(booth42, "FL_UV", Quantity::RearPercent);
    EXPECT_EQ(uv.points[0].hours, 3100) << "FL_UV belongs to group UV";
    EXPECT_NEAR(*uv.forecast->crossingHours, 3500, 1e-3);
    EXPECT_TRUE(uv.Urgent());
    EXPECT_EQ(ForecastText(uv), "150 % at 3500 h, 2026-05-01");

    const LampSeries& hz = Find(booth42, "HZ", Quantity::RelativePower);
    EXPECT_EQ(hz.points[0].hours, 6100);
    EXPECT_TRUE(hz.failsNow);
    EXPECT_EQ(ForecastText(hz), "fails now");
    EXPECT_TRUE(Find(booth42, "DL", Quantity::RelativePower).failsNow) << "95.0 is outside the tungsten band";
    EXPECT_FALSE(Find(booth42, "FL3", Quantity::BrightnessRear).failsNow);
    EXPECT_EQ(ForecastText(Find(booth42, "FL3", Quantity::BrightnessRear)), "none");

    // Those failing now first, then the one due within 500 h, then the rest in table order.
    ASSERT_GE(booth42.series.size(), 4u);
    EXPECT_TRUE(booth42.series[0].failsNow && booth42.series[1].failsNow);
    EXPECT_EQ(booth42.series[2].lamp, "FL_UV");
    EXPECT_EQ(booth42.series[3].lamp, "FL1");
    EXPECT_EQ(QuantityName(booth42.series[3].quantity), std::string("brightness_front"));

    ASSERT_EQ(history.skipped.size(), 2u);
    EXPECT_EQ(history.skipped[0].file, folder.path() + "broken.xml");
    EXPECT_EQ(history.skipped[0].why.rfind("not well-formed XML (line 4)", 0), 0u) << history.skipped[0].why;
    EXPECT_EQ(history.skipped[1].why, "not a system report: the root element is Settings");
}

TEST_F(LampHistoryFolder, AReportMissingAValueIsSkippedWithWhatIsMissing) {
    const struct {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"<FL_UV\r\n", "<FL_XX\r\n", "no element FL_UV in FL_LampProperties"},
        {"relativePower_percent=\"100.0\"", "relativePower_percent=\"high\"",
         "not a number: relativePower_percent=\"high\" in DL"},
        {"relativePower_percent=\"100.0\"", "relativePower_percent=\"inf\"",
         "not a number: relativePower_percent=\"inf\" in DL"},
        {"reportDate=\"01.01.2026", "reportDate=\"41.01.2026",
         "not a report date: reportDate=\"41.01.2026   00:00:00\""},
        {"ORB_LB_serialNumber=\"0042 \"", "ORB_LB_serialNumber=\" \"", "no serial number in Info"},
        {"<UV  \r\nhours=", "<UV  \r\nminutes=", "no hours in UV"},
        {"relativePower_percent=\"100.0\"", "relativePower_percent=\"1e308\"",
         "out of range: relativePower_percent=\"1e308\" in DL"},
        {"<UV  \r\nhours=\"3100.0\"", "<UV  \r\nhours=\"-2e9\"", "out of range: hours=\"-2e9\" in UV"},
    };
    const std::string good = GoodReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        EXPECT_FALSE(ReadText(Changed(good, c.from, c.to), why));
        EXPECT_EQ(why, c.why);
    }
    std::string why;
    EXPECT_FALSE(ReadStoredReport(folder.path() + "absent.xml", why));
    EXPECT_EQ(why, "cannot be read: No such file or directory");
    EXPECT_TRUE(ReadLampHistory(folder.path() + "absent/").booths.empty());
}

// The line is all the reason says of its own; what follows it is the parser's wording.
TEST_F(LampHistoryFolder, AFileThatIsNotWellFormedIsSkippedWithTheLineItGoesWrongOn) {
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"cut short after its last line break", "<?xml version=\"1.0\"?>\r\n<LampReport>\r\n<Info\r\n", 4},
        {"an end tag that closes nothing, LF", "<LampReport>\n<Info/>\n</Info>\n</LampReport>\n", 3},
        {"an end tag that closes nothing, CR LF", "<LampReport>\r\n<Info/>\r\n</Info>\r\n</LampReport>\r\n", 3},
        {"an end tag that closes nothing, CR", "<LampReport>\r<Info/>\r</Info>\r</LampReport>\r", 3},
        {"an attribute without a value", "<LampReport>\n\n<Info reportDate>\n</LampReport>\n", 3},
        {"nothing at all", "", 1},
        {"a character cut short at the very end", "<LampReport/>\n\xE2\x82", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText("broken.xml", c.text);
        std::string why;
        EXPECT_FALSE(ReadStoredReport(folder.path() + "broken.xml", why));
        const std::string start = "not well-formed XML (line " + std::to_string(c.line) + "): ";
        EXPECT_EQ(why.substr(0, start.size()), start) << why;
        EXPECT_GT(why.size(), start.size()) << "says what is wrong";
    }
}

// The history's JSON takes every text of the file and refuses what is not UTF-8.
TEST_F(LampHistoryFolder, TextThatIsNotUtf8IsNotWellFormed) {
    const struct {
        const char* name;
        const char* serial;
        bool utf8;
    } cases[] = {
        {"two, three and four bytes", "B\xC3\xBChne \xE2\x82\xAC \xF0\x9F\x92\xA1", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"Latin-1", "B\xFChne", false},
        {"a continuation byte alone", "\x80", false},
        {"a character cut short", "\xE2\x82", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    const std::string good = GoodReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto test =
            ReadText(Changed(good, kSerial, "ORB_LB_serialNumber=\"" + std::string(c.serial) + "\""), why);
        if (c.utf8) {
            ASSERT_TRUE(test) << why;
            EXPECT_EQ(test->serial, c.serial);
        } else {
            EXPECT_FALSE(test);
            EXPECT_EQ(why, "not well-formed XML (line 6): not UTF-8 text");
        }
    }
}

// A document type may declare entities; none is expanded, and nothing outside the file is read,
// so the serial number keeps the reference as written.
TEST_F(LampHistoryFolder, EntitiesOfADocumentTypeAreNeitherExpandedNorFetched) {
    std::string laughs = "<!DOCTYPE LampReport [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n";
    WriteText("secret.txt", "6666");
    WriteText("serial.dtd", "<!ENTITY serial \"6666\">");
    const struct {
        const char* name;
        std::string doctype;
        const char* serial;
    } cases[] = {
        {"a billion laughs", laughs, "&lol9;"},
        {"a file as an entity",
         "<!DOCTYPE LampReport [<!ENTITY secret SYSTEM \"file://" + folder.path() + "secret.txt\">]>\n", "&secret;"},
        {"an external document type", "<!DOCTYPE LampReport SYSTEM \"file://" + folder.path() + "serial.dtd\">\n",
         "&serial;"},
        {"an external parameter entity",
         "<!DOCTYPE LampReport [<!ENTITY % defs SYSTEM \"file://" + folder.path() + "serial.dtd\"> %defs;]>\n",
         "&serial;"},
    };
    const std::string good = GoodReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = Changed(good, kSerial, "ORB_LB_serialNumber=\"" + std::string(c.serial) + "\"");
        std::string why;
        const auto test = ReadText(Changed(serial, "<LampReport>", c.doctype + "<LampReport>"), why);
        ASSERT_TRUE(test) << why;
        EXPECT_EQ(test->serial, c.serial);
    }
}

}  // namespace

namespace {

TEST_F(LampHistoryFolder, PdfSummarisesTheLampsDueThenChartsEverySeries) {
    WriteBooth42();
    const LampHistory history = ReadLampHistory(folder.path());
    ASSERT_EQ(history.booths.size(), 1u);
    const std::string path = SaveLampHistoryPdf(history.booths[0], folder.path());
    EXPECT_EQ(path, folder.path() + "PdfReports/ORB-LB Lamp History 0042 20260401.pdf");
    EXPECT_NE(HostShellOutput("qpdf --check " + HostShellWord(path)).find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(HostShellOutput("pdfinfo " + HostShellWord(path) + " | awk '/^Pages:/ {print $2}'"), "2\n");

    const std::vector<PdfWord> words = PdfWords(path);
    EXPECT_EQ(TextAt(words, 50, 10, 16), "Lamp History");
    EXPECT_EQ(TextAt(words, 55, 21, 8), "0042");
    EXPECT_EQ(TextAt(words, 55, 29, 8), "2026-01-01 to 2026-04-01");
    // The summary: its heads at 50 mm, then one row each for the lamps due, soonest first.
    const struct {
        const char* lamp;
        const char* value;
        const char* forecast;
    } due[] = {
        {"DL", "relative_power", "fails now"},
        {"HZ", "relative_power", "fails now"},
        {"FL_UV", "rear_percent", "150 % at 3500 h, 2026-05-01"},
    };
    EXPECT_EQ(TextAt(words, 20, 50, 8), "lamp");
    for (std::size_t i = 0; i < std::size(due); ++i) {
        const double y = 54 + 4 * i;
        SCOPED_TRACE(due[i].lamp);
        EXPECT_EQ(TextAt(words, 20, y, 8).substr(0, std::string(due[i].lamp).size()), due[i].lamp);
        EXPECT_EQ(TextAt(words, 32, y, 8).substr(0, std::string(due[i].value).size()), due[i].value);
        EXPECT_EQ(TextAt(words, 128, y, 8), due[i].forecast);
    }
    // Every chart has its title; the first page holds those of the first rows.
    int titles = 0;
    for (const PdfWord& w : words) titles += w.text == "[lux]" || w.text == "[%]";
    EXPECT_GE(titles, 9);
}

}  // namespace

namespace {

// One lamp test of FL1's front brightness as the history reads it: every lamp group at hours,
// every other value healthy.
struct Fl1Test {
    double day;
    double hours;
    double lux;
};

StoredReports Fl1Reports(const std::vector<Fl1Test>& tests, const std::string& serial = "0042") {
    StoredReports reports;
    for (const Fl1Test& t : tests) {
        StoredLampTest test;
        test.serial = serial;
        test.testTime = kNewYear2026 + static_cast<std::int64_t>(t.day * kDay);
        test.reportDate = DateText(test.testTime) + Format(" %lld", static_cast<long long>(test.testTime));
        test.file = Format("day %g.xml", t.day);
        test.hours.fill(t.hours);
        test.flLamps.fill({2000, 2000, 100, 100});
        test.flLamps[0].brightnessFront = t.lux;
        test.relativePower.fill(100);
        reports.tests.push_back(test);
    }
    return reports;
}

const LampSeries& Fl1Front(const LampHistory& history) {
    for (const LampSeries& s : history.booths.at(0).series) {
        if (s.lamp == "FL1" && s.quantity == Quantity::BrightnessFront) return s;
    }
    throw std::runtime_error("no FL1 front brightness");
}

// The tests are listed out of the order of their days: the day, not the hours nor the file,
// makes a test the newest.
TEST(LampChange, TheNewestTestDecidesAndOnlyTheLampInPlaceNowIsFitted) {
    const struct {
        const char* name;
        std::vector<Fl1Test> tests;
        double last;
        bool failsNow;
        std::vector<int> lamps;      // of each test by day
        std::vector<bool> doubtful;  // hours that cannot be, by day
        std::vector<bool> fitted;
        double slopePer100h;  // 0: no forecast
        std::optional<double> changeDay;
    } cases[] = {
        // The old lamp fails at 2000 h; the new one, at 10 to 110 h, is bright.
        {"a new lamp, its hours back to 0",
         {{0, 1800, 1100}, {30, 1900, 1000}, {60, 2000, 900}, {90, 10, 2500}, {120, 60, 2495}, {150, 110, 2490}},
         2490,
         false,
         {0, 0, 0, 1, 1, 1},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 1, 1, 1},
         -10,
         90},
        {"a new lamp tested once: too few tests of it",
         {{0, 1800, 1100}, {30, 1900, 1000}, {60, 2000, 900}, {90, 10, 2500}},
         2500,
         false,
         {0, 0, 0, 1},
         {0, 0, 0, 0},
         {0, 0, 0, 1},
         0,
         90},
        // A counter read 65535 once, on an old test: sorted by hours, it made 1500 lux the last value.
        {"a glitched counter hides no failing lamp",
         {{60, 300, 1000}, {0, 100, 1200}, {45, 65535, 1500}, {30, 200, 1100}, {90, 400, 900}},
         900,
         true,
         {0, 0, 0, 0, 0},
         {0, 0, 1, 0, 0},
         {1, 1, 0, 1, 1},
         -100,
         std::nullopt},
        {"hours back and forth once are no lamp change",
         {{0, 100, 2000}, {30, 200, 1990}, {60, 5, 1985}, {90, 300, 1980}, {120, 400, 1970}},
         1970,
         false,
         {0, 0, 0, 0, 0},
         {0, 0, 1, 0, 0},
         {1, 1, 0, 1, 1},
         -10,
         std::nullopt},
        {"hours ahead and back once",
         {{0, 100, 2000}, {30, 200, 1990}, {60, 1500, 1985}, {90, 300, 1980}, {120, 400, 1970}},
         1970,
         false,
         {0, 0, 0, 0, 0},
         {0, 0, 1, 0, 0},
         {1, 1, 0, 1, 1},
         -10,
         std::nullopt},
        {"negative hours",
         {{0, 100, 2000}, {30, -3, 1990}, {60, 200, 1990}, {90, 300, 1980}},
         1980,
         false,
         {0, 0, 0, 0},
         {0, 1, 0, 0},
         {1, 0, 1, 1},
         -10,
         std::nullopt},
        // Nothing after it can call the drop a misreading.
        {"the newest test's hours back",
         {{0, 1000, 2000}, {30, 1100, 1990}, {60, 1200, 1980}, {90, 20, 2600}},
         2600,
         false,
         {0, 0, 0, 1},
         {0, 0, 0, 0},
         {0, 0, 0, 1},
         0,
         90},
        // A lamp older than the fit's span: its first 1000 h age faster and are left out.
        {"only the newest 1000 h of a lamp",
         {{0, 0, 2800}, {30, 400, 2400}, {60, 800, 2200}, {90, 1200, 2000}, {120, 1600, 1800}, {150, 2000, 1600}},
         1600,
         false,
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 1, 1, 1},
         -50,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LampHistory history = BuildLampHistory(Fl1Reports(c.tests));
        const LampSeries& s = Fl1Front(history);
        ASSERT_EQ(s.points.size(), c.lamps.size());
        EXPECT_EQ(s.Newest().value, c.last);
        EXPECT_EQ(s.failsNow, c.failsNow);
        EXPECT_EQ(ForecastText(s) == "fails now", c.failsNow);
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(s.points[i].lamp, c.lamps[i]);
            EXPECT_EQ(!s.points[i].doubt.empty(), c.doubtful[i]) << s.points[i].doubt;
            EXPECT_EQ(s.points[i].fitted, c.fitted[i]);
        }
        ASSERT_EQ(s.forecast.has_value(), c.slopePer100h != 0);
        if (s.forecast) {
            EXPECT_NEAR(s.forecast->SlopePer100h(), c.slopePer100h, 1e-6);
        } else if (!c.failsNow) {
            EXPECT_EQ(ForecastText(s), "too few tests");
        }
        ASSERT_EQ(s.LampChange() != nullptr, c.changeDay.has_value());
        if (c.changeDay) {
            EXPECT_EQ(s.LampChange()->testTime, kNewYear2026 + *c.changeDay * kDay);
        }
    }
}

TEST(LampChange, ImpossibleHoursSayWhy) {
    const LampHistory history =
        BuildLampHistory(Fl1Reports({{0, 100, 2000}, {1, -3, 2000}, {2, 65535, 2000}, {3, 200, 2000}}));
    const LampSeries& s = Fl1Front(history);
    EXPECT_EQ(s.points[1].doubt, "negative hours");
    EXPECT_EQ(s.points[2].doubt, "65535.0 h, more than any lamp lasts");
    EXPECT_EQ(s.Doubtful(), 2);
}

// A lamp losing 10 lux per 100 h, tested weekly at 10 h of use a week, each test a few lux off.
std::vector<Fl1Test> WeeklyTests(int weeks) {
    const double scatter[] = {6, -4, 9, -8, 2, -7, 5, 8, -9, 1, -3, 7};
    std::vector<Fl1Test> tests;
    for (int i = 0; i < weeks; ++i) {
        const double hours = 100 + 10 * i;
        tests.push_back({7.0 * i, hours, 2000 - 0.1 * hours + scatter[i % std::size(scatter)]});
    }
    return tests;
}

// The newest eight of these tests span 70 h: their slope swings between -19.8 and -0.7 per 100 h
// from week to week (-4.9 in the last). The whole lamp's slope holds, and says how sure it is.
TEST(LampForecast, TheWholeLampIsFittedAndTheRangeSaysHowSure) {
    const struct {
        const char* name;
        int weeks;
        double slopePer100h;
        double slopeErrorPer100h;
        double crossingHours;
        const char* forecast;
    } cases[] = {
        {"a year", 52, -10.02, 0.60, 9989.1, "1000 lux at 9989 h (8957-11303 h), 2044-12-14"},
        // Twelve weeks cannot rule out a lamp that keeps its light.
        {"twelve weeks", 12, -10.38, 5.76, 9641.0, "1000 lux at 9641 h (4397 h or later), 2044-04-14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LampHistory history = BuildLampHistory(Fl1Reports(WeeklyTests(c.weeks)));
        const LampSeries& s = Fl1Front(history);
        ASSERT_TRUE(s.forecast);
        EXPECT_EQ(s.forecast->points, c.weeks);
        EXPECT_NEAR(s.forecast->SlopePer100h(), c.slopePer100h, 0.005);
        EXPECT_NEAR(s.forecast->slopeError * 100, c.slopeErrorPer100h, 0.005);
        EXPECT_NEAR(*s.forecast->crossingHours, c.crossingHours, 0.05);
        EXPECT_EQ(ForecastText(s), c.forecast);
    }
}

TEST(LampHistoryBooths, SerialsOfOneNumberAreOneBoothAndDisagreeingCopiesAreSkipped) {
    StoredReports reports = Fl1Reports({{0, 100, 2000}, {30, 200, 1990}, {60, 300, 1980}});
    reports.tests[0].serial = "42";
    reports.tests[1].serial = "042";
    StoredLampTest copy = reports.tests[2];
    copy.file = "copy.xml";
    reports.tests.push_back(copy);
    StoredLampTest other = reports.tests[1];
    other.file = "other.xml";
    other.flLamps[0].brightnessFront = 900;
    reports.tests.push_back(other);
    reports.tests.push_back(Fl1Reports({{0, 10, 2000}}, "B-7").tests[0]);

    const LampHistory history = BuildLampHistory(reports);
    ASSERT_EQ(history.booths.size(), 2u);
    EXPECT_EQ(history.booths[0].serial, "0042") << "as the newest report writes it";
    EXPECT_EQ(history.booths[0].reports, 2) << "an agreeing copy counts once; the disagreeing pair not at all";
    EXPECT_EQ(history.booths[1].serial, "B-7");
    const std::string date = reports.tests[1].reportDate;
    ASSERT_EQ(history.skipped.size(), 2u);
    EXPECT_EQ(history.skipped[0].file, "day 30.xml");
    EXPECT_EQ(history.skipped[0].why,
              "the same lamp test (" + date + ") as other.xml with other values: neither is taken");
    EXPECT_EQ(history.skipped[1].file, "other.xml");
    EXPECT_EQ(history.skipped[1].why,
              "the same lamp test (" + date + ") as day 30.xml with other values: neither is taken");

    for (const char* asked : {"42", "0042", "042"}) EXPECT_EQ(SerialKey(asked), SerialKey("0042")) << asked;
    EXPECT_NE(SerialKey("42a"), SerialKey("42"));
}

TEST(LampHistoryBooths, ASerialBecomesAFileNameOfItsOwn) {
    const std::string longest(5000, '7');
    const struct {
        std::string serial;
        std::string name;  // before the mark of the whole
        bool marked;
    } cases[] = {
        {"0042", "0042", false},
        {"Bühne 4", "Bühne 4", false},
        {"a/b", "a_b", true},
        {"a\\b", "a_b", true},
        {"x\ny\x1b[2J", "x_y_[2J", true},
        {"C:*?\"<>|", "C_______", true},
        {longest, std::string(40, '7'), true},
        // Cut before a character, never through it.
        {std::string(39, 'x') + "ü", std::string(39, 'x'), true},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = FileNameSerial(c.serial);
        EXPECT_EQ(name.substr(0, c.name.size()), c.name);
        EXPECT_EQ(name.size(), c.name.size() + (c.marked ? 9 : 0)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "a/b and a\\b share no file";
}

}  // namespace

namespace {

// The odd entries of these two tests (a named pipe, a device, symbolic links, file modes) and the
// system's own error texts are Linux's; Windows has none of them as such.
#ifndef _WIN32

// Whatever else lies in the folder, the history ends in moments, reads the reports and names
// every other entry with its own reason. Opening the pipe waited for ever; the device and the
// 2 GB file were read whole; the loop and the unreadable file ended the whole history.
TEST_F(LampHistoryFolder, EveryOtherEntryIsSkippedWithItsOwnReason) {
    namespace fs = std::filesystem;
    const std::string good = GoodReport();
    WriteText("a-broken.xml", "<LampReport>\n<Info\n");
    WriteText("b-missing.xml", Changed(good, "<FL_UV\r\n", "<FL_XX\r\n"));
    ASSERT_EQ(mkfifo((folder.path() + "c-pipe.xml").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.path() + "d-zero.xml");
    fs::create_symlink(folder.path() + "e-loop.xml", folder.path() + "e-loop.xml");
    WriteText("f-huge.xml", "");
    fs::resize_file(folder.path() + "f-huge.xml", std::uintmax_t{2} << 30);
    fs::create_directory(folder.path() + "g-folder.xml");
    fs::create_symlink(folder.path() + "gone", folder.path() + "h-dangling.xml");
    WriteText("i-locked.xml", "locked");
    fs::permissions(folder.path() + "i-locked.xml", fs::perms::none);
    fs::create_symlink(folder.path() + "good.xml", folder.path() + "j-link to good.xml");
    WriteText("k-empty.xml", "");

    const auto start = std::chrono::steady_clock::now();
    const LampHistory history = ReadLampHistory(folder.path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    EXPECT_EQ(history.folderError, "");
    ASSERT_EQ(history.booths.size(), 1u);
    EXPECT_EQ(history.booths[0].reports, 1) << "good.xml and the link to it hold one lamp test";
    // Root reads a file whatever its mode says.
    const std::string locked = geteuid() == 0 ? "not well-formed XML (line 1): " : "cannot be read: Permission denied";
    const struct {
        const char* file;
        std::string why;
    } expected[] = {
        {"a-broken.xml", "not well-formed XML (line 3): "},
        {"b-missing.xml", "no element FL_UV in FL_LampProperties"},
        {"c-pipe.xml", "not a regular file: a named pipe"},
        {"d-zero.xml", "not a regular file: a character device"},
        {"e-loop.xml", "cannot be read: Too many levels of symbolic links"},
        {"f-huge.xml", "2147483648 bytes, larger than any report (at most 1048576)"},
        {"g-folder.xml", "not a regular file: a folder"},
        {"h-dangling.xml", "cannot be read: No such file or directory"},
        {"i-locked.xml", locked},
        {"k-empty.xml", "not well-formed XML (line 1): "},
    };
    ASSERT_EQ(history.skipped.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(history.skipped[i].file, folder.path() + expected[i].file);
        // A parser's reason is checked up to its own wording.
        const bool parser = expected[i].why.ends_with(": ");
        EXPECT_EQ(parser ? history.skipped[i].why.substr(0, expected[i].why.size()) : history.skipped[i].why,
                  expected[i].why);
    }
}

// A folder that cannot be listed is an error of its own; one that is not there yet holds no test.
TEST_F(LampHistoryFolder, AFolderThatCannotBeReadSaysWhy) {
    std::filesystem::create_symlink(folder.path() + "loop", folder.path() + "loop");
    WriteText("a file", "");
    const struct {
        const char* name;
        std::string folder;
        const char* error;
    } cases[] = {
        {"not there yet", folder.path() + "absent/", ""},
        {"a file", folder.path() + "a file/", "Not a directory"},
        {"a symbolic link to itself", folder.path() + "loop/", "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LampHistory history = ReadLampHistory(c.folder);
        EXPECT_EQ(history.folderError, c.error);
        EXPECT_TRUE(history.booths.empty());
        EXPECT_TRUE(history.skipped.empty());
    }
}

#endif

}  // namespace

namespace {

// After a lamp change every chart says since when the lamp in place now is there, and the
// summary judges it: the old lamp's 900 lux fail no more.
TEST_F(LampHistoryFolder, PdfMarksTheLampChange) {
    const LampHistory history = BuildLampHistory(
        Fl1Reports({{0, 1800, 1100}, {30, 1900, 1000}, {60, 2000, 900}, {90, 10, 2500}, {120, 60, 2495}}));
    const std::string path = SaveLampHistoryPdf(history.booths.at(0), folder.path());
    const std::vector<PdfWord> words = PdfWords(path);
    int marks = 0;
    for (std::size_t i = 0; i + 3 < words.size(); ++i) {
        marks += words[i].text == "new" && words[i + 1].text == "lamp" && words[i + 2].text == "since" &&
                 words[i + 3].text == "2026-04-01";
    }
    EXPECT_GE(marks, 9) << "each chart of the first page";
    EXPECT_EQ(TextAt(words, 20, 54, 8).rfind("none: every lamp keeps its pass band", 0), 0u)
        << TextAt(words, 20, 54, 8);
}

}  // namespace
