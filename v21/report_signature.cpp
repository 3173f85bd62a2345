#include "v21/report_signature.h"

#include <filesystem>
#include <system_error>

#include "device/data_file.h"
#include "device/device_error.h"
#include "device/edition.h"
#include "device/text_format.h"
#include "protocol/checksum.h"

void SignReport(const std::string& fileName, std::span<std::uint8_t> buffer) {
    CDataFile file(Edition::OrbRemote21);
    file.OpenRead(fileName);
    std::size_t length = 0;
    // The checksum's four bytes fit in the room the signature line takes.
    const std::size_t limit = buffer.size() - kSignatureLineSize;
    std::size_t read = 0;
    try {
        read = file.ReadAll(buffer.data(), length, limit);
    } catch (const DeviceError&) {
        file.CloseFile();
        // A report its own check would refuse is not left behind as if it could be checked.
        std::error_code ignored;
        if (length > limit) std::filesystem::remove(fileName, ignored);
        throw;
    }
    file.CloseFile();

    std::uint32_t signature = 0;
    AppendChecksum(buffer.data(), read, signature);
    file.OpenAppend(fileName, true);
    file.WriteLine(Format("signature:\t%08X", signature), true);
    file.CloseFile();
}
