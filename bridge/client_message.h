#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One message of a client in the framing of protocol/wire_protocol.h, as the server reads it.
struct ClientMessage {
    std::uint8_t kind = 0;
    // Open.
    std::int16_t device = 0;
    // Command.
    std::int32_t timeoutMs = 0;
    std::vector<std::uint8_t> request;
    // Measure.
    bool a = false;
    bool b = false;
    bool c = false;
    std::int16_t d = 0;
    std::int32_t e = 0;
    std::int32_t f = 0;
};

struct ParsedMessage {
    enum class Outcome : std::uint8_t { Incomplete, Complete, Invalid };
    Outcome outcome = Outcome::Incomplete;
    // Complete: the bytes the message took. Incomplete: the bytes it will take, or 0 while its
    // header has not come.
    std::size_t size = 0;
    ClientMessage message;
    // Invalid: what is wrong, for the server's log.
    std::string problem;
};

// The first message of what a connection has received so far. The server reads a message only
// once it is whole, so a client trickling its bytes holds up no one but itself.
ParsedMessage ParseMessage(std::span<const std::uint8_t> bytes);
