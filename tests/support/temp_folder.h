#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh folder that stands for programFolder and goes away with the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orb-reports-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        path_ += "/";
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Ends with a separator, as programFolder does.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
