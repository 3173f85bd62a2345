/*
 * Implements the POSIX side of the test helpers: a booth server started as a child process whose
 * first output line gives its port, a program run to its end while its standard error is
 * collected, environment variables and TZ set for the process, and shell commands run through
 * popen. Each start builds an argument list with Argv and wires the child's descriptors through
 * posix_spawn file actions. Pipes are made O_CLOEXEC, so only the descriptors duplicated onto
 * stdout or stderr reach the child. The parent then closes its write end, so its reads see end of
 * file once the child exits.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "tests/support/environment.h"
#include "tests/support/host_shell.h"
#include "tests/support/server_process.h"

extern char** environ;

namespace {

constexpr int kStartupTimeoutMs = 10'000;

// Puts program first and returns pointers into the strings of arguments, ended by the null
// posix_spawn needs; arguments must outlive the returned list and stay unchanged while it is used.
std::vector<char*> Argv(const std::string& program, std::vector<std::string>& arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> arguments,
                             const std::string& errPath) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = Argv(program, arguments);
    pid_t pid = 0;
    // child_ is set only when the spawn succeeds, so Stop and Running leave a process that never
    // started alone.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) child_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string line;
    char c = 0;
    pollfd entry{pipe[0], POLLIN, 0};
    // Reads one byte at a time up to the first newline. Each byte waits at most kStartupTimeoutMs,
    // and the loop also stops at end of file, which comes when the child exits.
    while (child_ > 0 && ::poll(&entry, 1, kStartupTimeoutMs) > 0 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(pipe[0]);
    const auto colon = line.rfind(':');
    if (line.starts_with("listening on ") && colon != std::string::npos) port_ = std::stoi(line.substr(colon + 1));
}

void ServerProcess::Stop() {
    if (child_ <= 0) return;
    ::kill(static_cast<pid_t>(child_), SIGTERM);
    ::waitpid(static_cast<pid_t>(child_), nullptr, 0);
    // Clearing child_ after the blocking reap makes a second Stop, such as the destructor's, do
    // nothing.
    child_ = 0;
}

bool ServerProcess::Running() {
    // waitpid with WNOHANG returns 0 while the child still runs; a reaped exit or an error both
    // mark it gone.
    if (child_ > 0 && ::waitpid(static_cast<pid_t>(child_), nullptr, WNOHANG) != 0) child_ = 0;
    return child_ > 0;
}

// Returns the exit code and the standard error text, with standard output thrown away; a child
// ended by a signal gives -1.
Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = Argv(program, copy);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string err;
    char buffer[256];
    // Standard error is drained before waitpid, so a child that writes more than the pipe holds
    // cannot block on it. After a failed spawn the read ends at once, because the parent already
    // closed the only write end.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    if (!started) return {-1, "cannot start " + program};
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

LocalZone::LocalZone(const char* zone) : before_(platform::Environment("TZ")) {
    // tzset makes the C library read TZ again, so local time follows the new zone at once; the
    // destructor does the same after restoring it.
    SetVariable("TZ", zone);
    ::tzset();
}

LocalZone::~LocalZone() {
    SetVariable("TZ", before_);
    ::tzset();
}

std::string HostShellOutput(const std::string& command) {
    // pclose runs when pipe leaves scope, including when an exception is thrown later.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

std::string HostShellWord(const std::string& path) { return "'" + path + "'"; }
