// The virtual booth's server reading whatever a client sends: the framing, then the
// requests inside it as the booth takes them apart.
#include <optional>
#include <span>
#include <sstream>
#include <variant>

#include "bridge/booth_access.h"
#include "fuzz/fuzz_support.h"
#include "protocol/wire_protocol.h"
#include "sim/virtual_booth.h"

// Input: the bytes a client sends on one connection, taken message by message as the server
// takes them once each has come whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The access and its 2 MB answer buffer stay: a fresh buffer for each input costs more in
    // page faults than the input itself. The booth is new for each input, in the same place,
    // on a clock that only an answer delay would move, and this booth has none.
    static StillSimClock clock;
    static std::optional<VirtualBooth> booth;
    booth.emplace(Scenario{}, clock);
    static std::ostringstream log;
    static BoothAccess access(*booth, true, &log, [](const std::string&) {});
    access.Join(1);
    log.str("");
    std::span<const std::uint8_t> rest(data, size);
    for (;;) {
        const wire::Decoded<wire::Message> parsed = wire::DecodeMessage(rest);
        if (parsed.outcome != wire::Outcome::Complete) break;
        if (const auto* call = std::get_if<wire::Call>(&parsed.value)) access.Call({1, "fuzz"}, *call);
        rest = rest.subspan(parsed.size);
    }
    return 0;
}
