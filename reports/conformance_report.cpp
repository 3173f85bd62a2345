/*
 * Reads every record the conformance report prints from the booth, then draws them on one PDF page
 * at fixed millimetre positions. ReadConformanceRecords makes all the device calls into a
 * ConformanceRecords. DrawConformanceReport hands each part of that record to a section helper,
 * and each helper places its title and Rows at its own height. SaveConformanceReport reads first
 * and creates the PdfDoc only afterwards, so a DeviceError thrown while reading leaves no file
 * behind.
 */
#include "reports/conformance_report.h"

#include <utility>
#include <vector>

#include "device/data_folder.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "protocol/platform.h"
#include "reports/booth_vocabulary.h"
#include "reports/record_rules.h"
#include "reports/report_folders.h"

namespace {

// The header cuts the firmware ID to this many characters before it is printed.
constexpr std::size_t kFirmwareIdShown = 17;
constexpr float kTitleSize = 16;
constexpr float kTextSize = 12;
constexpr float kLabelX = 20;
constexpr float kValueX = 70;
constexpr float kRowPitch = 4.5f;  // mm between rows of a section
constexpr float kRuleEnd = 100;    // mm; a section's rule runs from the label column to here
constexpr float kColumnGap = 1;    // mm kept free before the next column

// A section's title with its rule 2 mm below.
void SectionTitle(PdfDoc& doc, float x, float y, const char* title, float ruleEnd) {
    doc.Text(x, y, title);
    doc.Line(x, y + 2, ruleEnd, y + 2);
}

// Label and value rows from firstY on. Without values (an absent record) only the labels
// stand.
void Rows(PdfDoc& doc, float firstY, const std::vector<std::pair<const char*, std::string>>& rows,
          bool withValues = true) {
    // Row i stands kRowPitch below row i-1. For example, the third row of a section starting at
    // 66.75 lands at 66.75 + 4.5 * 2 = 75.75 mm.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = firstY + kRowPitch * i;
        doc.Text(kLabelX, y, rows[i].first);
        if (withValues) doc.Text(kValueX, y, rows[i].second);
    }
}

// The title is drawn at kTitleSize, then textSize is set back to kTextSize. Every later Text call,
// in this section and in the sections after it, uses whatever size is set at that moment.
void Header(PdfDoc& doc, const ConformanceRecords& r, std::time_t now) {
    doc.Rectangle(20, 4, 90, 12);
    doc.textSize = kTitleSize;
    doc.Text(25, 10, "Conformance Report");
    doc.textSize = kTextSize;
    Rows(doc, 25,
         {
             {"Report date:", platform::LocalTimeText(now, "%d. %B %Y  %H:%M:%S ")},
             {"Calibration date:", CalibrationDayText(r.calibrationTime)},
             {"ORB-LB serial number:", SerialText(r.serialNumber)},
             {"ORB-LB firmware ID:", r.firmwareId},
         });
}

void Owner(PdfDoc& doc, const OwnerRecord& owner) {
    // Each section's rows start 6.75 mm below its title, which puts them just under the rule drawn
    // 2 mm below the title.
    SectionTitle(doc, kLabelX, 60, "Company information:", kRuleEnd);
    Rows(doc, 66.75f,
         {
             {"Company name:", owner.companyName},
             {"Department:", owner.department},
             {"Location:", owner.location},
             {"Brand:", owner.brand},
             {"Remarks:", owner.remarks},
         });
}

void Operator(PdfDoc& doc, const std::optional<OperatorRecord>& current) {
    SectionTitle(doc, kLabelX, 95, "Operator information:", kRuleEnd);
    // The default record exists only so the rows can be built. With no operator in the slot, Rows
    // gets withValues false and prints the labels alone.
    const OperatorRecord op = current.value_or(OperatorRecord{});
    Rows(doc, 101.75f,
         {
             {"Alias name:", op.alias},
             {"Gender:", op.isMale ? "male" : "female"},
             {"Year of Birth:", Format("%d", op.yearOfBirth)},
             {"FM100 score:", Format("%d", op.fm100Score)},
             {"Ishihara score:", Format("%d", op.ishiharaScore)},
             {"OptionalScore 1:", Format("%d", op.optionalScore1)},
             {"OptionalScore 2:", Format("%d", op.optionalScore2)},
         },
         current.has_value());
}

