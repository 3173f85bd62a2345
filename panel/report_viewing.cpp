/*
 * Helpers the main window uses to open stored reports in the desktop viewer, let the user pick a
 * stored PDF, and draw one lamp-history PDF per booth from the XML reports. Failures are raised as
 * DeviceError of kind File for the caller's handler frame to show.
 */
#include "panel/report_viewing.h"

#include "device/data_folder.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "reports/report_folders.h"

void ShowReportFile(PanelView& view, const std::string& path) {
    // A viewer that fails to open becomes an error, so the handler frame shows the path.
    if (!view.OpenInViewer(path)) throw DeviceError(ErrorKind::File, "could not show \r\n" + path);
}

void ViewReports(PanelView& view, const std::string& programFolder) {
    const std::string path = view.ChooseOpenFile("pdf files (*.pdf)|*.pdf|All Files (*.*)|*.*||",
                                                 DataFolder(programFolder) + kPdfReportsFolder + "/*.pdf");
    // An empty path means the user cancelled the dialog; nothing is opened then.
    if (!path.empty()) ShowReportFile(view, path);
}

std::string StoredXmlReportsFolder(const std::string& programFolder) {
    return DataFolder(programFolder) + kXmlReportsFolder + "/";
}

void ShowLampHistory(PanelView& view, const ReportWriters& writers, const std::string& programFolder,
                     const std::string& reportsFolder, const LampHistory& history) {
    // An unreadable folder is an error, unlike a readable folder without reports, which is only
    // announced.
    if (!history.folderError.empty()) {
        throw DeviceError(ErrorKind::File,
                          "cannot read folder:\r\n\r\n" + reportsFolder + "\r\n\r\n" + history.folderError);
    }
    if (history.booths.empty()) {
        view.ShowMessage("no lamp tests: no XML system report in folder:\r\n\r\n" + reportsFolder, "ORB-LB",
                         MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    // One booth's failure is its own: the booths after it are drawn all the same, and the
    // failures are told together at the end.
    std::string failures;
    int failed = 0;
    for (const BoothHistory& booth : history.booths) {
        try {
            const std::string path = writers.lampHistoryPdf(booth, programFolder);
            view.ShowMessage("lamp history stored in file:\r\n\r\n" + path, "ORB-LB", MessageIcon::Information,
                             MessageButtons::Ok);
            ShowReportFile(view, path);
        } catch (const DeviceError& error) {
            ++failed;
            failures += "\r\n\r\n" + PrintableText(booth.serial) + ": " + error.text();
        }
    }
    // Example: three booths with one failure throw "lamp history of 1 of 3 booths not drawn:"
    // followed by that booth's serial and error text.
    if (failed > 0) {
        throw DeviceError(ErrorKind::File, Format("lamp history of %d of %d booths not drawn:", failed,
                                                  static_cast<int>(history.booths.size())) +
                                               failures);
    }
}
