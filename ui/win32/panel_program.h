#pragma once

#include "device/edition.h"
#include "panel/report_writers.h"

// The whole life of a window program on Windows: the edition's window on the driver library
// and the program's clock, until the window is closed. Returns the exit status. The command
// line is not read; argc and argv keep the Qt program's signature, so both share one main().
int RunPanelProgram(int& argc, char** argv, Edition edition, ReportWriters reportWriters);
