#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "device/booth_device.h"
#include "device/edition.h"

constexpr std::size_t kBitmapHeaderSize = 54;
constexpr std::size_t kSnapshotFileSize = kBitmapHeaderSize + kLcdPictureSize;  // 46,134

// The LCD picture as a 24-bit bitmap file stored top row first, one LCD pixel to one
// bitmap pixel.
std::vector<std::uint8_t> SnapshotBitmap(const LcdPicture& picture);

// "snapshot " + the local time as "%Y%m%d %H%M%S " + the number as "%04d " + ".bmp".
std::string SnapshotFileName(std::time_t now, int number);

// Where snapshots go: the folder snapshots below the program folder, or the working
// folder ("") for OrbRemote21.
std::string SnapshotFolder(Edition edition, const std::string& programFolder);

// Writes the picture as snapshot number `number` into folder, creating the folder when it
// is missing, and returns the file's path.
std::string SaveSnapshot(const LcdPicture& picture, const std::string& folder, std::time_t now, int number,
                         Edition edition);
