#pragma once

#include <string>

#include "device/booth_device.h"
#include "protocol/booth_records.h"
#include "reports/pdf_doc.h"

// "ORB-LB System Report 0042 20120514 1530.pdf": the booth's serial and its test time.
std::string SystemReportFileName(const LampTestResults& results);

// The whole page of the system report, logos from programFolder included.
void DrawSystemReport(PdfDoc& doc, const LampTestResults& results, const std::string& programFolder);

// Reads the booth's last lamp test and stores it as a one-page PDF in programFolder's
// PdfReports; returns the file's path.
std::string SaveSystemReportPdf(CBoothDevice& device, const std::string& programFolder);
