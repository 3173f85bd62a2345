// Every booth command of both programs over an answer from the fuzzer: what the program
// makes of a booth that answers nonsense, of any length.
#include "device/booth_device.h"

#include <tuple>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"
#include "protocol/command_schema.h"

// Input: command (1), edition (1), reported answer length (4), then the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzLink<CBoothDevice> link;
    FuzzInput input(data, size);
    const std::uint16_t code = booth::Commands()[input.Byte() % booth::Commands().size()].code;
    CBoothDevice& device = link.EditionFrom(input);
    link.driver.AnswerFrom(input);
    try {
        booth::VisitCommand(code, [&]<class Command>(Command) {
            std::apply([&](const auto&... parameter) { device.Call<Command>(parameter...); },
                       typename Command::Parameters{});
        });
    } catch (const DeviceError&) {
    }
    return 0;
}
