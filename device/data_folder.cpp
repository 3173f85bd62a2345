/*
 * Decides where the programs write their files. programFolder is kept when it is usable; otherwise
 * the per-user data folder gets an OrbRemote folder, created here. Filesystem errors are
 * swallowed, so a failure shows up only when a file is written.
 */
#include "device/data_folder.h"

#include <filesystem>
#include <system_error>

#include "protocol/platform.h"

namespace {

// A folder yet to be made is kept: its first file makes it.
bool KeepsFilesBeside(const std::string& programFolder) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(platform::FilePath(programFolder), error);
    // A path that cannot be made absolute, or an install folder, sends files to the user folder.
    if (error || platform::IsInstallFolder(folder)) return false;
    return !std::filesystem::exists(folder, error) || platform::CanWriteInto(programFolder);
}

}  // namespace

std::string DataFolder(const std::string& programFolder) {
    if (KeepsFilesBeside(programFolder)) return programFolder;
    const std::string dataHome = platform::UserDataFolder();
    // Nowhere else to go: writing into programFolder then fails and says so.
    if (dataHome.empty()) return programFolder;
    // The trailing "/" lets callers append a name directly, as with programFolder.
    std::string folder = platform::PathText(platform::FilePath(dataHome) / "OrbRemote") + "/";
    std::error_code ignored;
    std::filesystem::create_directories(platform::FilePath(folder), ignored);
    return folder;
}

std::string DataFilePath(const std::string& programFolder, const std::string& folder, const std::string& fileName) {
    const std::string folderPath = DataFolder(programFolder) + folder;
    std::error_code ignored;
    std::filesystem::create_directories(platform::FilePath(folderPath), ignored);
    return folderPath + "/" + fileName;
}

std::string LogoPath(const std::string& programFolder, const std::string& fileName) {
    std::error_code ignored;
    // This looks in programFolder itself, not DataFolder. The fallback prefix is used without
    // checking that the file exists.
    if (std::filesystem::exists(platform::FilePath(programFolder + fileName), ignored)) return programFolder + fileName;
    return ORB_PACKAGE_DATA_FOLDER + fileName;
}
