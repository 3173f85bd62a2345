#pragma once

#include <memory>

#include "protocol/usb_driver.h"

// What stands behind the driver library's three functions.
// selection (protocol/booth_selection.h): "sim" or empty, the virtual booth in-process, set
// up by the scenario file when one is named (ORB_BOOTH_SCENARIO); "tcp:HOST:PORT", a booth
// served by orb-booth-sim or orb-bridge, with the token of tokenFile when it asks for one;
// "none", no booth. Anything else, or a scenario that cannot be read, behaves as no booth
// after one line on standard error that says why.
std::unique_ptr<UsbDriver> MakeBackend(const char* selection, const char* scenarioPath, const char* tokenFile = "");
