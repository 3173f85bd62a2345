#include "protocol/booth_selection.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "protocol/platform.h"
#include "protocol/wire_protocol.h"

namespace {

constexpr std::string_view kTokenFileKey = "token-file ";
constexpr std::string_view kLibraryKey = "library ";

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsBoothSpec(const std::string& text) {
    return text == "sim" || text == "none" || (text.starts_with("tcp:") && wire::ParseEndpoint(text.substr(4)));
}

}  // namespace

std::string BoothFilePath() {
    const std::string settings = platform::UserSettingsFolder();
    if (settings.empty()) return {};
    return platform::PathText(platform::FilePath(settings) / "OrbRemote" / "booth");
}

BoothChoice ChooseBooth(const char* boothVariable, const char* tokenVariable, const std::string& boothFile,
                        std::ostream* err) {
    const std::string tokenFromEnvironment = tokenVariable ? tokenVariable : "";
    if (boothVariable && *boothVariable) return {boothVariable, tokenFromEnvironment, ""};
    std::ifstream in(platform::FilePath(boothFile));
    BoothChoice choice;
    if (boothFile.empty() || !in) return {"", tokenFromEnvironment, ""};
    std::string line;
    std::string problem;
    for (int number = 1; problem.empty() && std::getline(in, line); ++number) {
        const std::string text = Trimmed(line);
        if (text.empty() || text.starts_with('#')) continue;
        const bool named = !choice.booth.empty() || !choice.library.empty();
        if (text.starts_with(kTokenFileKey) && choice.tokenFile.empty()) {
            choice.tokenFile = Trimmed(text.substr(kTokenFileKey.size()));
        } else if (!named && text.starts_with(kLibraryKey)) {
            choice.library = Trimmed(text.substr(kLibraryKey.size()));
        } else if (!named && IsBoothSpec(text)) {
            choice.booth = text;
        } else {
            problem = "line " + std::to_string(number) + " (" + text + ") is not understood";
        }
    }
    if (problem.empty() && choice.booth.empty() && choice.library.empty()) problem = "it names no booth";
    if (!problem.empty()) {
        if (err) {
            *err << boothFile << ": " << problem
                 << "; expected one line tcp:HOST:PORT, sim, none or library PATH, and optionally token-file PATH; no "
                    "booth attached"
                 << std::endl;
        }
        return {"none", {}, {}};
    }
    if (!tokenFromEnvironment.empty()) choice.tokenFile = tokenFromEnvironment;
    return choice;
}

BoothChoice ChosenBooth(std::ostream* err) {
    const std::optional<std::string> booth = platform::Environment("ORB_BOOTH");
    const std::optional<std::string> token = platform::Environment("ORB_BOOTH_TOKEN_FILE");
    return ChooseBooth(booth ? booth->c_str() : nullptr, token ? token->c_str() : nullptr, BoothFilePath(), err);
}

std::string NoBoothChosenText(const std::string& boothFile) {
    return "no booth chosen: write tcp:HOST:PORT, or sim for the virtual booth, into " +
           (boothFile.empty() ? std::string("the booth file") : boothFile) + ", or set ORB_BOOTH";
}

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
