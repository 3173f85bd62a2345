#pragma once

#include <memory>
#include <string>

#include "device/clock.h"
#include "device/edition.h"
#include "panel/orb_remote_dlg.h"
#include "panel/panel_events.h"
#include "panel/report_writers.h"
#include "panel/window_layout.h"
#include "protocol/usb_driver.h"

// The application object: opens the main window and runs it until it is closed. Nothing
// is kept after that.
class COrbRemoteApp {
public:
    COrbRemoteApp(UsbDriver& driver, Clock& clock, Edition edition, const WindowLayout& layout, std::string programPath,
                  ReportWriters reportWriters);

    // Creates the main window on the screen's window and returns when it has been closed.
    void Run(PanelWindow& window);

private:
    UsbDriver& driver_;
    Clock& clock_;
    Edition edition_;
    const WindowLayout& layout_;
    std::string programPath_;
    ReportWriters reportWriters_;
    std::unique_ptr<COrbRemoteDlg> mainWindow_;
};
