/*
 * Moves the process's current directory into a fresh TempFolder for the object's lifetime and
 * moves it back at the end; Files lists the entry names found there.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/platform.h"
#include "tests/support/temp_folder.h"

// OrbRemote21 keeps its reports in the working folder: each test gets a fresh one.
class WorkingFolder {
public:
    WorkingFolder() : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(platform::FilePath(folder_.path()));
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    // The destructor's body runs before members are destroyed, so the directory is left before
    // folder_ removes it.
    ~WorkingFolder() { std::filesystem::current_path(before_); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(platform::PathText(entry.path().filename()));
        return names;
    }

private:
    // Declared before before_, so it is built first and destroyed last.
    TempFolder folder_;
    std::filesystem::path before_;
};
