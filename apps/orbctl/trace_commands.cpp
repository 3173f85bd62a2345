/*
 * Registers "trace show", which prints each recorded driver call on its own line with its time and
 * duration. Open and Measure calls are printed from their recorded fields. Each command call is
 * replayed through one CBoothDevice whose driver, RecordedAnswer, returns that call's recorded
 * answer. AnswerFields then decodes and checks the answer just as it would a live one. The device
 * and driver are built once and reused; only the driver's call pointer changes from line to line.
 */
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/orbctl/orbctl.h"
#include "device/answer_fields.h"
#include "device/clock.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "protocol/platform.h"
#include "protocol/trace_format.h"

namespace {

// Hands the device the one recorded answer, so the program's own readers and record parsers
// decode it, and its own checks judge it.
class RecordedAnswer : public UsbDriver {
public:
    // Must point at a call before the device exchanges; ShowCommand sets it for each command line.
    const trace::CommandCall* call = nullptr;

    int Open(short) override { return 0; }
    bool UsbCmdType1(unsigned char*, int, unsigned char* answer, int& answerLength, int) override {
        // The recorded length is reported unchanged, even when the copied bytes are cut below.
        answerLength = call->answerLength;
        // A trace is any text file: more than the device's buffer holds is cut, not written past it.
        std::copy_n(call->answer.begin(), std::min<std::size_t>(call->answer.size(), CUsbCommand::kBufferSize), answer);
        // The recorded success flag decides whether the device sees the exchange as answered.
        return call->ok;
    }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return false; }
};

// Counted from the request's first byte, code included, so the code's bytes take part of this
// limit.
constexpr std::size_t kShownRequestBytes = 16;

void ShowCommand(CBoothDevice& device, RecordedAnswer& driver, const trace::CommandCall& call, bool showLcd) {
    const auto& request = call.request;
    // A request too short to hold a code gets 0 here, and the branch below prints only its size.
    const std::uint16_t code = booth::RequestCode(request).value_or(0);
    if (request.size() < booth::kCommandCodeSize) {
        std::cout << "request of " << request.size() << " bytes";
    } else {
        const std::string name = booth::CommandName(code);
        // An unnamed code prints in hex, for example 0x1a2b as "0x1a2b".
        std::cout << (name.empty() ? Format("0x%04x", code) : name);
        // The parameters, in hex; a firmware chunk's bytes only begin.
        for (std::size_t i = booth::kCommandCodeSize; i < request.size() && i < kShownRequestBytes; ++i) {
            // Only the first parameter byte gets a leading space, so bytes 01 02 03 print as "
            // 010203".
            std::cout << Format(i == booth::kCommandCodeSize ? " %02x" : "%02x", request[i]);
        }
        // A longer request is marked with its full size, for example "... (1000 bytes)".
        if (request.size() > kShownRequestBytes) std::cout << "... (" << request.size() << " bytes)";
    }
    std::cout << " -> ";
    // Set before AnswerFields so that the device's exchange reads this call's answer.
    driver.call = &call;
    std::unique_ptr<LcdPicture> lcd;
    try {
        const std::string fields = AnswerFields(device, code, call.timeout, lcd);
        std::cout << "OK" << (fields.empty() ? "" : ": " + fields) << "\n";
    } catch (const DeviceError& error) {
        // A failed or refused answer is reported on its line, and the trace goes on with the next
        // line.
        std::cout << "FAILED: " << error.cause() << "\n";
    }
    // The picture prints only with --lcd, and only when the answer carried one.
    if (showLcd && lcd) PrintLcd(*lcd);
}

int ShowTrace(const OrbctlContext& context, const std::string& path, bool showLcd) {
    std::ifstream in(platform::FilePath(path));
    std::vector<trace::TraceLine> lines;
    try {
        lines = trace::ReadTrace(in);
    } catch (const trace::TraceError& error) {
        // A trace that ReadTrace cannot parse stops the command after naming the file; nothing is
        // printed for its lines.
        std::cerr << path << ": " << error.what() << "\n";
        return kExitStopShown;
    }
    RecordedAnswer driver;
    CBoothDevice device(driver, RealClock(), context.edition);
    for (const trace::TraceLine& line : lines) {
        // The duration is padded to five columns so that the calls line up.
        std::cout << line.time << Format(" %5d ms  ", line.durationMs);
        if (const auto* open = std::get_if<trace::OpenCall>(&line.call)) {
            // A result of 0 is shown as a failed open.
            std::cout << "Open(" << open->device << ") -> " << open->result << (open->result ? "" : " FAILED: no booth")
                      << "\n";
        } else if (const auto* m = std::get_if<trace::MeasureCall>(&line.call)) {
            std::cout << Format("Measure(%d, %d, %d, %d, %d, %d) -> %d\n", m->a, m->b, m->c, m->d, m->e, m->f,
                                m->result);
        } else {
            // Any line that is neither Open nor Measure is taken as a command call.
            ShowCommand(device, driver, std::get<trace::CommandCall>(line.call), showLcd);
        }
    }
    // Succeeds even when commands in the trace failed; those failures show only in the printed
    // lines.
    return kExitOk;
}

}  // namespace

void AddTraceCommands(CLI::App& app) {
    CLI::App* traceCommand = app.add_subcommand("trace", "Read a driver trace written under ORB_TRACE");
    traceCommand->require_subcommand(1);
    // Shared so that the parsed values outlive this function for the action that reads them.
    auto path = std::make_shared<std::string>();
    auto showLcd = std::make_shared<bool>(false);
    CLI::App* show = nullptr;
    AddOfflineCommand(*traceCommand, "show", "Decode a trace: commands, statuses, the answers' fields, failures", &show,
                      [path, showLcd](OrbctlContext& context) { return ShowTrace(context, *path, *showLcd); });
    show->add_option("FILE", *path, "The trace")->required()->check(CLI::ExistingFile);
    show->add_flag("--lcd", *showLcd, "Print the LCD pictures the trace carried");
}
