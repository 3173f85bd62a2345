/*
 * Runs a firmware download, with each step going through the set CBoothDevice. ReadPackage loads
 * the package into a buffer, stamps a checksum after it and checks its header. EnterBootLoader
 * switches the booth into its boot loader. SendImage sends the image in chunks and then has it
 * programmed. CheckNewVersion restarts the booth and checks its new identification. All these
 * steps fill record_, which DownloadFirmware resets for each attempt and AppendToLog writes out
 * with the outcome. SetDevice must come first, or every step throws "no device".
 */
#include "firmware/firmware_download.h"

#include <algorithm>
#include <fstream>

#include "device/data_file.h"
#include "device/data_folder.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/checksum.h"
#include "protocol/package_layout.h"
#include "protocol/platform.h"

namespace {

// Code, image kind, offset and count in front of the chunk's bytes in our request buffer.
constexpr std::int32_t kDownloadRequestHeader = 2 + 1 + 4 + 4;

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Failure texts stack lines with "\r\n"; the log keeps one attempt's outcome on one line.
std::string OneLine(const std::string& text) {
    // Joins the non-empty pieces between "\r\n" with " / ", trimming trailing spaces: "wrong
    // result code \r\nCMD: 0x12\r\nERROR_CRC32" becomes "wrong result code / CMD: 0x12 /
    // ERROR_CRC32".
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        // For a piece of only spaces, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole piece is erased.
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) {
            if (!line.empty()) line += " / ";
            line += piece;
        }
        // When no "\r\n" was left, end is the text's size, so start passes it and the loop ends.
        start = end + 2;
    }
    return line;
}

}  // namespace

std::string FirmwareLogFile(Edition edition, const std::string& programFolder) {
    // OrbRemote21 gets the bare name, which resolves against the working folder.
    return (edition == Edition::OrbRemote21 ? std::string() : DataFolder(programFolder)) + "firmware.log";
}

bool IsAcceptedFirmware(Edition edition, const std::string& identification) {
    // "ORB" is accepted in both editions; the other two names only in OrbRemote21.
    if (Contains(identification, "ORB")) return true;
    return edition == Edition::OrbRemote21 && (Contains(identification, "Zezevi") || Contains(identification, "TX500"));
}

bool IsBootLoader(const std::string& identification) { return Contains(identification, "Boot"); }

CFirmwareDownload::CFirmwareDownload(std::string logFile) : logFile_(std::move(logFile)) {}

CBoothDevice& CFirmwareDownload::Device() {
    if (!device_) throw DeviceError(ErrorKind::Usage, "no device");
    return *device_;
}

std::string CFirmwareDownload::DownloadFirmware(const std::string& fileName) {
    // Cleared first, so the log never shows fields from an earlier attempt.
    record_ = DownloadRecord{};
    record_.packageFile = fileName;
    std::string identification;
    try {
        // The package is read and checked whole before the booth leaves its firmware: a wrong
        // file must never strand a booth in its boot loader.
        const FirmwareImage image = ReadPackage(fileName, package::kFirmwareImageKind);
        EnterBootLoader();
        SendImage(image.length, image.bytes.get(), package::kFirmwareImageKind);
        identification = CheckNewVersion();
    } catch (const DeviceError& error) {
        // Logged and passed on unchanged: the handler frame shows it.
        AppendToLog("failed: " + OneLine(error.text()));
        throw;
    }
    AppendToLog("complete");
    return identification;
}

std::string CFirmwareDownload::EnterBootLoader() {
    CBoothDevice& device = Device();
    device.OpenWithRetry();
    // Read before any switch, so the log keeps what ran before; a booth already in its boot loader
    // skips BootLoader and the reopen.
    std::string identification = device.GetFirmwareID();
    record_.oldIdentification = identification;
    if (!IsBootLoader(identification)) {
        device.BootLoader();
        device.OpenWithRetry();
    }
    // Read again because the switch and reopen change what the booth reports.
    identification = device.GetFirmwareID();
    if (!IsBootLoader(identification)) throw DeviceError(ErrorKind::Usage, "bootloader not found");
    if (progress_) progress_->BootLoaderReached(identification);
    return identification;
}

void CFirmwareDownload::LoadImage(const std::string& fileName, int imageKind) {
    const FirmwareImage image = ReadPackage(fileName, imageKind);
    SendImage(image.length, image.bytes.get(), imageKind);
}

