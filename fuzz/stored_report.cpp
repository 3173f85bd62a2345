// A stored XML system report as the lamp history reads it back, then drawn: any bytes a
// report folder may hold.
#include <string>

#include "fuzz/fuzz_support.h"
#include "reports/lamp_history_pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file("report.xml");
    std::string why;
    const auto test = ReadStoredReport(file.Write(data, size), why);
    if (!test) return 0;
    // The same lamp test three times with more hours each, so that every series has a line to
    // fit and a chart to draw whatever values the file holds.
    StoredReports reports;
    for (int i = 0; i < 3; ++i) {
        StoredLampTest later = *test;
        later.reportDate += std::to_string(i);
        later.testTime += i * 86'400;
        for (double& hours : later.hours) hours += 100 * i;
        later.flLamps[1].brightnessFront -= 10 * i;
        reports.tests.push_back(later);
    }
    const LampHistory history = BuildLampHistory(reports);
    for (const BoothHistory& booth : history.booths) {
        PdfDoc doc;
        DrawLampHistory(doc, booth, "/nonexistent/");
    }
    return 0;
}
