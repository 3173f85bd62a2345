#include "ui/qt/panel_program.h"

// OrbRemote21 has no PDF or XML report, and links no PDF library.
int main(int argc, char** argv) { return RunPanelProgram(argc, argv, Edition::OrbRemote21, {}); }
