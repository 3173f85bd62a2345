// Which booth a program reaches: ORB_BOOTH, else the desktop user's booth file, else the
// default, each read into a typed choice or the one line that says why not; and the token a
// token file holds.
#include "protocol/booth_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/temp_folder.h"

namespace {

using Kind = BoothChoice::Kind;

// Builds an expected choice, leaving every field that a case does not name empty.
BoothChoice Choice(Kind kind, wire::Endpoint endpoint = {}, std::string tokenFile = "", std::string library = "",
                   std::string problem = "") {
    BoothChoice choice;
    choice.kind = kind;
    choice.endpoint = std::move(endpoint);
    choice.tokenFile = std::move(tokenFile);
    choice.library = std::move(library);
    choice.problem = std::move(problem);
    return choice;
}

// A refusal carries only its kind and the one line that says why.
BoothChoice Refused(std::string problem) { return Choice(Kind::NotUnderstood, {}, "", "", std::move(problem)); }

// Flattens every field into one string, so a single EXPECT_EQ compares them all and a mismatch
// prints readably. The kind shows as its integer.
std::string Described(const BoothChoice& choice) {
    return std::to_string(static_cast<int>(choice.kind)) + " [" + choice.endpoint.host +
           "]:" + std::to_string(choice.endpoint.port) + " token " + choice.tokenFile + " library " + choice.library +
           " problem " + choice.problem;
}

TEST(BoothSelection, TheEnvironmentThenTheBoothFileThenTheDefault) {
    TempFolder folder;
    const std::string file = folder.path() + "booth";
    // The tail of every ORB_BOOTH refusal, after "ORB_BOOTH=" and the value exactly as written.
    const std::string orbBooth =
        " is not understood; use sim (the default), none, or tcp:HOST:PORT (e.g. "
        "tcp:127.0.0.1:7411)";
    // The tail of every booth file refusal, after the file's path and its own reason.
    const std::string boothFile =
        "; expected one line tcp:HOST:PORT, sim, none or library PATH, and optionally token-file PATH; no booth "
        "attached";
    const struct {
        const char* name;
        const char* booth;
        const char* token;
        const char* fileText;  // null: no file
        BoothChoice chosen;    // a problem from the file is given without the file's name before it
    } cases[] = {
        {"nothing named", nullptr, nullptr, nullptr, Choice(Kind::Unnamed)},
        {"only a token", nullptr, "env.token", nullptr, Choice(Kind::Unnamed, {}, "env.token")},
        {"ORB_BOOTH over the file", "none", "env.token", "tcp:lab:7411\n", Choice(Kind::None, {}, "env.token")},
        {"an empty ORB_BOOTH is unset", "", nullptr, "sim\n", Choice(Kind::Virtual)},
        {"ORB_BOOTH names a served booth", "tcp:lab-pc:7411", nullptr, nullptr, Choice(Kind::Tcp, {"lab-pc", 7411})},
        {"an IPv6 address", "tcp:::1:7411", nullptr, nullptr, Choice(Kind::Tcp, {"::1", 7411})},
        {"an IPv6 address in brackets", "tcp:[::1]:7411", nullptr, nullptr, Choice(Kind::Tcp, {"::1", 7411})},
        {"the file, with notes and a token", nullptr, nullptr,
         "# the lab's booth\n\n  tcp:lab-pc:7411  \ntoken-file /home/me/booth.token\n",
         Choice(Kind::Tcp, {"lab-pc", 7411}, "/home/me/booth.token")},
        {"ORB_BOOTH_TOKEN_FILE over the file's", nullptr, "env.token", "tcp:lab:7411\r\ntoken-file file.token\r\n",
         Choice(Kind::Tcp, {"lab", 7411}, "env.token")},
        {"a library kept elsewhere, its blanks its own", nullptr, nullptr, "library C:\\Maker Drivers\\USB_DLL.dll\r\n",
         Choice(Kind::Library, {}, "", "C:\\Maker Drivers\\USB_DLL.dll")},
        {"ORB_BOOTH over the file's library", "sim", nullptr, "library D:\\USB_DLL.dll\n", Choice(Kind::Virtual)},
        // ORB_BOOTH is taken as it is written: no blank is trimmed, no port guessed.
        {"a blank after sim", "sim ", nullptr, nullptr, Refused("ORB_BOOTH=sim " + orbBooth)},
        {"no endpoint", "tcp:", nullptr, nullptr, Refused("ORB_BOOTH=tcp:" + orbBooth)},
        {"no port", "tcp:lab", nullptr, nullptr, Refused("ORB_BOOTH=tcp:lab" + orbBooth)},
        {"a port beyond 65535", "tcp:lab:99999", nullptr, nullptr, Refused("ORB_BOOTH=tcp:lab:99999" + orbBooth)},
        {"a device", "usb", nullptr, "sim\n", Refused("ORB_BOOTH=usb" + orbBooth)},
        {"an empty file", nullptr, nullptr, "", Refused(": it names no booth" + boothFile)},
        {"a token but no booth", nullptr, "env.token", "token-file t\n", Refused(": it names no booth" + boothFile)},
        {"a port that is no port", nullptr, nullptr, "tcp:lab:seventy\n",
         Refused(": line 1 (tcp:lab:seventy) is not understood" + boothFile)},
        {"two booths", nullptr, nullptr, "sim\n# spare\nnone\n",
         Refused(": line 3 (none) is not understood" + boothFile)},
        {"a library and a booth", nullptr, nullptr, "library USB_DLL.dll\ntcp:lab:7411\n",
         Refused(": line 2 (tcp:lab:7411) is not understood" + boothFile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, so a null fileText really means no file.
        std::remove(file.c_str());
        if (c.fileText) std::ofstream(file) << c.fileText;
        BoothChoice expected = c.chosen;
        // The file's path is known only at run time, so it is put before the problem here: ": it
        // names no booth..." becomes "<folder>booth: it names no booth...".
        if (expected.problem.starts_with(": ")) expected.problem = file + expected.problem;
        // A null ORB_BOOTH or token value stands for an unset variable. An empty ORB_BOOTH falls
        // through to the file, as in "an empty ORB_BOOTH is unset".
        EXPECT_EQ(Described(ChooseBooth(c.booth, c.token, file)), Described(expected));
    }
}

TEST(BoothSelection, ATokenIsTheFilesTextWithoutItsLineEnd) {
    TempFolder folder;
    const struct {
        const char* name;
        // The complaint is compared against what follows "PATH: " in the thrown message.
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
        // Each case's name is its file name, so no case reads another's file, and "missing" is
        // never written.
        const std::string path = folder.path() + c.name;
        if (c.text && std::string(c.text) == "/") {
            std::filesystem::create_directory(path);
        } else if (c.text) {
            std::ofstream(path) << c.text;
        }
        // A case that expects a token only checks the returned text.
        if (c.token) {
            EXPECT_EQ(ReadToken(path), c.token);
            continue;
        }
        // Every other case must throw runtime_error. For a missing file or a folder, the complaint
        // is the system's own error text.
        try {
            ReadToken(path);
            ADD_FAILURE() << "no complaint";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), path + ": " + c.complaint);
        }
    }
}

}  // namespace
