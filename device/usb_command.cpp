#include "device/usb_command.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"

namespace {

constexpr int kMaxTextLength = 255;
constexpr int kOpenRetryDelayMs = 500;
constexpr int kMeasureValues = 5000;
// Zeroed: an answer of unknown length is read over zeros, not over whatever memory held. Fresh
// pages are zero already, so calloc does not touch them as a fill would.
std::uint8_t* ZeroedBytes(std::size_t count) {
    void* bytes = std::calloc(count, 1);
    if (!bytes) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(bytes);
}

int OpenTries(Edition edition) { return edition == Edition::OrbRemote21 ? 20 : 30; }

// The transport's text for a status word, or the "ERR: ..." text for one it has no name for.
std::string StatusText(Edition edition, std::uint16_t status, std::uint16_t code) {
    switch (status) {
        case booth::kUnknownCommand:
            return "UNKNOWN_CMD";
        case booth::kNotAllRead:
            return "NOT_ALL_READ";
        case booth::kParamOutOfRange:
            return "PARAM_OUT_OF_RANGE";
        case booth::kUndefined:
            return "UNDEFINED (not mapped)";
        case booth::kRecoverUsb:
            return "RECOVER_USB";
        case booth::kErrorPowerModuleCom:
            return "ERROR_PWR_MODULE_COM";
        case booth::kErrorCrc32:
            return "ERROR_CRC32";
        case booth::kErrorDataFlash:
            return "ERROR_DATA_FLASH";
        case booth::kErrorZeroSize:
            return "ERROR_ZERO_SIZE";
        case booth::kErrorNoAccess:
            return "ERROR_NO_ACCESS";
        case booth::kNoData:
            if (KnowsNoData(edition)) return "NO_DATA";
            break;
        default:
            break;
    }
    return Format("ERR: 0x%x  CMD: 0x%x", status, code);
}

}  // namespace

bool KnowsNoData(Edition edition) { return edition == Edition::OrbRemote; }

CUsbCommand::CUsbCommand(UsbDriver& driver, Clock& clock, Edition edition)
    : driver_(driver),
      clock_(clock),
      edition_(edition),
      answerBuffer(ZeroedBytes(kBufferSize)),
      // Left unfilled: a request is built before it is sent.
      requestBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

void CUsbCommand::FreeBytes::operator()(std::uint8_t* bytes) const { std::free(bytes); }

void CUsbCommand::StartRequest(std::uint16_t code) {
    requestLength_ = 0;
    PutWord(code);
}

void CUsbCommand::PutByte(unsigned value) { requestBuffer[requestLength_++] = static_cast<std::uint8_t>(value); }

void CUsbCommand::PutWord(unsigned value) {
    PutByte(value >> 8);
    PutByte(value);
}

void CUsbCommand::PutLong(std::uint32_t value) {
    PutWord(value >> 16);
    PutWord(value);
}

void CUsbCommand::PutFloat(float value) { PutLong(std::bit_cast<std::uint32_t>(value)); }

void CUsbCommand::PutText(const std::string& text) {
    PutBytes(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
    PutByte(0);
}

void CUsbCommand::PutBytes(const std::uint8_t* bytes, int count) {
    std::copy_n(bytes, count, requestBuffer.get() + requestLength_);
    requestLength_ += count;
}

void CUsbCommand::Need(int count) const {
    // A reader past the driver's answer would read whatever an earlier answer left behind.
    if (count > answerLength - readPosition) throw DeviceError(ErrorKind::Transport, "answer too short \r\n");
}

std::uint8_t CUsbCommand::GetByte() {
    Need(1);
    return answerBuffer[readPosition++];
}

std::uint16_t CUsbCommand::GetWord() {
    Need(2);
    const unsigned high = GetByte();
    return static_cast<std::uint16_t>(high << 8 | GetByte());
}

std::uint32_t CUsbCommand::GetLong() {
    Need(4);
    const std::uint32_t high = GetWord();
    return high << 16 | GetWord();
}

float CUsbCommand::GetFloat() { return std::bit_cast<float>(GetLong()); }

std::string CUsbCommand::GetText() {
    std::string text;
    // A text ends at its first 0 byte or where the answer ends.
    for (int i = 0; i < kMaxTextLength && readPosition < answerLength; ++i) {
        const char c = static_cast<char>(GetByte());
        if (c == '\0') break;
        text += c;
    }
    return text;
}

void CUsbCommand::GetBlock(std::uint8_t* destination, int count) {
    Need(count);
    std::copy_n(answerBuffer.get() + readPosition, count, destination);
}

int CUsbCommand::AnswerLengthFrom(int reported) {
    if (IsAnswerLength(reported)) {
        dirtyLength_ = reported;
        return reported;
    }
    // Where such a driver stopped writing is unknown, so the whole buffer is to be cleared.
    dirtyLength_ = kBufferSize;
    if (!lengthsMissing_) {
        lengthsMissing_ = true;
        std::cerr << "the USB driver reports no answer lengths; answers are read without checking their length\n";
    }
    return kBufferSize;
}

void CUsbCommand::Exchange(int timeout) {
    readPosition = 0;
    // A driver that reports true lengths wrote only that far; clearing it is a few bytes.
    std::fill_n(answerBuffer.get(), dirtyLength_, std::uint8_t{0});
    dirtyLength_ = 0;
    answerLength = kAnswerLengthNotSet;
    const std::uint16_t code = RequestCode();
    if (!driver_.UsbCmdType1(requestBuffer.get(), requestLength_, answerBuffer.get(), answerLength, timeout)) {
        // Even a failed call may have written into the buffer.
        dirtyLength_ = IsAnswerLength(answerLength) ? answerLength : kBufferSize;
        answerLength = 0;
        throw DeviceError(ErrorKind::Transport, "USB ERROR \r\n");
    }
    answerLength = AnswerLengthFrom(answerLength);
    const std::uint16_t echo = GetWord();
    const std::uint16_t status = GetWord();
    if (echo != code) throw DeviceError(ErrorKind::Transport, "wrong cmdCode");
    if (status != booth::kSuccess) {
        const std::string name = StatusText(edition_, status, code);
        throw DeviceError::BoothStatus(status, "wrong result code \r\n" + Format("CMD: 0x%x\r\n", code) + name, name);
    }
}

std::uint16_t CUsbCommand::RequestCode() const {
    // StartRequest put the code first, so a request always has one.
    return *booth::RequestCode({requestBuffer.get(), static_cast<std::size_t>(requestLength_)});
}

void CUsbCommand::OpenWithRetry() {
    for (int call = 0; call < OpenTries(edition_); ++call) {
        const int opened = driver_.Open(0);
        clock_.Sleep(kOpenRetryDelayMs);
        if (opened != 0) return;
    }
    throw DeviceError(ErrorKind::Transport, "open failed");
}

bool CUsbCommand::TryOpen() {
    if (driver_.Open(0) == 0) return false;
    std::vector<int> values(kMeasureValues);
    driver_.Measure(true, false, false, 0, 50, 10, values.data());
    driver_.Measure(true, false, false, 0, 50, 10, values.data());
    return true;
}
