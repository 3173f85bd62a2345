#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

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

template <class In>
void ReadField(In& in, std::uint8_t& value) {
    value = in.Byte();
}
template <class In>
void ReadField(In& in, bool& value) {
    value = in.Byte() == 1;
}
template <class In>
void ReadField(In& in, std::uint16_t& value) {
    value = in.Word();
}
template <class In>
void ReadField(In& in, std::uint32_t& value) {
    value = in.Long();
}
template <class In>
void ReadField(In& in, std::int32_t& value) {
    value = static_cast<std::int32_t>(in.Long());
}
template <class In>
void ReadField(In& in, float& value) {
    value = in.Float();
}
template <class In>
void ReadField(In& in, std::string& value) {
    value = in.Text();
}
template <class In, RecordBlock Record>
void ReadField(In& in, Record& record) {
    record = ReadRecord<Record>(in.Bytes(Record::kSize).data());
}
template <class In, class T, std::size_t N>
void ReadField(In& in, std::array<T, N>& values);
template <class In, FieldGroup Group>
void ReadField(In& in, Group& group);
template <class In, class T>
void ReadField(In& in, std::optional<T>& value);

template <class In, class T, std::size_t N>
void ReadField(In& in, std::array<T, N>& values) {
    for (T& value : values) ReadField(in, value);
}
template <class In, FieldGroup Group>
void ReadField(In& in, Group& group) {
    std::apply([&](auto&... field) { (ReadField(in, field), ...); }, group.Fields());
}
// A record the booth may not have answers NO_DATA instead; when it answers, it is the record.
template <class In, class T>
void ReadField(In& in, std::optional<T>& value) {
    ReadField(in, value.emplace());
}

template <class Out>
void WriteField(Out& out, std::uint8_t value) {
    out.Byte(value);
}
template <class Out>
void WriteField(Out& out, bool value) {
    out.Byte(value ? 1 : 0);
}
template <class Out>
void WriteField(Out& out, std::uint16_t value) {
    out.Word(value);
}
template <class Out>
void WriteField(Out& out, std::uint32_t value) {
    out.Long(value);
}
template <class Out>
void WriteField(Out& out, std::int32_t value) {
    out.Long(static_cast<std::uint32_t>(value));
}
template <class Out>
void WriteField(Out& out, float value) {
    out.Float(value);
}
template <class Out>
void WriteField(Out& out, const std::string& value) {
    out.Text(value);
}
template <class Out>
void WriteField(Out& out, const Chunk& chunk) {
    out.Long(static_cast<std::uint32_t>(chunk.bytes.size()));
    out.Bytes(chunk.bytes);
}
template <class Out, RecordBlock Record>
void WriteField(Out& out, const Record& record) {
    out.Bytes(WriteRecord(record));
}
template <class Out, class T, std::size_t N>
void WriteField(Out& out, const std::array<T, N>& values);
template <class Out, FieldGroup Group>
void WriteField(Out& out, Group group);
template <class Out, class T>
void WriteField(Out& out, const std::optional<T>& value);

template <class Out, class T, std::size_t N>
void WriteField(Out& out, const std::array<T, N>& values) {
    for (const T& value : values) WriteField(out, value);
}
template <class Out, FieldGroup Group>
void WriteField(Out& out, Group group) {
    std::apply([&](const auto&... field) { (WriteField(out, field), ...); }, group.Fields());
}
template <class Out, class T>
void WriteField(Out& out, const std::optional<T>& value) {
    if (value) WriteField(out, *value);
}
