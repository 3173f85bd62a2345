#include "device/data_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Relative values are not valid in the XDG variables and are ignored, as other programs do.
bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// Programs installed under /usr or /opt keep no user's files beside them, even when the user
// may write there (root may).
bool IsInstalled(const std::string& programFolder) {
    const std::filesystem::path folder = std::filesystem::absolute(programFolder).lexically_normal();
    auto part = folder.begin();
    if (part == folder.end() || ++part == folder.end()) return false;
    return *part == "usr" || *part == "opt";
}

}  // namespace

std::string DataFolder(const std::string& programFolder) {
    if (!IsInstalled(programFolder) && (access(programFolder.c_str(), W_OK) == 0 || errno == ENOENT)) {
        return programFolder;
    }
    std::filesystem::path dataHome;
    if (const char* xdgDataHome = std::getenv("XDG_DATA_HOME"); IsAbsolute(xdgDataHome)) {
        dataHome = xdgDataHome;
    } else if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
        dataHome = std::filesystem::path(home) / ".local/share";
    } else {
        // Nowhere else to go: writing into programFolder then fails and says so.
        return programFolder;
    }
    std::string folder = (dataHome / "OrbRemote").string() + "/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string DataFilePath(const std::string& programFolder, const std::string& folder, const std::string& fileName) {
    const std::string folderPath = DataFolder(programFolder) + folder;
    std::error_code ignored;
    std::filesystem::create_directories(folderPath, ignored);
    return folderPath + "/" + fileName;
}

std::string LogoPath(const std::string& programFolder, const std::string& fileName) {
    std::error_code ignored;
    if (std::filesystem::exists(programFolder + fileName, ignored)) return programFolder + fileName;
    return ORB_PACKAGE_DATA_FOLDER + fileName;
}
