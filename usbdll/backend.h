#pragma once

#include <memory>

// What stands behind the driver library's three functions, chosen by ORB_BOOTH.
class Backend {
public:
    virtual ~Backend() = default;
    virtual int Open(short device) = 0;
    virtual bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer,
                             int& answerLength, int timeout) = 0;
    virtual bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) = 0;
};

// "sim" or unset: the virtual booth in-process; "none": no booth. Anything else behaves
// as no booth, after one line on standard error that names the accepted forms.
std::unique_ptr<Backend> MakeBackend(const char* selection);