FirmwareImage CFirmwareDownload::ReadPackage(const std::string& fileName, int imageKind) {
    CBoothDevice& device = Device();
    // Freed on every path; its header bytes are only read from a file long enough to hold them.
    auto image = std::make_unique_for_overwrite<std::uint8_t[]>(kImageBufferSize);
    std::size_t fileLength = 0;
    {
        CDataFile file(device.edition());
        file.OpenRead(fileName);
        // The limit leaves four bytes of the buffer free for the checksum; a read that falls short
        // of the file's length is refused.
        const std::size_t read = file.ReadAll(image.get(), fileLength, kMaxPackageSize);
        file.CloseFile();
        if (read != fileLength) throw DeviceError(ErrorKind::File, "could not read file: " + fileName);
    }

    std::size_t length = fileLength;
    if (imageKind == package::kBootImageKind || imageKind == package::kFirmwareImageKind) {
        // The checksum is stamped before the header checks, so the log shows length and checksum
        // even for a file rejected just below.
        length = AppendChecksum(image.get(), fileLength, record_.checksum);
        record_.imageLength = static_cast<std::uint32_t>(length);
        record_.imageLoaded = true;
    }

    // Length is tested first, so the signature is read only from a file holding the whole header.
    if (fileLength < package::kHeaderEnd || package::Signature(image.get()) != package::kSignature) {
        throw DeviceError(ErrorKind::File, "no ORB4 code");
    }
    if (!package::IsControlBoardTarget(image[package::kTargetOffset])) {
        throw DeviceError(ErrorKind::File, "no code for control board");
    }
    if (imageKind == package::kFirmwareImageKind && image[package::kImageCodeOffset] != package::kFirmwareImageCode) {
        throw DeviceError(ErrorKind::File, "no ORB4 firmware");
    }
    return {std::move(image), static_cast<std::uint32_t>(length)};
}

void CFirmwareDownload::SendImage(std::uint32_t length, const std::uint8_t* image, int imageKind) {
    CBoothDevice& device = Device();
    const std::int32_t bufferSize = device.comBufSize();
    // The booth's buffer must also hold the chunk's own overhead.
    const std::int32_t chunkSize = bufferSize - package::kChunkOverhead;
    // A booth that reports nonsense would otherwise send empty chunks forever or overrun the
    // request buffer.
    if (chunkSize < 1 || chunkSize > CUsbCommand::kBufferSize - kDownloadRequestHeader) {
        throw DeviceError(ErrorKind::Transport, Format("booth buffer size %d is unusable\r\n", bufferSize));
    }
    std::uint32_t offset = 0;
    // Chunks of chunkSize until the rest is shorter; with chunkSize 1000 and length 2500 the
    // offsets are 0, 1000 and 2000, and the counts are 1000, 1000 and 500. Being a do-while, a
    // zero length still sends one empty chunk.
    do {
        const std::uint32_t count = std::min(static_cast<std::uint32_t>(chunkSize), length - offset);
        device.Download(imageKind, offset, count, image + offset);
        offset += count;
        if (progress_) progress_->ChunkSent(offset, length);
    } while (offset < length);
    if (progress_) progress_->Programming(length);
    // Programming starts only after every chunk is in the booth, and takes the total length.
    device.ProgNand(imageKind, length);
}

std::string CFirmwareDownload::CheckNewVersion() {
    CBoothDevice& device = Device();
    device.GetFirmwareID();
    device.Reboot();
    if (progress_) progress_->Restarting();
    // The reboot drops the link, so the booth is opened again before it is asked.
    device.OpenWithRetry();
    std::string identification = device.GetFirmwareID();
    record_.newIdentification = identification;
    if (!IsAcceptedFirmware(device.edition(), identification))
        throw DeviceError(ErrorKind::Usage, "Firmware not found");
    if (progress_) progress_->NewFirmware(identification);
    return identification;
}

// Best effort: a log that cannot be written must neither fail a download nor hide its outcome.
void CFirmwareDownload::AppendToLog(const std::string& outcome) {
    // Without a device there is no clock for the time stamp.
    if (logFile_.empty() || !device_) return;
    // Opened per attempt in append mode, so earlier attempts stay; binary keeps "\n" as written.
    std::ofstream log(platform::FilePath(logFile_), std::ios::app | std::ios::binary);
    if (!log) return;
    log << platform::LocalTimeText(device_->clock().Now(), "%Y-%m-%d %H:%M:%S") << "  firmware download\n";
    log << "  package file:        " << record_.packageFile << "\n";
    // Empty identifications are left out: the attempt failed before reading them.
    if (!record_.oldIdentification.empty()) log << "  old identification:  " << record_.oldIdentification << "\n";
    if (record_.imageLoaded) {
        log << "  image:               " << Format("%u bytes, checksum 0x%08X", record_.imageLength, record_.checksum)
            << "\n";
    }
    if (!record_.newIdentification.empty()) log << "  new identification:  " << record_.newIdentification << "\n";
    log << "  outcome:             " << outcome << "\n";
}
