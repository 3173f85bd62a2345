#pragma once

#include <functional>
#include <string>

#include "device/device_error.h"

// The text of the DeviceError an action raises, or "(no failure)".
inline std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DeviceError& error) {
        return error.text();
    }
    return "(no failure)";
}
