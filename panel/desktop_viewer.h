#pragma once

#include <string>

// Hands a file to the desktop's default handler and hears its answer. On Linux that is xdg-open:
// a handler that cannot open the file says so within moments; on a plain desktop, one that found
// a viewer stays until the viewer closes. So a handler still running after answerWithinMs
// counts as opened, and is left to run on its own. On Windows the shell's "open" answers at once.
bool OpenWithDesktopHandler(const std::string& path, int answerWithinMs = 2000);
