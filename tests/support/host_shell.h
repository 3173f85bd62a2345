#pragma once

#include <string>

// The build machine's shell, for the tools that read a written file back the way a reader does
// (pdftotext, qpdf, xmllint). A test binary for Windows runs under wine, where those are Linux
// programs: wine starts them, but hands them no pipe, so their output comes back through a file
// (system_posix.cpp, system_win32.cpp).

// What the shell command prints on its standard output.
std::string HostShellOutput(const std::string& command);

// A file of the test's, as one quoted word of such a command.
std::string HostShellWord(const std::string& path);