void Profile(PdfDoc& doc, const ProfileRecord& profile) {
    SectionTitle(doc, kLabelX, 145, "Profile information:", kRuleEnd);
    // luxSettings 0, 1 and 2 belong to FL1, FL2 and FL3.
    Rows(doc, 151.75f,
         {
             {"Name:", profile.name},
             {"FL1 lux setting:", Format("%d", profile.luxSettings[0])},
             {"FL2 lux setting:", Format("%d", profile.luxSettings[1])},
             {"FL3 lux setting:", Format("%d", profile.luxSettings[2])},
         });
}

void Settings(PdfDoc& doc, const SystemSettings& settings, const FilterAndAttenuator& daylight) {
    SectionTitle(doc, kLabelX, 175, "System settings:", kRuleEnd);
    // Any nonzero byte counts as on, or as voltage mode.
    Rows(doc, 181.75f,
         {
             {"Auto DL + UV:", settings.autoDlUv != 0 ? "on" : "off"},
             {"Dim control:", settings.dimControlMode != 0 ? "voltage mode" : "lux mode"},
         });
    // This second section shares the left column, 25 mm below the system settings.
    SectionTitle(doc, kLabelX, 200, "Daylight information:", kRuleEnd);
    // Both indexes were checked while reading.
    Rows(doc, 206.75f,
         {
             {"Attenuator output level:", AttenuatorLevels[daylight.attenuator]},
             {"Filter:", FilterNames[daylight.filter]},
         });
}

void LampLifetimes(PdfDoc& doc, const std::array<LampLifetime, kLampGroups>& lamps) {
    // The rule runs to 200 mm here, not kRuleEnd, because the table spans the page width.
    SectionTitle(doc, kLabelX, 230, "Lamp lifetime values", 200);
    const std::pair<float, const char*> heads[] = {
        {20, "lamp"},      {35, "ix"},         {45, "ID"},         {55, "name"},        {75, "long name"},
        {105, "op hours"}, {125, "op cycles"}, {148, "eol hours"}, {170, "eol cycles"}, {190, "status"},
    };
    for (const auto& [x, head] : heads) doc.Text(x, 236.75f, head);
    for (int g = 0; g < kLampGroups; ++g) {
        const LampLifetime& lamp = lamps[g];
        const float y = 241.75f + kRowPitch * g;
        doc.Text(20, y, LampGroupNames[g]);
        doc.FormattedInt(35, y, lamp.lampIndex, "%d");
        doc.FormattedInt(45, y, lamp.descriptor.lampId, "%d");
        // The booth's own names may be longer than their columns.
        doc.FittedText(55, y, lamp.descriptor.name, 75 - 55 - kColumnGap);
        // Each width is the distance to the next column's x minus kColumnGap. The name column gets
        // 75 - 55 - 1 = 19 mm.
        doc.FittedText(75, y, lamp.descriptor.longName, 105 - 75 - kColumnGap);
        doc.FormattedReal(105, y, lamp.statistic.hours, "%5.1f");
        doc.FormattedInt(125, y, lamp.statistic.cycles, "%d");
        doc.FormattedInt(148, y, lamp.limits.hours, "%d");
        doc.FormattedInt(170, y, lamp.limits.cycles, "%d");
        doc.Text(190, y, LampStatus(lamp.statistic, lamp.limits));
    }
}

void LampCodeColumn(PdfDoc& doc, const LampCodes& lampCodes) {
    // This is the right-hand column, level with the profile section at 145 mm. Its 15 rows run
    // from 151.75 down to 151.75 + 4.5 * 14 = 214.75 mm.
    SectionTitle(doc, 130, 145, "Lamp codes", 200);
    for (int p = 0; p < kLampPositions; ++p) {
        const float y = 151.75f + kRowPitch * p;
        doc.Text(130, y, LampPositionNames[p]);
        doc.Text(160, y, lampCodes.codes[p]);
    }
}

}  // namespace

