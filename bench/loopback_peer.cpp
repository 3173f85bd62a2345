/*
 * Implements LoopbackPeer by forking a child that accepts one loopback connection while the parent
 * connects to it as the client. The child replays the turns forever, reading requestBytes and
 * writing answerBytes with the same buffer. The bytes are only counted and never inspected. The
 * destructor closes the client socket, which makes the child's next read fail so that it exits,
 * and then reaps the child.
 */
#include "bench/loopback_peer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Loops because recv may return fewer bytes than asked; a closed peer (0) or an error gives false.
bool ReadExactly(int socket, std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = ::recv(socket, bytes + done, count - done, 0);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteExactly(int socket, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(socket, bytes + done, count - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

LoopbackPeer::LoopbackPeer(std::vector<Turn> turns) : turns_(std::move(turns)) {
    std::size_t largest = 0;
    // One buffer serves both directions, sized to the largest count; for example, turns {13, 6}
    // and {20, 6} give 20.
    for (const Turn& turn : turns_) largest = std::max({largest, turn.requestBytes, turn.answerBytes});
    buffer_.resize(largest);

    const net::Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port is left at 0 so the kernel picks a free one; getsockname writes it back into
    // address for the connect below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listener || ::bind(listener.handle(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener.handle(), 1) != 0 ||
        ::getsockname(listener.handle(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback peer: cannot listen");
    }
    // Forked after listen, so the child inherits the listening socket and the parent's connect can
    // queue before the child accepts.
    peer_ = ::fork();
    if (peer_ == 0) {
        // The peer only reads and writes until the client hangs up.
        const int socket = ::accept(listener.handle(), nullptr, nullptr);
        // As the driver's tcp backend and the booth's server set their sockets.
        net::SetNoDelay(socket);
        for (;;) {
            // After the last turn the child starts again from the first, matching clients that
            // loop over turns().
            for (const Turn& turn : turns_) {
                if (!ReadExactly(socket, buffer_.data(), turn.requestBytes) ||
                    !WriteExactly(socket, buffer_.data(), turn.answerBytes)) {
                    ::_exit(0);
                }
            }
        }
    }
    // Reached only in the parent, because the child never leaves its loop except through _exit.
    socket_ = net::Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A negative peer_ means the fork failed.
    if (peer_ < 0 || ::connect(socket_.handle(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        throw std::runtime_error("loopback peer: cannot connect");
    // Delay is turned off on the client side too, so each small request goes out at once.
    net::SetNoDelay(socket_.handle());
}

LoopbackPeer::~LoopbackPeer() {
    // The peer ends when the client hangs up.
    socket_.Close();
    // Waits only when a child was created.
    if (peer_ > 0) ::waitpid(peer_, nullptr, 0);
}

bool LoopbackPeer::PingPong(const Turn& turn) {
    // Sends whatever the buffer holds, because only the byte counts matter.
    return WriteExactly(socket_.handle(), buffer_.data(), turn.requestBytes) &&
           ReadExactly(socket_.handle(), buffer_.data(), turn.answerBytes);
}
