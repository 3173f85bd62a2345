// The echo and status word in front of every answer, and the text a status becomes.
#include <cstdlib>
#include <string>

#include "device/device_error.h"
#include "fuzz/fuzz_support.h"

namespace {

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

}  // namespace

// Input: edition (1), command code (2), reported answer length (4), then the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzLink<CUsbCommand> link;
    FuzzInput input(data, size);
    CUsbCommand& command = link.EditionFrom(input);
    const std::uint16_t code = input.Word();
    link.driver.AnswerFrom(input);
    command.StartRequest(code);
    try {
        command.Exchange(1000);
    } catch (const DeviceError& error) {
        // Whatever came back, the user is shown one of the transport's own texts.
        const std::string& text = error.text();
        if (!StartsWith(text, "answer too short \r\n") && text != "wrong cmdCode" &&
            !StartsWith(text, "wrong result code \r\nCMD: 0x"))
            std::abort();
    }
    return 0;
}
