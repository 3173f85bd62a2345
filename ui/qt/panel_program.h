#pragma once

#include "device/edition.h"
#include "panel/report_writers.h"

// The whole life of a window program: the Qt application, the edition's window on the driver
// library and the program's clock, until the window is closed. Returns the exit status.
int RunPanelProgram(int& argc, char** argv, Edition edition, ReportWriters reportWriters);
