/*
 * Keeps the program's dependencies until Run builds the main window's logic on a screen window and
 * runs it modally.
 */
#include "panel/orb_remote_app.h"

COrbRemoteApp::COrbRemoteApp(UsbDriver& driver, Clock& clock, Edition edition, const WindowLayout& layout,
                             std::string programPath, ReportWriters reportWriters)
    : driver_(driver),
      clock_(clock),
      edition_(edition),
      layout_(layout),
      programPath_(std::move(programPath)),
      reportWriters_(std::move(reportWriters)) {}

void COrbRemoteApp::Run(PanelWindow& window) {
    mainWindow_ =
        std::make_unique<COrbRemoteDlg>(driver_, clock_, edition_, window, layout_, programPath_, reportWriters_);
    window.RunModal(*mainWindow_);
    // The window's logic is destroyed as soon as the window closes, before Run returns.
    mainWindow_.reset();
}
