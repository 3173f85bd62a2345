/*
 * Reads request parameters and writes answer payloads, most significant byte first. Every
 * RequestReader read goes through Take. Take sets a short flag on the first overrun, and once it
 * is set every later read also fails and returns zero or empty, so complete() stays false.
 */
#include "sim/frame.h"

#include <bit>
#include <cstring>

bool RequestReader::Take(int count) {
    // Comparing the remaining length with count avoids computing position_ + count, which could
    // overflow.
    if (short_ || length_ - position_ < count) {
        short_ = true;
        return false;
    }
    return true;
}

std::uint8_t RequestReader::Byte() {
    if (!Take(1)) return 0;
    return bytes_[position_++];
}

std::uint16_t RequestReader::Word() {
    if (!Take(2)) return 0;
    // Bytes 0x12 0x34 give 0x1234.
    const auto value = static_cast<std::uint16_t>(bytes_[position_] << 8 | bytes_[position_ + 1]);
    position_ += 2;
    return value;
}

std::uint32_t RequestReader::Long() {
    if (!Take(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | bytes_[position_ + i];
    position_ += 4;
    return value;
}

float RequestReader::Float() { return std::bit_cast<float>(Long()); }

std::string RequestReader::Text() {
    // memchr searches only the rest of the request. A text that runs to the end without a 0 byte
    // is therefore short, and nothing past the request is read.
    const void* end = short_ ? nullptr : std::memchr(bytes_ + position_, 0, length_ - position_);
    if (!end) {
        short_ = true;
        return {};
    }
    const auto count = static_cast<int>(static_cast<const unsigned char*>(end) - (bytes_ + position_));
    std::string text(reinterpret_cast<const char*>(bytes_ + position_), count);
    // Moves past the terminating 0 as well, which the returned text leaves out.
    position_ += count + 1;
    return text;
}

std::vector<std::uint8_t> RequestReader::Bytes(std::uint32_t count) {
    // Checking count against length_ first keeps the cast to int from turning a huge count
    // negative.
    if (count > static_cast<std::uint32_t>(length_) || !Take(static_cast<int>(count))) {
        short_ = true;
        return {};
    }
    std::vector<std::uint8_t> bytes(bytes_ + position_, bytes_ + position_ + count);
    position_ += static_cast<int>(count);
    return bytes;
}

void AnswerWriter::Byte(unsigned value) { out_.push_back(static_cast<std::uint8_t>(value)); }

void AnswerWriter::Word(unsigned value) {
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
    out_.push_back(static_cast<std::uint8_t>(value));
}

void AnswerWriter::Long(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AnswerWriter::Float(float value) { Long(std::bit_cast<std::uint32_t>(value)); }

void AnswerWriter::Text(const std::string& text) {
    out_.insert(out_.end(), text.begin(), text.end());
    out_.push_back(0);
}

void AnswerWriter::Bytes(const std::vector<std::uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}
