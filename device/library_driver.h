#pragma once

#include "protocol/usb_driver.h"

// Forwards to the functions of the loaded libUSB_DLL.so.
UsbDriver& LibraryDriver();
