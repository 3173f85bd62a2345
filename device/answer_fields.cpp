/*
 * Turns a booth answer into one line of text by making the device's own typed call for the command
 * that the code names. VisitCommand hands the command's type to a lambda. Compile-time checks then
 * pick one of three paths: an LCD picture, a Describe overload for the answer, or, when neither
 * fits, a bare exchange. The Describe overloads build their text from Quoted, Item and List.
 * Optional records show "empty slot" when they are absent.
 */
#include "device/answer_fields.h"

#include <optional>
#include <tuple>
#include <type_traits>

#include "device/text_format.h"
#include "protocol/command_schema.h"
#include "protocol/platform.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Any value other than a text goes straight to Format with its format.
template <typename Value>
std::string Item(const char* format, const Value& value) {
    return Format(format, value);
}
// A text goes through "..." as its characters, not as the object.
std::string Item(const char* format, const std::string& value) { return Format(format, value.c_str()); }

// Joins the items with single spaces inside brackets. For example, {1, 2, 3} with "%d" gives "[1 2
// 3]", and an empty list gives "[]".
template <typename Values>
std::string List(const Values& values, const char* format) {
    std::string text;
    for (const auto& value : values) text += (text.empty() ? "" : " ") + Item(format, value);
    return "[" + text + "]";
}

// Shown in the local time of the machine that reads the trace.
std::string Time(std::int32_t secondsSince1970) {
    return platform::LocalTimeText(secondsSince1970, "%Y-%m-%d %H:%M:%S");
}

// One text per answer type; the commands that share a type share its text.
std::string Describe(const std::string& identification) { return Quoted(identification); }

std::string Describe(const LampTestResults& r) {
    return Format("serial %d, tested %s, calibrated %s, power module %d, filter %d, attenuator %d, line %d V, ",
                  r.serialNumber, Time(r.testTime).c_str(), Time(r.calibrationTime).c_str(), r.powerModuleSerial,
                  r.filterIndex, r.attenuatorIndex, r.lineVoltage) +
           "hours " + List(r.operatingHours, "%.1f") + ", cycles " + List(r.operatingCycles, "%d");
}

std::string Describe(const LampStatistic& s) { return Format("hours %.1f, cycles %d", s.hours, s.cycles); }

std::string Describe(const LampDescriptor& d) {
    return Format("flag %d, lamp ID %d, groups 0x%02x, ", d.flag, d.lampId, d.groupBits) + Quoted(d.name) + " " +
           Quoted(d.longName);
}

std::string Describe(const LampEndOfLifeLimits& l) {
    return Format("hours %d, cycles %d, %s", l.hours, l.cycles, l.enabled ? "enabled" : "disabled");
}

std::string Describe(const FilterAndAttenuator& f) {
    return Format("filter %d, attenuator %d", f.filter, f.attenuator);
}

std::string Describe(const LampCodes& c) { return List(c.codes, "%s"); }

std::string Describe(const SystemSettings& s) {
    return Format("auto DL/UV %d, dim control mode %d", s.autoDlUv, s.dimControlMode);
}

std::string Describe(const UserSettings& u) {
    return Format("operator %d, profile %d", u.currentOperator, u.currentProfile);
}

std::string Describe(const OwnerRecord& o) {
    return Quoted(o.companyName) + " " + Quoted(o.department) + " " + Quoted(o.location) + " " + Quoted(o.brand) + " " +
           Quoted(o.remarks) + " " + Quoted(o.sixthText);
}

std::string Describe(const ProfileRecord& p) { return Quoted(p.name) + ", lux " + List(p.luxSettings, "%d"); }

std::string Describe(const OperatorRecord& o) {
    return Quoted(o.name) + " " + Quoted(o.alias) +
           Format(", %s, born %d, FM100 %d, Ishihara %d", o.isMale ? "male" : "female", o.yearOfBirth, o.fm100Score,
                  o.ishiharaScore);
}

// An absent record shows as "empty slot"; a present one uses its own record's text.
template <class Record>
std::string Describe(const std::optional<Record>& slot) {
    return slot ? Describe(*slot) : "empty slot";
}

std::string Describe(const TestRecord& t) {
    return Format("test code 0x%x, values ", t.testCode) + List(t.values, "%d") + ", reals " + List(t.reals, "%g") +
           ", " + Quoted(t.text);
}

std::string Describe(const SensorValues& s) {
    return Format("frequency %d/%d Hz, relative %g/%g %%, brightness %g/%g, power %g W", s.frequencyFront,
                  s.frequencyRear, s.relativeFront, s.relativeRear, s.brightnessFront, s.brightnessRear, s.power);
}

std::string Describe(const PmCalibData& data) { return Format("serial %d", data.serialNumber); }

// Answers of one number say what the number is.
std::string Describe(booth::cmd::comBufSize, std::int32_t bytes) { return Format("%d bytes", bytes); }
std::string Describe(booth::cmd::GetLampIndex, std::uint8_t index) { return Format("lamp index %d", index); }
std::string Describe(booth::cmd::GetIntCalibValue, std::int32_t value) { return Format("%d", value); }

// The requires clause drops this template when the answer has no Describe. That makes the check in
// AnswerFields false, so the command falls through to a bare exchange.
template <class Command, class Answer>
requires requires(const Answer& answer) { Describe(answer); }
std::string Describe(Command, const Answer& answer) { return Describe(answer); }

}  // namespace

std::string AnswerFields(CBoothDevice& device, std::uint16_t code, int timeout, std::unique_ptr<LcdPicture>& lcd) {
    std::string fields;
    bool described = false;
    // The flag records whether any branch produced a text. It stays false when no branch fits or
    // when the code names no command.
    booth::VisitCommand(code, [&]<class Command>(Command command) {
        using Answer = typename Command::Answer;
        // An LCD answer becomes a picture handed back through lcd, with a fixed label in place of
        // its fields.
        if constexpr (std::is_same_v<Answer, booth::LcdData>) {
            lcd = std::make_unique<LcdPicture>(PictureOf(device.Call<Command>()));
            fields = "LCD picture";
            described = true;
        } else if constexpr (requires(const Answer& answer) { Describe(command, answer); }) {
            // The Parameters tuple is value-initialised, so every parameter of the request takes
            // its default value.
            const auto answer = std::apply([&](const auto&... parameter) { return device.Call<Command>(parameter...); },
                                           typename Command::Parameters{});
            fields = Describe(command, answer);
            described = true;
        }
    });
    // Blocks of the booth's own bytes, which the program keeps whole, and bare statuses.
    if (!described) {
        // The request carries only the code, and Exchange applies the transport's checks to the
        // recorded answer.
        device.StartRequest(code);
        device.Exchange(timeout);
    }
    // The text is empty when no typed reading applied.
    return fields;
}
