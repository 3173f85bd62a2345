#pragma once

#include <exception>
#include <string>

// A failure of any booth, file or report action, carried as the text the user sees.
class DeviceError : public std::exception {
public:
    explicit DeviceError(std::string text) : text_(std::move(text)) {}
    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};
