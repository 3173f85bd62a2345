#include "sim/scenario.h"

#include <array>
#include <fstream>
#include <limits>
#include <list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>
#include <utility>

#include "protocol/booth_protocol.h"
#include "protocol/platform.h"

namespace {

using nlohmann::json;

// Position g is lamp group g, the index into setup.lamps and setup.limits.
constexpr std::array<const char*, kLampGroupCount> kLampKeys{"DL", "FL1", "FL2", "UV", "FL3", "IncA", "HZ"};

// Lets CheckFits recognise std::array targets and check each element against the element type.
template <typename T>
struct IsArray : std::false_type {};
template <typename Element, std::size_t N>
struct IsArray<std::array<Element, N>> : std::true_type {};

// A number is taken only where it fits: converting one that does not is undefined for a
// fraction and wraps for a whole number, and either gives a booth nobody asked for.
template <typename T>
void CheckFits(const json& value, const char* key) {
    // A value that is not an array is left to get<T>, which throws a json error that Parse turns
    // into a ScenarioError.
    if constexpr (IsArray<T>::value) {
        if (value.is_array()) {
            for (const json& element : value) CheckFits<typename T::value_type>(element, key);
        }
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        bool fits = true;
        // The unsigned case comes first because the library also counts unsigned numbers as
        // integers.
        if (value.is_number_unsigned()) {
            fits = std::in_range<T>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            fits = std::in_range<T>(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            // The fraction is cut off, so anything short of one past either end fits.
            const double number = value.get<double>();
            // For std::uint8_t, -0.5 and 255.9 pass, while -1.0 and 256.0 are refused.
            fits = number > static_cast<double>(std::numeric_limits<T>::min()) - 1 &&
                   number < static_cast<double>(std::numeric_limits<T>::max()) + 1;
        }
        if (!fits) throw ScenarioError(std::string("\"") + key + "\" is out of range: " + value.dump());
    }
}

template <typename T>
void ReadValue(const json& value, const char* key, T& target) {
    CheckFits<T>(value, key);
    // get<T> throws for a value of the wrong JSON type, for example a string given for a number.
    target = value.get<T>();
}

// Reads one object of the file. Each key is named once, where its value is read; a key the
// reader never asked for is refused, so a misspelt fault cannot silently give a healthy booth.
// Probing asks every question of empty objects and lists, collecting the keys the reader knows.
class Keys {
public:
    Keys(const json& object, std::string where, std::set<std::string>* known)
        : object_(object), where_(std::move(where)), known_(known) {
        if (!object_.is_object()) throw ScenarioError(where_ + " must be an object");
    }

    const std::string& Where() const { return where_; }
    bool Probing() const { return known_ != nullptr; }
    std::set<std::string>* Known() const { return known_; }

    // The key's value, or null when the file leaves it out.
    const json* Find(const char* key) {
        asked_.insert(key);
        if (known_) known_->insert(key);
        // The pointer points into the parsed document, so it stays valid only while the root json
        // lives.
        return object_.contains(key) ? &object_.at(key) : nullptr;
    }
    // As Find, but a probe walks into a missing object or list as if it held one empty entry.
    const json* Object(const char* key) { return Probed(key, json::object()); }
    // A single empty object, so a probe reads one entry's keys.
    const json* List(const char* key) { return Probed(key, json::array({json::object()})); }

    template <typename T>
    void Read(const char* key, T& target) {
        if (const json* value = Find(key)) ReadValue(*value, key, target);
    }

    void RefuseTheRest() const {
        for (const auto& item : object_.items()) {
            if (!asked_.contains(item.key())) throw ScenarioError("unknown key \"" + item.key() + "\" in " + where_);
        }
    }

private:
    const json* Probed(const char* key, json standIn) {
        const json* value = Find(key);
        // Outside probing a missing key stays null, and the caller skips that part.
        if (value || !known_) return value;
        standIns_.push_back(std::move(standIn));
        return &standIns_.back();
    }

    const json& object_;
    std::string where_;
    std::set<std::string>* known_;
    std::set<std::string> asked_;
    std::list<json> standIns_;
};

// Takes a command name known to CommandByName or an unsigned number up to 0xFFFF. 0x1234 passes,
// while 70000, -1, 3.5 and unknown names are refused.
std::uint16_t Code(const json& value, const std::string& where) {
    std::optional<std::uint16_t> code;
    if (value.is_string()) code = booth::CommandByName(value.get<std::string>());
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFFFF) code = value.get<std::uint16_t>();
    if (!code) throw ScenarioError(where + ": not a command or 16-bit code: " + value.dump());
    return *code;
}

// Every group is optional. The range checks run after RefuseTheRest, so an unknown key is reported
// before a bad value.
void ReadLamps(Keys& lamps, BoothSetup& setup) {
    for (int g = 0; g < kLampGroupCount; ++g) {
        const json* found = lamps.Object(kLampKeys[g]);
        if (!found) continue;
        Keys lamp(*found, lamps.Where() + "." + kLampKeys[g], lamps.Known());
        lamp.Read("hours", setup.lamps[g].hours);
        lamp.Read("cycles", setup.lamps[g].cycles);
        lamp.Read("wear", setup.lamps[g].wear);
        lamp.Read("limitHours", setup.limits[g].hours);
        lamp.Read("limitCycles", setup.limits[g].cycles);
        lamp.Read("limitEnabled", setup.limits[g].enabled);
        lamp.Read("ageing", setup.lamps[g].ageing);
        lamp.RefuseTheRest();
        if (setup.lamps[g].wear < 0 || setup.lamps[g].wear > 1.5)
            throw ScenarioError(lamp.Where() + ".wear must lie from 0 to 1.5");
        if (setup.lamps[g].ageing < 0 || setup.lamps[g].ageing > 1)
            throw ScenarioError(lamp.Where() + ".ageing must lie from 0 to 1");
    }
    lamps.RefuseTheRest();
}

// A list that is present replaces every slot. With count 10 and three entries, slots 3 to 9 become
// empty, and a null entry leaves its own slot empty.
template <typename Slot, typename Fill>
void ReadSlots(Keys& owner, const char* key, int count, std::vector<std::optional<Slot>>& target, Fill fill) {
    const json* slots = owner.List(key);
    if (!slots) return;
    const std::string where = owner.Where() + "." + key;
    if (!slots->is_array() || static_cast<int>(slots->size()) > count) {
        throw ScenarioError(where + " must be a list of at most " + std::to_string(count) + " slots");
    }
    target.assign(count, std::nullopt);
    for (std::size_t i = 0; i < slots->size(); ++i) {
        if ((*slots)[i].is_null()) continue;
        Keys in((*slots)[i], where + "[" + std::to_string(i) + "]", owner.Known());
        Slot slot;
        fill(in, slot);
        in.RefuseTheRest();
        target[i] = slot;
    }
}

// Keys of the booth object that are left out keep the defaults of BoothSetup.
void ReadBooth(Keys& booth, BoothSetup& setup) {
    booth.Read("firmwareId", setup.firmwareId);
    booth.Read("bootLoaderId", setup.bootLoaderId);
    booth.Read("powerModuleId", setup.powerModuleId);
    booth.Read("serialNumber", setup.serialNumber);
    booth.Read("powerModuleSerial", setup.powerModuleSerial);
    booth.Read("calibrationAgeDays", setup.calibrationAgeDays);
    booth.Read("lastTestAgeDays", setup.lastTestAgeDays);
    booth.Read("filter", setup.filter);
    booth.Read("attenuator", setup.attenuator);
    booth.Read("currentOperator", setup.currentOperator);
    booth.Read("currentProfile", setup.currentProfile);
    booth.Read("userSettingsText", setup.userSettingsText);
    booth.Read("uvAuto", setup.uvAuto);
    booth.Read("dimLuxMode", setup.dimLuxMode);
    booth.Read("chinese", setup.chinese);
    booth.Read("flVolts", setup.flVolts);
    booth.Read("flLux", setup.flLux);
    booth.Read("owner", setup.owner);
    booth.Read("lampCodes", setup.lampCodes);
    if (const json* lamps = booth.Object("lamps")) {
        Keys keys(*lamps, "booth.lamps", booth.Known());
        ReadLamps(keys, setup);
    }
    ReadSlots<OperatorSlot>(booth, "operators", kOperatorSlots, setup.operators, [](Keys& in, OperatorSlot& slot) {
        in.Read("name", slot.name);
        in.Read("alias", slot.alias);
        in.Read("male", slot.male);
        in.Read("yearOfBirth", slot.yearOfBirth);
        in.Read("fm100Score", slot.fm100Score);
        in.Read("ishiharaScore", slot.ishiharaScore);
        in.Read("optionalScore1", slot.optionalScore1);
        in.Read("optionalScore2", slot.optionalScore2);
    });
    ReadSlots<ProfileSlot>(booth, "profiles", kProfileSlots, setup.profiles, [](Keys& in, ProfileSlot& slot) {
        in.Read("name", slot.name);
        in.Read("lux", slot.lux);
    });
    booth.RefuseTheRest();
}

// A fault kind is its key in a fault entry, the kind of rule it makes and, for a kind that
// takes one, how its value is read into the rule; the other kinds ignore their value.
struct FaultKind {
    const char* key;
    FaultRule::Kind kind;
    // Null for a kind whose value is ignored, so "wrongEcho": false still makes a WrongEcho rule.
    void (*readValue)(const json& value, const char* key, const std::string& where, FaultRule& rule);
};

constexpr std::array kFaultKinds{
    FaultKind{"status", FaultRule::Kind::Status,
              [](const json& value, const char*, const std::string& where, FaultRule& rule) {
                  rule.status = Code(value, where);
              }},
    FaultKind{"wrongEcho", FaultRule::Kind::WrongEcho, nullptr},
    FaultKind{"transportFailure", FaultRule::Kind::TransportFailure, nullptr},
    FaultKind{"shortAnswer", FaultRule::Kind::ShortAnswer,
              [](const json& value, const char* key, const std::string& where, FaultRule& rule) {
                  ReadValue(value, key, rule.answerBytes);
                  if (rule.answerBytes < 0) throw ScenarioError(where + " must not be negative");
              }},
};

// Gives "\"status\", \"wrongEcho\", \"transportFailure\", \"shortAnswer\"", in table order.
std::string FaultKindList() {
    std::string list;
    for (const FaultKind& kind : kFaultKinds) list += std::string(list.empty() ? "" : ", ") + "\"" + kind.key + "\"";
    return list;
}

FaultRule ReadFault(Keys& in) {
    FaultRule rule;
    const json* command = in.Find("command");
    std::vector<std::pair<const FaultKind*, const json*>> kinds;
    for (const FaultKind& kind : kFaultKinds) {
        if (const json* value = in.Find(kind.key)) kinds.emplace_back(&kind, value);
    }
    in.Read("after", rule.after);
    in.Read("times", rule.times);
    in.RefuseTheRest();
    if (in.Probing()) return rule;
    if (!command) throw ScenarioError(in.Where() + " needs a \"command\"");
    rule.command = Code(*command, in.Where() + ".command");
    // An entry with both "status" and "wrongEcho", or with neither, is refused.
    if (kinds.size() != 1) throw ScenarioError(in.Where() + " needs exactly one of " + FaultKindList());
    const auto [kind, value] = kinds[0];
    rule.kind = kind->kind;
    if (kind->readValue) kind->readValue(*value, kind->key, in.Where() + "." + kind->key, rule);
    if (rule.after < 0 || rule.times < 0)
        throw ScenarioError(in.Where() + ": \"after\" and \"times\" must not be negative");
    return rule;
}

// ScenarioError thrown inside the try is not a json exception, so it passes through unchanged.
Scenario Parse(const std::string& text, std::set<std::string>* known) {
    Scenario scenario;
    try {
        const json root = json::parse(text);
        Keys keys(root, "the scenario", known);
        keys.Read("bootLoader", scenario.startInBootLoader);
        keys.Read("answerDelayMs", scenario.answerDelayMs);
        if (const json* booth = keys.Object("booth")) {
            Keys in(*booth, "booth", known);
            ReadBooth(in, scenario.setup);
        }
        if (const json* loss = keys.Object("linkLoss")) {
            Keys in(*loss, "linkLoss", known);
            LinkLoss linkLoss;
            in.Read("afterExchanges", linkLoss.afterExchanges);
            in.Read("backAfterOpens", linkLoss.backAfterOpens);
            in.RefuseTheRest();
            // An empty linkLoss object still turns link loss on, with both counts at 0.
            scenario.linkLoss = linkLoss;
        }
        if (const json* faults = keys.List("faults")) {
            // Each entry must itself be an object, which the Keys constructor checks.
            if (!faults->is_array()) throw ScenarioError("faults must be a list");
            for (std::size_t i = 0; i < faults->size(); ++i) {
                Keys in((*faults)[i], "faults[" + std::to_string(i) + "]", known);
                scenario.faults.push_back(ReadFault(in));
            }
        }
        keys.RefuseTheRest();
    } catch (const json::exception& error) {
        throw ScenarioError(error.what());
    }
    return scenario;
}

}  // namespace

Scenario ParseScenario(const std::string& text) { return Parse(text, nullptr); }

std::set<std::string> ScenarioKeys() {
    std::set<std::string> known;
    Parse("{}", &known);
    return known;
}

Scenario LoadScenario(const std::string& path) {
    std::ifstream file(platform::FilePath(path));
    // This message already names the path and is thrown outside the try, so the path is not added
    // twice.
    if (!file) throw ScenarioError("cannot read scenario file " + path);
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return ParseScenario(text.str());
    } catch (const ScenarioError& error) {
        throw ScenarioError(path + ": " + error.what());
    }
}
