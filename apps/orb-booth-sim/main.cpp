#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "sim/booth_server.h"
#include "sim/scenario.h"
#include "sim/virtual_booth.h"
#include "sim/wire_protocol.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"orb-booth-sim: one virtual ORB-LB booth served over TCP"};
    std::string listen;
    std::string scenarioPath;
    bool verbose = false;
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) { return wire::ParseEndpoint(text) ? std::string() : "expected HOST:PORT"; },
            "HOST:PORT"));
    app.add_option("--scenario", scenarioPath, "Scenario file (JSON) with the booth's records and faults")
        ->check(CLI::ExistingFile);
    app.add_flag("--verbose", verbose, "Log one line per exchange");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kExitUsage;
    }
    try {
        const Scenario scenario = scenarioPath.empty() ? Scenario{} : LoadScenario(scenarioPath);
        VirtualBooth booth(scenario);
        BoothServer server(booth, verbose ? &std::cout : nullptr);
        const wire::Endpoint endpoint = *wire::ParseEndpoint(listen);
        const std::uint16_t port = server.Listen(endpoint);
        // The first line tells a script (or a test) where the booth can be reached.
        std::cout << "listening on " << endpoint.host << ":" << port << std::endl;
        server.Serve();
    } catch (const std::exception& error) {
        std::cerr << "orb-booth-sim: " << error.what() << "\n";
        return kExitUsage;
    }
}
