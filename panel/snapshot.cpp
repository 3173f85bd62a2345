/*
 * Turns the LCD picture into a bitmap file and saves it. SnapshotBitmap writes the 54-byte header
 * through a little-endian writer and then the pixels. SaveSnapshot names the file by time and
 * number, creates the folder when one is given, and writes the bytes through CDataFile.
 */
#include "panel/snapshot.h"

#include <filesystem>

#include "device/data_file.h"
#include "device/data_folder.h"
#include "device/text_format.h"
#include "protocol/platform.h"

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 24;

// Appends each value low byte first, as bitmap headers store them: Long(54) appends 54, 0, 0, 0.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Bytes(const char* text, int count) { out_.insert(out_.end(), text, text + count); }
    void Word(std::uint16_t value) { Put(value, 2); }
    void Long(std::uint32_t value) { Put(value, 4); }

private:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> SnapshotBitmap(const LcdPicture& picture) {
    std::vector<std::uint8_t> file;
    // Reserves 46,134 bytes, which is 54 of header plus 46,080 of picture, exactly what is pushed
    // below, so the vector never grows while it is filled.
    file.reserve(kSnapshotFileSize);
    LittleEndianWriter out(file);
    out.Bytes("BM", 2);
    out.Long(0);  // file size: readers take it from the image size
    out.Word(0);
    out.Word(0);
    out.Long(kBitmapHeaderSize);
    out.Long(kInfoHeaderSize);
    out.Long(kLcdWidth);
    out.Long(static_cast<std::uint32_t>(-kLcdHeight));  // negative: rows stored from the top
    out.Word(kPlanes);
    out.Word(kBitsPerPixel);
    out.Long(0);  // no compression
    out.Long(kLcdPictureSize);
    for (int i = 0; i < 4; ++i) out.Long(0);  // resolutions and colour counts
    // 720 bytes a row is a multiple of four, so rows need no padding.
    for (std::size_t pixel = 0; pixel < kLcdPictureSize; pixel += 3) {
        // Each pixel's three bytes go out in reverse order, since bitmap pixels are stored blue,
        // green, red.
        file.push_back(picture[pixel + 2]);
        file.push_back(picture[pixel + 1]);
        file.push_back(picture[pixel]);
    }
    return file;
}

std::string SnapshotFileName(std::time_t now, int number) {
    // The time pattern ends in a space and the number is followed by one, so number 7 ends the
    // name with "0007 .bmp", with a space before the extension.
    return "snapshot " + platform::LocalTimeText(now, kFileTimePattern) + Format("%04d ", number) + ".bmp";
}

std::string SnapshotFolder(Edition edition, const std::string& programFolder) {
    return edition == Edition::OrbRemote21 ? std::string() : DataFolder(programFolder) + "snapshots/";
}

std::string SaveSnapshot(const LcdPicture& picture, const std::string& folder, std::time_t now, int number,
                         Edition edition) {
    // An empty folder means the working folder, which needs no creating. A non-empty folder must
    // end in a slash, since the file name is appended to it directly.
    if (!folder.empty()) {
        // A folder that cannot be made shows up as WriteAll's own failure.
        std::error_code ignored;
        std::filesystem::create_directories(platform::FilePath(folder), ignored);
    }
    std::string path = folder + SnapshotFileName(now, number);
    const std::vector<std::uint8_t> bitmap = SnapshotBitmap(picture);
    CDataFile file(edition);
    file.WriteAll(path, bitmap.data(), bitmap.size());
    return path;
}
