#include "ui/qt/panel_program.h"

int main(int argc, char** argv) { return RunPanelProgram(argc, argv, Edition::OrbRemote); }
