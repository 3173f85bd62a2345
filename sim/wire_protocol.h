#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the driver library's tcp backend talks to orb-booth-sim.
//
// One TCP connection carries the three driver calls, one at a time: the client sends a
// message and waits for its reply before it sends the next. Every message starts with a
// kind byte; all integers are big-endian.
//
//   client -> server                                  server -> client
//   'O'  int16 device                                 'O'  int32 Open's result
//   'C'  int32 timeout ms, int32 n, n request bytes   'C'  uint8 ok, int32 n, n answer bytes
//   'M'  uint8 a, uint8 b, uint8 c, int16 d,          'M'  uint8 Measure's result
//        int32 e, int32 f
//
// An answer is sent only when ok is 1 (n is 0 otherwise). Measure's value array does not
// travel: the booth writes nothing into it. A message the server cannot read ends the
// connection: an unknown kind, a frame larger than kMaxFrame, or a message whose bytes stop
// coming for a second. The server serves every connection, one message at a time, and keeps the booth
// across them, so a restarted client meets the same booth; a stopped server is an unplugged
// booth.
namespace wire {

constexpr std::uint8_t kOpen = 'O';
constexpr std::uint8_t kCommand = 'C';
constexpr std::uint8_t kMeasure = 'M';
// Neither side accepts a frame larger than the driver's answer buffer.
constexpr std::int32_t kMaxFrame = 2'000'000;
constexpr int kWaitForever = -1;

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};
// "HOST:PORT"; nothing when the text is not of that form.
std::optional<Endpoint> ParseEndpoint(const std::string& text);

// Socket helpers; each returns false once the connection is broken or the time is up.
bool SendAll(int socket, const std::vector<std::uint8_t>& bytes);
bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t count, int timeoutMs);
// A connected socket, or -1.
int Connect(const Endpoint& endpoint, int timeoutMs);

void PutInt16(std::vector<std::uint8_t>& out, std::int16_t value);
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value);
std::int32_t GetInt32(const std::uint8_t* bytes);
std::int16_t GetInt16(const std::uint8_t* bytes);

}  // namespace wire
