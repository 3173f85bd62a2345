#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// What went wrong, for the code that decides what to do about it.
enum class ErrorKind {
    Status,     // the booth answered with a status word other than success
    Transport,  // the link: no answer, a wrong echo, an answer too short, no booth to open
    File,       // a file could not be read, written or shown, or holds the wrong thing
    Usage,      // the action cannot run as asked: no file chosen, no device, the booth in the wrong mode
};

// A failure of any booth, file or report action. The text is what the user sees, byte for
// byte; decisions are made on the kind, the status word and the cause, never on the text.
class DeviceError : public std::exception {
public:
    DeviceError(ErrorKind kind, std::string text);
    // The booth answered status; cause is that status's name as the text shows it.
    static DeviceError BoothStatus(std::uint16_t status, std::string text, std::string cause);

    // The same failure, told with the command's own text in front.
    DeviceError Prefixed(const std::string& prefix) const;

    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    ErrorKind kind() const noexcept { return kind_; }
    // The status word, when a booth answered one.
    std::optional<std::uint16_t> status() const noexcept { return status_; }
    // The failure as first raised, without the text the commands put in front of it.
    const std::string& cause() const noexcept { return cause_; }

private:
    ErrorKind kind_;
    std::string text_;
    std::optional<std::uint16_t> status_;
    std::string cause_;
};
