#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The booth's side of the command frames, big-endian; record blocks come whole from
// protocol/booth_records.h.

// Reads a request's parameters in order. A read past the end yields zeros and marks the
// request as short, so a command checks complete() once after reading everything.
class RequestReader {
public:
    RequestReader(const unsigned char* parameters, int length) : bytes_(parameters), length_(length) {}

    std::uint8_t Byte();
    std::uint16_t Word();
    std::uint32_t Long();
    float Float();
    // Up to and including the first 0 byte; a text without one is short.
    std::string Text();
    // count raw bytes, or nothing when the request holds fewer.
    std::vector<std::uint8_t> Bytes(std::uint32_t count);

    // Every read was inside the request and nothing is left over.
    bool complete() const { return !short_ && position_ == length_; }

private:
    bool Take(int count);

    const unsigned char* bytes_;
    int length_;
    int position_ = 0;
    bool short_ = false;
};

// Appends an answer's payload, big-endian.
class AnswerWriter {
public:
    explicit AnswerWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Byte(unsigned value);
    void Word(unsigned value);
    void Long(std::uint32_t value);
    void Float(float value);
    void Text(const std::string& text);
    void Bytes(const std::vector<std::uint8_t>& bytes);

private:
    std::vector<std::uint8_t>& out_;
};
