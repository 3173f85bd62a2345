#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/net.h"

// The least an exchange over loopback tcp can cost: a peer process that reads a request of a
// known size and answers with a known number of bytes, with no booth and no framing to read.
// Its turns are played in order, and again from the first, as long as the connection lasts.
class LoopbackPeer {
public:
    struct Turn {
        std::size_t requestBytes;
        std::size_t answerBytes;
    };

    explicit LoopbackPeer(std::vector<Turn> turns);
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer();

    // One turn from the client's side: sends the request and waits for the whole answer.
    // False when the peer is gone.
    bool PingPong(const Turn& turn);
    const std::vector<Turn>& turns() const { return turns_; }

private:
    std::vector<Turn> turns_;
    std::vector<std::uint8_t> buffer_;
    net::Socket socket_;
    pid_t peer_ = -1;
};
