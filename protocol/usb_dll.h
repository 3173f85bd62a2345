#pragma once

// The maker's USB driver library, bound at load time. Ordinary C++ functions in the
// global namespace: any library exporting these three symbols can stand in for it.
int Open(short);
bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength, int timeout);
bool Measure(bool, bool, bool, short, int, int, int*);
