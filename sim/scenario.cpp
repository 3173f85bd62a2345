#include "sim/scenario.h"

#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>
#include <utility>

#include "protocol/booth_protocol.h"

namespace {

using nlohmann::json;

constexpr std::array<const char*, kLampGroupCount> kLampKeys{"DL", "FL1", "FL2", "UV", "FL3", "IncA", "HZ"};

// Unknown keys are refused: a misspelt fault would otherwise silently give a healthy booth.
void OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> keys) {
    if (!object.is_object()) throw ScenarioError(where + " must be an object");
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* key : keys) known = known || item.key() == key;
        if (!known) throw ScenarioError("unknown key \"" + item.key() + "\" in " + where);
    }
}

template <typename T>
struct IsArray : std::false_type {};
template <typename Element, std::size_t N>
struct IsArray<std::array<Element, N>> : std::true_type {};

// A number is taken only where it fits: converting one that does not is undefined for a
// fraction and wraps for a whole number, and either gives a booth nobody asked for.
template <typename T>
void CheckFits(const json& value, const char* key) {
    if constexpr (IsArray<T>::value) {
        if (value.is_array()) {
            for (const json& element : value) CheckFits<typename T::value_type>(element, key);
        }
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        bool fits = true;
        if (value.is_number_unsigned()) {
            fits = std::in_range<T>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            fits = std::in_range<T>(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            // The fraction is cut off, so anything short of one past either end fits.
            const double number = value.get<double>();
            fits = number > static_cast<double>(std::numeric_limits<T>::min()) - 1 &&
                   number < static_cast<double>(std::numeric_limits<T>::max()) + 1;
        }
        if (!fits) throw ScenarioError(std::string("\"") + key + "\" is out of range: " + value.dump());
    }
}

template <typename T>
void Read(const json& object, const char* key, T& target) {
    if (!object.contains(key)) return;
    CheckFits<T>(object.at(key), key);
    target = object.at(key).get<T>();
}

std::uint16_t Code(const json& value, const std::string& where) {
    std::optional<std::uint16_t> code;
    if (value.is_string()) code = booth::CommandByName(value.get<std::string>());
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFFFF) code = value.get<std::uint16_t>();
    if (!code) throw ScenarioError(where + ": not a command or 16-bit code: " + value.dump());
    return *code;
}

void ReadLamps(const json& lamps, BoothSetup& setup) {
    OnlyKeys(lamps, "booth.lamps", {"DL", "FL1", "FL2", "UV", "FL3", "IncA", "HZ"});
    for (int g = 0; g < kLampGroupCount; ++g) {
        if (!lamps.contains(kLampKeys[g])) continue;
        const json& lamp = lamps.at(kLampKeys[g]);
        const std::string where = std::string("booth.lamps.") + kLampKeys[g];
        OnlyKeys(lamp, where, {"hours", "cycles", "wear", "ageing", "limitHours", "limitCycles", "limitEnabled"});
        Read(lamp, "hours", setup.lamps[g].hours);
        Read(lamp, "cycles", setup.lamps[g].cycles);
        Read(lamp, "wear", setup.lamps[g].wear);
        Read(lamp, "limitHours", setup.limits[g].hours);
        Read(lamp, "limitCycles", setup.limits[g].cycles);
        Read(lamp, "limitEnabled", setup.limits[g].enabled);
        if (setup.lamps[g].wear < 0 || setup.lamps[g].wear > 1.5)
            throw ScenarioError(where + ".wear must lie from 0 to 1.5");
        Read(lamp, "ageing", setup.lamps[g].ageing);
        if (setup.lamps[g].ageing < 0 || setup.lamps[g].ageing > 1)
            throw ScenarioError(where + ".ageing must lie from 0 to 1");
    }
}

template <typename Slot, typename Fill>
void ReadSlots(const json& slots, const char* where, int count, std::vector<std::optional<Slot>>& target, Fill fill) {
    if (!slots.is_array() || static_cast<int>(slots.size()) > count) {
        throw ScenarioError(std::string(where) + " must be a list of at most " + std::to_string(count) + " slots");
    }
    target.assign(count, std::nullopt);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].is_null()) continue;
        Slot slot;
        fill(slots[i], std::string(where) + "[" + std::to_string(i) + "]", slot);
        target[i] = slot;
    }
}

