#include "sim/virtual_booth.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint16_t kSuccess = 0x3301;
constexpr std::uint16_t kUnknownCommand = 0x3302;
constexpr int kLcdDataSize = 1920;
constexpr int kLcdBytesPerRow = 30;
constexpr int kLcdRows = 64;

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

VirtualBooth::VirtualBooth() = default;

int VirtualBooth::Open(short) {
    isOpen_ = true;
    return 1;
}

bool VirtualBooth::Measure(bool, bool, bool, short, int, int, int*) { return isOpen_; }

bool VirtualBooth::UsbCmdType1(const unsigned char* request, int requestLength, unsigned char* answer,
                               int& answerLength, int) {
    if (!isOpen_ || requestLength < 2) return false;
    const auto code = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
    std::uint16_t status = kSuccess;
    const std::vector<std::uint8_t> payload = Answer(code, request + 2, requestLength - 2, status);
    answer[0] = request[0];
    answer[1] = request[1];
    answer[2] = static_cast<unsigned char>(status >> 8);
    answer[3] = static_cast<unsigned char>(status);
    std::copy(payload.begin(), payload.end(), answer + 4);
    answerLength = static_cast<int>(4 + payload.size());
    return true;
}

std::vector<std::uint8_t> VirtualBooth::Answer(std::uint16_t code, const unsigned char*, int,
                                               std::uint16_t& status) {
    std::vector<std::uint8_t> out;
    switch (code) {
        case 0x7701: PutText(out, "ORB-LB V4.20 Sim  2026-12-01"); break;
        case 0x780E: out = LcdData(); break;
        case 0x780F: ++keyPresses_; break;
        default: status = kUnknownCommand; break;
    }
    return out;
}

// A frame around the screen, and one filled cell per key press so that keys visibly act.
std::vector<std::uint8_t> VirtualBooth::LcdData() const {
    std::vector<std::uint8_t> data(kLcdDataSize, 0);
    for (int x = 0; x < kLcdBytesPerRow; ++x) {
        data[x] = 0xFF;
        data[(kLcdRows - 1) * kLcdBytesPerRow + x] = 0xFF;
    }
    for (int y = 0; y < kLcdRows; ++y) {
        data[y * kLcdBytesPerRow] |= 0x80;
        data[y * kLcdBytesPerRow + kLcdBytesPerRow - 1] |= 0x01;
    }
    for (int k = 0; k < keyPresses_ % 28; ++k) {
        for (int y = 20; y < 44; ++y) data[y * kLcdBytesPerRow + 1 + k] = 0xFF;
    }
    return data;
}
