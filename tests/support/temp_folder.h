#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "protocol/platform.h"

// A fresh folder that stands for programFolder and goes away with the test.
class TempFolder {
public:
    TempFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        // A name another test binary running at the same time took is tried again; any other
        // failure throws, so no test runs in a folder it does not own.
        std::filesystem::path folder;
        do {
            folder = base / ("orb-test-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder));
        path_ = platform::PathText(folder) + "/";
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(platform::FilePath(path_), ignored);
    }
    // UTF-8, ending with a separator, as programFolder does.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