void ReadBooth(const json& booth, BoothSetup& setup) {
    OnlyKeys(booth, "booth",
             {"firmwareId",
              "bootLoaderId",
              "powerModuleId",
              "serialNumber",
              "powerModuleSerial",
              "calibrationAgeDays",
              "lastTestAgeDays",
              "filter",
              "attenuator",
              "lamps",
              "owner",
              "operators",
              "profiles",
              "currentOperator",
              "currentProfile",
              "userSettingsText",
              "uvAuto",
              "dimLuxMode",
              "chinese",
              "flVolts",
              "flLux",
              "lampCodes"});
    Read(booth, "firmwareId", setup.firmwareId);
    Read(booth, "bootLoaderId", setup.bootLoaderId);
    Read(booth, "powerModuleId", setup.powerModuleId);
    Read(booth, "serialNumber", setup.serialNumber);
    Read(booth, "powerModuleSerial", setup.powerModuleSerial);
    Read(booth, "calibrationAgeDays", setup.calibrationAgeDays);
    Read(booth, "lastTestAgeDays", setup.lastTestAgeDays);
    Read(booth, "filter", setup.filter);
    Read(booth, "attenuator", setup.attenuator);
    Read(booth, "currentOperator", setup.currentOperator);
    Read(booth, "currentProfile", setup.currentProfile);
    Read(booth, "userSettingsText", setup.userSettingsText);
    Read(booth, "uvAuto", setup.uvAuto);
    Read(booth, "dimLuxMode", setup.dimLuxMode);
    Read(booth, "chinese", setup.chinese);
    Read(booth, "flVolts", setup.flVolts);
    Read(booth, "flLux", setup.flLux);
    Read(booth, "owner", setup.owner);
    Read(booth, "lampCodes", setup.lampCodes);
    if (booth.contains("lamps")) ReadLamps(booth.at("lamps"), setup);
    if (booth.contains("operators")) {
        ReadSlots<OperatorSlot>(booth.at("operators"), "booth.operators", kOperatorSlots, setup.operators,
                                [](const json& in, const std::string& where, OperatorSlot& slot) {
                                    OnlyKeys(in, where,
                                             {"name", "alias", "male", "yearOfBirth", "fm100Score", "ishiharaScore",
                                              "optionalScore1", "optionalScore2"});
                                    Read(in, "name", slot.name);
                                    Read(in, "alias", slot.alias);
                                    Read(in, "male", slot.male);
                                    Read(in, "yearOfBirth", slot.yearOfBirth);
                                    Read(in, "fm100Score", slot.fm100Score);
                                    Read(in, "ishiharaScore", slot.ishiharaScore);
                                    Read(in, "optionalScore1", slot.optionalScore1);
                                    Read(in, "optionalScore2", slot.optionalScore2);
                                });
    }
    if (booth.contains("profiles")) {
        ReadSlots<ProfileSlot>(booth.at("profiles"), "booth.profiles", kProfileSlots, setup.profiles,
                               [](const json& in, const std::string& where, ProfileSlot& slot) {
                                   OnlyKeys(in, where, {"name", "lux"});
                                   Read(in, "name", slot.name);
                                   Read(in, "lux", slot.lux);
                               });
    }
}

FaultRule ReadFault(const json& in, const std::string& where) {
    OnlyKeys(in, where, {"command", "status", "wrongEcho", "transportFailure", "shortAnswer", "after", "times"});
    if (!in.contains("command")) throw ScenarioError(where + " needs a \"command\"");
    FaultRule rule;
    rule.command = Code(in.at("command"), where + ".command");
    const int kinds =
        in.contains("status") + in.contains("wrongEcho") + in.contains("transportFailure") + in.contains("shortAnswer");
    if (kinds != 1)
        throw ScenarioError(where +
                            " needs exactly one of \"status\", \"wrongEcho\", \"transportFailure\", \"shortAnswer\"");
    if (in.contains("status")) {
        rule.kind = FaultRule::Kind::Status;
        rule.status = Code(in.at("status"), where + ".status");
    } else if (in.contains("wrongEcho")) {
        rule.kind = FaultRule::Kind::WrongEcho;
    } else if (in.contains("shortAnswer")) {
        rule.kind = FaultRule::Kind::ShortAnswer;
        Read(in, "shortAnswer", rule.answerBytes);
        if (rule.answerBytes < 0) throw ScenarioError(where + ".shortAnswer must not be negative");
    } else {
        rule.kind = FaultRule::Kind::TransportFailure;
    }
    Read(in, "after", rule.after);
    Read(in, "times", rule.times);
    if (rule.after < 0 || rule.times < 0) throw ScenarioError(where + ": \"after\" and \"times\" must not be negative");
    return rule;
}

}  // namespace

Scenario ParseScenario(const std::string& text) {
    Scenario scenario;
    try {
        const json root = json::parse(text);
        OnlyKeys(root, "the scenario", {"booth", "bootLoader", "answerDelayMs", "linkLoss", "faults"});
        Read(root, "bootLoader", scenario.startInBootLoader);
        Read(root, "answerDelayMs", scenario.answerDelayMs);
        if (root.contains("booth")) ReadBooth(root.at("booth"), scenario.setup);
        if (root.contains("linkLoss")) {
            const json& loss = root.at("linkLoss");
            OnlyKeys(loss, "linkLoss", {"afterExchanges", "backAfterOpens"});
            LinkLoss linkLoss;
            Read(loss, "afterExchanges", linkLoss.afterExchanges);
            Read(loss, "backAfterOpens", linkLoss.backAfterOpens);
            scenario.linkLoss = linkLoss;
        }
        if (root.contains("faults")) {
            const json& faults = root.at("faults");
            if (!faults.is_array()) throw ScenarioError("faults must be a list");
            for (std::size_t i = 0; i < faults.size(); ++i) {
                scenario.faults.push_back(ReadFault(faults[i], "faults[" + std::to_string(i) + "]"));
            }
        }
    } catch (const json::exception& error) {
        throw ScenarioError(error.what());
    }
    return scenario;
}

Scenario LoadScenario(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw ScenarioError("cannot read scenario file " + path);
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return ParseScenario(text.str());
    } catch (const ScenarioError& error) {
        throw ScenarioError(path + ": " + error.what());
    }
}
