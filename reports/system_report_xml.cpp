/*
 * Turns one LampTestResults into the XML lamp report and writes it line by line through CDataFile.
 * XmlLines fixes the line forms. Info, LampStatisticElements, DimmerCharacteristic and
 * LampProperties each write one section through it, and WriteSystemReportXmlFile calls them in
 * that order between the XML prolog and the closing LampReport tag. SaveSystemReportXml gets the
 * results from the booth and derives the file's path from the report's name.
 */
#include "reports/system_report_xml.h"

#include <array>

#include "device/data_file.h"
#include "device/data_folder.h"
#include "device/text_format.h"
#include "reports/booth_vocabulary.h"
#include "reports/record_rules.h"
#include "reports/report_folders.h"

namespace {

// The file's line forms: an element opens on a line of its own, each attribute follows on
// its own line, and "/>" closes it.
class XmlLines {
public:
    // Holds only a reference, so the CDataFile must stay open and alive for as long as this
    // XmlLines is used.
    explicit XmlLines(CDataFile& file) : file_(file) {}

    void Line(const std::string& text) { file_.WriteLine(text, true); }
    void Open(const std::string& element) { Line("<" + element); }
    void Close() { Line("/>"); }
    void Attribute(const std::string& name, const std::string& value) { Line(name + "=\"" + value + "\""); }
    // Values print with one decimal in a field at least five wide, so 3.14 becomes "  3.1" and
    // 1234.56 becomes "1234.6". The float is widened to double, as printf-style formatting
    // expects.
    void Real(const std::string& name, float value) { Attribute(name, Format("%5.1f", static_cast<double>(value))); }

