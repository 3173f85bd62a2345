#pragma once

#include <iostream>

#include "apps/orbctl/orbctl.h"
#include "device/clock.h"
#include "device/program_driver.h"
#include "panel/console_view.h"
#include "panel/orb_remote_dlg.h"
#include "panel/pdf_report_writers.h"
#include "panel/window_layout.h"

// The window on the terminal, after the polls a freshly opened window makes first: the
// open attempt, then one poll that reads the booth.
class ConsoleWindow {
public:
    explicit ConsoleWindow(const OrbctlContext& context)
        : view(LayoutOf(context.edition), std::cout, std::cerr),
          dialog(ProgramDriver(), ProgramClock(), context.edition, view, LayoutOf(context.edition),
                 context.folder + "orbctl", PdfReportWriters()) {
        if (context.yes) view.AnswerYes();
        if (context.open) view.OpenViewer();
        dialog.OnCreate();
        dialog.OnTimer();
        dialog.OnTimer();
    }

    ConsoleView view;
    COrbRemoteDlg dialog;
};
