#pragma once

#include <functional>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"
#include "reports/lamp_history.h"

// The reports that need the PDF library (the XML report is built beside them), each writing
// its file below programFolder and returning its path. OrbRemote is given them; OrbRemote21,
// which has none of their buttons, runs without them and without the library.
struct ReportWriters {
    std::function<std::string(CBoothDevice& device, const std::string& programFolder)> systemReportPdf;
    std::function<std::string(CBoothDevice& device, const std::string& programFolder)> systemReportXml;
    std::function<std::string(CBoothDevice& device, Clock& clock, const std::string& programFolder)> conformanceReport;
    std::function<std::string(const BoothHistory& booth, const std::string& programFolder)> lampHistoryPdf;
};
