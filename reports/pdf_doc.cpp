/*
 * PdfDoc wraps one libharu document with a current page and one Helvetica font, taking every
 * coordinate in millimetres from the page's top-left corner and turning it into points with y
 * flipped. When the document cannot be created, each drawing call returns without drawing and Save
 * throws. ChartAxes stores a chart's frame and axes, and ChartCurve maps its values through those
 * stored ones, so it must follow the ChartAxes call of the same chart. Save takes the finished
 * bytes from the library's memory stream, frees the document and then writes the file, so nothing
 * drawn after Save appears anywhere.
 */
#include "reports/pdf_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/platform.h"

namespace {

// The logo reader expects a fixed header of this size followed by exactly width * height pixels of
// three bytes each.
constexpr std::size_t kBmpHeaderSize = 54;
constexpr int kBytesPerPixel = 3;
constexpr float kThickLine = 1.0f;
constexpr float kThinLine = 0.1f;

// Inner grid lines are thin, the two borders thick. The walking value drifts by float steps,
// hence the tolerance on the upper border.
float GridLineWidth(float v, const ChartAxis& axis) {
    // For an axis 0 to 100 with step 25, v = 0 and v = 100 draw thick and 25, 50 and 75 draw thin.
    // A walked 99.99 still counts as the border because it is not below 100 - 24.975.
    return axis.minimum < v && v < axis.maximum - axis.step * 0.999f ? kThinLine : kThickLine;
}

}  // namespace

PdfDoc::PdfDoc() {
    // On failure document_ stays null, which every method checks before touching the page.
    document_ = HPDF_New(nullptr, nullptr);
    if (!document_) {
        std::fputs("error: cannot create PdfDoc object\n", stdout);
        return;
    }
    HPDF_SetCompressionMode(document_, HPDF_COMP_ALL);
    font_ = HPDF_GetFont(document_, "Helvetica", nullptr);
    page_ = HPDF_AddPage(document_);
    HPDF_Page_SetFontAndSize(page_, font_, textSize);
}

PdfDoc::~PdfDoc() { Release(); }

void PdfDoc::Release() {
    if (document_) HPDF_Free(document_);
    document_ = nullptr;
    font_ = nullptr;
    page_ = nullptr;
}

float PdfDoc::X(float mm) const { return mm * kPointsPerMm; }

// Page height minus the offset: y = 0 mm is the top edge of the page.
float PdfDoc::Y(float mm) const { return HPDF_Page_GetHeight(page_) - mm * kPointsPerMm; }

void PdfDoc::Text(float x, float y, const std::string& text) {
    if (!document_) return;
    HPDF_Page_BeginText(page_);
    // The size is set for each text, so a change to textSize since the last call takes effect
    // here.
    HPDF_Page_SetFontAndSize(page_, font_, textSize);
    HPDF_Page_TextOut(page_, X(x), Y(y), text.c_str());
    HPDF_Page_EndText(page_);
}

void PdfDoc::FittedText(float x, float y, const std::string& text, float maxWidth) {
    if (!document_) return;
    const float size = textSize;
    const float limit = maxWidth * kPointsPerMm;
    HPDF_Page_SetFontAndSize(page_, font_, size);
    const float width = HPDF_Page_TextWidth(page_, text.c_str());
    // The size shrinks in proportion to the overflow: 200 pt of text against a 150 pt limit at
    // size 8 gives 6, but never less than kMinFittedSize. Text still too wide at that floor loses
    // letters from its end below.
    textSize = width > limit ? std::max(kMinFittedSize, size * limit / width) : size;
    HPDF_Page_SetFontAndSize(page_, font_, textSize);
    // The tolerance keeps a text that was set smaller to fit exactly from losing its last letter.
    constexpr float kTolerance = 0.01f;
    std::string shown = text;
    while (!shown.empty() && HPDF_Page_TextWidth(page_, shown.c_str()) > limit + kTolerance) shown.pop_back();
    Text(x, y, shown);
    // Restoring the caller's size means the shrink applies to this text only.
    textSize = size;
}

void PdfDoc::FormattedReal(float x, float y, float value, const char* format) {
    Text(x, y, Format(format, static_cast<double>(value)));
}

void PdfDoc::FormattedInt(float x, float y, int value, const char* format) { Text(x, y, Format(format, value)); }

void PdfDoc::Line(float x1, float y1, float x2, float y2) {
    // libharu writes a non-finite coordinate as garbage that ends the page's content stream
    // there: everything drawn after it would vanish from the page.
    const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
    if (!document_ || !finite) return;
    HPDF_Page_MoveTo(page_, X(x1), Y(y1));
    HPDF_Page_LineTo(page_, X(x2), Y(y2));
    HPDF_Page_Stroke(page_);
}

void PdfDoc::Rectangle(float x1, float y1, float x2, float y2) {
    Line(x1, y1, x2, y1);
    Line(x1, y2, x2, y2);
    Line(x1, y1, x1, y2);
    Line(x2, y1, x2, y2);
}

void PdfDoc::FilledRectangle(float x1, float y1, float x2, float y2, float gray) {
    const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
    if (!document_ || !finite) return;
    HPDF_Page_SetGrayFill(page_, gray);
    // libharu takes the lower-left corner and a positive width and height. The larger y in mm is
    // the lower edge, so the corners may come in either order.
    HPDF_Page_Rectangle(page_, X(std::min(x1, x2)), Y(std::max(y1, y2)), std::abs(x2 - x1) * kPointsPerMm,
                        std::abs(y2 - y1) * kPointsPerMm);
    HPDF_Page_Fill(page_);
    // Text is drawn with the fill colour.
    HPDF_Page_SetGrayFill(page_, 0);
}

