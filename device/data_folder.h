#pragma once

#include <string>

// programFolder + folder + separator + fileName: where the programs keep a data file
// (reports, settings backups). The folder is created when it is missing, so a fresh
// installation can store its first file; should that fail, writing the file reports it.
std::string DataFilePath(const std::string& programFolder, const std::string& folder, const std::string& fileName);
