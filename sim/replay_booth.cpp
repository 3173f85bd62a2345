/*
 * Plays a recorded driver trace back as a UsbDriver. The constructor sorts the trace lines into
 * open results, measure results, and command calls queued per exact request bytes. Each command
 * pops the oldest queued call for its bytes. Open and Measure walk their results in order.
 */
#include "sim/replay_booth.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "protocol/booth_protocol.h"
#include "protocol/wire_protocol.h"

namespace {

std::string Describe(const unsigned char* request, int requestLength) {
    // A negative length is treated as zero bytes.
    const auto code = booth::RequestCode({request, static_cast<std::size_t>(std::max(requestLength, 0))});
    if (!code) return "a request of " + std::to_string(requestLength) + " bytes";
    char text[64];
    std::snprintf(text, sizeof text, "0x%04x %s (%d bytes)", *code, booth::CommandName(*code).c_str(), requestLength);
    return text;
}

}  // namespace

template <typename Result>
Result ReplayBooth::Results<Result>::Take(Result none) {
    // With no recordings at all, the caller's default is returned.
    if (recorded.empty()) return none;
    // next keeps growing, so once the recordings run out the last one repeats: recordings {1, 0}
    // give 1, 0, 0, 0, ...
    const Result result = recorded[std::min(next, recorded.size() - 1)];
    ++next;
    return result;
}

ReplayBooth::ReplayBooth(const std::vector<trace::TraceLine>& lines, std::ostream& report) : report_(report) {
    for (const trace::TraceLine& line : lines) {
        if (const auto* open = std::get_if<trace::OpenCall>(&line.call)) {
            opens_.recorded.push_back(open->result);
        } else if (const auto* measure = std::get_if<trace::MeasureCall>(&line.call)) {
            measures_.recorded.push_back(measure->result);
        } else {
            const auto& command = std::get<trace::CommandCall>(line.call);
            answers_[command.request].push_back(command);
        }
    }
}

int ReplayBooth::Open(short) { return opens_.Take(0); }

bool ReplayBooth::Measure(bool, bool, bool, short, int, int, int*) { return measures_.Take(false); }

bool ReplayBooth::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                              int) {
    // The key is the whole request, so any byte that differs from the trace finds no answer.
    const std::vector<std::uint8_t> key(request, request + std::max(requestLength, 0));
    const auto found = answers_.find(key);
    if (found == answers_.end() || found->second.empty()) {
        report_ << "replay: the trace holds " << (found == answers_.end() ? "no" : "no more") << " answers to "
                << Describe(request, requestLength) << "; failed as a transport failure" << std::endl;
        return false;
    }
    const trace::CommandCall call = std::move(found->second.front());
    found->second.pop_front();
    answerLength = call.answerLength;
    // At most wire::kMaxFrame bytes are copied. The reported length is the recorded one even if it
    // is larger.
    std::copy_n(call.answer.begin(), std::min<std::size_t>(call.answer.size(), wire::kMaxFrame), answer);
    return call.ok;
}
