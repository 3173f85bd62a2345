#pragma once

#include <string>

#include "protocol/wire_protocol.h"
#include "usbdll/backend.h"

// A booth served by another process (orb-booth-sim --listen, orb-bridge), reached over TCP in
// the framing of protocol/wire_protocol.h. Every wait is bounded: a server that is gone makes
// Open return 0 and exchanges fail, and the next Open finds a server that has come back.
class TcpBackend : public UsbDriver {
public:
    // tokenFile: the token for a server that asks for one; empty when none is named.
    TcpBackend(wire::Endpoint endpoint, std::string tokenFile)
        : endpoint_(std::move(endpoint)), tokenFile_(std::move(tokenFile)) {}
    ~TcpBackend() override;
    TcpBackend(const TcpBackend&) = delete;
    TcpBackend& operator=(const TcpBackend&) = delete;

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;

private:
    bool TryOpen(short device, int& result);
    // A fresh connection past the greeting and the token, or -1.
    int Connect();
    // One line on standard error, once per backend: a poll would repeat it five times a second.
    void Complain(const std::string& line);
    // Sends a message and takes the reply's fixed part; on any failure the connection is dropped.
    bool Call(const std::vector<std::uint8_t>& message, std::uint8_t* reply, std::size_t replySize, int timeoutMs);
    void Disconnect();

    wire::Endpoint endpoint_;
    std::string tokenFile_;
    int socket_ = -1;
    bool complained_ = false;
};
