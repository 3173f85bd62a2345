#include "protocol/booth_selection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "protocol/wire_protocol.h"

namespace {

constexpr std::string_view kTokenFileKey = "token-file ";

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
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/OrbRemote/booth";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/OrbRemote/booth";
    return {};
}

BoothChoice ChooseBooth(const char* boothVariable, const char* tokenVariable, const std::string& boothFile,
                        std::ostream* err) {
    const std::string tokenFromEnvironment = tokenVariable ? tokenVariable : "";
    if (boothVariable && *boothVariable) return {boothVariable, tokenFromEnvironment};
    std::ifstream in(boothFile);
    BoothChoice choice;
    if (boothFile.empty() || !in) return {"", tokenFromEnvironment};
    std::string line;
    std::string problem;
    for (int number = 1; problem.empty() && std::getline(in, line); ++number) {
        const std::string text = Trimmed(line);
        if (text.empty() || text.starts_with('#')) continue;
        if (text.starts_with(kTokenFileKey) && choice.tokenFile.empty()) {
            choice.tokenFile = Trimmed(text.substr(kTokenFileKey.size()));
        } else if (choice.booth.empty() && IsBoothSpec(text)) {
            choice.booth = text;
        } else {
            problem = "line " + std::to_string(number) + " (" + text + ") is not understood";
        }
    }
    if (problem.empty() && choice.booth.empty()) problem = "it names no booth";
    if (!problem.empty()) {
        if (err) {
            *err << boothFile << ": " << problem
                 << "; expected one line tcp:HOST:PORT, sim or none, and optionally token-file PATH; no booth attached"
                 << std::endl;
        }
        return {"none", {}};
    }
    if (!tokenFromEnvironment.empty()) choice.tokenFile = tokenFromEnvironment;
    return choice;
}

BoothChoice ChosenBooth(std::ostream* err) {
    return ChooseBooth(std::getenv("ORB_BOOTH"), std::getenv("ORB_BOOTH_TOKEN_FILE"), BoothFilePath(), err);
}

std::string ReadToken(const std::string& path) {
    // A folder opens as a stream and reads as nothing; it is no empty token file.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw std::runtime_error(path + ": " + std::strerror(EISDIR));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    if (token.empty()) throw std::runtime_error(path + ": the token file is empty");
    return token;
}
