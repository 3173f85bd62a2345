#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "sim/virtual_booth.h"
#include "sim/wire_protocol.h"

// Serves one virtual booth over TCP in the framing of sim/wire_protocol.h.
class BoothServer {
public:
    // With a log, one line per exchange goes there.
    BoothServer(VirtualBooth& booth, std::ostream* log);
    ~BoothServer();
    BoothServer(const BoothServer&) = delete;
    BoothServer& operator=(const BoothServer&) = delete;

    // Binds and listens; returns the port, the one chosen by the system when 0 was asked.
    // Raises std::runtime_error when the address cannot be had.
    std::uint16_t Listen(const wire::Endpoint& endpoint);
    // Serves connections one after another until the process ends.
    void Serve();
    // Serves one connected client until it leaves or sends what the server cannot read.
    void ServeConnection(int socket);

private:
    bool HandleMessage(int socket);

    VirtualBooth& booth_;
    std::ostream* log_;
    int listener_ = -1;
    std::unique_ptr<std::uint8_t[]> answer_;
};
