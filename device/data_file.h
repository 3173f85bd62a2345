#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "device/edition.h"

// The file object of every file action: read a file whole with a limit, write one in a
// single piece, or write a text file line by line. Failures raise DeviceError.
class CDataFile {
public:
    explicit CDataFile(Edition edition);
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;
    ~CDataFile();

    void OpenRead(const std::string& fileName);
    // Sets length to the file's length (also when it is over the limit) and returns the bytes read.
    std::size_t ReadAll(std::uint8_t* destination, std::size_t& length, std::size_t limit);
    void CloseFile();
    void WriteAll(const std::string& fileName, const std::uint8_t* bytes, std::size_t length);
    void OpenText(const std::string& fileName);
    void WriteLine(const std::string& text, bool addLineEnd);
    void OpenAppend(const std::string& fileName, bool keepContents);
    // Fails as OpenText(fileName) would, but leaves the file system as it was: an existing file
    // keeps its contents, a missing one is not left behind.
    void CheckWritable(const std::string& fileName);

    const std::string& name() const { return name_; }

private:
    void OpenForWriting(const char* mode);

    Edition edition_;
    std::string name_ = "xxx.xxx";
    std::FILE* file_ = nullptr;
    bool isOpen_ = false;
};
