/*
 * Starts xdg-open on the path with the process's environment and polls it with WNOHANG every 10 ms
 * until the deadline. An exit within that time decides the result by its status, a failed spawn or
 * wait gives false, and a child still running at the deadline counts as opened.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "panel/desktop_viewer.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

bool Succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

}  // namespace

bool OpenWithDesktopHandler(const std::string& path, int answerWithinMs) {
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWithinMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        // Only a normal exit with status 0 counts; a nonzero exit or a signal gives false.
        if (done == child) return Succeeded(status);
        if (done < 0) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    // Reaped whenever the viewer is closed, so that it leaves no zombie behind.
    std::thread([child] {
        int ignored = 0;
        waitpid(child, &ignored, 0);
    }).detach();
    return true;
}
