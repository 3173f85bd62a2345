#include <QApplication>

#include "device/clock.h"
#include "device/edition.h"
#include "device/program_driver.h"
#include "panel/orb_remote_app.h"
#include "panel/window_layout.h"
#include "ui/qt/qt_panel_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("OrbRemote");
    const std::string programPath = QCoreApplication::applicationFilePath().toStdString();
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";

    QtPanelWindow window(OrbRemoteLayout(), programFolder);
    COrbRemoteApp orbRemote(ProgramDriver(), RealClock(), Edition::OrbRemote, OrbRemoteLayout(), programPath);
    orbRemote.Run(window);
    return 0;
}
