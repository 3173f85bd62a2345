#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Other programs as a test starts them, the same on both systems: the POSIX half in
// system_posix.cpp, the Windows half in system_win32.cpp.

// A booth server (orb-booth-sim, orb-bridge) as a process of its own; it ends with the object.
// Its first line names the port it listens on; port() is 0 when it did not start. Its standard
// error goes to errPath when one is named.
class ServerProcess {
public:
    ServerProcess(const std::string& program, std::vector<std::string> arguments, const std::string& errPath = "");
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void Stop();
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    // Whether the process still runs; one that ended is reaped.
    bool Running();

private:
    // The process: its id on POSIX, its handle on Windows; 0 when none runs.
    std::intptr_t child_ = 0;
    int port_ = 0;
};

// A program that ends by itself, run to its end with its standard output discarded.
struct Finished {
    int status;  // the exit status; -1 when the program did not end by itself
    std::string err;
};
Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments);
