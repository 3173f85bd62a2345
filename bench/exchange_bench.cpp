#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/loopback_peer.h"
#include "device/booth_device.h"
#include "device/clock.h"
#include "firmware/firmware_download.h"
#include "protocol/booth_protocol.h"
#include "protocol/command_schema.h"
#include "protocol/package_layout.h"
#include "protocol/wire_protocol.h"
#include "sim/virtual_booth.h"
#include "usbdll/backend.h"

namespace {

// The tcp framing of protocol/wire_protocol.h around a request and around an answer.
const std::size_t kRequestFraming = wire::Encode(wire::CommandMessage{}).size();
const std::size_t kAnswerFraming = wire::Encode(wire::CommandReply{}).size();
// A Download request's fields in front of its chunk: code, image kind, offset, count.
constexpr std::size_t kDownloadFields = 2 + 1 + 4 + 4;
// ProgNand's request: code, image kind, length.
constexpr std::size_t kProgNandRequest = 2 + 1 + 4;
constexpr int kTimeoutMs = 1000;
// The booth programs its flash before it answers ProgNand.
constexpr int kProgNandTimeoutMs = 15000;

std::uint8_t* PutBigEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) *out++ = static_cast<std::uint8_t>(value >> shift);
    return out;
}

// A booth served by orb-booth-sim or orb-bridge, named by bench/run in the environment; none
// when unset.
std::unique_ptr<UsbDriver> ServedBooth(benchmark::State& state, const char* variable) {
    const char* endpoint = std::getenv(variable);
    if (!endpoint) {
        state.SkipWithError((std::string(variable) + " names no served booth").c_str());
        return nullptr;
    }
    return MakeBackend(ChooseBooth(("tcp:" + std::string(endpoint)).c_str(), nullptr, ""), nullptr);
}

// ---- One exchange: the poll's identification request ----

void ExchangeIdentification(benchmark::State& state, UsbDriver& driver) {
    CBoothDevice device(driver, RealClock(), Edition::OrbRemote);
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    for (auto _ : state) benchmark::DoNotOptimize(device.GetFirmwareID());
}

// The request's bytes handed straight to the booth: what an exchange costs below CBoothDevice.
void BM_RawExchangeInProcess(benchmark::State& state) {
    VirtualBooth booth;
    booth.Open(0);
    std::uint8_t request[2];
    PutBigEndian(request, booth::cmd::GetFirmwareID::info.code, 2);
    std::vector<std::uint8_t> answer(CUsbCommand::kBufferSize);
    int answerLength = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(booth.UsbCmdType1(request, sizeof request, answer.data(), answerLength, kTimeoutMs));
    }
}
BENCHMARK(BM_RawExchangeInProcess);

void BM_ExchangeInProcess(benchmark::State& state) {
    VirtualBooth booth;
    ExchangeIdentification(state, booth);
}
BENCHMARK(BM_ExchangeInProcess);

// A driver library that keeps no answer length: the program clears the answer buffer before
// each of its exchanges, since it cannot tell how far the driver wrote.
class LengthlessBooth : public VirtualBooth {
public:
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        const bool answered = VirtualBooth::UsbCmdType1(request, requestLength, answer, answerLength, timeout);
        answerLength = 0;
        return answered;
    }
};

void BM_ExchangeInProcessWithoutLengths(benchmark::State& state) {
    LengthlessBooth booth;
    ExchangeIdentification(state, booth);
}
BENCHMARK(BM_ExchangeInProcessWithoutLengths);

void BM_ExchangeTcp(benchmark::State& state) {
    if (const auto driver = ServedBooth(state, "ORB_BENCH_BOOTH")) ExchangeIdentification(state, *driver);
}
BENCHMARK(BM_ExchangeTcp)->UseRealTime();

// The same booth behind orb-bridge, loaded as a driver library: what the bridge adds.
void BM_ExchangeBridge(benchmark::State& state) {
    if (const auto driver = ServedBooth(state, "ORB_BENCH_BRIDGE")) ExchangeIdentification(state, *driver);
}
BENCHMARK(BM_ExchangeBridge)->UseRealTime();

// The same number of bytes each way as BM_ExchangeTcp, between two bare sockets.
void BM_RawPingPongExchange(benchmark::State& state) {
    VirtualBooth booth;
    booth.Open(0);
    std::uint8_t request[2];
    PutBigEndian(request, booth::cmd::GetFirmwareID::info.code, 2);
    std::vector<std::uint8_t> answer(CUsbCommand::kBufferSize);
    int answerLength = 0;
    booth.UsbCmdType1(request, sizeof request, answer.data(), answerLength, kTimeoutMs);
    LoopbackPeer peer({{kRequestFraming + sizeof request, kAnswerFraming + static_cast<std::size_t>(answerLength)}});
    for (auto _ : state) {
        if (!peer.PingPong(peer.turns()[0])) state.SkipWithError("the peer is gone");
    }
}
BENCHMARK(BM_RawPingPongExchange)->UseRealTime();

// ---- A 16 MB firmware image streamed to a booth in its boot loader ----

