#pragma once

#include <string>

#include "device/booth_device.h"
#include "device/clock.h"

// Writes the short report of the booth into folder ("" for the working folder), signs it
// and returns the file's path.
std::string WriteShortReport(CBoothDevice& device, Clock& clock, const std::string& folder);
