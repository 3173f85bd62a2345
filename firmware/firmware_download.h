#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/booth_device.h"
#include "device/edition.h"

// A package file may hold this much; the rest of the image buffer takes the checksum.
constexpr std::size_t kImageBufferSize = 16'777'216;
constexpr std::size_t kMaxPackageSize = kImageBufferSize - 4;

// Where download attempts are logged: beside the program, or in the working folder for
// OrbRemote21, which keeps its files there.
std::string FirmwareLogFile(Edition edition, const std::string& programFolder);

// Whether an identification read after the restart names firmware this edition accepts.
bool IsAcceptedFirmware(Edition edition, const std::string& identification);
// The booth runs its boot loader: "Boot" anywhere in its identification, case as written.
bool IsBootLoader(const std::string& identification);

// Told each stage of a running download, so the window and the terminal can show it.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void BootLoaderReached(const std::string& identification) = 0;
    virtual void ChunkSent(std::uint32_t bytesSent, std::uint32_t imageLength) = 0;
    virtual void Programming(std::uint32_t imageLength) = 0;
    virtual void Restarting() = 0;
    virtual void NewFirmware(const std::string& identification) = 0;
};

// What a technician wants to know about one download attempt, as far as it got.
struct DownloadRecord {
    std::string packageFile;
    std::string oldIdentification;
    std::string newIdentification;
    std::uint32_t imageLength = 0;
    std::uint32_t checksum = 0;
    bool imageLoaded = false;
};

// A package read from its file, stamped with its checksum and checked: ready to send.
struct FirmwareImage {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t length = 0;
};

// Loads a firmware package into the booth's control board: boot loader, chunks, flash
// programming, restart. Every failure raises DeviceError and ends the procedure; nothing
// is undone, so a failure after the switch leaves the booth in its boot loader.
class CFirmwareDownload {
public:
    // logFile: the file each attempt is appended to; empty for none.
    explicit CFirmwareDownload(std::string logFile);

    void SetDevice(CBoothDevice& device) { device_ = &device; }
    // Not owned; null for none.
    void SetProgress(DownloadProgress* progress) { progress_ = progress; }

    // The whole procedure; returns the booth's new identification.
    std::string DownloadFirmware(const std::string& fileName);

    std::string EnterBootLoader();
    // Reads, stamps and checks a package; no exchange with the booth.
    FirmwareImage ReadPackage(const std::string& fileName, int imageKind);
    // ReadPackage, then SendImage.
    void LoadImage(const std::string& fileName, int imageKind);
    void SendImage(std::uint32_t length, const std::uint8_t* image, int imageKind);
    std::string CheckNewVersion();

private:
    CBoothDevice& Device();
    void AppendToLog(const std::string& outcome);

    std::string logFile_;
    CBoothDevice* device_ = nullptr;
    DownloadProgress* progress_ = nullptr;
    DownloadRecord record_;
};
