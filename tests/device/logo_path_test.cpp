/*
 * Checks where LogoPath looks: a file present in the given folder is returned there, otherwise a
 * path ending in share/orbremote/ plus the file name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "device/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(LogoPathTest, ALogoBesideTheProgramIsTakenFromThere) {
    TempFolder folder;
    // Two bytes are enough here, because only the file's existence is checked.
    std::ofstream(folder.path() + "logo.bmp") << "BM";
    EXPECT_EQ(LogoPath(folder.path(), "logo.bmp"), folder.path() + "logo.bmp");
}

TEST(LogoPathTest, OtherwiseTheInstalledPackageHasIt) {
    const std::string path = LogoPath("/nonexistent/", "logo.bmp");
    EXPECT_TRUE(path.ends_with("/share/orbremote/logo.bmp")) << path;
}

}  // namespace
