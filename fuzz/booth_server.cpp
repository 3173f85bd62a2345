// The virtual booth's server reading whatever a client sends: the framing, then the
// requests inside it as the booth takes them apart.
#include "bridge/booth_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "fuzz/fuzz_support.h"
#include "sim/virtual_booth.h"

namespace {

void WriteAll(int socket, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

// Input: the bytes a client sends on one connection.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    const int server = ends[0];
    const int client = ends[1];
    // The client sends everything and then only listens, so neither end waits on a full buffer.
    std::thread clientEnd([&] {
        WriteAll(client, data, size);
        ::shutdown(client, SHUT_WR);
        std::uint8_t sink[4096];
        while (::recv(client, sink, sizeof sink, 0) > 0) {
        }
    });
    // The server and its 2 MB answer buffer stay: a fresh buffer for each input costs more in
    // page faults than the input itself. The booth is new for each input, in the same place,
    // on a clock that only an answer delay would move, and this booth has none.
    static StillSimClock clock;
    static std::optional<VirtualBooth> booth;
    booth.emplace(Scenario{}, clock);
    static std::ostringstream log;
    static BoothServer boothServer(*booth, {.exchanges = &log});
    log.str("");
    while (boothServer.HandleMessage(server)) {
    }
    ::shutdown(server, SHUT_RDWR);
    clientEnd.join();
    ::close(server);
    ::close(client);
    return 0;
}
