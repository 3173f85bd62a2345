#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "protocol/usb_driver.h"
#include "sim/wire_protocol.h"

// Serves one booth (the virtual one, or a replayed trace) over TCP in the framing of sim/wire_protocol.h.
class BoothServer {
public:
    // With a log, one line per exchange goes there.
    BoothServer(UsbDriver& booth, std::ostream* log);
    ~BoothServer();
    BoothServer(const BoothServer&) = delete;
    BoothServer& operator=(const BoothServer&) = delete;

    // Binds and listens; returns the port, the one chosen by the system when 0 was asked.
    // Raises std::runtime_error when the address cannot be had.
    std::uint16_t Listen(const wire::Endpoint& endpoint);
    // Serves every connection that comes until the process ends.
    void Serve();
    // Reads one message from a connected client and answers it; false when the connection is to
    // end (the client left, or sent what the server cannot read).
    bool HandleMessage(int socket);

private:
    UsbDriver& booth_;
    std::ostream* log_;
    int listener_ = -1;
    std::unique_ptr<std::uint8_t[]> answer_;
};
