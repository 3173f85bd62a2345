/*
 * ProgramDriver wraps the library driver in a TraceDriver when ORB_TRACE names a file, decided on
 * the first call.
 */
#include "device/program_driver.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <system_error>

#include "device/library_driver.h"
#include "protocol/trace_driver.h"

namespace {

std::unique_ptr<TraceDriver> MakeTrace() {
    const char* path = std::getenv("ORB_TRACE");
    // An unset or empty variable means no tracing.
    if (!path || !*path) return nullptr;
    try {
        return std::make_unique<TraceDriver>(LibraryDriver(), path);
    } catch (const std::system_error& error) {
        // The booth still works untraced; the technician learns why the file stays empty.
        std::cerr << "ORB_TRACE: " << error.what() << "; not tracing\n";
        return nullptr;
    }
}

}  // namespace

UsbDriver& ProgramDriver() {
    static const std::unique_ptr<TraceDriver> trace = MakeTrace();
    // A null trace, from no variable or a failed open, falls through to the untraced driver.
    if (trace) return *trace;
    return LibraryDriver();
}
