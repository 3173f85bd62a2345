#pragma once

#include <string>

#include "reports/lamp_history.h"
#include "reports/pdf_doc.h"

// "ORB-LB Lamp History 0042 20261028.pdf": the booth and the day of its newest lamp test, so
// drawing the same reports again replaces the file.
std::string LampHistoryFileName(const BoothHistory& booth);

// The lamps due for replacement first, then one chart per series; logos from programFolder.
void DrawLampHistory(PdfDoc& doc, const BoothHistory& booth, const std::string& programFolder);

// Draws the booth's history into programFolder's PdfReports; returns the file's path.
std::string SaveLampHistoryPdf(const BoothHistory& booth, const std::string& programFolder);
