#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"

// Writes the short report of the booth into folder ("" for the working folder), signs it
// through buffer and returns the file's path.
std::string WriteShortReport(CBoothDevice& device, Clock& clock, std::span<std::uint8_t> buffer,
                             const std::string& folder);
