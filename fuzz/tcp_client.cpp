// The driver library's tcp backend reading whatever a server sends back: the replies'
// framing and the answers inside them.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <thread>

#include "fuzz/fuzz_support.h"
#include "protocol/booth_protocol.h"
#include "protocol/command_schema.h"
#include "protocol/net.h"
#include "protocol/wire_protocol.h"
#include "usbdll/tcp_backend.h"

namespace {

constexpr int kRequestTimeoutMs = 1000;

// A loopback server whose first connection of each input gets the input; any later one (a
// client reconnecting after a broken reply) is closed at once, so no read waits out a timeout.
class FuzzServer {
public:
    FuzzServer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int listener = listener_.handle();
        if (!listener_ || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length))
            std::abort();
        port_ = ntohs(address.sin_port);
    }

    std::uint16_t port() const { return port_; }

    // Serves connections until stop becomes readable.
    void Serve(const std::uint8_t* data, std::size_t size, int stop) {
        bool first = true;
        for (;;) {
            std::array<pollfd, 2> entries{{{listener_.handle(), POLLIN, 0}, {stop, POLLIN, 0}}};
            if (::poll(entries.data(), entries.size(), -1) <= 0 || entries[1].revents) return;
            const net::Socket socket = net::Accept(listener_.handle());
            if (!socket) continue;
            // Closing with a reset leaves no TIME_WAIT behind, which thousands of inputs a
            // second would otherwise pile up.
            const linger reset{1, 0};
            ::setsockopt(socket.handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            if (first) {
                first = false;
                wire::SendAll(socket, {data, data + size});
                ::shutdown(socket.handle(), SHUT_WR);
                std::uint8_t sink[4096];
                while (::recv(socket.handle(), sink, sizeof sink, 0) > 0) {
                }
            }
        }
    }

private:
    net::Socket listener_;
    std::uint16_t port_ = 0;
};

}  // namespace

// Input: the bytes the server sends back on the client's connection, its greeting first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzServer server;
    static auto answer = std::make_unique<std::uint8_t[]>(wire::kMaxFrame);
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) std::abort();
    std::thread serverEnd([&] { server.Serve(data, size, stop[0]); });
    {
        TcpBackend backend({"127.0.0.1", server.port()}, "");
        std::array<std::uint8_t, 2> request{booth::cmd::GetFirmwareID::info.code >> 8,
                                            booth::cmd::GetFirmwareID::info.code & 0xFF};
        int answerLength = 0;
        backend.Open(0);
        backend.UsbCmdType1(request.data(), request.size(), answer.get(), answerLength, kRequestTimeoutMs);
        int values[1] = {};
        backend.Measure(true, false, false, 0, 50, 10, values);
        backend.UsbCmdType1(request.data(), request.size(), answer.get(), answerLength, kRequestTimeoutMs);
        backend.Open(0);
    }
    if (::write(stop[1], "x", 1) != 1) std::abort();
    serverEnd.join();
    ::close(stop[0]);
    ::close(stop[1]);
    return 0;
}
