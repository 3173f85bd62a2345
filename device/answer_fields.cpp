#include "device/answer_fields.h"

#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "protocol/platform.h"

namespace {

using Lcd = std::unique_ptr<LcdPicture>;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

template <typename Value>
std::string Item(const char* format, const Value& value) {
    return Format(format, value);
}
// A text goes through "..." as its characters, not as the object.
std::string Item(const char* format, const std::string& value) { return Format(format, value.c_str()); }

template <typename Values>
std::string List(const Values& values, const char* format) {
    std::string text;
    for (const auto& value : values) text += (text.empty() ? "" : " ") + Item(format, value);
    return "[" + text + "]";
}

std::string Time(std::int32_t secondsSince1970) {
    return platform::LocalTimeText(secondsSince1970, "%Y-%m-%d %H:%M:%S");
}

std::string FirmwareIdFields(CBoothDevice& device, Lcd&) { return Quoted(device.GetFirmwareID()); }

std::string ComBufSizeFields(CBoothDevice& device, Lcd&) { return Format("%d bytes", device.comBufSize()); }

std::string LampTestFields(CBoothDevice& device, Lcd&) {
    LampTestResults r;
    device.GetLampTestResults(r);
    return Format("serial %d, tested %s, calibrated %s, power module %d, filter %d, attenuator %d, line %d V, ",
                  r.serialNumber, Time(r.testTime).c_str(), Time(r.calibrationTime).c_str(), r.powerModuleSerial,
                  r.filterIndex, r.attenuatorIndex, r.lineVoltage) +
           "hours " + List(r.operatingHours, "%.1f") + ", cycles " + List(r.operatingCycles, "%d");
}

std::string LampStatisticFields(CBoothDevice& device, Lcd&) {
    const LampStatistic s = device.GetLampStatistic(0);
    return Format("hours %.1f, cycles %d", s.hours, s.cycles);
}

std::string LampIndexFields(CBoothDevice& device, Lcd&) { return Format("lamp index %d", device.GetLampIndex(0)); }

std::string LampDescriptorFields(CBoothDevice& device, Lcd&) {
    const LampDescriptor d = device.ReadLampDescriptor(0);
    return Format("flag %d, lamp ID %d, groups 0x%02x, ", d.flag, d.lampId, d.groupBits) + Quoted(d.name) + " " +
           Quoted(d.longName);
}

std::string EndOfLifeFields(CBoothDevice& device, Lcd&) {
    const LampEndOfLifeLimits l = device.GetLampEndOfLifeLimits(0);
    return Format("hours %d, cycles %d, %s", l.hours, l.cycles, l.enabled ? "enabled" : "disabled");
}

std::string FilterFields(CBoothDevice& device, Lcd&) {
    const FilterAndAttenuator f = device.GetFilterAndAttenuator();
    return Format("filter %d, attenuator %d", f.filter, f.attenuator);
}

std::string CalibValueFields(CBoothDevice& device, Lcd&) {
    return Format("%d", device.GetIntCalibValue(booth::kCalibSerialNumber));
}

std::string LampCodeFields(CBoothDevice& device, Lcd&) { return List(device.GetLampCode().codes, "%s"); }

std::string SystemSettingsFields(CBoothDevice& device, Lcd&) {
    const SystemSettings s = device.GetSystemSettings();
    return Format("auto DL/UV %d, dim control mode %d", s.autoDlUv, s.dimControlMode);
}

std::string UserSettingsFields(CBoothDevice& device, Lcd&) {
    const UserSettings u = device.GetUserSettings();
    return Format("operator %d, profile %d", u.currentOperator, u.currentProfile);
}

std::string OwnerFields(CBoothDevice& device, Lcd&) {
    const OwnerRecord o = device.GetOwnerRecord();
    return Quoted(o.companyName) + " " + Quoted(o.department) + " " + Quoted(o.location) + " " + Quoted(o.brand) + " " +
           Quoted(o.remarks) + " " + Quoted(o.sixthText);
}

std::string ProfileFields(CBoothDevice& device, Lcd&) {
    ProfileRecord p;
    if (!device.GetProfile(0, p)) return "empty slot";
    return Quoted(p.name) + ", lux " + List(p.luxSettings, "%d");
}

std::string OperatorFields(CBoothDevice& device, Lcd&) {
    OperatorRecord o;
    if (!device.GetOperator(0, o)) return "empty slot";
    return Quoted(o.name) + " " + Quoted(o.alias) +
           Format(", %s, born %d, FM100 %d, Ishihara %d", o.isMale ? "male" : "female", o.yearOfBirth, o.fm100Score,
                  o.ishiharaScore);
}

std::string LcdFields(CBoothDevice& device, Lcd& lcd) {
    lcd = std::make_unique<LcdPicture>();
    device.GetLcdPicture(*lcd);
    return "LCD picture";
}

std::string TestFields(CBoothDevice& device, Lcd&) {
    TestRecord request;
    request.testCode = booth::kTestStop;
    const TestRecord t = device.TestCommand(request);
    return Format("test code 0x%x, values ", t.testCode) + List(t.values, "%d") + ", reals " + List(t.reals, "%g") +
           ", " + Quoted(t.text);
}

std::string SensorFields(CBoothDevice& device, Lcd&) {
    const SensorValues s = device.GetSensorValues();
    return Format("frequency %d/%d Hz, relative %g/%g %%, brightness %g/%g, power %g W", s.frequencyFront,
                  s.frequencyRear, s.relativeFront, s.relativeRear, s.brightnessFront, s.brightnessRear, s.power);
}

std::string PmFirmwareIdFields(CBoothDevice& device, Lcd&) { return Quoted(device.PM_GetFirmwareID()); }

std::string PmCalibFields(CBoothDevice& device, Lcd&) {
    return Format("serial %d", device.PM_GetCalibData().serialNumber);
}

constexpr AnswerFields kFields[] = {
    {booth::kGetFirmwareId, FirmwareIdFields},
    {booth::kComBufSize, ComBufSizeFields},
    {booth::kBootLoader, nullptr},
    {booth::kReboot, nullptr},
    {booth::kDownload, nullptr},
    {booth::kProgNand, nullptr},
    {booth::kGetLcdData, LcdFields},
    {booth::kKeyboardEvent, nullptr},
    {booth::kWriteText, nullptr},
    {booth::kTestCommand, TestFields},
    {booth::kSetLampState, nullptr},
    {booth::kSetDimmerVolt, nullptr},
    {booth::kGetSensorValues, SensorFields},
    {booth::kPmGetFirmwareId, PmFirmwareIdFields},
    {booth::kPmGetCalibData, PmCalibFields},
    {booth::kGetLampTestResults, LampTestFields},
    {booth::kGetLampStatistic, LampStatisticFields},
    {booth::kGetLampIndex, LampIndexFields},
    {booth::kReadLampDescriptor, LampDescriptorFields},
    {booth::kGetLampEndOfLifeLimits, EndOfLifeFields},
    {booth::kGetFilterAndAttenuator, FilterFields},
    {booth::kGetIntCalibValue, CalibValueFields},
    {booth::kGetLampCode, LampCodeFields},
    {booth::kGetSystemSettings, SystemSettingsFields},
    {booth::kGetUserSettings, UserSettingsFields},
    {booth::kGetOwnerRecord, OwnerFields},
    {booth::kGetProfile, ProfileFields},
    {booth::kGetOperator, OperatorFields},
    // Blocks of the booth's own bytes, which the program keeps whole.
    {booth::kReadUserSettings, nullptr},
    {booth::kReadSettings, nullptr},
    {booth::kWriteSettings, nullptr},
};

}  // namespace

const AnswerFields* FindAnswerFields(std::uint16_t code) {
    for (const AnswerFields& fields : kFields) {
        if (fields.code == code) return &fields;
    }
    return nullptr;
}
