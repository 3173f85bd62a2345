#pragma once

#include <string>

#include "panel/panel_view.h"
#include "panel/report_writers.h"
#include "reports/lamp_history.h"

// Opens a stored report in the desktop's viewer; raises "could not show \r\n" + path when
// the desktop cannot.
void ShowReportFile(PanelView& view, const std::string& path);

// "View Report": the user picks a stored PDF report, starting in the PDF report folder, and
// it opens in the viewer. Cancelling does nothing. The booth plays no part.
void ViewReports(PanelView& view, const std::string& programFolder);

// The XML reports the window reads for "Lamp history": those it stored itself.
std::string StoredXmlReportsFolder(const std::string& programFolder);

// "Lamp history": each booth's history as a PDF in PdfReports, announced and opened in the
// viewer; a history without lamp tests is announced as such. The booth plays no part.
void ShowLampHistory(PanelView& view, const ReportWriters& writers, const std::string& programFolder,
                     const std::string& reportsFolder, const LampHistory& history);
