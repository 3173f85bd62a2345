// A signed report file as the window's check reads it back: any bytes a disk may hold.
#include "panel/report_check.h"

#include <algorithm>
#include <vector>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file("report");
    // The check's own storage holds exactly the longest report, so a read past it is caught.
    try {
        CheckReportFile(file.Write(data, size), Edition::OrbRemote);
    } catch (const DeviceError&) {
    }
    // The smallest buffer the check accepts, holding just the report.
    std::vector<std::uint8_t> tight(data, data + size);
    tight.resize(std::max<std::size_t>(size, 24));
    SignatureMatches(tight, size);
    return 0;
}
