#ifdef _WIN32
#include "ui/win32/panel_program.h"
#else
#include "ui/qt/panel_program.h"
#endif

// OrbRemote21 has no PDF or XML report, and links no PDF library.
int main(int argc, char** argv) { return RunPanelProgram(argc, argv, Edition::OrbRemote21, {}); }
