#include "device/data_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// What `call` returns in a child process that sets XDG_DATA_HOME and HOME (nullptr: unset)
// and, when the test runs as root, becomes nobody first: root may write into any folder, so
// only an ordinary user shows what an installed program sees.
std::string InChild(const char* xdgDataHome, const char* home, const std::function<std::string()>& call) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        xdgDataHome ? setenv("XDG_DATA_HOME", xdgDataHome, 1) : unsetenv("XDG_DATA_HOME");
        home ? setenv("HOME", home, 1) : unsetenv("HOME");
        const bool ordinary = getuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
        const std::string result = ordinary ? call() : "could not become nobody";
        const bool written = write(pipeEnds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

std::string WithoutSeparator(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open to every user, so the child, whoever it runs as, can write where the user may.
        fs::permissions(xdg.path(), fs::perms::all);
        fs::permissions(home.path(), fs::perms::all);
        fs::permissions(writable.path(), fs::perms::all);
        // Like /usr/lib/orbremote: everyone may look in, nobody but its owner may write.
        fs::permissions(installed.path(),
                        fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write & ~fs::perms::owner_write);
    }

    // $XDG, $HOME and $INSTALLED stand for the test's folders, without the final separator.
    std::string Expand(const char* text) const {
        if (!text) return {};
        std::string result = text;
        for (const auto& [token, folder] : {std::pair{"$XDG", &xdg}, {"$HOME", &home}, {"$INSTALLED", &installed}}) {
            if (const auto at = result.find(token); at != std::string::npos) {
                result.replace(at, std::string(token).size(), WithoutSeparator(folder->path()));
            }
        }
        return result;
    }

    TempFolder xdg;
    TempFolder home;
    TempFolder writable;
    TempFolder installed;
};

TEST_F(DataFolderTest, AWritableProgramFolderKeepsItsFiles) {
    EXPECT_EQ(InChild("/elsewhere", "/elsewhere", [&] { return DataFolder(writable.path()); }), writable.path());
}

TEST_F(DataFolderTest, AFolderStillToBeMadeIsKept) {
    // orbctl --dir may name a folder that its first report makes.
    const std::string fresh = writable.path() + "fresh/";
    EXPECT_EQ(InChild("/elsewhere", "/elsewhere", [&] { return DataFolder(fresh); }), fresh);
}

TEST_F(DataFolderTest, AnUnwritableProgramFolderSendsFilesToTheUsersDataFolder) {
    struct Case {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME wins", "$XDG", "$HOME", "$XDG/OrbRemote/"},
        {"its final separator is not doubled", "$XDG/", "$HOME", "$XDG/OrbRemote/"},
        {"unset: under HOME", nullptr, "$HOME", "$HOME/.local/share/OrbRemote/"},
        {"empty: under HOME", "", "$HOME", "$HOME/.local/share/OrbRemote/"},
        {"relative: under HOME", "data", "$HOME", "$HOME/.local/share/OrbRemote/"},
        {"neither: the program folder, whose writing fails", nullptr, nullptr, "$INSTALLED/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xdgDataHome = Expand(c.xdgDataHome);
        const std::string homeFolder = Expand(c.home);
        const std::string folder =
            InChild(c.xdgDataHome ? xdgDataHome.c_str() : nullptr, c.home ? homeFolder.c_str() : nullptr,
                    [&] { return DataFolder(installed.path()); });
        EXPECT_EQ(folder, Expand(c.expected));
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST_F(DataFolderTest, DataFilesOfAnInstalledProgramLandInTheUsersDataFolder) {
    const std::string xdgDataHome = WithoutSeparator(xdg.path());
    const std::string path =
        InChild(xdgDataHome.c_str(), nullptr, [&] { return DataFilePath(installed.path(), "PdfReports", "r.pdf"); });
    EXPECT_EQ(path, xdg.path() + "OrbRemote/PdfReports/r.pdf");
    EXPECT_TRUE(fs::is_directory(xdg.path() + "OrbRemote/PdfReports"));
}

// Whoever runs an installed program, root included, its folder takes no user's files.
TEST_F(DataFolderTest, AProgramUnderUsrOrOptNeverKeepsTheFiles) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", WithoutSeparator(xdg.path()).c_str(), 1);
    const struct {
        std::string programFolder;
        bool installed;
    } cases[] = {
        {"/usr/lib/orbremote/", true}, {"/usr/", true},
        {"/opt/orb/", true},           {"/opt/../" + writable.path().substr(1), false},
        {"/usrlocal/", false},         {writable.path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programFolder);
        EXPECT_EQ(DataFolder(c.programFolder), c.installed ? xdg.path() + "OrbRemote/" : c.programFolder);
    }
    saved ? setenv("XDG_DATA_HOME", previous.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

}  // namespace
