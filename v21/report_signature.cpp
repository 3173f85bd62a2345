#include "v21/report_signature.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "device/data_file.h"
#include "device/device_error.h"
#include "device/edition.h"
#include "device/text_format.h"
#include "protocol/checksum.h"
#include "protocol/platform.h"

void SignReport(const std::string& fileName) {
    CDataFile file(Edition::OrbRemote21);
    file.OpenRead(fileName);
    std::size_t length = 0;
    // The checksum's four bytes fit in the room the signature line takes.
    std::vector<std::uint8_t> report(kLongestSignedReport);
    const std::size_t limit = kLongestSignedReport - kSignatureLineSize;
    std::size_t read = 0;
    try {
        read = file.ReadAll(report.data(), length, limit);
    } catch (const DeviceError&) {
        file.CloseFile();
        // A report its own check would refuse is not left behind as if it could be checked.
        std::error_code ignored;
        if (length > limit) std::filesystem::remove(platform::FilePath(fileName), ignored);
        throw;
    }
    file.CloseFile();

    std::uint32_t signature = 0;
    AppendChecksum(report.data(), read, signature);
    file.OpenAppend(fileName, true);
    file.WriteLine(Format("signature:\t%08X", signature), true);
    file.CloseFile();
}
