/*
 * Serves one booth over TCP until ListenAndServe returns. The booth is either a VirtualBooth built
 * from a scenario file, or from a default Scenario when none is given, or a ReplayBooth that
 * answers from a recorded driver trace. --scenario and --replay exclude each other, so at most one
 * of them is set. A help request exits with 0, and any other parse error or any exception exits
 * with kExitUsage after printing a message.
 */
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "bridge/booth_server.h"
#include "protocol/platform.h"
#include "protocol/trace_format.h"
#include "protocol/wire_protocol.h"
#include "sim/replay_booth.h"
#include "sim/scenario.h"
#include "sim/virtual_booth.h"

namespace {

constexpr int kExitUsage = 2;

// An empty replayPath selects the virtual booth. Otherwise the trace is read whole, and the
// ReplayBooth is given std::cerr along with it.
std::unique_ptr<UsbDriver> MakeBooth(const std::string& scenarioPath, const std::string& replayPath) {
    if (replayPath.empty()) {
        return std::make_unique<VirtualBooth>(scenarioPath.empty() ? Scenario{} : LoadScenario(scenarioPath));
    }
    std::ifstream in(platform::FilePath(replayPath));
    try {
        return std::make_unique<ReplayBooth>(trace::ReadTrace(in), std::cerr);
    } catch (const trace::TraceError& error) {
        // Rethrows the error with the file's path in front, so the message names the trace, for
        // example "run.trace: " followed by the reader's reason.
        throw trace::TraceError(replayPath + ": " + error.what());
    }
}

}  // namespace

// A booth that cannot be served, or anything else that fails, ends with a message.
int main(int argc, char** argv) try {
    CLI::App app{"orb-booth-sim: one virtual ORB-LB booth, or a recorded one, served over TCP"};
    std::string listen;
    std::string scenarioPath;
    std::string replayPath;
    std::string tokenFile;
    bool verbose = false;
    // A CLI11 validator returns an empty string to accept a value and any other string as its
    // error message.
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) { return wire::ParseEndpoint(text) ? std::string() : "expected HOST:PORT"; },
            "HOST:PORT"));
    auto* scenario =
        app.add_option("--scenario", scenarioPath, "Scenario file (JSON) with the booth's records and faults")
            ->check(CLI::ExistingFile);
    app.add_option("--replay", replayPath, "Answer from a driver trace (ORB_TRACE) instead of the virtual booth")
        ->check(CLI::ExistingFile)
        ->excludes(scenario);
    app.add_option("--token-file", tokenFile, "Every client must prove it knows the token this file holds");
    app.add_flag("--verbose", verbose, "Log one line per exchange and per connection");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help or the error. It returns 0 only for a help request, and every
        // other failure is mapped to kExitUsage.
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUsage;
    }
    const std::unique_ptr<UsbDriver> booth = MakeBooth(scenarioPath, replayPath);
    ServerOptions options;
    // Follows the same test on replayPath that MakeBooth used, so the reported kind always matches
    // the booth that was built.
    options.behind = replayPath.empty() ? wire::Behind::VirtualBooth : wire::Behind::ReplayedTrace;
    // Without --verbose both log streams stay null; with it, exchanges and connections both go to
    // standard output.
    options.exchanges = verbose ? &std::cout : nullptr;
    options.connections = verbose ? &std::cout : nullptr;
    ListenAndServe(*booth, options, listen, tokenFile);
} catch (const std::exception& error) {
    std::cerr << "orb-booth-sim: " << error.what() << "\n";
    return kExitUsage;
}
