/*
 * Serves a driver library over TCP. It loads the library, wraps it in a TraceDriver when --trace
 * is given, and passes the served driver to ListenAndServe with the ServerOptions. The --hold-idle
 * and --max-connections defaults come from a default-built ServerOptions, and capture_default_str
 * shows those values in the help. The parsed values are written back into the same options before
 * serving. Parse errors and exceptions exit with kExitUsage.
 */
#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "bridge/booth_server.h"
#include "protocol/driver_library.h"
#include "protocol/trace_driver.h"
#include "protocol/wire_protocol.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kDefaultListen = "127.0.0.1:7411";
// A day: a hold longer without a call is no procedure's.
constexpr int kLongestHoldIdle = 24 * 60 * 60;
// The upper bound for --max-connections; the option's range starts at 2.
constexpr int kMostConnections = 1000;

}  // namespace

// A library, an address or a token that cannot be had, or anything else that fails, ends with a message.
int main(int argc, char** argv) try {
    CLI::App app{"orb-bridge: serves a booth's driver library over TCP to OrbRemote, OrbRemote21 and orbctl"};
    std::string library = DefaultDriverLibrary();
    std::string listen = kDefaultListen;
    std::string tokenFile;
    std::string tracePath;
    bool shared = false;
    bool quiet = false;
    ServerOptions options;
    int holdIdle = static_cast<int>(options.holdIdle.count());
    app.add_option("--library", library, "The driver library to serve (default: the one beside this program)");
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port); off loopback needs a token")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](const std::string& text) { return wire::ParseEndpoint(text) ? std::string() : "expected HOST:PORT"; },
            "HOST:PORT"));
    app.add_option("--token-file", tokenFile, "Every client must prove it knows the token this file holds");
    app.add_option("--trace", tracePath, "Record every call of the library in FILE (orb-booth-sim --replay plays it)");
    app.add_option("--hold-idle", holdIdle,
                   "A client that makes no call for this many seconds loses its hold on the booth")
        ->capture_default_str()
        ->check(CLI::Range(1, kLongestHoldIdle));
    app.add_option("--max-connections", options.maxConnections,
                   "Connections served at once; beyond, the one idle longest makes room, or the newcomer is refused")
        ->capture_default_str()
        ->check(CLI::Range(2, kMostConnections));
    app.add_flag("--shared", shared, "Serve every client, one call at a time, instead of one client at a time");
    app.add_flag("--quiet", quiet, "No line per connection");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUsage;
    }
    DriverLibrary driver(library);
    // Both the trace and the driver live until main returns, so the served reference stays valid
    // for all of ListenAndServe.
    std::optional<TraceDriver> trace;
    if (!tracePath.empty()) trace.emplace(driver, tracePath);
    // When tracing, the TraceDriver is served; it was built around the library driver. Otherwise
    // the library driver is served directly.
    UsbDriver& served = trace ? static_cast<UsbDriver&>(*trace) : driver;
    options.behind = wire::Behind::DriverLibrary;
    options.holdIdle = std::chrono::seconds(holdIdle);
    options.shared = shared;
    // Connection lines go to standard error unless --quiet is given. The exchanges stream is never
    // set here.
    options.connections = quiet ? nullptr : &std::cerr;
    ListenAndServe(served, options, listen, tokenFile);
} catch (const std::exception& error) {
    std::cerr << "orb-bridge: " << error.what() << "\n";
    return kExitUsage;
}