// All device calls happen here, before anything is drawn. The first loop reads every group's index
// and descriptor, and only then does the second loop read limits and statistics.
ConformanceRecords ReadConformanceRecords(CBoothDevice& device) {
    ConformanceRecords r;
    r.firmwareId = device.GetFirmwareID().substr(0, kFirmwareIdShown);
    r.serialNumber = device.GetIntCalibValue(booth::kCalibSerialNumber);
    r.calibrationTime = device.GetIntCalibValue(booth::kCalibTime);
    r.owner = device.GetOwnerRecord();
    const UserSettings user = device.GetUserSettings();
    // The booth takes the slot numbers as one byte.
    OperatorRecord op;
    // Masking keeps the low byte, so slot 0x103 is asked for as 3. When GetOperator returns false,
    // currentOperator stays empty.
    if (device.GetOperator(user.currentOperator & 0xFF, op)) r.currentOperator = op;
    device.GetProfile(user.currentProfile & 0xFF, r.profile);
    r.systemSettings = device.GetSystemSettings();
    r.filterAndAttenuator = device.GetFilterAndAttenuator();
    // Settings indexes FilterNames and AttenuatorLevels directly. A filter byte above 2 or an
    // attenuator byte above 4 is therefore rejected here, before any page exists.
    if (r.filterAndAttenuator.filter >= FilterNames.size() ||
        r.filterAndAttenuator.attenuator >= AttenuatorLevels.size()) {
        throw DeviceError(ErrorKind::Usage, "invalid filter settings");
    }
    for (int g = 0; g < kLampGroups; ++g) {
        r.lamps[g].lampIndex = device.GetLampIndex(g);
        r.lamps[g].descriptor = device.ReadLampDescriptor(r.lamps[g].lampIndex);
    }
    for (int g = 0; g < kLampGroups; ++g) {
        r.lamps[g].limits = device.GetLampEndOfLifeLimits(g);
        r.lamps[g].statistic = device.GetLampStatistic(g);
    }
    r.lampCodes = device.GetLampCode();
    return r;
}

std::string CalibrationDayText(std::int32_t secondsSince1970) {
    const std::tm t = BoothTime(secondsSince1970);
    // The space flag of "% 04d" puts the gap between month and year, so 2012 becomes " 2012".
    // tm_mon 0 picks "Jan".
    return Format("%02d. %s% 04d", t.tm_mday, MonthNames[t.tm_mon], t.tm_year + 1900);
}

std::string ConformanceReportFileName(std::int32_t serialNumber, std::time_t now) {
    return "ORB-LB Conformance Report " + SerialText(serialNumber) + platform::LocalTimeText(now, kFileTimePattern) +
           ".pdf";
}

void DrawConformanceReport(PdfDoc& doc, const ConformanceRecords& records, std::time_t now,
                           const std::string& programFolder) {
    Header(doc, records, now);
    Owner(doc, records.owner);
    Operator(doc, records.currentOperator);
    Profile(doc, records.profile);
    Settings(doc, records.systemSettings, records.filterAndAttenuator);
    LampLifetimes(doc, records.lamps);
    LampCodeColumn(doc, records.lampCodes);
    doc.Image(LogoPath(programFolder, kProductLogoFile), kProductLogoWidth, kProductLogoHeight, 115, 2, 80);
}

// The same now dates both the file name and the report date printed in the header, so the two
// always agree.
std::string SaveConformanceReport(CBoothDevice& device, Clock& clock, const std::string& programFolder) {
    const ConformanceRecords records = ReadConformanceRecords(device);
    const std::time_t now = clock.Now();
    std::string path =
        DataFilePath(programFolder, kPdfReportsFolder, ConformanceReportFileName(records.serialNumber, now));
    PdfDoc doc;
    DrawConformanceReport(doc, records, now, programFolder);
    doc.Save(path);
    return path;
}
