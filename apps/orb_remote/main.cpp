#include "panel/pdf_report_writers.h"
#include "ui/qt/panel_program.h"

int main(int argc, char** argv) { return RunPanelProgram(argc, argv, Edition::OrbRemote, PdfReportWriters()); }
