/*
 * Tests PdfDoc by drawing on it, saving it into a fresh temporary folder and reading the file
 * back. qpdf expands the file into content-stream lines, and pdftotext supplies the words with
 * their boxes. Each test compares the operands it finds with millimetre positions. Those positions
 * are turned into points and measured down from the page's top edge. Saved must come after all
 * drawing, because every reading helper works on the written file.
 */
#include "reports/pdf_doc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/reports/pdf_reading.h"
#include "tests/support/failure_of.h"
#include "tests/support/temp_folder.h"

namespace {

// For example 20 mm is 20 × 2.8346 = 56.69 points.
constexpr double kPt = 72 / 25.4;    // points per millimetre
// A distance y in millimetres from the top becomes kPageHeight - y * kPt points from the bottom,
// so 21 mm gives 841 - 59.53 = 781.47.
constexpr double kPageHeight = 841;  // libharu's default A4 page, as it writes it
constexpr double kTolerance = 0.01;  // points; libharu writes five decimals

// A document drawn by the test and saved into its own folder.
class PdfDocTest : public testing::Test {
protected:
    // Saves whatever has been drawn so far to the same doc.pdf each time, so a second call
    // overwrites the first file.
    std::string Saved() {
        const std::string path = folder.path() + "doc.pdf";
        doc.Save(path);
        return path;
    }
    // A 24-bit BMP of the given size: a 54-byte header of zeros, then the pixels.
    std::string Bmp(const std::string& name, int width, int height, std::size_t cutShort = 0,
                    std::vector<std::uint8_t> firstPixels = {}) {
        // The size is 54 + width × height × 3 bytes, less cutShort: 300 × 52 gives 46854, and
        // cutShort 1 leaves the file one byte short of its pixels. firstPixels must fit in the
        // pixel bytes, since it is copied from offset 54 without a check.
        std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(width) * height * 3 - cutShort, 0x80);
        std::copy(firstPixels.begin(), firstPixels.end(), bytes.begin() + 54);
        const std::string path = folder.path() + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    TempFolder folder;
    PdfDoc doc;
};

// ASSERT_EQ only leaves this helper, so the test goes on; the size check still stops any
// out-of-range indexing below.
void ExpectPoints(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], kTolerance) << "operand " << i;
}

TEST_F(PdfDocTest, TextsStandOnTheirBaselineInMillimetresFromTheTopLeft) {
    doc.textSize = 8;
    doc.Text(20, 21, "Report");
    doc.textSize = 12;
    // The value 0.5 is written with "%5.1f", which pads it to five characters: "  0.5".
    doc.FormattedReal(100, 200.5f, 0.5f, "%5.1f");
    // "%04d " turns 42 into "0042 ", and the trailing blank must reach the PDF.
    doc.FormattedInt(10, 290, 42, "%04d ");
    const auto lines = PdfContentLines(Saved());

    // The Td positions come out in drawing order, one for each text call.
    const auto positions = PdfOperands(lines, "Td");
    ASSERT_EQ(positions.size(), 3u);
    ExpectPoints(positions[0], {20 * kPt, kPageHeight - 21 * kPt});
    ExpectPoints(positions[1], {100 * kPt, kPageHeight - 200.5 * kPt});
    ExpectPoints(positions[2], {10 * kPt, kPageHeight - 290 * kPt});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/F1 8 Tf"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/F1 12 Tf"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(  0.5) Tj"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(0042 ) Tj"), lines.end());
}

TEST_F(PdfDocTest, TextReadsBackWhereItWasPlaced) {
    doc.textSize = 8;
    doc.Text(20, 21, "Report");
    const auto words = PdfWords(Saved());
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, "Report");
    EXPECT_NEAR(words[0].xMin, 20 * kPt, 0.05);
    // Helvetica's descender reaches 0.207 of the size below the baseline.
    EXPECT_NEAR(words[0].yMax - 0.207 * 8, 21 * kPt, 0.05);
}

// The four numbers are left, top, right and bottom in millimetres. The test expects four separate
// stroked lines, each with its own m, l and S, rather than one closed path.
TEST_F(PdfDocTest, RectangleIsFourLinesTopBottomLeftRight) {
    doc.Rectangle(45, 4, 100, 12);
    const auto lines = PdfContentLines(Saved());
    const auto moves = PdfOperands(lines, "m");
    const auto draws = PdfOperands(lines, "l");
    ASSERT_EQ(moves.size(), 4u);
    ASSERT_EQ(draws.size(), 4u);
    // For example top = 841 - 4 × 2.8346 = 829.66 points.
    const double left = 45 * kPt, right = 100 * kPt, top = kPageHeight - 4 * kPt, bottom = kPageHeight - 12 * kPt;
    ExpectPoints(moves[0], {left, top});
    ExpectPoints(draws[0], {right, top});
    ExpectPoints(moves[1], {left, bottom});
    ExpectPoints(draws[1], {right, bottom});
    ExpectPoints(moves[2], {left, top});
    ExpectPoints(draws[2], {left, bottom});
    ExpectPoints(moves[3], {right, top});
    ExpectPoints(draws[3], {right, bottom});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "S"), 4);
}

