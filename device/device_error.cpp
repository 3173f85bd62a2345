#include "device/device_error.h"

#include <utility>

DeviceError::DeviceError(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)), cause_(text_) {
    // A text that closes with a line end is shown alone; its cause is the words.
    cause_.erase(cause_.find_last_not_of(" \r\n") + 1);
}

DeviceError DeviceError::BoothStatus(std::uint16_t status, std::string text, std::string cause) {
    DeviceError error(ErrorKind::Status, std::move(text));
    error.status_ = status;
    error.cause_ = std::move(cause);
    return error;
}

DeviceError DeviceError::Prefixed(const std::string& prefix) const {
    DeviceError error = *this;
    error.text_.insert(0, prefix);
    return error;
}
