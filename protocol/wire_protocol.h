#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/usb_driver.h"

// How the driver library's tcp backend talks to orb-booth-sim and orb-bridge.
//
// A connection starts with the server's greeting (see Greeting below) and, when the greeting
// asks for one, the client's proof that it knows the token. Then it carries the three driver
// calls, one at a time: the client sends a message and waits for its reply before it sends
// the next. Every message starts with a kind byte; all integers are big-endian.
//
//   client -> server                                  server -> client
//   'O'  int16 device                                 'O'  int32 Open's result
//   'C'  int32 timeout ms, int32 n, n request bytes   'C'  uint8 ok, int32 n, n answer bytes
//   'M'  uint8 a, uint8 b, uint8 c, int16 d,          'M'  uint8 Measure's result
//        int32 e, int32 f
//
// An answer is sent only when ok is 1 or 2 (n is 0 otherwise); 2 says the driver left the
// answer's length unknown, and n then counts the bytes up to the last nonzero one. Measure's value array does not
// travel: the booth writes nothing into it. A message the server cannot read ends the
// connection: an unknown kind, a frame larger than kMaxFrame, or a message that does not come
// whole in time; so does a reply the client does not read. The server serves every connection,
// one message at a time, and keeps the booth across them, so a restarted client meets the same
// booth; a stopped server is an unplugged booth.
namespace wire {

constexpr std::uint8_t kOpen = 'O';
constexpr std::uint8_t kCommand = 'C';
constexpr std::uint8_t kMeasure = 'M';
// Later additions within version 2. A client asks kStatus only after a call failed, so a server
// that does not know it (and closes the connection) costs that client nothing it still had.
// kNotice is a server's last word before it closes a connection: a client that does not know it
// sees a reply of the wrong kind, fails the call and disconnects, as the close alone would have
// made it do.
constexpr std::uint8_t kStatus = 'S';
constexpr std::uint8_t kNotice = 'N';
// Neither side accepts a frame larger than the driver's answer buffer.
constexpr std::int32_t kMaxFrame = kAnswerBufferSize;
constexpr int kWaitForever = -1;

// The ok byte of a command reply.
constexpr std::uint8_t kFailed = 0;
constexpr std::uint8_t kAnswered = 1;
constexpr std::uint8_t kAnsweredLengthUnknown = 2;

// The greeting: magic, version, what stands behind the server, whether a token is required,
// and then, when it is, the nonce the client must answer with HMAC-SHA256(token, nonce).
// The magic starts with none of the reply kinds, so a client of the framing before the
// greeting fails on it at once instead of misreading it.
constexpr std::uint8_t kMagic[] = {'#', 'O', 'R', 'B'};
constexpr std::uint8_t kVersion = 2;
constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kProofSize = 32;
constexpr std::size_t kGreetingHead = sizeof kMagic + 3;

// Why the server closes a connection, told in a notice: 'N', then one of these.
enum class Notice : std::uint8_t { WrongToken = 1, TooManyConnections = 2 };

// The reply to kStatus: 'S', hold, int32 ms held, int32 ms the library has spent in a call of
// another connection (0 when it is in none), uint8 n, n bytes of the holder's HOST:PORT.
enum class Hold : std::uint8_t { Free = 0, Yours = 1, Another = 2 };
struct Status {
    Hold hold = Hold::Free;
    std::int32_t heldMs = 0;
    std::int32_t busyMs = 0;
    std::string holder;
};
constexpr std::size_t kStatusHead = 1 + 1 + 4 + 4 + 1;
std::vector<std::uint8_t> EncodeStatus(const Status& status);

enum class Behind : std::uint8_t { VirtualBooth = 'V', ReplayedTrace = 'R', DriverLibrary = 'L' };

struct Greeting {
    std::uint8_t version = kVersion;
    Behind behind = Behind::VirtualBooth;
    // Empty when no token is required.
    std::vector<std::uint8_t> nonce;
};

std::vector<std::uint8_t> EncodeGreeting(const Greeting& greeting);
// Reads a greeting from a freshly connected socket. Nothing when the bytes are not a greeting
// at all, or do not come in time; a greeting of another version comes back with only its
// version read.
std::optional<Greeting> ReceiveGreeting(int socket, int timeoutMs);
// Whether every address the host names is a loopback one: a booth reachable from elsewhere
// needs a token.
bool IsLoopback(const std::string& host);
void CloseSocket(int socket);

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};
// "HOST:PORT"; nothing when the text is not of that form.
std::optional<Endpoint> ParseEndpoint(const std::string& text);

// Socket helpers; each returns false once the connection is broken or the time is up.
bool SendAll(int socket, const std::vector<std::uint8_t>& bytes);
// timedOut, when given, tells a wait that ran out from a connection that broke.
bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t count, int timeoutMs, bool* timedOut = nullptr);
// A connected socket, or -1.
int Connect(const Endpoint& endpoint, int timeoutMs);

// What the server at endpoint says stands behind it, from a connection of its own that makes
// no call; nothing when no server greets in time.
std::optional<Greeting> AskGreeting(const Endpoint& endpoint, int timeoutMs);

void PutInt16(std::vector<std::uint8_t>& out, std::int16_t value);
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value);
std::int32_t GetInt32(const std::uint8_t* bytes);
std::int16_t GetInt16(const std::uint8_t* bytes);

}  // namespace wire
