// The answer readers in any order over any answer: each must stop at the driver's answer
// length and fail with a DeviceError, never read past it.
#include <vector>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kBlockStep = 16;

void Read(CUsbCommand& command, std::uint8_t op) {
    switch (op % 6) {
        case 0:
            command.GetByte();
            break;
        case 1:
            command.GetWord();
            break;
        case 2:
            command.GetLong();
            break;
        case 3:
            command.GetFloat();
            break;
        case 4:
            command.GetText();
            break;
        default: {
            // Up to 672 bytes: past the largest record block.
            std::vector<std::uint8_t> block(static_cast<std::size_t>(op / 6 * kBlockStep));
            command.GetBlock(block.data(), static_cast<int>(block.size()));
            break;
        }
    }
}

}  // namespace

// Input: command code (2), reported answer length (4), reader count (1), one byte per
// reader, then the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDriver driver;
    static StillClock clock;
    static CUsbCommand command(driver, clock, Edition::OrbRemote);
    FuzzInput input(data, size);
    const std::uint16_t code = input.Word();
    const std::int32_t reportedLength = input.Int32();
    std::vector<std::uint8_t> readers(input.Byte());
    for (std::uint8_t& reader : readers) reader = input.Byte();
    driver.Answer(input.Rest(), reportedLength);
    try {
        command.StartRequest(code);
        command.Exchange(1000);
        for (const std::uint8_t reader : readers) Read(command, reader);
    } catch (const DeviceError&) {
    }
    return 0;
}
