#pragma once

#include <string>

// A fresh program folder holding the logos the built programs keep beside themselves, so that
// a report drawn here costs what it costs beside the program. It goes away with the object.
class BenchFolder {
public:
    BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder();

    // Ends with a separator, as programFolder does.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
