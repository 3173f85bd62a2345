/*
 * Splits the first client message out of the bytes a connection has received so far. The first
 * byte picks the kind. Open, measure and status messages have fixed sizes; a command has a header
 * whose length field gives the size of the request bytes that follow. ParseMessage only reads the
 * span and reports one of three results: Incomplete with the size to wait for, Complete with the
 * message and the bytes it took, or Invalid with a text for the log.
 */
#include "bridge/client_message.h"

#include <cstdio>

#include "protocol/wire_protocol.h"

namespace {

constexpr std::size_t kOpenSize = 1 + 2;
// Kind byte, three flag bytes, a 16-bit d and two 32-bit values: 1+3+2+4+4 = 14 bytes.
constexpr std::size_t kMeasureSize = 1 + 3 + 2 + 4 + 4;
// Kind byte, 32-bit timeout and 32-bit request length; the request bytes come after these 9 bytes.
constexpr std::size_t kCommandHeader = 1 + 4 + 4;
constexpr std::size_t kStatusSize = 1;

ParsedMessage Incomplete(std::size_t size) { return {ParsedMessage::Outcome::Incomplete, size, {}, {}}; }

ParsedMessage Invalid(std::string problem) { return {ParsedMessage::Outcome::Invalid, 0, {}, std::move(problem)}; }

}  // namespace

ParsedMessage ParseMessage(std::span<const std::uint8_t> bytes) {
    // With no bytes even the kind is unknown, so there is no size to wait for yet.
    if (bytes.empty()) return Incomplete(0);
    ParsedMessage parsed;
    parsed.outcome = ParsedMessage::Outcome::Complete;
    ClientMessage& message = parsed.message;
    message.kind = bytes[0];
    const std::uint8_t* at = bytes.data() + 1;
    switch (message.kind) {
        case wire::kOpen:
            if (bytes.size() < kOpenSize) return Incomplete(kOpenSize);
            message.device = wire::GetInt16(at);
            parsed.size = kOpenSize;
            return parsed;
        case wire::kMeasure:
            if (bytes.size() < kMeasureSize) return Incomplete(kMeasureSize);
            // Offsets count from just after the kind byte: flags at 0 to 2, d at 3, e at 5 and f
            // at 9.
            message.a = at[0] != 0;
            message.b = at[1] != 0;
            message.c = at[2] != 0;
            message.d = wire::GetInt16(at + 3);
            message.e = wire::GetInt32(at + 5);
            message.f = wire::GetInt32(at + 9);
            parsed.size = kMeasureSize;
            return parsed;
        case wire::kStatus:
            parsed.size = kStatusSize;
            return parsed;
        case wire::kCommand: {
            // Until all 9 header bytes have come the length is unknown, so the size to wait for is
            // 0.
            if (bytes.size() < kCommandHeader) return Incomplete(0);
            const std::int32_t length = wire::GetInt32(at + 4);
            // The length is checked before it sizes the wait, so a negative or oversized value is
            // refused rather than waited for. For example, length 100 waits for 109 bytes.
            if (length < 0 || length > wire::kMaxFrame)
                return Invalid("sent a request of " + std::to_string(length) + " bytes");
            const std::size_t size = kCommandHeader + static_cast<std::size_t>(length);
            if (bytes.size() < size) return Incomplete(size);
            message.timeoutMs = wire::GetInt32(at);
            // The request is copied out of the span, so the message stays valid after the received
            // bytes change.
            message.request.assign(bytes.begin() + kCommandHeader, bytes.begin() + static_cast<std::ptrdiff_t>(size));
            parsed.size = size;
            return parsed;
        }
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "sent a message of unknown kind 0x%02X", message.kind);
            return Invalid(text);
        }
    }
}
