#include "reports/stored_report.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "device/text_format.h"
#include "protocol/platform.h"
#include "reports/booth_vocabulary.h"

namespace {

// Why a file is no lamp test, on its way out of the nested readers to ReadStoredReport.
struct Unfit {
    std::string why;
};

std::string Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool Named(const xmlNode* node, const std::string& name) {
    return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

const xmlNode* Child(const xmlNode* parent, const std::string& name) {
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (Named(node, name)) return node;
    }
    throw Unfit{"no element " + name + " in " + reinterpret_cast<const char*>(parent->name)};
}

std::string Attribute(const xmlNode* element, const std::string& name) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name.c_str()));
    if (!value) throw Unfit{"no " + name + " in " + reinterpret_cast<const char*>(element->name)};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The reports write "%5.1f": blanks in front, a point whatever the locale.
double Number(const xmlNode* element, const std::string& name) {
    const std::string text = Trimmed(Attribute(element, name));
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also takes "inf" and "nan", which no report writes and no fit survives.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        throw Unfit{"not a number: " + name + "=\"" + text + "\" in " + reinterpret_cast<const char*>(element->name)};
    }
    return value;
}

// "14.05.2012   15:30:59", UTC.
std::int64_t ReportTime(const std::string& text) {
    std::tm t{};
    char rest = 0;
    const int fields = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &t.tm_mday, &t.tm_mon, &t.tm_year,
                                   &t.tm_hour, &t.tm_min, &t.tm_sec, &rest);
    const bool valid = fields == 6 && t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_mon >= 1 && t.tm_mon <= 12 &&
                       t.tm_hour <= 23 && t.tm_min <= 59 && t.tm_sec <= 60 && t.tm_hour >= 0 && t.tm_min >= 0 &&
                       t.tm_sec >= 0;
    if (!valid) throw Unfit{"not a report date: reportDate=\"" + text + "\""};
    t.tm_mon -= 1;
    t.tm_year -= 1900;
    return platform::UtcSeconds(t);
}

StoredLampTest ReadLampReport(const xmlNode* root) {
    if (!root || !Named(root, "LampReport")) {
        throw Unfit{std::string("not a system report: the root element is ") +
                    (root ? reinterpret_cast<const char*>(root->name) : "missing")};
    }
    StoredLampTest test;
    const xmlNode* info = Child(root, "Info");
    test.reportDate = Attribute(info, "reportDate");
    test.testTime = ReportTime(test.reportDate);
    test.serial = Trimmed(Attribute(info, "ORB_LB_serialNumber"));
    if (test.serial.empty()) throw Unfit{"no serial number in Info"};

    const xmlNode* statistic = Child(root, "lamp_statistic");
    for (int g = 0; g < kLampGroups; ++g) test.hours[g] = Number(Child(statistic, Trimmed(LampGroupNames[g])), "hours");

    const xmlNode* tungsten = Child(root, "TungstenLampProperties");
    for (int t = 0; t < kTungstenLamps; ++t) {
        test.relativePower[t] = Number(Child(tungsten, Trimmed(TungstenLampNames[t])), "relativePower_percent");
    }

    const xmlNode* fl = Child(root, "FL_LampProperties");
    for (int k = 0; k < kFlLamps; ++k) {
        const xmlNode* lamp = Child(fl, FlLampNames[k]);
        const std::string unit = LightUnit(k);
        StoredFlLamp& property = test.flLamps[k];
        property.brightnessFront = Number(lamp, "brightness_front_" + unit);
        property.brightnessRear = Number(lamp, "brightness_rear_" + unit);
        property.percentFront = Number(lamp, "brightness_front_percent");
        property.percentRear = Number(lamp, "brightness_rear_percent");
    }
    return test;
}

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

std::optional<StoredLampTest> ReadStoredReport(const std::string& path, std::string& why) {
    std::ifstream file(platform::FilePath(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file) {
        why = "cannot be read";
        return std::nullopt;
    }
    // Stored reports come from anywhere: no network, no external entities, no messages on stderr.
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), path.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        why = "not well-formed XML";
        if (error && error->message) why += Format(" (line %d): ", error->line) + Trimmed(error->message);
        return std::nullopt;
    }
    try {
        StoredLampTest test = ReadLampReport(xmlDocGetRootElement(document.get()));
        test.file = path;
        return test;
    } catch (const Unfit& unfit) {
        why = unfit.why;
        return std::nullopt;
    }
}

StoredReports ReadStoredReports(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::FilePath(folder), error)) {
        std::string extension = platform::PathText(entry.path().extension());
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (extension == ".xml" && !entry.is_directory()) paths.push_back(platform::PathText(entry.path()));
    }
    std::sort(paths.begin(), paths.end());
    StoredReports reports;
    for (const std::string& path : paths) {
        std::string why;
        if (auto test = ReadStoredReport(path, why)) {
            reports.tests.push_back(std::move(*test));
        } else {
            reports.skipped.push_back({path, why});
        }
    }
    return reports;
}
