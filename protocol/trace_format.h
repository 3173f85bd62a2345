#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One line of a driver trace (ORB_TRACE) per driver call. The program writes the lines, the
// replaying booth and orbctl read them back; both ends take the line's shape from here.
namespace trace {

// A line that starts with this is a note for the reader, not a call.
constexpr char kCommentMark = '#';
// Stands for an empty byte string, so every field is one word.
constexpr std::string_view kNoBytes = "-";
// Parts the call's arguments from its results.
constexpr std::string_view kArrow = "->";
constexpr std::string_view kOpen = "open";
constexpr std::string_view kCommand = "cmd";
constexpr std::string_view kMeasure = "measure";

struct OpenCall {
    short device = 0;
    int result = 0;
};

struct CommandCall {
    int timeout = 0;
    std::vector<std::uint8_t> request;
    bool ok = false;
    int answerLength = 0;  // as the driver reported it, also when it returned false
    // The answerLength bytes the driver delivered (at most the caller's buffer); none when it
    // returned false.
    std::vector<std::uint8_t> answer;
};

struct MeasureCall {
    bool a = false;
    bool b = false;
    bool c = false;
    short d = 0;
    int e = 0;
    int f = 0;
    bool result = false;
};

struct TraceLine {
    std::string time;  // UTC, as written: "2026-03-17T13:30:05.123Z"
    int durationMs = 0;
    std::variant<OpenCall, CommandCall, MeasureCall> call;
};

class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The line's text, with its line end.
std::string FormatLine(const TraceLine& line);
// One line without its line end; nothing for a line that is not a call of the format.
std::optional<TraceLine> ParseLine(std::string_view text);
// Every call of a trace, skipping notes and empty lines. A line that is neither stops the
// reading with its number, so a damaged trace is never replayed in part.
std::vector<TraceLine> ReadTrace(std::istream& in);

}  // namespace trace
