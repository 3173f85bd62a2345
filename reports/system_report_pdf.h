#pragma once

#include <string>

#include "device/booth_device.h"
#include "device/booth_records.h"
#include "reports/pdf_doc.h"

// "ORB-LB System Report 0042 20120514 1530.pdf": the booth's serial and its test time.
std::string SystemReportFileName(const LampTestResults& results);

// The whole page of the system report, logos from programFolder included; firmwareId is the
// booth's identification.
void DrawSystemReport(PdfDoc& doc, const LampTestResults& results, const std::string& firmwareId,
                      const std::string& programFolder);

// Reads the booth's last lamp test and its identification and stores them as a one-page PDF in programFolder's
// PdfReports; returns the file's path.
std::string SaveSystemReportPdf(CBoothDevice& device, const std::string& programFolder);
