/*
 * Turns a TraceLine into one line of space-separated words and back. FormatLine writes the time,
 * the duration, the call's kind word, its arguments, the arrow and its results, with byte strings
 * as hex. ParseLine splits a line with Words, reads the first two words itself and hands the rest
 * to the parser that the kind word picks; each parser refuses a wrong word count, a misplaced
 * arrow or any field that does not read whole. ReadTrace runs ParseLine over a stream and stops at
 * the first line that fails.
 */
#include "protocol/trace_format.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "protocol/booth_protocol.h"

namespace trace {
namespace {

// Two lowercase digits per byte, high nibble first: {0x0A, 0xFF} gives "0aff". An empty string
// becomes kNoBytes, so the field still takes one word and Words keeps it.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return std::string(kNoBytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The inverse of Hex: "0aff" gives {0x0A, 0xFF}. Each pair must read as exactly two hex digits, so
// "0g" or an odd length such as "0af" gives nothing; two hex digits always fit a uint8_t.
std::optional<std::vector<std::uint8_t>> Bytes(std::string_view text) {
    if (text == kNoBytes) return std::vector<std::uint8_t>{};
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* first = text.data() + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
        if (error != std::errc{} || end != first + 2) return std::nullopt;
    }
    return bytes;
}

// The whole word must be the number: "12x" stops short of the end and "70000" is out of range for
// a short, and both give nothing, as does an empty word.
template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only the two digits that FormatLine writes for a bool are accepted; "true" or "2" is refused.
std::optional<bool> Flag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// Splits at single spaces and drops the empty words that runs of spaces leave, so "a  b" gives "a"
// and "b"; tabs and other blanks stay inside words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The call's words after its kind: arguments, the arrow, results.
std::optional<OpenCall> ParseOpen(const std::vector<std::string_view>& w) {
    if (w.size() != 3 || w[1] != kArrow) return std::nullopt;
    const auto device = Decimal<short>(w[0]);
    const auto result = Decimal<int>(w[2]);
    if (!device || !result) return std::nullopt;
    return OpenCall{*device, *result};
}

std::optional<CommandCall> ParseCommand(const std::vector<std::string_view>& w) {
    if (w.size() != 6 || w[2] != kArrow) return std::nullopt;
    const auto timeout = Decimal<int>(w[0]);
    auto request = Bytes(w[1]);
    const auto ok = Flag(w[3]);
    const auto answerLength = Decimal<int>(w[4]);
    auto answer = Bytes(w[5]);
    if (!timeout || !request || !ok || !answerLength || !answer) return std::nullopt;
    // Fewer bytes than the length only when the driver claimed more than the caller's buffer
    // holds; a driver that reported no length that fits an answer delivered what was recorded.
    if (*ok && *answerLength < booth::kAnswerHeaderSize) {
        return CommandCall{*timeout, std::move(*request), *ok, *answerLength, std::move(*answer)};
    }
    // Otherwise the answer may hold at most answerLength bytes, and none when the call failed: a
    // false result with answer bytes, or five answer bytes against a reported length of 4, is
    // refused.
    const std::size_t delivered = *ok ? static_cast<std::size_t>(*answerLength) : 0;
    if (answer->size() > delivered) return std::nullopt;
    return CommandCall{*timeout, std::move(*request), *ok, *answerLength, std::move(*answer)};
}

std::optional<MeasureCall> ParseMeasure(const std::vector<std::string_view>& w) {
    if (w.size() != 8 || w[6] != kArrow) return std::nullopt;
    const auto a = Flag(w[0]);
    const auto b = Flag(w[1]);
    const auto c = Flag(w[2]);
    const auto d = Decimal<short>(w[3]);
    const auto e = Decimal<int>(w[4]);
    const auto f = Decimal<int>(w[5]);
    const auto result = Flag(w[7]);
    if (!a || !b || !c || !d || !e || !f || !result) return std::nullopt;
    return MeasureCall{*a, *b, *c, *d, *e, *f, *result};
}

}  // namespace

std::string FormatLine(const TraceLine& line) {
    std::ostringstream out;
    out << line.time << ' ' << line.durationMs << ' ';
    if (const auto* open = std::get_if<OpenCall>(&line.call)) {
        out << kOpen << ' ' << open->device << ' ' << kArrow << ' ' << open->result;
    } else if (const auto* command = std::get_if<CommandCall>(&line.call)) {
        out << kCommand << ' ' << command->timeout << ' ' << Hex(command->request) << ' ' << kArrow << ' '
            << (command->ok ? 1 : 0) << ' ' << command->answerLength << ' ' << Hex(command->answer);
    } else {
        const auto& m = std::get<MeasureCall>(line.call);
        // An ostream writes bools as 1 and 0 unless told otherwise, which is what Flag reads back.
        out << kMeasure << ' ' << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f << ' '
            << kArrow << ' ' << m.result;
    }
    out << '\n';
    return out.str();
}

std::optional<TraceLine> ParseLine(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    // A line needs at least its time, duration and kind. The time word is kept as it stands,
    // unchecked, while the duration must read as a whole int.
    if (words.size() < 3) return std::nullopt;
    const auto duration = Decimal<int>(words[1]);
    if (!duration) return std::nullopt;
    const std::vector<std::string_view> rest(words.begin() + 3, words.end());
    // The OpenCall only fills the variant until the kind's parser replaces it; every path that
    // does not replace it returns nothing.
    TraceLine line{std::string(words[0]), *duration, OpenCall{}};
    if (words[2] == kOpen) {
        const auto call = ParseOpen(rest);
        if (!call) return std::nullopt;
        line.call = *call;
    } else if (words[2] == kCommand) {
        auto call = ParseCommand(rest);
        if (!call) return std::nullopt;
        line.call = std::move(*call);
    } else if (words[2] == kMeasure) {
        const auto call = ParseMeasure(rest);
        if (!call) return std::nullopt;
        line.call = *call;
    } else {
        return std::nullopt;
    }
    return line;
}

std::vector<TraceLine> ReadTrace(std::istream& in) {
    std::vector<TraceLine> lines;
    std::string text;
    // The number counts every line read, notes and empty lines included, so the number in a
    // TraceError is the line's place in the file. A line of only spaces is not empty here and
    // fails.
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.empty() || text.front() == kCommentMark) continue;
        auto line = ParseLine(text);
        if (!line) throw TraceError("line " + std::to_string(number) + " is not a driver call");
        lines.push_back(std::move(*line));
    }
    return lines;
}

}  // namespace trace
