/*
 * Writes the ORB-LB short report: it gathers the booth's facts, writes the header lines, the lamp
 * configuration table and the settings, closes the file, then signs it.
 */
#include "v21/short_report.h"

#include "device/data_file.h"
#include "v21/report_facts.h"
#include "v21/report_signature.h"

std::string WriteShortReport(CBoothDevice& device, Clock& clock, const std::string& folder) {
    // Facts are gathered before the file is opened, so refused filter settings or a refused
    // settings block leave no file behind.
    const ReportFacts facts = GatherReportFacts(device, clock);
    std::string path = TextReportPath(folder, "ORB-LB report ", facts);

    CDataFile file(Edition::OrbRemote21);
    file.OpenText(path);
    file.WriteLine("ORB-LB Report", true);
    file.WriteLine(ReportDateLine(facts), true);
    file.WriteLine(SerialNumberLine(facts), true);
    file.WriteLine("firmware version:\t" + facts.firmwareVersion, true);
    file.WriteLine("firmware build date:\t" + facts.firmwareBuildDate, true);
    file.WriteLine(CalibrationLine(facts), true);
    file.WriteLine(FilterLine(facts), true);
    file.WriteLine(AttenuatorLine(facts), true);
    WriteConfiguration(file, facts,
                       "lamp position\tID\tshortName\tlongName\tconfig\top hours,\top cycles\t limit hours\tlimit "
                       "cycles\tstatus");
    file.WriteLine("\r\n\r\n\r\n", true);
    file.CloseFile();

    // Signing comes after CloseFile because SignReport reopens the file to read its bytes and
    // append the signature; lines written after it would not be covered.
    SignReport(path);
    return path;
}
