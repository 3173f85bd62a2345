/*
 * Copies a booth's system settings between the booth and files as one flat image.
 * ReadSettingsImage and WriteSettingsImage visit every area and block in turn and place each block
 * at BlockOffset in the image. BackUpSettings reads an image and saves it through
 * WriteCompleteFile, and LoadSettingsFile reads a saved image back with a size check. Before a
 * restore, BackUpBeforeRestore saves the current image, and RestoreSummary compares it block by
 * block with the image about to be written.
 */
#include "settings/settings_clone.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "device/data_file.h"
#include "device/data_folder.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "protocol/platform.h"

namespace {

std::size_t BlockOffset(int area, int block) {
    // Offsets are area-major: area 1, block 2 gives (1 * 16 + 2) * 256 = 4608.
    return static_cast<std::size_t>(area * booth::kSettingsBlocksPerArea + block) * kSettingsBlockSize;
}

// An interrupted write (a full disk, a killed program) leaves at most the partial file,
// never a short settings file under a name a restore would offer. Failures name the file the
// user asked for: the partial one is the program's own.
void WriteCompleteFile(const std::string& path, const SettingsImage& image, Edition edition) {
    // The partial file sits next to the target, so the rename below stays within one folder.
    const std::string partial = path + ".part";
    std::error_code ignored;
    try {
        CDataFile file(edition);
        file.WriteAll(partial, image.data(), image.size());
    } catch (const DeviceError& failure) {
        std::filesystem::remove(platform::FilePath(partial), ignored);
        std::string text = failure.text();
        // Only the last occurrence of the partial path in the message is replaced by the requested
        // path, and the error's kind is kept.
        if (const auto at = text.rfind(partial); at != std::string::npos) text.replace(at, partial.size(), path);
        throw DeviceError(failure.kind(), text);
    }
    std::error_code error;
    // The file takes its final name only after a complete write.
    std::filesystem::rename(platform::FilePath(partial), platform::FilePath(path), error);
    if (error) {
        std::filesystem::remove(platform::FilePath(partial), ignored);
        throw DeviceError(ErrorKind::File, "could not write file: " + path);
    }
}

// "area 1", "areas 0 and 2", "areas 0, 1 and 2".
std::string AreaList(const std::vector<int>& areas) {
    std::string text = areas.size() == 1 ? "area " : "areas ";
    for (std::size_t i = 0; i < areas.size(); ++i) {
        // A separator goes before every entry except the first. For {0, 2}, i = 1 is the last
        // entry, so " and " is used and the result is "areas 0 and 2".
        if (i > 0) text += i + 1 == areas.size() ? " and " : ", ";
        text += std::to_string(areas[i]);
    }
    return text;
}

}  // namespace

std::string SettingsFileName(std::int32_t serialNumber, std::time_t now) {
    // The time text is formatted by kFileTimePattern in local time and follows the serial text
    // directly.
    return "SysSetting " + SerialText(serialNumber) + platform::LocalTimeText(now, kFileTimePattern) + ".dat";
}

SettingsImage ReadSettingsImage(CBoothDevice& device) {
    // The image is sized in full first, and each read fills its block's slice through a
    // SettingsBlock built over that pointer and size.
    SettingsImage image(kSettingsImageSize);
    for (int area = 0; area < booth::kSettingsAreas; ++area) {
        for (int block = 0; block < booth::kSettingsBlocksPerArea; ++block) {
            device.ReadSettings(area, block,
                                SettingsBlock(image.data() + BlockOffset(area, block), kSettingsBlockSize));
        }
    }
    return image;
}

void WriteSettingsImage(CBoothDevice& device, const SettingsImage& image) {
    for (int area = 0; area < booth::kSettingsAreas; ++area) {
        for (int block = 0; block < booth::kSettingsBlocksPerArea; ++block) {
            // The image must be at least kSettingsImageSize long, because blocks are taken at
            // fixed offsets.
            device.WriteSettings(area, block,
                                 ConstSettingsBlock(image.data() + BlockOffset(area, block), kSettingsBlockSize));
        }
    }
}

SettingsBackup BackUpSettings(CBoothDevice& device, Clock& clock, const std::string& programFolder) {
    // The serial is read before the settings and the clock after them, so the file name carries
    // the time the reading finished.
    const std::int32_t serialNumber = device.GetIntCalibValue(booth::kCalibSerialNumber);
    SettingsBackup backup;
    backup.image = ReadSettingsImage(device);
    backup.path = DataFilePath(programFolder, kSystemSettingsFolder, SettingsFileName(serialNumber, clock.Now()));
    WriteCompleteFile(backup.path, backup.image, device.edition());
    return backup;
}

SettingsImage LoadSettingsFile(const std::string& path, Edition edition) {
    SettingsImage image(kSettingsImageSize);
    CDataFile file(edition);
    file.OpenRead(path);
    std::size_t length = 0;
    // ReadAll fills length and returns a count. Unless both equal the image size, the file is
    // rejected below.
    const std::size_t read = file.ReadAll(image.data(), length, kSettingsImageSize);
    // The file is closed before the size check, so a rejected file is not left open.
    file.CloseFile();
    if (length != kSettingsImageSize || read != length) throw DeviceError(ErrorKind::File, "wrong file size");
    return image;
}

std::string RestoreSummary(const SettingsImage& current, const SettingsImage& restored, const std::string& backupPath) {
    int changedBlocks = 0;
    std::vector<int> changedAreas;
    for (int area = 0; area < booth::kSettingsAreas; ++area) {
        for (int block = 0; block < booth::kSettingsBlocksPerArea; ++block) {
            const auto first = static_cast<std::ptrdiff_t>(BlockOffset(area, block));
            const bool same = std::equal(current.begin() + first, current.begin() + first + kSettingsBlockSize,
                                         restored.begin() + first);
            if (same) continue;
            ++changedBlocks;
            // Areas are visited in rising order, so checking the last entry is enough to list each
            // changed area once.
            if (changedAreas.empty() || changedAreas.back() != area) changedAreas.push_back(area);
        }
    }
    const std::string backupName = platform::PathText(platform::FilePath(backupPath).filename());
    // For example, three changed blocks in areas 0 and 2 give "this changes 3 of the 48 settings
    // blocks, in areas 0 and 2", followed by the backup's file name in parentheses.
    const std::string change =
        changedBlocks == 0 ? "the booth already holds these settings"
                           : Format("this changes %d of the %d settings blocks, in ", changedBlocks, kSettingsBlocks) +
                                 AreaList(changedAreas);
    return change + " (current settings saved as " + backupName + ")";
}

std::string BackUpBeforeRestore(CBoothDevice& device, Clock& clock, const std::string& programFolder,
                                const SettingsImage& restored) {
    try {
        // The backup's own image serves as current, so the summary compares against exactly what
        // was saved.
        const SettingsBackup undo = BackUpSettings(device, clock, programFolder);
        return RestoreSummary(undo.image, restored, undo.path);
    } catch (const DeviceError& failure) {
        // The booth whose settings cannot be read is the one that most needs the restore.
        return "the present settings could not be saved:\r\n" + failure.text();
    }
}
