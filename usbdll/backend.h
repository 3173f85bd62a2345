#pragma once

#include <memory>

#include "protocol/booth_selection.h"
#include "protocol/usb_driver.h"

// What stands behind the driver library's three functions, for the booth chosen: the virtual
// booth in-process, set up by the scenario file when one is named (ORB_BOOTH_SCENARIO); a booth
// served by orb-booth-sim or orb-bridge, with the token of the choice's token file when it asks
// for one; otherwise no booth. A choice not understood, or a scenario that cannot be read, gives
// no booth after one line on standard error that says why.
std::unique_ptr<UsbDriver> MakeBackend(const BoothChoice& choice, const char* scenarioPath);
