#include "ui/qt/panel_program.h"

#include <QApplication>
#include <clocale>
#include <utility>

#include "device/clock.h"
#include "device/program_driver.h"
#include "panel/orb_remote_app.h"
#include "panel/window_layout.h"
#include "protocol/booth_selection.h"
#include "ui/qt/qt_panel_window.h"

int RunPanelProgram(int& argc, char** argv, Edition edition, ReportWriters reportWriters) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(edition == Edition::OrbRemote21 ? "OrbRemote21" : "OrbRemote");
    // Qt takes the desktop's locale; the reports' numbers keep their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const std::string programPath = QCoreApplication::applicationFilePath().toStdString();
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";

    const WindowLayout& layout = LayoutOf(edition);
    QtPanelWindow window(layout, programFolder);
    // Started from the menu, the window is all the user sees: the driver library's line on
    // standard error about how to name a booth goes nowhere, so the window says it too.
    if (ChosenBooth().kind == BoothChoice::Kind::Unnamed) {
        window.ShowMessage(NoBoothChosenText(BoothFilePath()), QCoreApplication::applicationName().toStdString(),
                           MessageIcon::Information, MessageButtons::Ok);
    }
    COrbRemoteApp program(ProgramDriver(), ProgramClock(), edition, layout, programPath, std::move(reportWriters));
    program.Run(window);
    return 0;
}
