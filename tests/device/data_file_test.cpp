/*
 * Tests CDataFile against real files in a fresh temporary folder for each test. The tests cover
 * reading under a size limit, writing text and appended lines, replacing whole files, and the
 * exact failure texts FailureOf reports. Some of those texts depend on the Edition.
 */
#include "device/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "tests/support/failure_of.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The folder is named after the running test, so no two tests share files. It is removed before
// use and again after.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("orb-datafile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
};

// A 5-byte file read with a limit of 5 succeeds. With a limit of 4 it fails as "file too big", yet
// the out length is still set to 5.
TEST_F(DataFileTest, ReadAllHonoursTheLimitExactly) {
    Write("f.bin", "12345");
    CDataFile file(Edition::OrbRemote);
    Bytes buffer(16, 0);
    std::size_t length = 99;
    file.OpenRead(PathOf("f.bin"));
    EXPECT_EQ(file.ReadAll(buffer.data(), length, 5), 5u);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "12345");

    EXPECT_EQ(FailureOf([&] { file.ReadAll(buffer.data(), length, 4); }), "file too big");
    EXPECT_EQ(length, 5u) << "the out length keeps the file's length";
}

TEST_F(DataFileTest, OpenAndReadFailures) {
    CDataFile file(Edition::OrbRemote);
    Bytes buffer(4);
    std::size_t length = 7;
    // ReadAll on a closed file fails and sets the out length to 0, not leaving the 7 it held.
    EXPECT_EQ(FailureOf([&] { file.ReadAll(buffer.data(), length, 4); }), "file not open");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(FailureOf([&] { file.OpenRead(""); }), "no filename");
    const std::string missing = PathOf("missing.bin");
    EXPECT_EQ(FailureOf([&] { file.OpenRead(missing); }), "could not open file: " + missing);
    EXPECT_EQ(FailureOf([&] { file.ReadAll(buffer.data(), length, 4); }), "file not open")
        << "a failed open leaves the object closed";
    // A folder opens for reading here, and would read as a file of nonsense length.
    const std::string folder = PathOf("");
    EXPECT_EQ(FailureOf([&] { file.OpenRead(folder); }), "could not open file: " + folder);
}

TEST_F(DataFileTest, WriteLineAppendsTextAndLineEnds) {
    CDataFile file(Edition::OrbRemote);
    // Writing while closed does nothing and does not throw. A true second argument adds "\r\n", a
    // false one adds nothing.
    file.WriteLine("ignored while closed", true);
    Write("r.txt", "old contents");
    file.OpenText(PathOf("r.txt"));
    EXPECT_EQ(Read("r.txt"), "") << "OpenText empties the file before the first line";
    file.WriteLine("abc", true);
    file.WriteLine("", true);
    file.WriteLine("x", false);
    file.CloseFile();
    EXPECT_EQ(Read("r.txt"), "abc\r\n\r\nx");
}

TEST_F(DataFileTest, OpenAppendKeepsOrEmptiesTheFile) {
    CDataFile file(Edition::OrbRemote21);
    Write("s.txt", "report\r\n");
    // true keeps the contents and appends, while false empties the file first. With true, a
    // missing file fails and is not created.
    file.OpenAppend(PathOf("s.txt"), true);
    file.WriteLine("signature:\t00000000", true);
    file.CloseFile();
    EXPECT_EQ(Read("s.txt"), "report\r\nsignature:\t00000000\r\n");

    file.OpenAppend(PathOf("s.txt"), false);
    file.WriteLine("new", false);
    file.CloseFile();
    EXPECT_EQ(Read("s.txt"), "new");

    const std::string missing = PathOf("missing.txt");
    EXPECT_EQ(FailureOf([&] { file.OpenAppend(missing, true); }), "could not open file: " + missing);
    EXPECT_FALSE(fs::exists(missing)) << "keeping contents never creates a file";
    EXPECT_EQ(FailureOf([&] { file.OpenAppend("", false); }), "no filename");
}

TEST_F(DataFileTest, WriteAllReplacesAWholeFile) {
    Write("w.bin", "a much longer old file");
    CDataFile file(Edition::OrbRemote);
    const Bytes bytes{'n', 'e', 'w'};
    file.WriteAll(PathOf("w.bin"), bytes.data(), bytes.size());
    EXPECT_EQ(Read("w.bin"), "new") << "no stale tail of the longer file";
}

// OrbRemote puts "\r\n" before the path, while OrbRemote21 names image.raw whatever path was
// given.
TEST_F(DataFileTest, WriteAllFailureTextDependsOnTheEdition) {
    const std::string unwritable = PathOf("no-such-folder/x.bmp");
    const Bytes bytes{1};
    CDataFile v42(Edition::OrbRemote);
    EXPECT_EQ(FailureOf([&] { v42.WriteAll(unwritable, bytes.data(), 1); }), "could not open file: \r\n" + unwritable);
    CDataFile v21(Edition::OrbRemote21);
    EXPECT_EQ(FailureOf([&] { v21.WriteAll(unwritable, bytes.data(), 1); }), "could not open file: image.raw");
}

// Writes to /dev/full must fail with the path named. OpenText succeeds there, and the failure
// shows at WriteLine.
TEST_F(DataFileTest, WriteErrorsAreFailuresNotSilence) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    CDataFile file(Edition::OrbRemote);
    const Bytes bytes(4096, 0);
    EXPECT_EQ(FailureOf([&] { file.WriteAll("/dev/full", bytes.data(), bytes.size()); }),
              "could not write file: /dev/full");
    file.OpenText("/dev/full");
    EXPECT_EQ(FailureOf([&] { file.WriteLine("line", true); }), "could not write file: /dev/full");
}

}  // namespace
