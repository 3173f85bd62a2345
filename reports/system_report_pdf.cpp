/*
 * Lays out the PDF system report of one lamp test on a single page, with each section at fixed
 * millimetre positions. Each of the three dimmer tables is paired with a chart to its right.
 * SaveSystemReportPdf reads the results and firmware ID from the device, DrawSystemReport draws
 * the sections in turn, and PdfDoc::Save writes the file. The sections share the document's
 * textSize: Header leaves it at kTextSize for every later table, and DimmerChart switches to
 * kChartLabelSize only for its axes and then restores kTextSize.
 */
#include "reports/system_report_pdf.h"

#include <array>

#include "device/data_folder.h"
#include "device/text_format.h"
#include "reports/booth_vocabulary.h"
#include "reports/record_rules.h"
#include "reports/report_folders.h"

namespace {

constexpr float kTitleSize = 16;
constexpr float kTextSize = 8;
constexpr float kChartLabelSize = 6;
constexpr float kRowPitch = 3;      // mm between table rows
// Worked example: FL-UV (k = 3) has its front column at 35 + 66 = 101 mm and its rear column at
// 112 mm, both inside the 130 mm rule that ends each table heading.
constexpr float kFrontColumn = 35;  // mm; FL lamp k's front value at 35 + 22k, rear at 46 + 22k
constexpr float kRearColumn = 46;
constexpr float kLampPitch = 22;
// The charts span x 150 to 200 mm, to the right of the tables, which end at 130 mm.
constexpr float kChartLeft = 150;
constexpr float kChartWidth = 50;
constexpr float kChartHeight = 45;

float FrontColumn(int flLamp) { return kFrontColumn + kLampPitch * flLamp; }
float RearColumn(int flLamp) { return kRearColumn + kLampPitch * flLamp; }

// The title of a dimmer table, its rule and its column heads; the unit differs per table.
void DimmerTableHead(PdfDoc& doc, float titleY, const char* title, const std::array<const char*, kFlLamps>& heads) {
    doc.Text(20, titleY, title);
    doc.Line(20, titleY + 1, 130, titleY + 1);
    // Column heads sit 4 mm below the title baseline. Each lamp's head stands over its front
    // column only; there is no separate rear head.
    doc.Text(20, titleY + 4, "dimVolt");
    for (int k = 0; k < kFlLamps; ++k) doc.Text(FrontColumn(k), titleY + 4, heads[k]);
}

// The chart to the right of a dimmer table: one curve per FL lamp through the means of
// front and rear against the step voltage.
void DimmerChart(PdfDoc& doc, float top, float yMaximum, float yStep,
                 const std::array<DimmerSeries, kFlLamps>& series) {
    doc.textSize = kChartLabelSize;
    const ChartAxis xAxis{"%4.0f", -2.5f, 2.7f, 0, 11, 1};
    // The x axis spans 0 to 11 in steps of 1. The y axis spans 0 to yMaximum in steps of yStep, so
    // the caller's pair fixes the grid: 20000 and 2000 give ten rows.
    const ChartAxis yAxis{"%4.0f", 6.5f, -1, 0, yMaximum, yStep};
    // Every caller puts the frame's top 5 mm above its table title (78 against 83), and the frame
    // is 45 mm tall.
    doc.ChartAxes({kChartLeft, top, kChartWidth, kChartHeight}, xAxis, yAxis);
    for (const DimmerSeries& lamp : series) {
        std::array<float, kDimSteps> mean{};
        // Front and rear are averaged per step, so each lamp gets one curve. A lamp whose series
        // was scaled to 0 draws a flat line along the x axis.
        for (int s = 0; s < kDimSteps; ++s) mean[s] = (lamp.front[s] + lamp.rear[s]) / 2;
        doc.ChartCurve(DimVoltSteps, mean);
    }
    // Restored here because the tables drawn after a chart are set in kTextSize.
    doc.textSize = kTextSize;
}

// One dimmer table's rows: the step voltage, then front and rear of each FL lamp.
void DimmerRows(PdfDoc& doc, float firstY, const char* format, const std::array<DimmerSeries, kFlLamps>& series) {
    for (int s = 0; s < kDimSteps; ++s) {
        const float y = firstY + kRowPitch * s;
        doc.FormattedReal(20, y, DimVoltSteps[s], "%5.1f");
        for (int k = 0; k < kFlLamps; ++k) {
            doc.FormattedReal(FrontColumn(k), y, series[k].front[s], format);
            doc.FormattedReal(RearColumn(k), y, series[k].rear[s], format);
        }
    }
}

void Header(PdfDoc& doc, const LampTestResults& r, const std::string& firmwareId) {
    doc.Rectangle(45, 4, 100, 12);
    doc.textSize = kTitleSize;
    doc.Text(50, 10, "System Report");
    // Set back to kTextSize here and not again by any later section. Header must therefore be
    // drawn first, since the document's own default is 16 points.
    doc.textSize = kTextSize;
    const std::array<std::array<std::string, 2>, 8> rows = {{
        {"Report date:", BoothDateText(r.testTime)},
        {"Calibration date:", BoothDateText(r.calibrationTime)},
        {"ORB-LB serial number:", SerialText(r.serialNumber)},
        {"Power module serial number:", SerialText(r.powerModuleSerial)},
        {"Attenuator output level:", AttenuatorName(r.attenuatorIndex)},
        {"Filter:", FilterName(r.filterIndex)},
        {"Mains line volt with DL:", Format("%d", r.lineVoltage) + " V"},
        // Which booth wrote the report: a virtual one says so here.
        {"ORB-LB firmware ID:", firmwareId},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows start at 21 mm and step 3 mm, so the eighth row, the firmware ID, sits at 42 mm,
        // above the statistic title at 47.
        const float y = 21 + kRowPitch * i;
        doc.Text(20, y, rows[i][0]);
        doc.Text(60, y, rows[i][1]);
    }
}

void LampStatisticTable(PdfDoc& doc, const LampTestResults& r) {
    doc.Text(40, 47, "lamp statistic");
    doc.Line(20, 48, 130, 48);
    doc.Text(20, 51, "lamp");
    doc.Text(40, 51, "hours");
    doc.Text(70, 51, "cycles");
    for (int g = 0; g < kLampGroups; ++g) {
        const float y = 55 + kRowPitch * g;
        doc.Text(20, y, LampGroupNames[g]);
        doc.FormattedReal(40, y, r.operatingHours[g], "%5.1f");
        doc.FormattedInt(70, y, r.operatingCycles[g], "%d");
    }
}

void SensorTable(PdfDoc& doc, const LampTestResults& r) {
    DimmerTableHead(doc, 83, "dimmer characteristic for light to frequency sensors",
                    {"FL1 [Hz]", "FL2 [Hz]", "FL3 [Hz]", "FL-UV [Hz]"});
    std::array<DimmerSeries, kFlLamps> readings{};
    // The raw frequencies are printed as integers and copied, unscaled, into float series for the
    // chart.
    for (int s = 0; s < kDimSteps; ++s) {
        const float y = 91 + kRowPitch * s;
        doc.FormattedReal(20, y, DimVoltSteps[s], "%5.1f");
        for (int k = 0; k < kFlLamps; ++k) {
            const DimmerReading& reading = r.dimmerCharacteristic[k][s];
            doc.FormattedInt(FrontColumn(k), y, reading.front, "%d");
            doc.FormattedInt(RearColumn(k), y, reading.rear, "%d");
            readings[k].front[s] = reading.front;
            readings[k].rear[s] = reading.rear;
        }
    }
    // The chart runs from 0 to 20000 Hz. Curves are not clipped, so a mean above that limit is
    // drawn beyond the frame's top.
    DimmerChart(doc, 78, 20000, 2000, readings);
}

void RelativeOutputTable(PdfDoc& doc, const LampTestResults& r) {
    DimmerTableHead(doc, 139, "dimmer characteristic for relative output power",
                    {"FL1 [%]", "FL2 [%]", "FL3 [%]", "FL-UV [%]"});
    std::array<DimmerSeries, kFlLamps> relative{};
    // Under the 100 Hz floor of kPdfMinReferenceHz, a side whose step-0 reading is no more than
    // that shows zeros.
    for (int k = 0; k < kFlLamps; ++k) relative[k] = RelativeOutputPower(r, k, kPdfMinReferenceHz);
    DimmerRows(doc, 147, "%4.1f", relative);
    doc.Text(20, 180, "result:");
    for (int k = 0; k < kFlLamps; ++k) {
        // DimmerRangePasses judges the mean of front and rear, so a single verdict is printed
        // under both columns.
        const char* verdict = Verdict(DimmerRangePasses(relative[k]));
        doc.Text(FrontColumn(k), 180, verdict);
        doc.Text(RearColumn(k), 180, verdict);
    }
    // The chart runs from 0 to 160 percent in steps of 20.
    DimmerChart(doc, 134, 160, 20, relative);
}

void LightOutputTable(PdfDoc& doc, const LampTestResults& r) {
    DimmerTableHead(doc, 194, "dimmer characteristic for lux output",
                    {"FL1 [lux]", "FL2 [lux]", "FL3 [lux]", "FL-UV [uW/cm^2]"});
    std::array<DimmerSeries, kFlLamps> light{};
    // Each side's step-0 reading maps to that lamp's measured front or rear brightness. This table
    // has no result row, and its chart runs from 0 to 3000 in steps of 500.
    for (int k = 0; k < kFlLamps; ++k) light[k] = LightOutput(r, k, kPdfMinReferenceHz);
    DimmerRows(doc, 202, "%4.0f", light);
    DimmerChart(doc, 189, 3000, 500, light);
}

void TungstenTable(PdfDoc& doc, const LampTestResults& r) {
    doc.Text(20, 246, "tungsten lamp properties");
    doc.Line(20, 247, 130, 247);
    doc.Text(20, 249, "lamp");
    doc.Text(35, 249, "brightness");
    doc.Text(50, 249, "pwr");
    doc.Text(65, 249, "relative");
    doc.Text(80, 249, "result");
    for (int t = 0; t < kTungstenLamps; ++t) {
        const TungstenLampProperty& lamp = r.tungstenLampProperties[t];
        const float y = 253 + kRowPitch * t;
        doc.Text(20, y, TungstenLampNames[t]);
        doc.FormattedReal(35, y, lamp.brightness, "%5.0f lux");
        doc.FormattedReal(50, y, lamp.power, "%5.1f W");
        // %% prints a literal percent sign after the value.
        doc.FormattedReal(65, y, lamp.relativePower, "%5.1f %%");
        // The tungsten band excludes its bounds, so exactly 95 or 105 percent prints fail.
        doc.Text(80, y, Verdict(TungstenLampPasses(lamp)));
    }
}

void FlLampTable(PdfDoc& doc, const LampTestResults& r) {
    doc.Text(20, 272, "FL lamp");
    doc.Text(40, 272, "front");
    doc.Text(60, 272, "rear");
    doc.Text(80, 272, "front");
    doc.Text(100, 272, "rear");
    doc.Text(120, 272, "result");
    doc.Line(20, 273, 130, 273);
    for (int k = 0; k < kFlLamps; ++k) {
        const FlLampProperty& lamp = r.flLampProperties[k];
        const float y = 276 + kRowPitch * k;
        if (k == kFlUltraviolet) {
            // The booth measures UV in microwatts per square centimetre; the table shows W/m2.
            doc.Text(20, y, "FL-UV");
            // Worked example: 250 microwatts per square centimetre times 0.01 prints as 2.50 W/m2.
            doc.FormattedReal(40, y, lamp.brightnessFront * 0.01f, "%5.2f W/m2");
            doc.FormattedReal(60, y, lamp.brightnessRear * 0.01f, "%5.2f W/m2");
        } else {
            // k + 1 numbers the other lamps FL1 to FL3.
            doc.FormattedInt(20, y, k + 1, "FL%d");
            doc.FormattedReal(40, y, lamp.brightnessFront, "%5.0f lux");
            doc.FormattedReal(60, y, lamp.brightnessRear, "%5.0f lux");
        }
        doc.FormattedReal(80, y, lamp.percentFront, "%5.1f %%");
        doc.FormattedReal(100, y, lamp.percentRear, "%5.1f %%");
        // FL-UV is judged on the two percent columns alone, because FlLampPasses skips its
        // brightness.
        doc.Text(120, y, Verdict(FlLampPasses(k, lamp)));
    }
}

}  // namespace

std::string SystemReportFileName(const LampTestResults& results) { return SystemReportName(results) + ".pdf"; }

void DrawSystemReport(PdfDoc& doc, const LampTestResults& results, const std::string& firmwareId,
                      const std::string& programFolder) {
    Header(doc, results, firmwareId);
    LampStatisticTable(doc, results);
    SensorTable(doc, results);
    RelativeOutputTable(doc, results);
    LightOutputTable(doc, results);
    TungstenTable(doc, results);
    FlLampTable(doc, results);
    // The maker logo, 200 by 79 px scaled to 30 mm wide, spans x 170 to 200 mm and about 11.9 mm
    // down from y 22 (30 * 79 / 200).
    doc.Image(LogoPath(programFolder, kMakerLogoFile), kMakerLogoWidth, kMakerLogoHeight, 170, 22, 30);
    // The product logo, 80 mm wide from x 120, ends at 200 mm and is about 13.9 mm tall (80 * 52 /
    // 300), which places it above the maker logo.
    doc.Image(LogoPath(programFolder, kProductLogoFile), kProductLogoWidth, kProductLogoHeight, 120, 2, 80);
}

std::string SaveSystemReportPdf(CBoothDevice& device, const std::string& programFolder) {
    LampTestResults results;
    device.GetLampTestResults(results);
    const std::string firmwareId = device.GetFirmwareID();
    // The path is built before drawing. If Save fails, DeviceError leaves this function and the
    // PdfDoc destructor releases the unsaved document.
    std::string path = DataFilePath(programFolder, kPdfReportsFolder, SystemReportFileName(results));
    PdfDoc doc;
    DrawSystemReport(doc, results, firmwareId, programFolder);
    doc.Save(path);
    return path;
}
