#include "v21/report_signature.h"

#include "device/data_file.h"
#include "device/edition.h"
#include "device/text_format.h"
#include "protocol/checksum.h"

namespace {

constexpr std::size_t kChecksumSize = 4;

}  // namespace

void SignReport(const std::string& fileName, std::span<std::uint8_t> buffer) {
    CDataFile file(Edition::OrbRemote21);
    file.OpenRead(fileName);
    std::size_t length = 0;
    const std::size_t read = file.ReadAll(buffer.data(), length, buffer.size() - kChecksumSize);
    file.CloseFile();

    std::uint32_t signature = 0;
    AppendChecksum(buffer.data(), read, signature);
    file.OpenAppend(fileName, true);
    file.WriteLine(Format("signature:\t%08X", signature), true);
    file.CloseFile();
}