// The fill is the text's colour too: a shaded band must not leave the next text grey.
TEST_F(PdfDocTest, FilledRectangleSpansItsCornersInAnyOrderAndLeavesTextBlack) {
    // The corners are given as (100, 40) and (20, 10), so the x values are reversed. The re
    // operator must still start at the lower-left corner, which is 20 mm across and 40 mm down,
    // with a positive size of 80 × 30 mm.
    doc.FilledRectangle(100, 40, 20, 10, 0.85f);
    doc.Text(20, 50, "after");
    const auto lines = PdfContentLines(Saved());
    const auto rectangles = PdfOperands(lines, "re");
    ASSERT_EQ(rectangles.size(), 1u);
    ExpectPoints(rectangles[0], {20 * kPt, kPageHeight - 40 * kPt, 80 * kPt, 30 * kPt});
    // Two gray settings are expected: 0.85 for the band, then 0 again before the text is drawn.
    const auto grays = PdfOperands(lines, "g");
    ASSERT_EQ(grays.size(), 2u);
    EXPECT_NEAR(grays[0][0], 0.85, 1e-6);
    EXPECT_EQ(grays[1][0], 0);
    // If "f" were missing, find would return end and the comparison would fail, so this also
    // checks that the fill exists.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "f"), std::find(lines.begin(), lines.end(), "BT"));
}

TEST_F(PdfDocTest, EachNewPageTakesWhatFollows) {
    doc.Text(20, 21, "first");
    doc.NewPage();
    doc.Text(20, 21, "second");
    const std::string path = Saved();
    // Only page 2 is extracted, and tr strips the form feed and the newline, so the output must be
    // exactly "second".
    EXPECT_EQ(HostShellOutput("pdftotext -f 2 -l 2 " + HostShellWord(path) + " - | tr -d '\\f\\n'"), "second");
    // PdfWords reads page 1 only, so exactly one word means "second" did not spill onto the first
    // page.
    EXPECT_EQ(PdfWords(path).size(), 1u) << "the first page keeps its own text";
}

TEST_F(PdfDocTest, ImageHangsFromItsCornerWithHeightInProportion) {
    // The arguments are the file, its pixel width and height, the left and top corner in mm, and
    // the width in mm. The height follows from the pixel ratio: 80 × 52 / 300 = 13.87 mm.
    doc.Image(Bmp("wide.bmp", 300, 52), 300, 52, 120, 2, 80);
    doc.Image(Bmp("tall.bmp", 200, 79), 200, 79, 170, 22, 30);
    // The cm operands are a b c d e f. Here a and d scale the image, and e and f place the
    // top-left corner.
    const auto placements = PdfOperands(PdfContentLines(Saved()), "cm");
    ASSERT_EQ(placements.size(), 2u);
    // 80 mm wide: 13.87 mm high; 30 mm wide: 11.85 mm high; negative, so the picture hangs down.
    ExpectPoints(placements[0], {80 * kPt, 0, 0, -80 * 52 / 300.0 * kPt, 120 * kPt, kPageHeight - 2 * kPt});
    ExpectPoints(placements[1], {30 * kPt, 0, 0, -30 * 79 / 200.0 * kPt, 170 * kPt, kPageHeight - 22 * kPt});
    // These two checks tie the rounded figures in the comment above to the exact ratios.
    EXPECT_NEAR(80 * 52 / 300.0, 13.87, 0.005);
    EXPECT_NEAR(30 * 79 / 200.0, 11.85, 0.005);
}

TEST_F(PdfDocTest, ImagePixelsTurnFromBlueGreenRedToRedGreenBlue) {
    // Only the first two pixels are set, with the bytes 01 02 03 and 0A 0B 0C; the rest keep the
    // 0x80 fill.
    doc.Image(Bmp("pixels.bmp", 4, 1, 0, {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C}), 4, 1, 0, 0, 10);
    const std::string path = Saved();
    // libharu numbers the first image object 8.
    const std::string plain = HostShellOutput("qpdf --show-object=8 --filtered-stream-data " + HostShellWord(path));
    // This check guards the substr below against output that is too short.
    ASSERT_GE(plain.size(), 6u);
    EXPECT_EQ(plain.substr(0, 6), std::string("\x03\x02\x01\x0C\x0B\x0A"));
}