void PdfDoc::NewPage() {
    if (!document_) return;
    // Later drawing goes to the new page only; earlier pages cannot be drawn on again.
    page_ = HPDF_AddPage(document_);
    HPDF_Page_SetFontAndSize(page_, font_, textSize);
}

void PdfDoc::Image(const std::string& path, int widthPx, int heightPx, float x, float y, float widthMm) {
    if (!document_ || widthPx <= 0 || heightPx <= 0) return;
    std::ifstream file(platform::FilePath(path), std::ios::binary);
    if (!file) return;
    const std::size_t pixelBytes = static_cast<std::size_t>(widthPx) * heightPx * kBytesPerPixel;
    std::vector<std::uint8_t> bytes(kBmpHeaderSize + pixelBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than header plus pixels is left out silently, and the page goes on without
    // the image.
    if (static_cast<std::size_t>(file.gcount()) != bytes.size()) return;

    std::uint8_t* pixels = bytes.data() + kBmpHeaderSize;
    // BMP stores each pixel as blue, green, red; the raw loader wants red, green, blue.
    for (std::size_t i = 0; i < pixelBytes; i += kBytesPerPixel) std::swap(pixels[i], pixels[i + 2]);
    HPDF_Image image = HPDF_LoadRawImageFromMem(document_, pixels, widthPx, heightPx, HPDF_CS_DEVICE_RGB, 8);
    if (!image) return;
    const float heightMm = heightPx * widthMm / widthPx;
    // A negative height hangs the picture down from y and turns the BMP's bottom-up rows upright.
    HPDF_Page_DrawImage(page_, image, X(x), Y(y), widthMm * kPointsPerMm, -heightMm * kPointsPerMm);
}

void PdfDoc::ChartAxes(const ChartFrame& frame, const ChartAxis& xAxis, const ChartAxis& yAxis) {
    // These are stored even without a document, so ChartCurve always maps through the latest
    // chart.
    chart_ = frame;
    chartX_ = xAxis;
    chartY_ = yAxis;
    if (!document_) return;
    // A step that does not advance would never reach the end of the axis.
    if (!(xAxis.minimum > xAxis.maximum) && xAxis.step > 0) {
        // The walk includes the maximum, so both borders get a line and a label.
        for (float v = xAxis.minimum; !(v > xAxis.maximum); v += xAxis.step) {
            HPDF_Page_SetLineWidth(page_, GridLineWidth(v, xAxis));
            const float x = frame.left + (v - xAxis.minimum) / (xAxis.maximum - xAxis.minimum) * frame.width;
            Line(x, frame.top, x, frame.top + frame.height);
            FormattedReal(x + xAxis.labelDx, frame.top + frame.height + xAxis.labelDy, v, xAxis.labelFormat);
        }
    }
    if (yAxis.minimum > yAxis.maximum || !(yAxis.step > 0)) return;
    for (float v = yAxis.minimum; !(v > yAxis.maximum); v += yAxis.step) {
        HPDF_Page_SetLineWidth(page_, GridLineWidth(v, yAxis));
        const float y = frame.top + frame.height - (v - yAxis.minimum) / (yAxis.maximum - yAxis.minimum) * frame.height;
        Line(frame.left, y, frame.left + frame.width, y);
        FormattedReal(frame.left - yAxis.labelDx, y - yAxis.labelDy, v, yAxis.labelFormat);
    }
}

void PdfDoc::ChartCurve(std::span<const float> x, std::span<const float> y) {
    const auto mapX = [this](float v) {
        // An axis whose minimum equals its maximum divides by zero here. The non-finite
        // coordinates that result are dropped by Line.
        return chart_.left + chart_.width * (v - chartX_.minimum) / (chartX_.maximum - chartX_.minimum);
    };
    const auto mapY = [this](float v) {
        return chart_.top + chart_.height - chart_.height * (v - chartY_.minimum) / (chartY_.maximum - chartY_.minimum);
    };
    const std::size_t n = std::min(x.size(), y.size());
    // Consecutive points are joined by straight lines; fewer than two points draw nothing.
    for (std::size_t i = 0; i + 1 < n; ++i) Line(mapX(x[i]), mapY(y[i]), mapX(x[i + 1]), mapY(y[i + 1]));
}

namespace {

// The document's bytes, taken from the library rather than written by it: its own file calls take
// no file name beyond the Windows code page.
std::vector<std::uint8_t> DocumentBytes(HPDF_Doc document) {
    if (HPDF_SaveToStream(document) != HPDF_OK) return {};
    std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(document));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    // The stream is rewound so the read below starts at its first byte.
    HPDF_ResetStream(document);
    const HPDF_STATUS read = HPDF_ReadFromStream(document, bytes.data(), &size);
    // End of stream is accepted because reading the whole stream may report it; any short read
    // gives no bytes.
    if ((read != HPDF_OK && read != HPDF_STREAM_EOF) || size != bytes.size()) return {};
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked because buffered data written at close can fail there too.
    return std::fclose(file) == 0 && written;
}

}  // namespace

void PdfDoc::Save(const std::string& path) {
    const std::vector<std::uint8_t> bytes = document_ ? DocumentBytes(document_) : std::vector<std::uint8_t>{};
    // The document is freed whether or not the write succeeds, so a PdfDoc is saved once.
    Release();
    if (bytes.empty() || !WriteFile(path, bytes)) throw DeviceError(ErrorKind::File, "could not save \r\n" + path);
}
