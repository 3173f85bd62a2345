#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>

#include "device/clock.h"
#include "device/edition.h"
#include "device/usb_command.h"
#include "protocol/usb_driver.h"
#include "sim/sim_clock.h"

// What the fuzz targets share: the fuzzer's bytes read front to back, a booth that answers
// with them, clocks that never wait, and a file to hand them to readers of files.

// Takes fields from the front of the input; past its end every field reads 0, so any input
// is a complete case.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t Word() {
        const unsigned high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    std::int32_t Int32() {
        const std::uint32_t high = Word();
        return static_cast<std::int32_t>(high << 16 | Word());
    }
    std::span<const std::uint8_t> Rest() {
        const std::span<const std::uint8_t> rest(data_ + at_, size_ - at_);
        at_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Answers every command with the bytes it was given and reports whatever answer length it
// was told, which need not match them: a driver's word is outside input too.
class FuzzDriver : public UsbDriver {
public:
    void Answer(std::span<const std::uint8_t> answer, int reportedLength) {
        answer_ = answer.first(std::min<std::size_t>(answer.size(), CUsbCommand::kBufferSize));
        reportedLength_ = reportedLength;
    }

    int Open(short) override { return 1; }
    bool UsbCmdType1(unsigned char*, int, unsigned char* answer, int& answerLength, int) override {
        ++exchanges;
        std::copy(answer_.begin(), answer_.end(), answer);
        answerLength = reportedLength_;
        return true;
    }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return true; }

    // From the input: the reported answer length (4), then the answer, which is all the rest.
    void AnswerFrom(FuzzInput& input) {
        const std::int32_t reportedLength = input.Int32();
        Answer(input.Rest(), reportedLength);
    }

    int exchanges = 0;

private:
    std::span<const std::uint8_t> answer_;
    int reportedLength_ = 0;
};

class StillClock : public Clock {
public:
    void Sleep(int) override {}
    std::time_t Now() override { return 1'700'000'000; }
};

// The program's end of the exchange in both editions, over one driver that answers from the input.
template <class Program>
struct FuzzLink {
    // The input's next byte picks the edition, so that one target covers both programs.
    Program& EditionFrom(FuzzInput& input) { return input.Byte() % 2 ? orbRemote21 : orbRemote; }

    FuzzDriver driver;
    StillClock clock;
    Program orbRemote{driver, clock, Edition::OrbRemote};
    Program orbRemote21{driver, clock, Edition::OrbRemote21};
};

// The booth's time moves only by its own sleeps, so a scenario's delays cost nothing.
class StillSimClock : public SimClock {
public:
    std::int64_t NowMs() override { return nowMs_; }
    void Sleep(int milliseconds) override { nowMs_ += milliseconds; }

private:
    std::int64_t nowMs_ = 1'700'000'000'000;
};

// One file per target process, rewritten with each input and removed at exit. It lies in
// memory where the system offers that: on disk, writing it costs a hundred times the parse.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
        : path_((Folder() / ("orb-fuzz-" + std::to_string(::getpid()) + "-" + name)).string()) {}
    ~ScratchFile() { std::remove(path_.c_str()); }

    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) std::abort();
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written) std::abort();
        return path_;
    }

private:
    static std::filesystem::path Folder() {
        std::error_code ignored;
        if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::string path_;
};
