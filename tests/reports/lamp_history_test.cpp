#include "reports/lamp_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "reports/lamp_history_pdf.h"
#include "reports/system_report_xml.h"
#include "tests/reports/pdf_reading.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::int64_t kDay = 86'400;
constexpr std::int32_t kNewYear2026 = 1767225600;  // 01.01.2026 00:00:00 UTC

std::vector<HistoryPoint> Points(std::initializer_list<std::pair<double, float>> hoursAndValues) {
    std::vector<HistoryPoint> points;
    for (const auto& [hours, value] : hoursAndValues) points.push_back({hours, value, 0});
    return points;
}

TEST(LampForecast, LeastSquaresLineAndWhereItMeetsTheLimitItHeadsFor) {
    const struct {
        const char* name;
        std::vector<HistoryPoint> points;
        PassBand band;
        double slopePer100h;
        std::optional<double> crossingHours;
    } cases[] = {
        {"three points on a falling line", Points({{100, 2000}, {200, 1900}, {300, 1800}}), kFlBrightnessBand, -100,
         1100},
        // Means 250 h and 1850 lux; sum of dx*dy -52000 over sum of dx^2 50000; the line is 2110 - 1.04 h.
        {"scattered points", Points({{300, 1780}, {100, 2000}, {400, 1700}, {200, 1920}}), kFlBrightnessBand, -104,
         1110 / 1.04},
        {"rising towards the upper limit", Points({{1000, 130}, {1100, 135}, {1200, 140}, {1300, 145}}), kFlPercentBand,
         5, 1400},
        // The two oldest tests of ten lie far off; the newest eight are 2000 - 0.5 (h - 200).
        {"only the newest eight tests count",
         Points({{0, 2900},
                 {100, 2900},
                 {200, 2000},
                 {300, 1950},
                 {400, 1900},
                 {500, 1850},
                 {600, 1800},
                 {700, 1750},
                 {800, 1700},
                 {900, 1650}}),
         kFlBrightnessBand, -50, 2200},
        // 0.02 % over the fitted span is less than the reports' last digit: flat.
        {"a flat line meets nothing", Points({{100, 99.5f}, {200, 99.5f}, {300, 99.52f}}), kTungstenPowerBand, 0,
         std::nullopt},
        // The line 101.67 - 0.025 h passes 95 at 266.7 h, behind the last test: no crossing ahead.
        {"already past the limit", Points({{100, 99}, {200, 97}, {300, 94}}), kTungstenPowerBand, -2.5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HistoryPoint> sorted = c.points;
        std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.hours < b.hours; });
        const auto forecast = ForecastOf(sorted, c.band);
        ASSERT_TRUE(forecast);
        EXPECT_NEAR(forecast->SlopePer100h(), c.slopePer100h, 1e-6);
        ASSERT_EQ(forecast->crossingHours.has_value(), c.crossingHours.has_value());
        if (c.crossingHours) {
            EXPECT_NEAR(*forecast->crossingHours, *c.crossingHours, 1e-6);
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
    for (int i = 0; i < 4; ++i) points.push_back({100.0 + 100 * i, 2000.0f - 100 * i, kNewYear2026 + 30 * i * kDay});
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
    }
    Write(HealthyTest(42, 90, 400), "the last test again.xml");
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
    EXPECT_EQ(why, "cannot be read");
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
    EXPECT_NE(CommandOutput("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(CommandOutput("pdfinfo '" + path + "' | awk '/^Pages:/ {print $2}'"), "2\n");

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
