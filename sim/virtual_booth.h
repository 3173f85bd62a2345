#pragma once

#include <cstdint>
#include <vector>

// The virtual booth: answers the driver library's three calls as a real cabinet would.
class VirtualBooth {
public:
    VirtualBooth();

    int Open(short device);
    bool UsbCmdType1(const unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout);
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values);

private:
    std::vector<std::uint8_t> Answer(std::uint16_t code, const unsigned char* parameters, int length,
                                     std::uint16_t& status);
    std::vector<std::uint8_t> LcdData() const;

    bool isOpen_ = false;
    int keyPresses_ = 0;
};
