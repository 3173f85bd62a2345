/*
 * Runs the Windows program: it finds the program file and its folder, builds the edition's window
 * and the app logic on the driver and clock, and runs until the window closes.
 */
#include "ui/win32/panel_program.h"

#include <utility>

#include "device/clock.h"
#include "device/program_driver.h"
#include "panel/orb_remote_app.h"
#include "panel/window_layout.h"
#include "protocol/platform.h"
#include "ui/win32/win32_panel_window.h"

int RunPanelProgram(int&, char**, Edition edition, ReportWriters reportWriters) {
    const std::string programPath = platform::ProgramFile();
    // The folder ends in a backslash, as the Qt build's ends in a slash.
    const std::string programFolder = platform::PathText(platform::FilePath(programPath).parent_path()) + "\\";

    const WindowLayout& layout = LayoutOf(edition);
    Win32PanelWindow window(layout, programFolder);
    COrbRemoteApp program(ProgramDriver(), ProgramClock(), edition, layout, programPath, std::move(reportWriters));
    program.Run(window);
    return 0;
}
