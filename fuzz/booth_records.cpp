// The packed record blocks the booth sends, each parser over exactly its block's size.
#include "protocol/booth_records.h"

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

template <class Record>
void ParseBlock(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(Record::kSize));
    std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
    ReadRecord<Record>(block.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t which = input.Byte();
    const std::span<const std::uint8_t> bytes = input.Rest();
    switch (which % 8) {
        case 0:
            ParseBlock<LampTestResults>(bytes);
            break;
        case 1:
            ParseBlock<OwnerRecord>(bytes);
            break;
        case 2:
            ParseBlock<UserSettings>(bytes);
            break;
        case 3:
            ParseBlock<OperatorRecord>(bytes);
            break;
        case 4:
            ParseBlock<ProfileRecord>(bytes);
            break;
        case 5:
            ParseBlock<SystemSettings>(bytes);
            break;
        case 6:
            ParseBlock<UserSettingsFields>(bytes);
            break;
        default:
            ParseBlock<LampCodes>(bytes);
            break;
    }
    return 0;
}
