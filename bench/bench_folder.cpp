/*
 * Creates a unique temporary folder and copies each .bmp found beside the running executable into
 * it. The destructor removes the folder and its contents, ignoring errors.
 */
#include "bench/bench_folder.h"

#include <stdlib.h>

#include <filesystem>

namespace fs = std::filesystem;

BenchFolder::BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orb-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable string.
    path_ = mkdtemp(pattern.data());
    path_ += "/";
    // The benchmarks are built beside the programs, where the build puts the logos.
    const fs::path programs = fs::read_symlink("/proc/self/exe").parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(programs)) {
        if (entry.path().extension() == ".bmp") fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
    }
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(path_, ignored);
}
