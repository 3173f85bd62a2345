#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/usb_driver.h"
#include "protocol/wire_protocol.h"

struct ServerOptions {
    // What the greeting says stands behind the server.
    wire::Behind behind = wire::Behind::VirtualBooth;
    // When not empty, every connection proves that it knows it before its first call.
    std::string token;
    // Every connection reaches the booth, one call at a time; otherwise the first to open it
    // holds it until that connection closes.
    bool shared = true;
    // One line per exchange.
    std::ostream* exchanges = nullptr;
    // One line per connection: who connected, held the booth, was refused, closed.
    std::ostream* connections = nullptr;
};

// Serves one booth (the virtual one, a replayed trace, or a driver library) over TCP in the
// framing of protocol/wire_protocol.h, from one thread: every call reaches the booth alone.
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
    // Serves every connection that comes until the process ends.
    [[noreturn]] void Serve();
    // Reads one message from a connected client and answers it; false when the connection is to
    // end (the client left, or sent what the server cannot read).
    bool HandleMessage(int socket);

private:
    struct Connection {
        int socket;
        std::string peer;
        // The nonce its proof must answer; empty once proven, or when no token is asked.
        std::vector<std::uint8_t> nonce;
        bool toldHeld = false;
    };

    void Accept();
    // Takes the proof of a connection that owes one; false when it is wrong or missing.
    bool CheckProof(Connection& connection);
    void Close(const Connection& connection);
    // Whether this connection may reach the booth now; takes the hold when it is free.
    bool MayReach(int socket, bool opening);
    void Log(const std::string& line) const;
    Connection* Find(int socket);

    UsbDriver& booth_;
    ServerOptions options_;
    int listener_ = -1;
    std::vector<Connection> connections_;
    int holder_ = -1;
    std::unique_ptr<std::uint8_t[]> answer_;
    // The leading bytes of answer_ a driver may have written since it was last cleared.
    std::size_t dirty_ = wire::kMaxFrame;
};

// What orb-booth-sim and orb-bridge do once they have a booth: listen on `listen` (HOST:PORT, as
// their command line checked it), guarded by the token that `tokenFile` holds when one is named,
// say where on standard output, and serve until the process ends. Raises what Listen and
// ReadToken raise.
[[noreturn]] void ListenAndServe(UsbDriver& booth, ServerOptions options, const std::string& listen,
                                 const std::string& tokenFile);
