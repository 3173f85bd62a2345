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

// which picks one of the records, counted round.
template <class... Records>
void ParseOneOf(std::uint8_t which, std::span<const std::uint8_t> bytes) {
    std::size_t index = 0;
    ((which % sizeof...(Records) == index++ ? ParseBlock<Records>(bytes) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t which = input.Byte();
    const std::span<const std::uint8_t> bytes = input.Rest();
    ParseOneOf<LampTestResults, OwnerRecord, UserSettings, OperatorRecord, ProfileRecord, SystemSettings,
               UserSettingsFields, LampCodes>(which, bytes);
    return 0;
}
