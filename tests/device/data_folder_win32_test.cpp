// Where the programs keep their files on Windows: beside the program, unless it lies under
// Program Files, where each user's files go to %LOCALAPPDATA%\OrbRemote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "device/data_folder.h"
#include "protocol/platform.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Drops the last character, which for every folder path in these tests is its trailing separator,
// so the environment variables below hold folder names without one.
std::string WithoutSeparator(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// The same folder, however its separators are spelt.
fs::path Normal(const std::string& folder) { return platform::FilePath(folder).lexically_normal(); }

class DataFolderTest : public ::testing::Test {
protected:
    // The folder's name, as a sibling of the others names it.
    static std::string Name(const TempFolder& folder) {
        // The separator must go first: filename() of a path ending in a separator is empty.
        return platform::PathText(platform::FilePath(WithoutSeparator(folder.path())).filename());
    }

    TempFolder localAppData;
    TempFolder programFiles;
    TempFolder writable;
    // Declared after the TempFolders so their paths exist when these are built; they are destroyed
    // first, before the folders are removed.
    ScopedVariable local{"LOCALAPPDATA", WithoutSeparator(localAppData.path())};
    ScopedVariable installed{"ProgramFiles", WithoutSeparator(programFiles.path())};
    // ProgramFiles(x86) holds no value, so the machine's own setting cannot make another folder
    // count as installed.
    ScopedVariable installed86{"ProgramFiles(x86)", std::nullopt};
};

TEST_F(DataFolderTest, AProgramUnderProgramFilesKeepsNoFiles) {
    // An upper-case copy of the whole path still counts as installed, so the prefix test must
    // ignore case.
    std::string shouted = programFiles.path() + "OrbRemote/";
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](unsigned char c) { return std::toupper(c); });
    const struct {
        const char* name;
        std::string programFolder;
        bool installed;
    } cases[] = {
        {"a folder in it", programFiles.path() + "OrbRemote/", true},
        {"the folder itself", programFiles.path(), true},
        {"with backslashes", Normal(programFiles.path() + "OrbRemote/").string(), true},
        {"in capitals, as Windows compares names", shouted, true},
        {"a folder whose name only begins alike", WithoutSeparator(programFiles.path()) + "x/", false},
        {"out of it again through ..", programFiles.path() + "../" + Name(writable) + "/", false},
        {"elsewhere", writable.path(), false},
    };
    // Every case goes through DataFolder, and the last check requires a trailing separator
    // whichever folder comes back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DataFolder(c.programFolder);
        if (c.installed) {
            EXPECT_EQ(Normal(folder), Normal(localAppData.path() + "OrbRemote/")) << folder;
            EXPECT_TRUE(fs::is_directory(platform::FilePath(folder)));
        } else {
            // A folder that does not count as installed comes back exactly as given, spelling
            // included.
            EXPECT_EQ(folder, c.programFolder);
        }
        EXPECT_TRUE(folder.ends_with("/")) << folder;
    }
}

TEST_F(DataFolderTest, ProgramFilesOfThirtyTwoBitProgramsCountsAsWell) {
    // Only ProgramFiles(x86) points at the temporary folder here and ProgramFiles points
    // elsewhere, so the match can come from the x86 variable alone.
    ScopedVariable thirtyTwo{"ProgramFiles(x86)", WithoutSeparator(programFiles.path())};
    ScopedVariable other{"ProgramFiles", "C:\\Program Files"};
    EXPECT_EQ(Normal(DataFolder(programFiles.path() + "OrbRemote/")), Normal(localAppData.path() + "OrbRemote/"));
}

TEST_F(DataFolderTest, AFolderStillToBeMadeIsKept) {
    // orbctl --dir may name a folder that its first report makes.
    const std::string fresh = writable.path() + "fresh/";
    EXPECT_EQ(DataFolder(fresh), fresh);
}

TEST_F(DataFolderTest, DataFilesOfAnInstalledProgramLandInTheUsersDataFolder) {
    const std::string path = DataFilePath(programFiles.path() + "OrbRemote/", "PdfReports", "r.pdf");
    EXPECT_EQ(Normal(path), Normal(localAppData.path() + "OrbRemote/PdfReports/r.pdf")) << path;
    EXPECT_TRUE(fs::is_directory(platform::FilePath(localAppData.path() + "OrbRemote/PdfReports")));
}

TEST_F(DataFolderTest, WithoutLocalAppDataTheProgramFolderStays) {
    // Writing there then fails, and says so.
    ScopedVariable none{"LOCALAPPDATA", std::nullopt};
    const std::string folder = programFiles.path() + "OrbRemote/";
    // With LOCALAPPDATA gone there is nowhere else to send the files, so even an installed folder
    // is returned unchanged.
    EXPECT_EQ(DataFolder(folder), folder);
}

}  // namespace
