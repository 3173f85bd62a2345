#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"
#include "protocol/booth_records.h"
#include "reports/pdf_doc.h"

// One lamp group's row of the lifetime table.
struct LampLifetime {
    int lampIndex = 0;
    LampDescriptor descriptor;
    LampEndOfLifeLimits limits;
    LampStatistic statistic;
};

// Everything the conformance report prints, read from the booth before anything is drawn.
struct ConformanceRecords {
    std::string firmwareId;  // its first 17 characters
    std::int32_t serialNumber = 0;
    std::int32_t calibrationTime = 0;  // seconds since 1970 UTC
    OwnerRecord owner;
    std::optional<OperatorRecord> currentOperator;  // none: the booth has no operator in that slot
    ProfileRecord profile;                          // empty name and zero lux when the slot is empty
    SystemSettings systemSettings;
    FilterAndAttenuator filterAndAttenuator;
    std::array<LampLifetime, kLampGroups> lamps;
    LampCodes lampCodes;
};

// The 38 exchanges of the report, in their order. A filter or attenuator setting that names
// nothing stops the report with "invalid filter settings".
ConformanceRecords ReadConformanceRecords(CBoothDevice& device);

// "05. Jan 2012": the calibration date as the conformance report prints it (UTC).
std::string CalibrationDayText(std::int32_t secondsSince1970);

// "ORB-LB Conformance Report 0042 20120514 153059 .pdf", dated by the computer's local time.
std::string ConformanceReportFileName(std::int32_t serialNumber, std::time_t now);

// The whole page, the logo from programFolder included.
void DrawConformanceReport(PdfDoc& doc, const ConformanceRecords& records, std::time_t now,
                           const std::string& programFolder);

// Reads the booth's configuration and stores it as a one-page PDF in programFolder's
// PdfReports; returns the file's path. A failure while reading leaves no file.
std::string SaveConformanceReport(CBoothDevice& device, Clock& clock, const std::string& programFolder);
