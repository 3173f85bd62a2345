#include "panel/report_viewing.h"

#include "device/data_folder.h"
#include "device/device_error.h"
#include "reports/report_folders.h"

void ShowReportFile(PanelView& view, const std::string& path) {
    if (!view.OpenInViewer(path)) throw DeviceError("could not show \r\n" + path);
}

void ViewReports(PanelView& view, const std::string& programFolder) {
    const std::string path = view.ChooseOpenFile("pdf files (*.pdf)|*.pdf|All Files (*.*)|*.*||",
                                                 DataFolder(programFolder) + kPdfReportsFolder + "/*.pdf");
    if (!path.empty()) ShowReportFile(view, path);
}
