#include <iostream>

#include "apps/orbctl/orbctl.h"
#include "reports/system_report_pdf.h"

void AddReportCommands(CLI::App& app) {
    CLI::App* report = app.add_subcommand("report", "Write a report of the booth into the program folder");
    report->require_subcommand(1);
    AddBoothCommand(*report, "pdf", "Write the system report of the booth's last lamp test as PDF", nullptr,
                    [](OrbctlContext& context) {
                        const std::string path = SaveSystemReportPdf(*context.device, context.folder);
                        std::cout << "ORB-LB: results stored in file:\n\n" << path << "\n";
                        return 0;
                    });
}
