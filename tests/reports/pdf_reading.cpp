/*
 * Reads saved PDFs back through external tools run by HostShellOutput. pdftotext -bbox gives the
 * first page's words with their boxes, and Unescaped undoes the XML entities in them. A qpdf --qdf
 * copy gives the uncompressed content stream as lines. PdfOperands pulls the numeric operands of
 * one operator out of those lines, and TextAt rebuilds the text on one baseline from the words.
 */
#include "tests/reports/pdf_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/support/host_shell.h"

namespace {

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and is not decoded twice. Each search
// restarts from the front, and this ends because no replacement contains its entity.
std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

}  // namespace

std::vector<PdfWord> PdfWords(const std::string& path) {
    // Only page 1 is read, and error output is dropped.
    const std::string html = HostShellOutput("pdftotext -f 1 -l 1 -bbox " + HostShellWord(path) + " - 2>/dev/null");
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        // The capture groups fill PdfWord in field order: text, then xMin, yMin, xMax and yMax.
        words.push_back({Unescaped(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

std::vector<std::string> PdfContentLines(const std::string& path) {
    // The expanded copy is written next to the PDF and removed again. If qpdf fails, the copy does
    // not open and the lines come back empty.
    const std::string expanded = path + ".qdf";
    HostShellOutput("qpdf --qdf --object-streams=disable " + HostShellWord(path) + " " + HostShellWord(expanded) +
                    " 2>/dev/null");
    std::vector<std::string> lines;
    {
        // Closed before it goes: Windows removes no file that is open.
        std::ifstream file(expanded, std::ios::binary);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
    }
    std::filesystem::remove(expanded);
    return lines;
}

std::vector<std::vector<double>> PdfOperands(const std::vector<std::string>& lines, const std::string& op) {
    std::vector<std::vector<double>> found;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::vector<std::string> tokens;
        for (std::string token; in >> token;) tokens.push_back(token);
        // Only lines ending in exactly this operator count. A bare operator such as "S" yields an
        // empty operand list.
        if (tokens.empty() || tokens.back() != op) continue;
        std::vector<double> numbers;
        bool allNumbers = true;
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            try {
                std::size_t used = 0;
                numbers.push_back(std::stod(tokens[i], &used));
                // Partly numeric tokens such as "12pt" fail here. Tokens like "/F1" throw, so
                // lines such as "/F1 8 Tf" or "(text) Tj" are skipped.
                allNumbers = allNumbers && used == tokens[i].size();
            } catch (const std::exception&) {
                allNumbers = false;
            }
        }
        if (allNumbers) found.push_back(numbers);
    }
    return found;
}

std::string TextAt(const std::vector<PdfWord>& words, double xMm, double yMm, double size) {
    // At size 8 a blank is 2.224 points, so a gap of 5.6 points rounds to 3 blanks.
    const double space = 0.278 * size;  // Helvetica's blank
    const double descent = 0.207 * size;
    std::vector<PdfWord> line;
    for (const PdfWord& w : words) {
        // A word counts when its baseline (yMax less the descent) lies within 0.3 pt of y, and it
        // starts no more than 0.1 pt left of x.
        if (std::abs(w.yMax - descent - yMm * kPt) < 0.3 && w.xMin > xMm * kPt - 0.1) line.push_back(w);
    }
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    std::string text;
    double end = xMm * kPt;
    for (const PdfWord& w : line) {
        const long blanks = std::lround((w.xMin - end) / space);
        // A gap of more than 3 blanks after a word, or more than 6 before the first word, ends the
        // text.
        if (!text.empty() && blanks > 3) break;
        if (text.empty() && blanks > 6) break;
        // A negative gap from overlapping boxes adds no blanks.
        text += std::string(static_cast<std::size_t>(std::max(0L, blanks)), ' ') + w.text;
        end = w.xMax;
    }
    return text;
}
