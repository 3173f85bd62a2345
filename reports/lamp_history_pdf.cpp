#include "reports/lamp_history_pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "device/data_folder.h"
#include "device/text_format.h"
#include "reports/report_folders.h"

namespace {

constexpr float kTitleSize = 16;
constexpr float kTextSize = 8;
constexpr float kSmallSize = 7;
constexpr float kRowPitch = 4;  // mm between summary rows
constexpr float kPageBottom = 285;
constexpr float kPageTop = 15;

// Charts three to a row; a cell holds the title, the forecast line, the chart and its x labels.
constexpr int kChartColumns = 3;
constexpr float kChartLeft = 28;
constexpr float kCellWidth = 62;
constexpr float kChartWidth = 48;
constexpr float kChartHeight = 30;
constexpr float kChartTitleHeight = 10;
constexpr float kCellHeight = kChartTitleHeight + kChartHeight + 9;
constexpr float kBandGray = 0.85f;
constexpr float kPointSize = 1.2f;  // mm, for a few dozen tests
constexpr float kSmallestPoint = 0.5f;
// Tests that are not fitted: an earlier lamp's, or older than the fit's span.
constexpr float kOtherPointGray = 0.6f;
// A crossing further ahead than this many times the tests' span is named, not drawn.
constexpr double kDrawnAhead = 2;
constexpr float kMaxGridSteps = 20;

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Take(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

// A grid step of 1, 2 or 5 times a power of ten that gives about four intervals.
double NiceStep(double span) {
    if (!(span > 0)) return 1;
    const double raw = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

// An axis the grid can walk: finite, a few steps long, each step moving a float. Values a
// damaged report holds may give none; its chart is then left empty.
bool Walkable(const ChartAxis& axis) {
    const bool finite = std::isfinite(axis.minimum) && std::isfinite(axis.maximum) && std::isfinite(axis.step);
    return finite && axis.step > 0 && axis.minimum + axis.step > axis.minimum &&
           (axis.maximum - axis.minimum) / axis.step <= kMaxGridSteps;
}

ChartAxis AxisOver(Range range, const char* format, float labelDx, float labelDy) {
    if (!(range.high > range.low)) {
        range.low -= 1;
        range.high += 1;
    }
    const double step = NiceStep(range.high - range.low);
    return {format,
            labelDx,
            labelDy,
            static_cast<float>(std::floor(range.low / step) * step),
            static_cast<float>(std::ceil(range.high / step) * step),
            static_cast<float>(step)};
}

std::string SeriesTitle(const LampSeries& s) { return s.lamp + " " + QuantityName(s.quantity) + " [" + s.unit + "]"; }

std::string BandText(const LampSeries& s) {
    return Format("%.0f-%.0f %s", static_cast<double>(s.band.low), static_cast<double>(s.band.high), s.unit);
}

std::string SlopeText(const LampSeries& s) { return s.forecast ? Format("%+.1f", s.forecast->SlopePer100h()) : "-"; }

float Header(PdfDoc& doc, const BoothHistory& booth, const std::string& programFolder) {
    doc.Rectangle(45, 4, 100, 12);
    doc.textSize = kTitleSize;
    doc.Text(50, 10, "Lamp History");
    doc.textSize = kTextSize;
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = std::numeric_limits<std::int64_t>::min();
    for (const HistoryPoint& p : booth.series.front().points) {
        first = std::min(first, p.testTime);
        last = std::max(last, p.testTime);
    }
    const std::array<std::array<std::string, 2>, 3> rows = {{
        {"ORB-LB serial number:", booth.serial},
        {"Lamp tests:", std::to_string(booth.reports) + " stored XML system reports"},
        {"Tested from:", DateText(first) + " to " + DateText(last)},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        doc.Text(20, 21 + kRowPitch * i, rows[i][0]);
        doc.Text(55, 21 + kRowPitch * i, rows[i][1]);
    }
    doc.Image(LogoPath(programFolder, kMakerLogoFile), kMakerLogoWidth, kMakerLogoHeight, 170, 22, 30);
    doc.Image(LogoPath(programFolder, kProductLogoFile), kProductLogoWidth, kProductLogoHeight, 120, 2, 80);
    return 45;
}

// The lamps to replace: those failing now and those due within kSoonHours; returns the y below.
float Summary(PdfDoc& doc, const BoothHistory& booth, float y) {
    doc.Text(20, y, Format("lamps that fail now or within %.0f h of use", kSoonHours));
    doc.Line(20, y + 1, 190, y + 1);
    y += 5;
    const float columns[] = {20, 32, 60, 82, 108, 128};
    const char* heads[] = {"lamp", "value", "last", "pass band", "per 100 h", "forecast"};
    for (int i = 0; i < 6; ++i) doc.Text(columns[i], y, heads[i]);
    y += kRowPitch;
    bool any = false;
    for (const LampSeries& s : booth.series) {
        if (!s.Urgent()) continue;
        any = true;
        doc.Text(columns[0], y, s.lamp);
        doc.Text(columns[1], y, QuantityName(s.quantity));
        doc.Text(columns[2], y, Format("%.1f %s", s.Newest().value, s.unit));
        doc.Text(columns[3], y, BandText(s));
        doc.Text(columns[4], y, SlopeText(s));
        doc.FittedText(columns[5], y, ForecastText(s), 190 - columns[5]);
        y += kRowPitch;
    }
    if (!any) {
        doc.Text(columns[0], y, Format("none: every lamp keeps its pass band beyond the next %.0f h", kSoonHours));
        y += kRowPitch;
    }
    return y + 4;
}

// What the chart leaves out or holds from before: a lamp change, tests with impossible hours.
std::string ChartNote(const LampSeries& s) {
    std::string note;
    if (const HistoryPoint* change = s.LampChange()) note = "new lamp since " + DateText(change->testTime);
    if (const int doubtful = s.Doubtful()) {
        if (!note.empty()) note += "; ";
        note += Format("%d test%s with impossible hours left out", doubtful, doubtful == 1 ? "" : "s");
    }
    return note;
}

// The chart spans the hours of the lamp in place now; an earlier lamp's tests show in gray
// where their hours fall within it, so the new lamp compares with the old at equal use.
void Chart(PdfDoc& doc, const LampSeries& s, float left, float top) {
    doc.textSize = kTextSize;
    doc.FittedText(left - 8, top + 3, SeriesTitle(s) + "   " + SlopeText(s) + " per 100 h", kCellWidth - 2);
    doc.textSize = kSmallSize;
    doc.FittedText(left - 8, top + 7, ForecastText(s), kCellWidth - 2);

    const Forecast* f = s.forecast ? &*s.forecast : nullptr;
    Range current;
    for (const HistoryPoint& p : s.points) {
        if (p.doubt.empty() && p.lamp == s.Newest().lamp) current.Take(p.hours);
    }
    // Every test's hours may be impossible: nothing to place.
    if (!(current.high >= current.low)) return;
    const double firstHours = current.low, lastHours = current.high;
    const double span = std::max(lastHours - firstHours, 100.0);
    const bool crossingDrawn = f && f->crossingHours && *f->crossingHours - lastHours <= kDrawnAhead * span;
    Range hours, values;
    hours.Take(firstHours);
    hours.Take(lastHours);
    double lineEnd = lastHours;
    if (crossingDrawn) {
        lineEnd = *f->crossingHours;
        hours.Take(lineEnd);
    }
    std::vector<const HistoryPoint*> shown;
    for (const HistoryPoint& p : s.points) {
        if (p.doubt.empty() && p.hours >= hours.low && p.hours <= hours.high) {
            shown.push_back(&p);
            values.Take(p.value);
        }
    }
    if (f) {
        values.Take(f->intercept + f->slope * f->firstHours);
        values.Take(f->intercept + f->slope * lineEnd);
    }
    // The limit the values head for, or the nearer one, so that the band shows.
    const double last = s.Newest().value;
    values.Take(f ? s.band.LimitToward(f->slope) : (last - s.band.low < s.band.high - last ? s.band.low : s.band.high));

    const ChartFrame frame{left, top + kChartTitleHeight, kChartWidth, kChartHeight};
    const ChartAxis xAxis = AxisOver(hours, "%.0f", -2.5f, 3);
    const ChartAxis yAxis = AxisOver(values, s.unit[0] == '%' ? "%5.1f" : "%4.0f", 8, -1);
    if (!Walkable(xAxis) || !Walkable(yAxis)) return;
    const auto mapY = [&](double v) {
        return frame.top + frame.height -
               frame.height * static_cast<float>((v - yAxis.minimum) / (yAxis.maximum - yAxis.minimum));
    };
    const auto mapX = [&](double h) {
        return frame.left + frame.width * static_cast<float>((h - xAxis.minimum) / (xAxis.maximum - xAxis.minimum));
    };
    // The pass band, cut to the chart.
    const double bandLow = std::max<double>(s.band.low, yAxis.minimum);
    const double bandHigh = std::min<double>(s.band.high, yAxis.maximum);
    if (bandHigh > bandLow)
        doc.FilledRectangle(frame.left, mapY(bandLow), frame.left + frame.width, mapY(bandHigh), kBandGray);
    doc.ChartAxes(frame, xAxis, yAxis);
    // Hundreds of tests shrink their marks; the fitted ones go on top, so none hides them.
    const float size = std::clamp(frame.width / static_cast<float>(std::max<std::size_t>(shown.size(), 1)),
                                  kSmallestPoint, kPointSize);
    for (const bool fitted : {false, true}) {
        for (const HistoryPoint* p : shown) {
            if (p->fitted != fitted) continue;
            // A test on an axis stays inside the frame.
            const float x = std::clamp(mapX(p->hours), frame.left + size / 2, frame.left + frame.width - size / 2);
            const float y = std::clamp(mapY(p->value), frame.top + size / 2, frame.top + frame.height - size / 2);
            doc.FilledRectangle(x - size / 2, y - size / 2, x + size / 2, y + size / 2, fitted ? 0 : kOtherPointGray);
        }
    }
    if (f) {
        const float from = static_cast<float>(f->firstHours), to = static_cast<float>(lineEnd);
        const float line[] = {static_cast<float>(f->intercept + f->slope * f->firstHours),
                              static_cast<float>(f->intercept + f->slope * lineEnd)};
        const float at[] = {from, to};
        doc.ChartCurve(at, line);
    }
    if (crossingDrawn) {
        const float x = mapX(*f->crossingHours);
        doc.Line(x, frame.top, x, frame.top + frame.height);
        // Left of the mark, in the corner the falling or rising line leaves free.
        const float y = f->slope < 0 ? frame.top + 3 : frame.top + frame.height - 4;
        doc.Text(x - 9, y, Format("%.0f h", *f->crossingHours));
        if (f->crossingTime) doc.Text(x - 13, y + 3, DateText(*f->crossingTime));
    }
    if (const std::string note = ChartNote(s); !note.empty()) {
        doc.FittedText(left - 8, frame.top + frame.height + 6.5f, note, kCellWidth - 2);
    }
}

}  // namespace

std::string LampHistoryFileName(const BoothHistory& booth) {
    std::int64_t newest = 0;
    for (const HistoryPoint& p : booth.series.front().points) newest = std::max(newest, p.testTime);
    std::string day = DateText(newest);
    day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
    return "ORB-LB Lamp History " + FileNameSerial(booth.serial) + " " + day + ".pdf";
}

void DrawLampHistory(PdfDoc& doc, const BoothHistory& booth, const std::string& programFolder) {
    float y = Summary(doc, booth, Header(doc, booth, programFolder));
    for (std::size_t i = 0; i < booth.series.size(); ++i) {
        const int column = static_cast<int>(i % kChartColumns);
        if (column == 0 && i > 0) y += kCellHeight;
        if (column == 0 && y + kCellHeight > kPageBottom) {
            doc.NewPage();
            y = kPageTop;
        }
        Chart(doc, booth.series[i], kChartLeft + kCellWidth * column, y);
    }
    doc.textSize = kTextSize;
}

std::string SaveLampHistoryPdf(const BoothHistory& booth, const std::string& programFolder) {
    std::string path = DataFilePath(programFolder, kPdfReportsFolder, LampHistoryFileName(booth));
    PdfDoc doc;
    DrawLampHistory(doc, booth, programFolder);
    doc.Save(path);
    return path;
}