// The largest package there is, with the header of firmware for the control board, read and
// stamped with its checksum as a download reads it.
FirmwareImage LargestImage() {
    std::vector<char> bytes(kMaxPackageSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    bytes[package::kSignatureOffset] = static_cast<char>(package::kSignature & 0xFF);
    bytes[package::kSignatureOffset + 1] = static_cast<char>(package::kSignature >> 8);
    bytes[package::kTargetOffset] = static_cast<char>(package::kFirstTarget);
    bytes[package::kImageCodeOffset] = static_cast<char>(package::kFirmwareImageCode);
    BenchFolder folder;
    const std::string path = folder.path() + "largest.bin";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    VirtualBooth booth;
    CBoothDevice device(booth, RealClock(), Edition::OrbRemote);
    CFirmwareDownload download("");
    download.SetDevice(device);
    return download.ReadPackage(path, package::kFirmwareImageKind);
}

Scenario BootLoaderScenario() {
    Scenario scenario;
    scenario.startInBootLoader = true;
    return scenario;
}

void StreamImage(benchmark::State& state, UsbDriver& driver) {
    CBoothDevice device(driver, RealClock(), Edition::OrbRemote);
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    CFirmwareDownload download("");
    download.SetDevice(device);
    const FirmwareImage image = LargestImage();
    for (auto _ : state) download.SendImage(image.length, image.bytes.get(), package::kFirmwareImageKind);
    state.SetBytesProcessed(state.iterations() * image.length);
}

// The chunk size a program uses with the booth's command buffer.
constexpr std::uint32_t kChunk = FirmwareStore::kComBufSize - package::kChunkOverhead;

// The same exchanges as SendImage, each request built straight into one buffer and handed to
// the driver: the rate the booth and the link allow at this chunk size.
void RawStream(benchmark::State& state, UsbDriver& driver) {
    if (driver.Open(0) == 0) state.SkipWithError("the booth did not open");
    const FirmwareImage image = LargestImage();
    std::vector<std::uint8_t> request(kDownloadFields + kChunk);
    std::vector<std::uint8_t> answer(CUsbCommand::kBufferSize);
    int answerLength = 0;
    bool accepted = true;
    const auto exchange = [&](std::size_t requestLength, int timeout) {
        accepted &=
            driver.UsbCmdType1(request.data(), static_cast<int>(requestLength), answer.data(), answerLength, timeout) &&
            (answer[2] << 8 | answer[3]) == booth::kSuccess;
    };
    for (auto _ : state) {
        for (std::uint32_t offset = 0; offset < image.length; offset += kChunk) {
            const std::uint32_t count = std::min(kChunk, image.length - offset);
            std::uint8_t* out = PutBigEndian(request.data(), booth::cmd::Download::info.code, 2);
            out = PutBigEndian(out, package::kFirmwareImageKind, 1);
            out = PutBigEndian(out, offset, 4);
            out = PutBigEndian(out, count, 4);
            std::copy_n(image.bytes.get() + offset, count, out);
            exchange(kDownloadFields + count, kTimeoutMs);
        }
        std::uint8_t* out = PutBigEndian(request.data(), booth::cmd::ProgNand::info.code, 2);
        PutBigEndian(PutBigEndian(out, package::kFirmwareImageKind, 1), image.length, 4);
        exchange(kProgNandRequest, kProgNandTimeoutMs);
    }
    if (!accepted) state.SkipWithError("the booth refused the image");
    state.SetBytesProcessed(state.iterations() * image.length);
}

void BM_RawStreamInProcess(benchmark::State& state) {
    const Scenario scenario = BootLoaderScenario();
    VirtualBooth booth(scenario);
    RawStream(state, booth);
}
BENCHMARK(BM_RawStreamInProcess)->Unit(benchmark::kMillisecond);

void BM_RawStreamTcp(benchmark::State& state) {
    if (const auto driver = ServedBooth(state, "ORB_BENCH_BOOT_LOADER")) RawStream(state, *driver);
}
BENCHMARK(BM_RawStreamTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamInProcess(benchmark::State& state) {
    const Scenario scenario = BootLoaderScenario();
    VirtualBooth booth(scenario);
    StreamImage(state, booth);
}
BENCHMARK(BM_StreamInProcess)->Unit(benchmark::kMillisecond);

void BM_StreamTcp(benchmark::State& state) {
    if (const auto driver = ServedBooth(state, "ORB_BENCH_BOOT_LOADER")) StreamImage(state, *driver);
}
BENCHMARK(BM_StreamTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamBridge(benchmark::State& state) {
    if (const auto driver = ServedBooth(state, "ORB_BENCH_BRIDGE_BOOT_LOADER")) StreamImage(state, *driver);
}
BENCHMARK(BM_StreamBridge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same number of bytes each way as BM_StreamTcp, chunk by chunk, between two bare sockets.
void BM_RawPingPongStream(benchmark::State& state) {
    std::vector<LoopbackPeer::Turn> turns;
    const std::uint32_t imageLength = kMaxPackageSize + package::kChecksumSize;
    for (std::uint32_t offset = 0; offset < imageLength; offset += kChunk) {
        turns.push_back({kRequestFraming + kDownloadFields + std::min(kChunk, imageLength - offset),
                         kAnswerFraming + booth::kAnswerHeaderSize});
    }
    turns.push_back({kRequestFraming + kProgNandRequest, kAnswerFraming + booth::kAnswerHeaderSize});
    LoopbackPeer peer(turns);
    for (auto _ : state) {
        for (const LoopbackPeer::Turn& turn : peer.turns()) {
            if (!peer.PingPong(turn)) state.SkipWithError("the peer is gone");
        }
    }
    state.SetBytesProcessed(state.iterations() * imageLength);
}
BENCHMARK(BM_RawPingPongStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
