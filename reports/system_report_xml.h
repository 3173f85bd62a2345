#pragma once

#include <string>

#include "device/booth_device.h"
#include "protocol/booth_records.h"

// "ORB-LB System Report 0042 20120514 1530.XML": named like the PDF of the same lamp test.
std::string SystemReportXmlFileName(const LampTestResults& results);

// Writes the lamp test as the XML system report, one tag or attribute a line, CR LF ends.
void WriteSystemReportXmlFile(const LampTestResults& results, const std::string& path, Edition edition);

// Reads the booth's last lamp test and stores it as XML in programFolder's XmlReports;
// returns the file's path.
std::string SaveSystemReportXml(CBoothDevice& device, const std::string& programFolder);
