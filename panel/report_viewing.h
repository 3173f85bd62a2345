#pragma once

#include <string>

#include "panel/panel_view.h"

// Opens a stored report in the desktop's viewer; raises "could not show \r\n" + path when
// the desktop cannot.
void ShowReportFile(PanelView& view, const std::string& path);

// "View Report": the user picks a stored PDF report, starting in the PDF report folder, and
// it opens in the viewer. Cancelling does nothing. The booth plays no part.
void ViewReports(PanelView& view, const std::string& programFolder);
