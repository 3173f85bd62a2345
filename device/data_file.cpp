/*
 * Wraps one C FILE handle for the file actions. OpenRead and the writing opens close any earlier
 * handle first. ReadAll and WriteLine work on the open one, while WriteAll opens and closes its
 * own handle without touching file_. name_ keeps the last name given, for the error texts, and the
 * destructor closes whatever is still open.
 */
#include "device/data_file.h"

#include <filesystem>

#include "device/device_error.h"
#include "protocol/platform.h"

CDataFile::CDataFile(Edition edition) : edition_(edition) {}

CDataFile::~CDataFile() { CloseFile(); }

void CDataFile::OpenRead(const std::string& fileName) {
    name_ = fileName;
    if (fileName.empty()) throw DeviceError(ErrorKind::File, "no filename");
    CloseFile();
    // A folder is not a file, though fopen takes it.
    std::error_code ignored;
    // For a folder, file_ stays null and the throw below fires.
    if (!std::filesystem::is_directory(platform::FilePath(fileName), ignored))
        file_ = platform::OpenFile(fileName, "rb");
    if (!file_) throw DeviceError(ErrorKind::File, "could not open file: " + fileName);
    isOpen_ = true;
}

std::size_t CDataFile::ReadAll(std::uint8_t* destination, std::size_t& length, std::size_t limit) {
    length = 0;
    if (!isOpen_) throw DeviceError(ErrorKind::File, "file not open");
    // The size comes from seeking to the end and calling ftell, and length is set before the limit
    // check. A file over the limit therefore still reports its size.
    if (std::fseek(file_, 0, SEEK_END) != 0) throw DeviceError(ErrorKind::File, "could not read file: " + name_);
    const long size = std::ftell(file_);
    if (size < 0) throw DeviceError(ErrorKind::File, "could not read file: " + name_);
    length = static_cast<std::size_t>(size);
    if (length > limit) throw DeviceError(ErrorKind::File, "file too big");
    std::rewind(file_);
    // fseek left the position at the end, so rewind first. The count returned can fall short of
    // length.
    return std::fread(destination, 1, length, file_);
}

void CDataFile::CloseFile() {
    if (!isOpen_) return;
    std::fclose(file_);
    file_ = nullptr;
    isOpen_ = false;
}

void CDataFile::WriteAll(const std::string& fileName, const std::uint8_t* bytes, std::size_t length) {
    name_ = fileName;
    // "wb" also cuts a longer existing file, so a shorter rewrite leaves no stale tail.
    std::FILE* file = platform::OpenFile(fileName, "wb");
    if (!file) {
        // The OrbRemote21 edition names image.raw whatever fileName is. The other edition puts the
        // name after a line end.
        throw DeviceError(ErrorKind::File, edition_ == Edition::OrbRemote21 ? "could not open file: image.raw"
                                                                            : "could not open file: \r\n" + fileName);
    }
    const bool written = std::fwrite(bytes, 1, length, file) == length;
    // fclose runs even when fwrite fell short, so the handle is released. Both failures give the
    // same error.
    if (std::fclose(file) != 0 || !written) throw DeviceError(ErrorKind::File, "could not write file: " + fileName);
}

void CDataFile::OpenText(const std::string& fileName) {
    name_ = fileName;
    // Unlike OpenAppend, this has no empty-name check. "wb" creates the file or empties it.
    OpenForWriting("wb");
}

void CDataFile::OpenAppend(const std::string& fileName, bool keepContents) {
    name_ = fileName;
    if (fileName.empty()) throw DeviceError(ErrorKind::File, "no filename");
    // "r+b": the file must exist and keeps its contents.
    OpenForWriting(keepContents ? "r+b" : "wb");
}

void CDataFile::CheckWritable(const std::string& fileName) {
    name_ = fileName;
    std::error_code ignored;
    const bool existed = std::filesystem::exists(platform::FilePath(fileName), ignored);
    // "x": the probe never takes over a file that appeared meanwhile.
    OpenForWriting(existed ? "r+b" : "wbx");
    CloseFile();
    // Only a file the probe itself created is removed.
    if (!existed) std::filesystem::remove(platform::FilePath(fileName), ignored);
}

void CDataFile::OpenForWriting(const char* mode) {
    CloseFile();
    file_ = platform::OpenFile(name_, mode);
    if (!file_) throw DeviceError(ErrorKind::File, "could not open file: " + name_);
    isOpen_ = true;
}

void CDataFile::WriteLine(const std::string& text, bool addLineEnd) {
    if (!isOpen_) return;
    const std::string line = addLineEnd ? text + "\r\n" : text;
    // Seeking to the end before each write puts lines after existing contents, even under "r+b",
    // which opens at the start. The flush puts each line into the file at once.
    const bool written = std::fseek(file_, 0, SEEK_END) == 0 &&
                         std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (!written) throw DeviceError(ErrorKind::File, "could not write file: " + name_);
}
