#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/clock.h"
#include "device/edition.h"
#include "protocol/usb_driver.h"

// One command exchange at a time: builds the request in place (big-endian), sends it,
// checks the answer's echo and status word, and reads the payload field by field.
class CUsbCommand {
public:
    static constexpr int kBufferSize = kAnswerBufferSize;

    CUsbCommand(UsbDriver& driver, Clock& clock, Edition edition);
    CUsbCommand(const CUsbCommand&) = delete;
    CUsbCommand& operator=(const CUsbCommand&) = delete;
    virtual ~CUsbCommand() = default;

    Edition edition() const { return edition_; }
    Clock& clock() { return clock_; }

    // Request builders: each appends at the request length.
    void StartRequest(std::uint16_t code);
    void PutByte(unsigned value);
    void PutWord(unsigned value);
    void PutLong(std::uint32_t value);
    void PutFloat(float value);
    void PutText(const std::string& text);
    void PutBytes(const std::uint8_t* bytes, int count);

    // Answer readers: each takes the payload from readPosition on. A fixed-size read past the
    // end of the driver's answer fails with "answer too short \r\n"; past a zeroed buffer's end
    // when the driver reported no usable length.
    std::uint8_t GetByte();
    std::uint16_t GetWord();
    std::uint32_t GetLong();
    float GetFloat();
    std::string GetText();
    // Copies count raw bytes without moving the read position; only a command's last read.
    void GetBlock(std::uint8_t* destination, int count);

    // Sends the request and checks the answer, waiting timeout ms at most.
    void Exchange(int timeout);

    // Opens the booth before the firmware steps: 30 calls 500 ms apart (20 in OrbRemote21).
    void OpenWithRetry();
    // The window's single open attempt: Open(0) once, then two Measure calls on success.
    bool TryOpen();

    const std::uint8_t* requestBytes() const { return requestBuffer.get(); }
    int requestLength() const { return requestLength_; }

private:
    void Need(int count) const;
    // The driver's reported length, or the whole buffer when it reported none that fits an
    // answer: a library that leaves answerLength alone or reports 0 still delivers answers.
    int AnswerLengthFrom(int reported);
    std::uint16_t RequestCode() const;

    UsbDriver& driver_;
    Clock& clock_;
    Edition edition_;

    int readPosition = 0;
    int requestLength_ = 0;
    int answerLength = 0;
    // How far earlier answers may have left bytes behind; cleared before an exchange whose
    // length may turn out unknown, so such an answer reads zeros, never an older answer.
    int dirtyLength_ = 0;
    bool lengthsMissing_ = false;  // said once on stderr
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], FreeBytes> answerBuffer;
    std::unique_ptr<std::uint8_t[]> requestBuffer;
};

// Only OrbRemote has a name for the booth's NO_DATA; OrbRemote21 shows it as an unknown status.
bool KnowsNoData(Edition edition);
