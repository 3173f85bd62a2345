/*
 * Decides which booth this process reaches, and reads the token a booth may ask for. ChosenBooth
 * reads ORB_BOOTH and ORB_BOOTH_TOKEN_FILE and passes them, with the booth file's path, to
 * ChooseBooth. ChooseBooth lets a non-empty ORB_BOOTH win over the file, and parses both through
 * ReadBooth. A text that cannot be parsed becomes a NotUnderstood choice whose problem is one
 * line. When there is no booth file, the choice stays Unnamed. ReadToken stands apart: a caller
 * gives it the chosen tokenFile.
 */
#include "protocol/booth_selection.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "protocol/platform.h"

namespace {

constexpr std::string_view kTokenFileKey = "token-file ";
constexpr std::string_view kLibraryKey = "library ";

// Strips spaces, tabs and line ends from both ends, so "  sim\r" gives "sim"; text that is all
// blanks gives the empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "sim", "none" or "tcp:HOST:PORT" into choice; false for any other text.
bool ReadBooth(const std::string& text, BoothChoice& choice) {
    constexpr std::string_view kTcp = "tcp:";
    if (text == "sim") {
        choice.kind = BoothChoice::Kind::Virtual;
    } else if (text == "none") {
        choice.kind = BoothChoice::Kind::None;
    } else if (const auto endpoint =
                   text.starts_with(kTcp) ? wire::ParseEndpoint(text.substr(kTcp.size())) : std::nullopt) {
        choice.kind = BoothChoice::Kind::Tcp;
        choice.endpoint = *endpoint;
    } else {
        return false;
    }
    return true;
}

BoothChoice NotUnderstood(std::string problem) {
    BoothChoice choice;
    choice.kind = BoothChoice::Kind::NotUnderstood;
    choice.problem = std::move(problem);
    return choice;
}

}  // namespace

std::string BoothFilePath() {
    const std::string settings = platform::UserSettingsFolder();
    if (settings.empty()) return {};
    return platform::PathText(platform::FilePath(settings) / "OrbRemote" / "booth");
}

BoothChoice ChooseBooth(const char* boothVariable, const char* tokenVariable, const std::string& boothFile) {
    BoothChoice choice;
    choice.tokenFile = tokenVariable ? tokenVariable : "";
    // An empty ORB_BOOTH counts as unset, so the booth file is still read.
    if (boothVariable && *boothVariable) {
        if (ReadBooth(boothVariable, choice)) return choice;
        return NotUnderstood(std::string("ORB_BOOTH=") + boothVariable +
                             " is not understood; use sim (the default), none, or tcp:HOST:PORT (e.g. "
                             "tcp:127.0.0.1:7411)");
    }
    std::ifstream in(platform::FilePath(boothFile));
    // A path that is empty or cannot be opened returns Unnamed, keeping the environment's token
    // file.
    if (boothFile.empty() || !in) return choice;
    // The environment's token file is set aside so that the empty check below accepts only the
    // file's first token-file line. It is restored at the end, so it outranks that line.
    const std::string tokenFromEnvironment = choice.tokenFile;
    choice.tokenFile.clear();
    std::string line;
    std::string problem;
    // Reading stops at the first problem, so the reported number is that line's.
    for (int number = 1; problem.empty() && std::getline(in, line); ++number) {
        const std::string text = Trimmed(line);
        if (text.empty() || text.starts_with('#')) continue;
        const bool named = choice.kind != BoothChoice::Kind::Unnamed;
        if (text.starts_with(kTokenFileKey) && choice.tokenFile.empty()) {
            choice.tokenFile = Trimmed(text.substr(kTokenFileKey.size()));
        } else if (!named && text.starts_with(kLibraryKey)) {
            choice.kind = BoothChoice::Kind::Library;
            choice.library = Trimmed(text.substr(kLibraryKey.size()));
        } else if (named || !ReadBooth(text, choice)) {
            problem = "line " + std::to_string(number) + " (" + text + ") is not understood";
        }
    }
    // A file holding only blanks, comments or token-file lines is rejected rather than left
    // Unnamed.
    if (problem.empty() && choice.kind == BoothChoice::Kind::Unnamed) problem = "it names no booth";
    if (!problem.empty()) {
        return NotUnderstood(boothFile + ": " + problem +
                             "; expected one line tcp:HOST:PORT, sim, none or library PATH, and optionally "
                             "token-file PATH; no booth attached");
    }
    if (!tokenFromEnvironment.empty()) choice.tokenFile = tokenFromEnvironment;
    return choice;
}

BoothChoice ChosenBooth() {
    const std::optional<std::string> booth = platform::Environment("ORB_BOOTH");
    const std::optional<std::string> token = platform::Environment("ORB_BOOTH_TOKEN_FILE");
    return ChooseBooth(booth ? booth->c_str() : nullptr, token ? token->c_str() : nullptr, BoothFilePath());
}

std::string NoBoothChosenText(const std::string& boothFile) {
    return "no booth chosen: write tcp:HOST:PORT, or sim for the virtual booth, into " +
           (boothFile.empty() ? std::string("the booth file") : boothFile) + ", or set ORB_BOOTH";
}

// Reads the whole file in binary and strips only trailing \n and \r, so "abc\r\n" gives "abc"
// while leading blanks and inner line ends stay.
std::string ReadToken(const std::string& path) {
    // A folder opens as a stream and reads as nothing; it is no empty token file.
    std::error_code ignored;
    if (std::filesystem::is_directory(platform::FilePath(path), ignored))
        throw std::runtime_error(path + ": " + std::strerror(EISDIR));
    std::ifstream in(platform::FilePath(path), std::ios::binary);
    if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    if (token.empty()) throw std::runtime_error(path + ": the token file is empty");
    return token;
}
