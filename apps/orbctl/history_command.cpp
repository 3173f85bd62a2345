/*
 * Implements the offline history command for the OrbRemote edition only. It reads a folder's
 * stored XML system reports into a LampHistory and, when --serial is given, keeps only the
 * matching booth. With --json it prints the series and forecasts as JSON and stops. Otherwise it
 * prints a table and draws the lamp-history PDF through a ConsoleView. The options are gathered at
 * parse time into a shared HistoryOptions that the action reads.
 */
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/orbctl/orbctl.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "panel/console_view.h"
#include "panel/pdf_report_writers.h"
#include "panel/report_viewing.h"
#include "panel/window_layout.h"
#include "reports/lamp_history.h"

namespace {

// --dir (empty means the default folder), --serial (empty keeps every booth) and --json.
struct HistoryOptions {
    std::string folder;
    std::string serial;
    bool json = false;
};

// The reports write one decimal; so does the JSON, rather than the nearest binary fraction.
double OneDecimal(double value) { return std::round(value * 10) / 10; }

// ordered_json keeps the key order written here. Each point is an array of hours, value, date,
// lamp, fitted flag, and the doubt text or null. A series without a forecast gets null for every
// forecast field and 0 fitted tests.
nlohmann::ordered_json Json(const LampHistory& history) {
    using nlohmann::ordered_json;
    ordered_json booths = ordered_json::array();
    for (const BoothHistory& booth : history.booths) {
        ordered_json series = ordered_json::array();
        for (const LampSeries& s : booth.series) {
            ordered_json points = ordered_json::array();
            for (const HistoryPoint& p : s.points) {
                // This six-element list is not a list of key-value pairs, so nlohmann builds a
                // JSON array for it, not an object.
                points.push_back({OneDecimal(p.hours), OneDecimal(p.value), DateText(p.testTime), p.lamp, p.fitted,
                                  p.doubt.empty() ? ordered_json() : ordered_json(p.doubt)});
            }
            // Points at the forecast held in the optional, or is null when there is none; each
            // field below tests it before use.
            const Forecast* f = s.forecast ? &*s.forecast : nullptr;
            // The slope error is multiplied by 100 so that it is per 100 hours, like
            // slope_per_100h.
            series.push_back({
                {"lamp", s.lamp},
                {"quantity", QuantityName(s.quantity)},
                {"unit", s.unit},
                {"low", s.band.low},
                {"high", s.band.high},
                {"points", points},
                {"slope_per_100h", f ? ordered_json(f->SlopePer100h()) : ordered_json()},
                {"slope_error_per_100h", f ? ordered_json(f->slopeError * 100) : ordered_json()},
                {"fitted_tests", f ? f->points : 0},
                {"crossing_hours", f && f->crossingHours ? ordered_json(*f->crossingHours) : ordered_json()},
                {"crossing_hours_earliest", f && f->earliestHours ? ordered_json(*f->earliestHours) : ordered_json()},
                {"crossing_hours_latest", f && f->latestHours ? ordered_json(*f->latestHours) : ordered_json()},
                {"crossing_date", f && f->crossingTime ? ordered_json(DateText(*f->crossingTime)) : ordered_json()},
                {"fails_now", s.failsNow},
            });
        }
        booths.push_back({{"serial", booth.serial}, {"reports", booth.reports}, {"series", series}});
    }
    ordered_json skipped = ordered_json::array();
    // Each report that was left out, with the reason it was skipped.
    for (const SkippedReport& s : history.skipped) skipped.push_back({{"file", s.file}, {"why", s.why}});
    return {{"booths", booths}, {"skipped", skipped}};
}

// One block per booth: a header line, a column heading, one row per lamp series, and a blank line.
// The skipped reports come last.
void PrintTable(const LampHistory& history) {
    for (const BoothHistory& booth : history.booths) {
        std::cout << "ORB-LB " << PrintableText(booth.serial) << ": " << booth.reports << " lamp tests\n";
        std::cout << Format("%-6s %-17s %12s %14s %10s  %s\n", "lamp", "value", "last", "pass band", "per 100 h",
                            "forecast");
        for (const LampSeries& s : booth.series) {
            // The casts give %.0f the double it expects. For example, a band from 80 to 120 prints
            // as "80-120".
            const std::string band =
                Format("%.0f-%.0f", static_cast<double>(s.band.low), static_cast<double>(s.band.high));
            // %+.1f always shows the sign, so 0.4 prints "+0.4". A series without a forecast shows
            // "-".
            const std::string slope = s.forecast ? Format("%+.1f", s.forecast->SlopePer100h()) : "-";
            std::cout << Format("%-6s %-17s %8.1f %-3s %10s %-3s %10s  %s\n", s.lamp.c_str(), QuantityName(s.quantity),
                                s.Newest().value, s.unit, band.c_str(), s.unit, slope.c_str(), ForecastText(s).c_str());
        }
        std::cout << "\n";
    }
    for (const SkippedReport& s : history.skipped) {
        std::cout << "skipped " << PrintableText(s.file) << ": " << PrintableText(s.why) << "\n";
    }
}

int ShowHistory(OrbctlContext& context, const HistoryOptions& options) {
    // Any edition other than OrbRemote is refused with kExitUsage before anything is read.
    if (context.edition != Edition::OrbRemote) {
        std::cerr << "history: the lamp history belongs to OrbRemote 4.2\n";
        return kExitUsage;
    }
    // Whether it is the default or given with --dir, the folder gets a trailing '/', so file names
    // can be appended to it.
    std::string folder = options.folder.empty() ? StoredXmlReportsFolder(context.folder) : options.folder;
    if (folder.back() != '/') folder += '/';
    LampHistory history = ReadLampHistory(folder);
    if (!options.serial.empty()) {
        // Both serials are compared through SerialKey, as the help's "0042 or 42" describes.
        // Booths that do not match are removed before any output.
        std::erase_if(history.booths,
                      [&](const BoothHistory& b) { return SerialKey(b.serial) != SerialKey(options.serial); });
    }
    if (options.json) {
        // Only the JSON path checks folderError here. An unreadable folder gives status 1 instead
        // of empty JSON.
        if (!history.folderError.empty()) {
            std::cerr << "cannot read folder " << PrintableText(folder) << ": " << history.folderError << "\n";
            return kExitStopShown;
        }
        // A file's name need not be UTF-8, which JSON text must be: such bytes print as U+FFFD.
        std::cout << Json(history).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    PrintTable(history);
    ConsoleView view(LayoutOf(context.edition), std::cout, std::cerr);
    if (context.open) view.OpenViewer();
    try {
        // A DeviceError while drawing is printed and gives kExitStopShown; the table has already
        // been printed by then.
        ShowLampHistory(view, PdfReportWriters(), context.folder, folder, history);
    } catch (const DeviceError& error) {
        std::cerr << TerminalText(error.text()) << "\n";
        return kExitStopShown;
    }
    return kExitOk;
}

}  // namespace

void AddHistoryCommand(CLI::App& app) {
    // Shared by the options, which fill it at parse time, and by the action, which reads it
    // afterwards.
    auto options = std::make_shared<HistoryOptions>();
    CLI::App* history = nullptr;
    AddOfflineCommand(app, "history",
                      "Each booth's lamps over its stored XML system reports, with when each will fail its check; "
                      "draws the PDF as the window's \"Lamp history\" does",
                      &history, [options](OrbctlContext& context) { return ShowHistory(context, *options); });
    history->add_option("--dir", options->folder, "Folder of XML system reports; default: the program's XmlReports")
        ->check(CLI::ExistingDirectory);
    history->add_option("--serial", options->serial, "Only the booth with this serial number (0042 or 42)");
    history->add_flag("--json", options->json, "Print the series and forecasts as JSON, draw nothing");
    AddOpenFlag(*history);
}
