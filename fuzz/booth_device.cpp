// Every booth command of both programs over an answer from the fuzzer: what the program
// makes of a booth that answers nonsense, of any length.
#include "device/booth_device.h"

#include <tuple>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"
#include "protocol/command_schema.h"

// Input: command (1), edition (1), reported answer length (4), then the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDriver driver;
    static StillClock clock;
    static CBoothDevice booth4(driver, clock, Edition::OrbRemote);
    static CBoothDevice booth21(driver, clock, Edition::OrbRemote21);
    FuzzInput input(data, size);
    const std::uint16_t code = booth::Commands()[input.Byte() % booth::Commands().size()].code;
    CBoothDevice& device = input.Byte() % 2 ? booth21 : booth4;
    const std::int32_t reportedLength = input.Int32();
    driver.Answer(input.Rest(), reportedLength);
    try {
        booth::VisitCommand(code, [&]<class Command>(Command) {
            std::apply([&](const auto&... parameter) { device.Call<Command>(parameter...); },
                       typename Command::Parameters{});
        });
    } catch (const DeviceError&) {
    }
    return 0;
}
