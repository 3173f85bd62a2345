/*
 * Starts the OrbRemote panel program with the PDF report writers, on Win32 or Qt depending on the
 * platform.
 */
#include "panel/pdf_report_writers.h"
#ifdef _WIN32
#include "ui/win32/panel_program.h"
#else
#include "ui/qt/panel_program.h"
#endif

int main(int argc, char** argv) { return RunPanelProgram(argc, argv, Edition::OrbRemote, PdfReportWriters()); }
