#include "panel/report_viewing.h"

#include "device/data_folder.h"
#include "device/device_error.h"
#include "reports/report_folders.h"

void ShowReportFile(PanelView& view, const std::string& path) {
    if (!view.OpenInViewer(path)) throw DeviceError(ErrorKind::File, "could not show \r\n" + path);
}

void ViewReports(PanelView& view, const std::string& programFolder) {
    const std::string path = view.ChooseOpenFile("pdf files (*.pdf)|*.pdf|All Files (*.*)|*.*||",
                                                 DataFolder(programFolder) + kPdfReportsFolder + "/*.pdf");
    if (!path.empty()) ShowReportFile(view, path);
}

std::string StoredXmlReportsFolder(const std::string& programFolder) {
    return DataFolder(programFolder) + kXmlReportsFolder + "/";
}

void ShowLampHistory(PanelView& view, const ReportWriters& writers, const std::string& programFolder,
                     const std::string& reportsFolder, const LampHistory& history) {
    if (history.booths.empty()) {
        view.ShowMessage("no lamp tests: no XML system report in folder:\r\n\r\n" + reportsFolder, "ORB-LB",
                         MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    for (const BoothHistory& booth : history.booths) {
        const std::string path = writers.lampHistoryPdf(booth, programFolder);
        view.ShowMessage("lamp history stored in file:\r\n\r\n" + path, "ORB-LB", MessageIcon::Information,
                         MessageButtons::Ok);
        ShowReportFile(view, path);
    }
}
