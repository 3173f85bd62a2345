#include "device/data_folder.h"

#include <filesystem>
#include <system_error>

std::string DataFilePath(const std::string& programFolder, const std::string& folder, const std::string& fileName) {
    const std::string folderPath = programFolder + folder;
    std::error_code ignored;
    std::filesystem::create_directories(folderPath, ignored);
    return folderPath + "/" + fileName;
}