TEST_F(PdfDocTest, MissingOrShortImageLeavesItsPlaceEmpty) {
    // One image file does not exist and the other is one byte short. Neither may produce a
    // placement, yet the document must still save.
    doc.Image(folder.path() + "absent.bmp", 300, 52, 120, 2, 80);
    doc.Image(Bmp("short.bmp", 300, 52, 1), 300, 52, 120, 2, 80);
    const std::string path = Saved();
    const auto lines = PdfContentLines(path);
    EXPECT_TRUE(PdfOperands(lines, "cm").empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/X1 Do"), 0);
}

TEST_F(PdfDocTest, AxisWalkDrawsThickBordersAndThinInnerLines) {
    doc.textSize = 6;
    doc.ChartAxes({150, 78, 50, 45}, {"%4.0f", -2.5f, 2.7f, 0, 11, 1}, {"%4.0f", 6.5f, -1, 0, 20000, 2000});
    const auto lines = PdfContentLines(Saved());
    const auto widths = PdfOperands(lines, "w");
    const auto moves = PdfOperands(lines, "m");
    const auto draws = PdfOperands(lines, "l");
    // Each grid line sets its own width: 1.0 for the first and last line of each axis, 0.1 for the
    // lines between.
    ASSERT_EQ(widths.size(), 12u + 11u);
    ASSERT_EQ(moves.size(), 12u + 11u);
    for (int i = 0; i < 12; ++i) {
        const double expectedWidth = i == 0 || i == 11 ? 1.0 : 0.1;
        EXPECT_NEAR(widths[i][0], expectedWidth, 1e-6) << "vertical line " << i;
        const double x = (150 + i * 50 / 11.0) * kPt;
        ExpectPoints(moves[i], {x, kPageHeight - 78 * kPt});
        ExpectPoints(draws[i], {x, kPageHeight - 123 * kPt});
    }
    for (int i = 0; i < 11; ++i) {
        const double expectedWidth = i == 0 || i == 10 ? 1.0 : 0.1;
        EXPECT_NEAR(widths[12 + i][0], expectedWidth, 1e-6) << "horizontal line " << i;
        // Horizontal lines climb from the bottom edge: i = 0 lies at 123 mm and i = 10 at 123 - 45
        // = 78 mm.
        const double y = kPageHeight - (123 - i * 4.5) * kPt;
        ExpectPoints(moves[12 + i], {150 * kPt, y});
        ExpectPoints(draws[12 + i], {200 * kPt, y});
    }
    // Labels: x below the chart and dx to the right; y left of the chart and dy below the line.
    const auto labels = PdfOperands(lines, "Td");
    // There is one label per grid line, the x labels first. The x labels sit at 150 - 2.5 mm and
    // 123 + 2.7 = 125.7 mm. The y labels sit at 150 - 6.5 = 143.5 mm, 1 mm below each line.
    ASSERT_EQ(labels.size(), 23u);
    ExpectPoints(labels[0], {147.5 * kPt, kPageHeight - 125.7 * kPt});
    ExpectPoints(labels[11], {(150 + 50 - 2.5) * kPt, kPageHeight - 125.7 * kPt});
    ExpectPoints(labels[12], {143.5 * kPt, kPageHeight - 124 * kPt});
    ExpectPoints(labels[22], {143.5 * kPt, kPageHeight - 79 * kPt});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(  11) Tj"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(20000) Tj"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/F1 6 Tf"), lines.end());
}

TEST_F(PdfDocTest, CurvesMapIntoTheLastChartWithoutClipping) {
    // A step equal to the whole range gives each axis just its two border lines.
    doc.ChartAxes({150, 134, 50, 45}, {"%4.0f", 0, 0, 0, 11, 11}, {"%4.0f", 0, 0, 0, 160, 160});
    const float x[] = {10.5f, 0.5f, 5.5f};
    const float y[] = {80, 0, 200};  // the last point lies above the chart's top
    doc.ChartCurve(x, y);
    const auto lines = PdfContentLines(Saved());
    const auto moves = PdfOperands(lines, "m");
    const auto draws = PdfOperands(lines, "l");
    // The four grid lines come first, then one separate m/l pair per curve segment.
    ASSERT_EQ(moves.size(), 2u + 2u + 2u);  // two grid lines per axis, then two segments
    // The point (5.5, 200) maps to 150 + 25 = 175 mm across and 179 - 56.25 = 122.75 mm down. That
    // is 11.25 mm above the chart's top at 134 mm.
    const auto point = [](double xv, double yv) {
        return std::vector<double>{(150 + 50 * xv / 11) * kPt, kPageHeight - (134 + 45 - 45 * yv / 160) * kPt};
    };
    ExpectPoints(moves[4], point(10.5, 80));
    ExpectPoints(draws[4], point(0.5, 0));
    ExpectPoints(moves[5], point(0.5, 0));
    ExpectPoints(draws[5], point(5.5, 200));
    // A larger PDF y lies higher on the page, so this shows the segment runs past the top edge
    // unclipped.
    EXPECT_GT(draws[5][1], kPageHeight - 134 * kPt);
    // The curve keeps the width the axes left: the last grid line's.
    EXPECT_NEAR(PdfOperands(lines, "w").back()[0], 1.0, 1e-6);
}

TEST_F(PdfDocTest, FailedSaveRaisesInsteadOfPretending) {
    const std::string path = folder.path() + "no such folder/doc.pdf";
    // The expected message carries the path after a line break. The file must not exist
    // afterwards.
    EXPECT_EQ(FailureOf([&] { doc.Save(path); }), "could not save \r\n" + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Under the asan preset a document dropped before saving shows as a leak.
TEST(PdfDocLifetime, UnsavedDocumentIsReleased) {
    // This test has no fixture: the document is drawn on and then destroyed without a Save call.
    PdfDoc doc;
    doc.Text(10, 10, "never saved");
    doc.Line(0, 0, 10, 10);
}

}  // namespace
