// A library that lacks one of the three functions.
#include "protocol/usb_dll.h"

int Open(short) { return 1; }

bool UsbCmdType1(unsigned char*, int, unsigned char*, int&, int) { return false; }
