#pragma once

#include <string>

// Where the programs keep the files they write (the report, snapshot and settings folders,
// firmware.log): programFolder itself when it can be written, as in a built or copied tree.
// Installed (under /usr or /opt, or Program Files, whoever runs it) or not writable, each user's
// files go to $XDG_DATA_HOME/OrbRemote/ (~/.local/share/OrbRemote/ by default; on Windows
// %LOCALAPPDATA%\OrbRemote\), made here when missing.
// Elsewhere, a programFolder that does not exist yet stays: its first file makes it. Ends with
// a separator, as programFolder does.
std::string DataFolder(const std::string& programFolder);

// DataFolder(programFolder) + folder + separator + fileName: where the programs keep a data file
// (reports, settings backups). The folder is created when it is missing, so a fresh
// installation can store its first file; should that fail, writing the file reports it.
std::string DataFilePath(const std::string& programFolder, const std::string& folder, const std::string& fileName);

// A bitmap the programs draw (the logos): beside the program when it is there, else in the
// installed package's data folder.
std::string LogoPath(const std::string& programFolder, const std::string& fileName);
