#include "protocol/trace_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#include "protocol/booth_protocol.h"
#include "protocol/trace_format.h"
#include "protocol/wire_protocol.h"

namespace {

using SystemTime = std::chrono::system_clock::time_point;

// The trace is the bridge's too: on Windows a file is opened as text, and inherited, unless told.
#ifdef _WIN32
constexpr int kTraceFileFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int kTraceFileFlags = O_CLOEXEC;
#endif

// UTC, so traces from sites in other time zones read alike: "2026-03-17T13:30:05.123Z".
std::string TimeText(SystemTime when) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof milliseconds, ".%03dZ", static_cast<int>(sinceEpoch.count() % 1000));
    return std::string(text, length) + milliseconds;
}

int Milliseconds(SystemTime start, SystemTime end) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

std::vector<std::uint8_t> Copy(const unsigned char* bytes, int count) {
    if (!bytes || count <= 0) return {};
    return {bytes, bytes + count};
}

// How many answer bytes a call delivered: as many as the driver reported or, when it reported
// no usable length, up to the last nonzero byte, since the caller clears the buffer before each call.
int Delivered(bool ok, const unsigned char* answer, int answerLength) {
    if (!ok) return 0;
    return IsAnswerLength(answerLength) ? answerLength : UpToLastNonzero(answer, kAnswerBufferSize);
}

}  // namespace

TraceDriver::TraceDriver(UsbDriver& traced, const std::string& path, Now now)
    : traced_(traced),
      now_(std::move(now)),
      file_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | kTraceFileFlags, 0644)) {
    if (file_ < 0) throw std::system_error(errno, std::generic_category(), path);
}

TraceDriver::~TraceDriver() { ::close(file_); }

void TraceDriver::Append(const std::string& text) {
    // A failing trace must not fail the booth's calls: what cannot be written is dropped.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(file_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

int TraceDriver::Open(short device) {
    const SystemTime start = now_();
    const int result = traced_.Open(device);
    Append(trace::FormatLine({TimeText(start), Milliseconds(start, now_()), trace::OpenCall{device, result}}));
    return result;
}

bool TraceDriver::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                              int timeout) {
    const SystemTime start = now_();
    const bool ok = traced_.UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    const int duration = Milliseconds(start, now_());
    const int delivered = Delivered(ok, answer, answerLength);
    Append(trace::FormatLine(
        {TimeText(start), duration,
         trace::CommandCall{timeout, Copy(request, requestLength), ok, answerLength, Copy(answer, delivered)}}));
    return ok;
}

bool TraceDriver::Measure(bool a, bool b, bool c, short d, int e, int f, int* values) {
    const SystemTime start = now_();
    const bool result = traced_.Measure(a, b, c, d, e, f, values);
    Append(trace::FormatLine(
        {TimeText(start), Milliseconds(start, now_()), trace::MeasureCall{a, b, c, d, e, f, result}}));
    return result;
}
