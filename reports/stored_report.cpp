#include "reports/stored_report.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>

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

pugi::xml_node Child(pugi::xml_node parent, const std::string& name) {
    const pugi::xml_node child = parent.child(name.c_str());
    if (!child) throw Unfit{"no element " + name + " in " + parent.name()};
    return child;
}

std::string Attribute(pugi::xml_node element, const std::string& name) {
    const pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute) throw Unfit{"no " + name + " in " + element.name()};
    return attribute.value();
}

// The reports write "%5.1f": blanks in front, a point whatever the locale.
double Number(pugi::xml_node element, const std::string& name) {
    const std::string text = Trimmed(Attribute(element, name));
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also takes "inf" and "nan", which no report writes and no fit survives.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        throw Unfit{"not a number: " + name + "=\"" + text + "\" in " + element.name()};
    }
    // A damaged report may hold 1e308, which no chart can draw and no fit survives.
    if (std::abs(value) > kMaxReportNumber) {
        throw Unfit{"out of range: " + name + "=\"" + text + "\" in " + element.name()};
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

StoredLampTest ReadLampReport(pugi::xml_node root) {
    if (std::string(root.name()) != "LampReport") {
        throw Unfit{std::string("not a system report: the root element is ") + root.name()};
    }
    StoredLampTest test;
    const pugi::xml_node info = Child(root, "Info");
    test.reportDate = Attribute(info, "reportDate");
    test.testTime = ReportTime(test.reportDate);
    test.serial = Trimmed(Attribute(info, "ORB_LB_serialNumber"));
    if (test.serial.empty()) throw Unfit{"no serial number in Info"};

    const pugi::xml_node statistic = Child(root, "lamp_statistic");
    for (int g = 0; g < kLampGroups; ++g) test.hours[g] = Number(Child(statistic, Trimmed(LampGroupNames[g])), "hours");

    const pugi::xml_node tungsten = Child(root, "TungstenLampProperties");
    for (int t = 0; t < kTungstenLamps; ++t) {
        test.relativePower[t] = Number(Child(tungsten, Trimmed(TungstenLampNames[t])), "relativePower_percent");
    }

    const pugi::xml_node fl = Child(root, "FL_LampProperties");
    for (int k = 0; k < kFlLamps; ++k) {
        const pugi::xml_node lamp = Child(fl, FlLampNames[k]);
        const std::string unit = LightUnit(k);
        StoredFlLamp& property = test.flLamps[k];
        property.brightnessFront = Number(lamp, "brightness_front_" + unit);
        property.brightnessRear = Number(lamp, "brightness_rear_" + unit);
        property.percentFront = Number(lamp, "brightness_front_percent");
        property.percentRear = Number(lamp, "brightness_rear_percent");
    }
    return test;
}

// The line of a byte offset: people look for lines, the parser tells an offset. pugixml puts its
// own end mark on the last byte, so an offset there means the data ended: the whole file counts,
// and a file cut short after its last line break is at fault on the line after it, where its end
// is. "\r\n", "\r" and "\n" each end a line.
int LineAt(const std::string& bytes, std::ptrdiff_t offset) {
    const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    const std::size_t end = at + 1 >= bytes.size() ? bytes.size() : at;
    int line = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

// Where UTF-8 text first goes wrong, or npos.
std::size_t FirstNonUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8CharLength(bytes, i);
        if (length == 0) return i;
        i += length;
    }
    return std::string::npos;
}

const char* KindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a named pipe";
        case std::filesystem::file_type::character:
            return "a character device";
        case std::filesystem::file_type::block:
            return "a block device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "of unknown kind";
    }
}

std::string TooLarge(std::uintmax_t bytes) {
    return Format("%.0f bytes, larger than any report (at most %.0f)", static_cast<double>(bytes),
                  static_cast<double>(kMaxReportBytes));
}

// The file's bytes, or nothing and why. What a file is gets asked before it is opened: opening
// a named pipe waits for a writer.
std::optional<std::string> ReportBytes(const std::string& path, std::string& why) {
    const std::filesystem::path file = platform::FilePath(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error) {
        why = "cannot be read: " + error.message();
        return std::nullopt;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        why = std::string("not a regular file: ") + KindOf(status.type());
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        why = "cannot be read: " + error.message();
        return std::nullopt;
    }
    if (size > kMaxReportBytes) {
        why = TooLarge(size);
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(platform::OpenFile(path, "rb"), std::fclose);
    if (!stream) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Read no further than the cap, whatever the file has become since it was asked.
    std::string bytes(kMaxReportBytes + 1, '\0');
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream.get());
    if (std::ferror(stream.get())) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (read > kMaxReportBytes) {
        why = TooLarge(read);
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

}  // namespace

std::optional<StoredLampTest> ReadStoredReport(const std::string& path, std::string& why) {
    const std::optional<std::string> read = ReportBytes(path, why);
    if (!read) return std::nullopt;
    const std::string& bytes = *read;
    // Stored reports come from anywhere. pugixml reads no DTD: it expands no entity, internal or
    // external, and fetches nothing; a reference it does not know stays as it is written.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        why = Format("not well-formed XML (line %d): ", LineAt(bytes, parsed.offset)) + parsed.description();
        return std::nullopt;
    }
    // pugixml passes UTF-8 through unchecked, and every text read from the file ends up in the
    // history's JSON, whose writer refuses text that is not UTF-8.
    if (parsed.encoding == pugi::encoding_utf8) {
        if (const std::size_t at = FirstNonUtf8(bytes); at != std::string::npos) {
            why = Format("not well-formed XML (line %d): ", LineAt(bytes, static_cast<std::ptrdiff_t>(at))) +
                  "not UTF-8 text";
            return std::nullopt;
        }
    }
    try {
        StoredLampTest test = ReadLampReport(document.document_element());
        test.file = path;
        return test;
    } catch (const Unfit& unfit) {
        why = unfit.why;
        return std::nullopt;
    }
}

StoredReports ReadStoredReports(const std::string& folder) {
    StoredReports reports;
    std::vector<std::string> paths;
    std::error_code error;
    std::filesystem::directory_iterator entry(platform::FilePath(folder), error);
    // The window's first history comes before its first report: no folder yet, no lamp tests.
    if (error == std::errc::no_such_file_or_directory) return reports;
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::string extension = platform::PathText(entry->path().extension());
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (extension == ".xml") paths.push_back(platform::PathText(entry->path()));
    }
    if (error) {
        reports.folderError = error.message();
        return reports;
    }
    std::sort(paths.begin(), paths.end());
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
