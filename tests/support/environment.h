#pragma once

#include <optional>
#include <string>

#include "protocol/platform.h"

// The environment as tests change it for a while, the same on both systems (system_posix.cpp,
// system_win32.cpp).

// Sets a variable for this process and the programs it starts; nothing unsets it.
void SetVariable(const char* name, const std::optional<std::string>& value);

// A variable set, or unset, until the end of the scope; what it was comes back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : name_(name), before_(platform::Environment(name)) {
        SetVariable(name, value);
    }
    ~ScopedVariable() { SetVariable(name_, before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The computer's time zone until the end of the scope, named as the tz database names it: "UTC",
// "America/New_York", "Europe/Berlin".
class LocalZone {
public:
    explicit LocalZone(const char* zone);
    ~LocalZone();
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> before_;
};
