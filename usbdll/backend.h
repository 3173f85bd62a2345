#pragma once

#include <memory>

#include "protocol/usb_driver.h"

// What stands behind the driver library's three functions.
// selection (ORB_BOOTH): "sim" or unset, the virtual booth in-process, set up by the
// scenario file when one is named (ORB_BOOTH_SCENARIO); "tcp:HOST:PORT", a booth served by
// orb-booth-sim; "none", no booth. Anything else, or a scenario that cannot be read,
// behaves as no booth after one line on standard error that says why.
std::unique_ptr<UsbDriver> MakeBackend(const char* selection, const char* scenarioPath);
