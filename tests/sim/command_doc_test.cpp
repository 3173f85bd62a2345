// Holds the command table of docs/wire-protocol.md to the commands the code declares: every
// row's code, timeout, parameters and payload, and no command missing from the page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/command_schema.h"

namespace {

using Words = std::vector<std::string>;

// The page's words for the wire types, one per field in order.
void Add(Words& words, std::uint8_t) { words.push_back("byte"); }
// A bool is written as "byte" on the page, the same word as std::uint8_t.
void Add(Words& words, bool) { words.push_back("byte"); }
void Add(Words& words, std::uint16_t) { words.push_back("word"); }
void Add(Words& words, std::uint32_t) { words.push_back("long"); }
void Add(Words& words, std::int32_t) { words.push_back("long"); }
void Add(Words& words, float) { words.push_back("float"); }
void Add(Words& words, const std::string&) { words.push_back("text"); }
// A Chunk takes two page words: its length as "long", then "count bytes", which is also what
// CellWords keeps from a "count bytes" item.
void Add(Words& words, const Chunk&) { words.insert(words.end(), {"long", "count bytes"}); }
template <RecordBlock Record>
void Add(Words& words, const Record&) {
    // A record block is one item named by its size, so a Record with kSize 208 gives "block of 208
    // bytes".
    words.push_back("block of " + std::to_string(Record::kSize) + " bytes");
}
template <std::size_t N>
void Add(Words& words, const std::array<std::uint8_t, N>&) {
    // A byte array stays a single item, "256 bytes" for N = 256. This overload is more specialized
    // than the general array one below, so byte arrays are never expanded per element.
    words.push_back(std::to_string(N) + " bytes");
}
template <class T, std::size_t N>
void Add(Words& words, const std::array<T, N>& values) {
    // Any other array gives one word per element, so std::array<std::uint32_t, 4> gives four
    // "long". CellWords makes the same four words of the cell item "4 longs".
    for (const T& value : values) Add(words, value);
}
template <FieldGroup Group>
void Add(Words& words, Group group) {
    // A field group adds the words of each field of the tuple from Fields(), in tuple order.
    std::apply([&](const auto&... field) { (Add(words, field), ...); }, group.Fields());
}
template <class T>
void Add(Words& words, const std::optional<T>&) {
    Add(words, T{});
}

// The words the code's types give one command: its request parameters and its answer payload.
struct Declared {
    Words parameters;
    Words payload;
};

template <class... Commands>
std::map<std::string, Declared> DeclaredCommands(booth::CommandList<Commands...>) {
    std::map<std::string, Declared> declared;
    // Runs once per command type in the list. Parameters is expanded as a tuple of default values,
    // one Add per parameter, while the Answer type is added as a whole.
    auto add = [&]<class Command>(Command) {
        Declared& d = declared[Command::info.name];
        std::apply([&](const auto&... parameter) { (Add(d.parameters, parameter), ...); },
                   typename Command::Parameters{});
        Add(d.payload, typename Command::Answer{});
    };
    (add(Commands{}), ...);
    return declared;
}

// A cell of the page: "byte: area; 4 longs; 256 bytes; block of 208 bytes; none". What follows
// a colon or stands in brackets describes the field; a status the command may answer is not one.
Words CellWords(const std::string& cell) {
    Words words;
    std::stringstream items(cell);
    std::string item;
    // "4 longs" becomes four "long" words; anything after the plural type word is ignored.
    const std::regex repeated(R"((\d+) (word|long|float)s\b.*)");
    // Byte items are kept whole as one word, such as "256 bytes", "block of 208 bytes" or "count
    // bytes"; text after them is dropped.
    const std::regex bytes(R"(((block of )?(\d+|count) bytes)\b.*)");
    while (std::getline(items, item, ';')) {
        // getline leaves the space after each ';' in front of the next item, so it is stripped
        // before matching.
        item.erase(0, item.find_first_not_of(' '));
        std::smatch match;
        // "none" marks an empty cell, and status items are answers rather than fields, so neither
        // yields a word.
        if (item == "none" || item.starts_with("status ")) continue;
        if (std::regex_match(item, match, bytes)) {
            words.push_back(match[1]);
        } else if (std::regex_match(item, match, repeated)) {
            words.insert(words.end(), std::stoul(match[1]), match[2]);
        } else {
            // Otherwise the type word ends at the first colon, space or bracket, so "byte: area"
            // gives "byte".
            words.push_back(item.substr(0, item.find_first_of(": (")));
        }
    }
    return words;
}

// One table row as read from the page: the code as text, such as "0x7713", and the timeout in
// milliseconds.
struct Row {
    std::string code;
    int timeoutMs;
    Words parameters;
    Words payload;
};

std::map<std::string, Row> DocumentedCommands() {
    std::ifstream page(ORB_SOURCE_DIR "/docs/wire-protocol.md");
    // A missing page fails here but lets the test go on with no rows, so the first command's
    // ASSERT_NE then stops it.
    EXPECT_TRUE(page) << "docs/wire-protocol.md";
    std::map<std::string, Row> rows;
    // A row holds a name in backticks, a code of four uppercase hex digits, a parameters cell, the
    // timeout and a payload cell. Lines of any other shape, the table header and separator among
    // them, are skipped.
    const std::regex row(R"(\| `(\w+)` \| (0x[0-9A-F]{4}) \| ([^|]*) \| (\d+) \| ([^|]*) \|)");
    for (std::string line; std::getline(page, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        Words parameters = CellWords(match[3]);
        // A payload written as "the same fields" copies the parsed parameters.
        Words payload = match[5] == "the same fields" ? parameters : CellWords(match[5]);
        // A later row with the same name replaces the earlier one.
        rows[match[1]] = {match[2], std::stoi(match[4]), parameters, payload};
    }
    return rows;
}

TEST(CommandDoc, ThePagesCommandTableIsTheDeclaredOne) {
    const std::map<std::string, Row> documented = DocumentedCommands();
    const std::map<std::string, Declared> declared = DeclaredCommands(booth::AllCommands{});
    for (const booth::CommandInfo& command : booth::Commands()) {
        SCOPED_TRACE(command.name);
        const auto row = documented.find(command.name);
        ASSERT_NE(row, documented.end()) << "no row on the page";
        // "0x", four hex digits and the terminator need 7 chars. %04X pads with zeros and prints
        // uppercase digits, as the row pattern requires, so code 0x780E prints "0x780E".
        char code[8];
        std::snprintf(code, sizeof code, "0x%04X", command.code);
        EXPECT_EQ(row->second.code, code);
        EXPECT_EQ(row->second.timeoutMs, command.timeoutMs);
        EXPECT_EQ(row->second.parameters, declared.at(command.name).parameters);
        EXPECT_EQ(row->second.payload, declared.at(command.name).payload);
    }
    // Every listed command has already found its row, so a larger page means rows for names the
    // code does not list.
    EXPECT_EQ(documented.size(), booth::Commands().size()) << "a row on the page for a command the code lacks";
}

}  // namespace
