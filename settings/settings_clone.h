#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "device/booth_device.h"
#include "device/clock.h"
#include "device/edition.h"

// A booth's system settings travel as one opaque image of 48 blocks, area-major: block b
// of area a lies at (a * 16 + b) * 256. A settings file is that image and nothing else.
constexpr int kSettingsBlocks = booth::kSettingsAreas * booth::kSettingsBlocksPerArea;
constexpr std::size_t kSettingsImageSize = std::size_t{kSettingsBlocks} * kSettingsBlockSize;  // 12,288
using SettingsImage = std::vector<std::uint8_t>;

inline constexpr char kSystemSettingsFolder[] = "SystemSettings";

// "SysSetting 0123 20120515 143005 .dat": the booth's serial and the local time of reading.
std::string SettingsFileName(std::int32_t serialNumber, std::time_t now);

// The 48 reads and writes, area by area, block by block. A failing write stops at once:
// the blocks before it are written, the later ones are not.
SettingsImage ReadSettingsImage(CBoothDevice& device);
void WriteSettingsImage(CBoothDevice& device, const SettingsImage& image);

struct SettingsBackup {
    std::string path;
    SettingsImage image;
};

// Reads the booth's serial and settings and stores them in programFolder's SystemSettings.
// The file appears under its name only once it is complete.
SettingsBackup BackUpSettings(CBoothDevice& device, Clock& clock, const std::string& programFolder);

// A settings file read whole: longer than an image is "file too big", shorter "wrong file size".
SettingsImage LoadSettingsFile(const std::string& path, Edition edition);

// One line for the restore's question: how many blocks the restore changes and in which
// areas, or that the booth holds them already; and the backup that can undo it.
std::string RestoreSummary(const SettingsImage& current, const SettingsImage& restored, const std::string& backupPath);

// Saves the booth's present settings so that the restore can be undone, and returns the line
// the restore's question shows above it: the RestoreSummary, or, when the booth's settings
// could not be read or the backup not be written, that they were not saved and why. A failed
// backup leaves no file and does not end the restore.
std::string BackUpBeforeRestore(CBoothDevice& device, Clock& clock, const std::string& programFolder,
                                const SettingsImage& restored);
