#pragma once

#include <optional>
#include <string>
#include <vector>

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
    TcpBackend(const TcpBackend&) = delete;
    TcpBackend& operator=(const TcpBackend&) = delete;

    int Open(short device) override;
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override;
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override;
    // What the server's greeting says stands behind it, on the connection the calls then use.
    bool IsModel() override;

private:
    bool TryOpen(short device, int& result);
    // A fresh connection past the greeting and the token, or none.
    net::Socket Connect();
    // One line on standard error, unless the last one said the same (`what`): a poll would
    // repeat it five times a second.
    void Complain(const std::string& what, const std::string& line);
    // Sends a call and takes its reply, the first byte within timeoutMs; on any failure the
    // connection is dropped, and a server's notice or a reply that did not come in time is
    // explained.
    template <class Reply>
    std::optional<Reply> Call(const wire::Call& call, int timeoutMs);
    // The reply to a message on the socket, into reply_; nothing when none came whole in time.
    std::optional<wire::Reply> Exchange(const net::Socket& socket, const std::vector<std::uint8_t>& message,
                                        int timeoutMs, bool* timedOut = nullptr);
    // Asks the server on this connection who holds the booth and whether it is busy, and says so
    // when that is why a call failed. A server that does not know the question closes the
    // connection; it is not asked again.
    void Explain(const net::Socket& socket);
    // The same, on a connection of its own, after a reply that did not come in time.
    void ExplainWait();
    std::string Booth() const;

    wire::Endpoint endpoint_;
    std::string tokenFile_;
    net::Socket socket_;
    // The last reply's bytes: a command's answer is read from them.
    std::vector<std::uint8_t> reply_;
    wire::Behind behind_ = wire::Behind::DriverLibrary;
    bool serverTellsStatus_ = true;
    std::string lastComplaint_;
};
