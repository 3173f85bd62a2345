#pragma once

#include <gtest/gtest.h>

// Opens a test of what only Linux has: on Windows the test is skipped and says why.
#ifdef _WIN32
#define ORB_LINUX_ONLY(reason) GTEST_SKIP() << (reason)
#else
#define ORB_LINUX_ONLY(reason) static_cast<void>(reason)
#endif
