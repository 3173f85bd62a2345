// Which booth a program reaches: ORB_BOOTH, else the desktop user's booth file, else the
// default; and the token a token file holds.
#include "protocol/booth_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(BoothSelection, TheEnvironmentThenTheBoothFileThenTheVirtualBooth) {
    TempFolder folder;
    const std::string file = folder.path() + "booth";
    const struct {
        const char* name;
        const char* booth;
        const char* token;
        const char* fileText;  // null: no file
        BoothChoice chosen;
        bool complains;
    } cases[] = {
        {"nothing named", nullptr, nullptr, nullptr, {"", "", ""}, false},
        {"ORB_BOOTH over the file", "none", "env.token", "tcp:lab:7411\n", {"none", "env.token", ""}, false},
        {"an empty ORB_BOOTH is unset", "", nullptr, "sim\n", {"sim", "", ""}, false},
        {"the file, with notes and a token",
         nullptr,
         nullptr,
         "# the lab's booth\n\n  tcp:lab-pc:7411  \ntoken-file /home/me/booth.token\n",
         {"tcp:lab-pc:7411", "/home/me/booth.token", ""},
         false},
        {"ORB_BOOTH_TOKEN_FILE over the file's",
         nullptr,
         "env.token",
         "tcp:lab:7411\r\ntoken-file file.token\r\n",
         {"tcp:lab:7411", "env.token", ""},
         false},
        {"a library kept elsewhere, its blanks its own",
         nullptr,
         nullptr,
         "library C:\\Maker Drivers\\USB_DLL.dll\r\n",
         {"", "", "C:\\Maker Drivers\\USB_DLL.dll"},
         false},
        {"ORB_BOOTH over the file's library", "sim", nullptr, "library D:\\USB_DLL.dll\n", {"sim", "", ""}, false},
        {"a token but no booth", nullptr, nullptr, "token-file t\n", {"none", "", ""}, true},
        {"a port that is no port", nullptr, nullptr, "tcp:lab:seventy\n", {"none", "", ""}, true},
        {"two booths", nullptr, nullptr, "sim\nnone\n", {"none", "", ""}, true},
        {"a library and a booth", nullptr, nullptr, "library USB_DLL.dll\ntcp:lab:7411\n", {"none", "", ""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        if (c.fileText) std::ofstream(file) << c.fileText;
        std::ostringstream err;
        const BoothChoice chosen = ChooseBooth(c.booth, c.token, file, &err);
        EXPECT_EQ(chosen.booth, c.chosen.booth);
        EXPECT_EQ(chosen.tokenFile, c.chosen.tokenFile);
        EXPECT_EQ(chosen.library, c.chosen.library);
        EXPECT_EQ(err.str().empty(), !c.complains) << err.str();
        if (c.complains) {
            EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
        }
    }
}

TEST(BoothSelection, ATokenIsTheFilesTextWithoutItsLineEnd) {
    TempFolder folder;
    const struct {
        const char* name;
        const char* text;  // null: no file; "/": a folder
        const char* token;
        const char* complaint;  // after "PATH: "
    } cases[] = {
        {"line end", "s3cret\n", "s3cret", nullptr},
        {"CRLF", "s3cret\r\n", "s3cret", nullptr},
        {"blanks are the token's", " s3 cret ", " s3 cret ", nullptr},
        {"empty", "\n", nullptr, "the token file is empty"},
        {"missing", nullptr, nullptr, "No such file or directory"},
        {"a folder", "/", nullptr, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + c.name;
        if (c.text && std::string(c.text) == "/") {
            std::filesystem::create_directory(path);
        } else if (c.text) {
            std::ofstream(path) << c.text;
        }
        if (c.token) {
            EXPECT_EQ(ReadToken(path), c.token);
            continue;
        }
        try {
            ReadToken(path);
            ADD_FAILURE() << "no complaint";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), path + ": " + c.complaint);
        }
    }
}

}  // namespace
