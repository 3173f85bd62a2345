#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "protocol/usb_driver.h"
#include "protocol/wire_protocol.h"

struct ServerOptions {
    // What the greeting says stands behind the server.
    wire::Behind behind = wire::Behind::VirtualBooth;
    // When not empty, every connection proves that it knows it before its first call.
    std::string token;
    // Every connection reaches the booth, one call at a time; otherwise the first to open it
    // holds it until that connection closes, or makes no call for holdIdle.
    bool shared = true;
    // Well above the longest wait of any procedure between two calls (the lamp test's minute),
    // so only a holder that froze or vanished loses the booth.
    std::chrono::seconds holdIdle{300};
    // Beyond this many connections the one idle longest, unless it holds the booth or waits for
    // a call, makes room; when none can, the newcomer is refused.
    int maxConnections = 64;
    // One line per exchange.
    std::ostream* exchanges = nullptr;
    // One line per connection: who connected, held the booth, was refused, closed and why.
    std::ostream* connections = nullptr;
};

// Serves one booth (the virtual one, a replayed trace, or a driver library) over TCP in the
// framing of protocol/wire_protocol.h. The calls reach the booth from the thread that runs
// Serve, one at a time; the network runs on a thread of its own, so a connection is accepted,
// greeted and told who holds the booth while the library works, and no connection's bytes,
// or its failure to read its replies, hold up another's.
class BoothServer {
public:
    BoothServer(UsbDriver& booth, ServerOptions options);
    ~BoothServer();
    BoothServer(const BoothServer&) = delete;
    BoothServer& operator=(const BoothServer&) = delete;

    // Binds and listens; returns the port, the one chosen by the system when 0 was asked.
    // Raises std::runtime_error when the address cannot be had, or when it can be reached
    // from other machines and no token guards it.
    std::uint16_t Listen(const wire::Endpoint& endpoint);
    // Serves every connection that comes until Stop.
    void Serve();
    // From any thread: Serve returns once the call in the library, if any, has.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What the server asks of a token, read from its file: raises std::runtime_error for one too
// short to guard a booth; warns on `err` when others may read the file.
std::string ServerToken(const std::string& tokenFile, std::ostream& err);
constexpr std::size_t kShortestToken = 16;

// What orb-booth-sim and orb-bridge do once they have a booth: listen on `listen` (HOST:PORT, as
// their command line checked it), guarded by the token that `tokenFile` holds when one is named,
// say where on standard output, and serve until the process ends. Raises what Listen and
// ServerToken raise.
[[noreturn]] void ListenAndServe(UsbDriver& booth, ServerOptions options, const std::string& listen,
                                 const std::string& tokenFile);
