#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>

#include "protocol/booth_records.h"

// A command's parameters and answer on the wire, field by field in their order: the program
// writes requests and reads answers with them, the virtual booth reads requests and writes
// answers. In is a frame reader (Byte, Word, Long, Float, Text, Bytes(count)), Out a frame
// writer (the same, taking values); each side brings its own, with its own rules for a short frame.

// The answer of a command that answers with its status alone.
struct NoAnswer {
    auto Fields() { return std::tie(); }
};

// A run of bytes behind its count, a long.
struct Chunk {
    std::span<const std::uint8_t> bytes;
};

template <class T>
concept RecordBlock = requires {
    T::kSize;
};
template <class T>
concept FieldGroup = requires(T& group) {
    group.Fields();
};
template <class T>
concept Optional = requires(T& value) {
    value.emplace();
};
// Raw bytes travel whole: the LCD's picture alone is two thousand of them.
template <class T>
constexpr bool kByteArray = false;
template <std::size_t N>
constexpr bool kByteArray<std::array<std::uint8_t, N>> = true;

template <class In, class T>
void ReadField(In& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        value = in.Byte() == 1;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        value = in.Byte();
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        value = in.Word();
    } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>) {
        value = static_cast<T>(in.Long());
    } else if constexpr (std::is_same_v<T, float>) {
        value = in.Float();
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = in.Text();
    } else if constexpr (RecordBlock<T>) {
        value = ReadRecord<T>(in.Bytes(T::kSize).data());
    } else if constexpr (kByteArray<T>) {
        const std::vector<std::uint8_t> bytes = in.Bytes(static_cast<int>(value.size()));
        std::copy(bytes.begin(), bytes.end(), value.begin());
    } else if constexpr (FieldGroup<T>) {
        std::apply([&](auto&... field) { (ReadField(in, field), ...); }, value.Fields());
    } else if constexpr (Optional<T>) {
        // A record the booth may not have answers NO_DATA instead; when it answers, it is the record.
        ReadField(in, value.emplace());
    } else {
        for (auto& element : value) ReadField(in, element);
    }
}

template <class Out, class T>
void WriteField(Out& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out.Byte(value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        out.Byte(value);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        out.Word(value);
    } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>) {
        out.Long(static_cast<std::uint32_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        out.Float(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.Text(value);
    } else if constexpr (std::is_same_v<T, Chunk>) {
        out.Long(static_cast<std::uint32_t>(value.bytes.size()));
        out.Bytes(value.bytes);
    } else if constexpr (RecordBlock<T>) {
        out.Bytes(WriteRecord(value));
    } else if constexpr (kByteArray<T>) {
        out.Bytes(std::vector<std::uint8_t>(value.begin(), value.end()));
    } else if constexpr (FieldGroup<T>) {
        T copy = value;  // Fields() ties the members as they can be read into
        std::apply([&](const auto&... field) { (WriteField(out, field), ...); }, copy.Fields());
    } else if constexpr (Optional<T>) {
        if (value) WriteField(out, *value);
    } else {
        for (const auto& element : value) WriteField(out, element);
    }
}
