#pragma once

#include "protocol/usb_driver.h"

// The booth behind the program's driver calls. On Linux: the functions of the libUSB_DLL.so the
// program is linked to, which decides itself what stands behind it. On Windows: the booth that
// ORB_BOOTH or the booth file names, else the maker's USB_DLL.dll beside the program, loaded by
// its decorated names; when that cannot be loaded, no booth at all, never the virtual one, after
// one line on standard error that says where the library or the booth file belongs.
UsbDriver& LibraryDriver();
