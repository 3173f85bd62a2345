// The packed record blocks the booth sends, each parser over exactly its block's size.
#include "device/booth_records.h"

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

template <class Record>
void ParseBlock(std::span<const std::uint8_t> bytes, Record (*parse)(const std::uint8_t*), int size) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
    parse(block.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t which = input.Byte();
    const std::span<const std::uint8_t> bytes = input.Rest();
    switch (which % 7) {
        case 0:
            ParseBlock(bytes, ParseLampTestResults, LampTestResults::kSize);
            break;
        case 1:
            ParseBlock(bytes, ParseOwnerRecord, OwnerRecord::kSize);
            break;
        case 2:
            ParseBlock(bytes, ParseUserSettings, UserSettings::kSize);
            break;
        case 3:
            ParseBlock(bytes, ParseOperatorRecord, OperatorRecord::kSize);
            break;
        case 4:
            ParseBlock(bytes, ParseProfileRecord, ProfileRecord::kSize);
            break;
        case 5:
            ParseBlock(bytes, ParseSystemSettings, SystemSettings::kSize);
            break;
        default:
            ParseBlock(bytes, ParseLampCodes, LampCodes::kSize);
            break;
    }
    return 0;
}
