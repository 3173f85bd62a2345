#pragma once

#include <span>
#include <string>

#include "hpdf.h"

// A chart's place on the page, in millimetres from the top-left corner.
struct ChartFrame {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// One axis of a chart: its range and grid step in data units, and where its labels go.
struct ChartAxis {
    const char* labelFormat = "%4.0f";
    float labelDx = 0;  // mm; x labels: right of the grid line; y labels: left of the chart
    float labelDy = 0;  // mm; x labels: below the chart; y labels: above the grid line
    float minimum = 0;
    float maximum = 0;
    float step = 1;
};

// The reports' PDF writer over libharu. Positions are millimetres from the current page's
// top-left corner, text y is the baseline, text sizes are points. Pages are A4 portrait.
class PdfDoc {
public:
    static constexpr float kPointsPerMm = 2.8346457f;  // 72 / 25.4
    static constexpr float kMinFittedSize = 7;

    PdfDoc();
    PdfDoc(const PdfDoc&) = delete;
    PdfDoc& operator=(const PdfDoc&) = delete;
    // Releases a document that was never saved, so a report that fails half-way leaks nothing.
    ~PdfDoc();

    // The size of every following text, in points.
    float textSize = 16;

    void Text(float x, float y, const std::string& text);
    // A text that must end before maxWidth mm from x, where the next column starts: a longer
    // one is set smaller, down to kMinFittedSize, and only beyond that is cut short.
    void FittedText(float x, float y, const std::string& text, float maxWidth);
    void FormattedReal(float x, float y, float value, const char* format);
    void FormattedInt(float x, float y, int value, const char* format);
    // Lines take the width left by the last chart axes (1.0 before any). A line with a
    // non-finite end is not drawn.
    void Line(float x1, float y1, float x2, float y2);
    void Rectangle(float x1, float y1, float x2, float y2);
    // A rectangle filled with a grey from 0 (black) to 1 (white), without an outline.
    void FilledRectangle(float x1, float y1, float x2, float y2, float gray);
    // A 24-bit BMP with a 54-byte header and unpadded rows, hung from its top-left corner
    // at (x, y) and scaled to widthMm. A file that is missing or shorter than it should be
    // leaves the place empty.
    void Image(const std::string& path, int widthPx, int heightPx, float x, float y, float widthMm);
    // Draws the grid with labels and keeps the frame and ranges for the curves that follow.
    void ChartAxes(const ChartFrame& frame, const ChartAxis& xAxis, const ChartAxis& yAxis);
    // The polyline through the points in the last chart's frame; nothing is clipped, and a
    // segment with a non-finite end is left out.
    void ChartCurve(std::span<const float> x, std::span<const float> y);
    // Everything drawn from here on goes to a new page after the others.
    void NewPage();
    // Writes the file and releases the document; a file that could not be written raises DeviceError.
    void Save(const std::string& path);

private:
    float X(float mm) const;
    float Y(float mm) const;
    void Release();

    HPDF_Doc document_ = nullptr;
    HPDF_Font font_ = nullptr;
    HPDF_Page page_ = nullptr;
    ChartFrame chart_;
    ChartAxis chartX_;
    ChartAxis chartY_;
};
