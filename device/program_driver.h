#pragma once

#include "protocol/usb_driver.h"

// The driver every program's main() uses: the loaded library's, traced into the file that
// ORB_TRACE names when it is set (protocol/trace_driver.h).
UsbDriver& ProgramDriver();
