#pragma once

#include "sim/wire_protocol.h"
#include "usbdll/backend.h"

// A booth served by another process (orb-booth-sim --listen), reached over TCP in the
// framing of sim/wire_protocol.h. Every wait is bounded: a server that is gone makes Open
// return 0 and exchanges fail, and the next Open finds a server that has come back.
class TcpBackend : public UsbDriver {
public:
    explicit TcpBackend(wire::Endpoint endpoint) : endpoint_(std::move(endpoint)) {}
    ~TcpBackend() override;
    TcpBackend(const TcpBackend&) = delete;
    TcpBackend& operator=(const TcpBackend&) = delete;

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;

private:
    bool TryOpen(short device, int& result);
    // Sends a message and takes the reply's fixed part; on any failure the connection is dropped.
    bool Call(const std::vector<std::uint8_t>& message, std::uint8_t* reply, std::size_t replySize, int timeoutMs);
    void Disconnect();

    wire::Endpoint endpoint_;
    int socket_ = -1;
};
