#pragma once

#include <string>
#include <vector>

#include "tests/support/host_shell.h"

// Reading a saved PDF back the way a reader sees it, through poppler's and qpdf's tools.

struct PdfWord {
    std::string text;
    double xMin = 0;  // points from the left edge
    double yMin = 0;  // points from the top edge
    double xMax = 0;
    double yMax = 0;
};

// Every word of the first page with its box, in reading order (pdftotext -bbox).
std::vector<PdfWord> PdfWords(const std::string& path);

// The page's content stream, uncompressed, one operator a line (qpdf --qdf).
std::vector<std::string> PdfContentLines(const std::string& path);

// The numbers in front of each occurrence of an operator ("w", "m", "l", "cm", "Td"...).
std::vector<std::vector<double>> PdfOperands(const std::vector<std::string>& lines, const std::string& op);

// Points per millimetre.
constexpr double kPt = 72 / 25.4;

// The text a reader sees starting at (x, y) in millimetres, for a text of the given size: the
// words on that baseline from x on, with the blanks between them (and before the first)
// counted from the gaps.
std::string TextAt(const std::vector<PdfWord>& words, double xMm, double yMm, double size);