    // A series lists the steps in rising voltage: u1 is step 10 (0.5 V), u11 step 0 (10.5 V).
    void RealSeries(const std::string& element, const std::array<float, kDimSteps>& byStep) {
        Open(element);
        // n counts up from 1 while the index counts down from kDimSteps - 1 to 0. The array's last
        // step therefore comes out first as u1, and byStep[0] comes out last.
        for (int n = 1; n <= kDimSteps; ++n) {
            Line(Format("u%d= \"%5.1f\"", n, static_cast<double>(byStep[kDimSteps - n])));
        }
        Close();
    }
    void ReadingSeries(const std::string& element, const std::array<int, kDimSteps>& byStep) {
        Open(element);
        // Integer readings use the same reversed order, so a given uN means the same step in the
        // raw and the computed series.
        for (int n = 1; n <= kDimSteps; ++n) Line(Format("u%d= \"%d\"", n, byStep[kDimSteps - n]));
        Close();
    }

private:
    CDataFile& file_;
};

void Info(XmlLines& xml, const LampTestResults& r) {
    xml.Open("Info");
    xml.Attribute("reportDate", BoothDateText(r.testTime));
    xml.Attribute("calibDate", BoothDateText(r.calibrationTime));
    xml.Attribute("ORB_LB_serialNumber", SerialText(r.serialNumber));
    xml.Attribute("powerModuleSerialNumber", SerialText(r.powerModuleSerial));
    xml.Attribute("Operator", "Nobody");
    xml.Attribute("Score", "99");
    xml.Attribute("attenuator", AttenuatorName(r.attenuatorIndex));
    xml.Attribute("filter", FilterName(r.filterIndex));
    xml.Attribute("mainsLineVolt", Format("%d", r.lineVoltage));
    xml.Close();
}

void LampStatisticElements(XmlLines& xml, const LampTestResults& r) {
    xml.Line("<lamp_statistic>");
    // Writes one element per lamp group, named from LampGroupNames, with hours at one decimal and
    // cycles as a whole number.
    for (int g = 0; g < kLampGroups; ++g) {
        xml.Open(LampGroupNames[g]);
        xml.Real("hours", r.operatingHours[g]);
        xml.Attribute("cycles", Format("%d", r.operatingCycles[g]));
        xml.Close();
    }
    xml.Line("</lamp_statistic>");
}

void DimmerCharacteristic(XmlLines& xml, const LampTestResults& r) {
    xml.Line("<dimmer_characteristic>");
    // The voltage axis comes first and uses the same u order as every series after it, so uN of
    // any lamp series belongs to uN here.
    xml.RealSeries("DIM_VOLT", DimVoltSteps);

    xml.Line("<LightToFrequencySensors>");
    for (int k = 0; k < kFlLamps; ++k) {
        // Front and rear readings are stored together per step in dimmerCharacteristic. They are
        // copied into two arrays because ReadingSeries takes one series at a time.
        std::array<int, kDimSteps> front{};
        std::array<int, kDimSteps> rear{};
        for (int s = 0; s < kDimSteps; ++s) {
            front[s] = r.dimmerCharacteristic[k][s].front;
            rear[s] = r.dimmerCharacteristic[k][s].rear;
        }
        xml.ReadingSeries(std::string(FlLampNames[k]) + "_FRONT_Hz", front);
        xml.ReadingSeries(std::string(FlLampNames[k]) + "_REAR_Hz", rear);
    }
    xml.Line("</LightToFrequencySensors>");

    xml.Line("<RelativeOutputPower>");
    for (int k = 0; k < kFlLamps; ++k) {
        // Both percent series are computed from r for lamp k, with kXmlMinReferenceHz passed in.
        const DimmerSeries relative = RelativeOutputPower(r, k, kXmlMinReferenceHz);
        xml.RealSeries(std::string(FlLampNames[k]) + "_FRONT_Percent", relative.front);
        xml.RealSeries(std::string(FlLampNames[k]) + "_REAR_Percent", relative.rear);
    }
    xml.Line("</RelativeOutputPower>");

    xml.Line("<LuxSensors>");
    for (int k = 0; k < kFlLamps; ++k) {
        const DimmerSeries light = LightOutput(r, k, kXmlMinReferenceHz);
        // The element name ends with the unit that LightUnit gives for lamp k, so different lamps
        // can carry different units.
        xml.RealSeries(std::string(FlLampNames[k]) + "_FRONT_" + LightUnit(k), light.front);
        xml.RealSeries(std::string(FlLampNames[k]) + "_REAR_" + LightUnit(k), light.rear);
    }
    xml.Line("</LuxSensors>");
    xml.Line("</dimmer_characteristic>");
}

void LampProperties(XmlLines& xml, const LampTestResults& r) {
    xml.Line("<TungstenLampProperties>");
    for (int t = 0; t < kTungstenLamps; ++t) {
        const TungstenLampProperty& lamp = r.tungstenLampProperties[t];
        xml.Open(TungstenLampNames[t]);
        xml.Real("brightness_Lux", lamp.brightness);
        xml.Real("power_watt", lamp.power);
        xml.Real("relativePower_percent", lamp.relativePower);
        xml.Close();
    }
    xml.Line("</TungstenLampProperties>");

    xml.Line("<FL_LampProperties>");
    for (int k = 0; k < kFlLamps; ++k) {
        const FlLampProperty& lamp = r.flLampProperties[k];
        xml.Open(FlLampNames[k]);
        // The absolute brightness attributes take the lamp's LightUnit in their names, while the
        // percent attributes have fixed names.
        xml.Real(std::string("brightness_front_") + LightUnit(k), lamp.brightnessFront);
        xml.Real(std::string("brightness_rear_") + LightUnit(k), lamp.brightnessRear);
        xml.Real("brightness_front_percent", lamp.percentFront);
        xml.Real("brightness_rear_percent", lamp.percentRear);
        xml.Close();
    }
    xml.Line("</FL_LampProperties>");
}

}  // namespace

// The base name comes from SystemReportName and only ".XML" is added here, which keeps it matched
// to the PDF of the same test.
std::string SystemReportXmlFileName(const LampTestResults& results) { return SystemReportName(results) + ".XML"; }

void WriteSystemReportXmlFile(const LampTestResults& results, const std::string& path, Edition edition) {
    CDataFile file(edition);
    // The file is opened as text before any line is written. The sections follow in a fixed order,
    // and the root element is closed before CloseFile.
    file.OpenText(path);
    XmlLines xml(file);
    xml.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    xml.Line("<LampReport>");
    Info(xml, results);
    LampStatisticElements(xml, results);
    DimmerCharacteristic(xml, results);
    LampProperties(xml, results);
    xml.Line("</LampReport>");
    file.CloseFile();
}

std::string SaveSystemReportXml(CBoothDevice& device, const std::string& programFolder) {
    LampTestResults results;
    device.GetLampTestResults(results);
    // The file name is derived from the results just read, so it carries that test's serial and
    // time.
    std::string path = DataFilePath(programFolder, kXmlReportsFolder, SystemReportXmlFileName(results));
    WriteSystemReportXmlFile(results, path, device.edition());
    return path;
}
