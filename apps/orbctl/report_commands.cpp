/*
 * Registers the report subcommands pdf, xml and conformance, plus the view command. Each presses
 * one window button by its ID through PressControls. report requires exactly one of its
 * subcommands. view hands the file to the dialog as an absolute, lexically normalized path.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "apps/orbctl/orbctl.h"
#include "panel/control_ids.h"
#include "protocol/platform.h"

void AddReportCommands(CLI::App& app) {
    CLI::App* report = app.add_subcommand("report", "Write a report of the booth into the program folder");
    report->require_subcommand(1);
    CLI::App* pdf = nullptr;
    AddWindowCommand(
        *report, "pdf", "Write the system report of the booth's last lamp test as PDF (the window's button)", &pdf,
        [](OrbctlContext& context) { return PressControls(context, {std::to_string(kControlSystemReportPdf)}, {}); });
    AddOpenFlag(*pdf);
    AddWindowCommand(
        *report, "xml", "Write the system report of the booth's last lamp test as XML (the window's button)", nullptr,
        [](OrbctlContext& context) { return PressControls(context, {std::to_string(kControlSystemReportXml)}, {}); });
    CLI::App* conformance = nullptr;
    AddWindowCommand(
        *report, "conformance",
        "Write the conformance report of the booth's configuration as PDF (the window's button)", &conformance,
        [](OrbctlContext& context) { return PressControls(context, {std::to_string(kControlConformanceReport)}, {}); });
    AddOpenFlag(*conformance);

    // Filled at parse time by the FILE option and read when the view action runs.
    auto file = std::make_shared<std::string>();
    CLI::App* view = nullptr;
    AddWindowCommand(
        app, "view", "Show a stored report as \"View Report\" does, FILE chosen in its file dialog", &view,
        [file](OrbctlContext& context) {
            // A file dialog answers with the full path.
            return PressControls(
                context, {std::to_string(kControlViewReport)},
                {platform::PathText(std::filesystem::absolute(platform::FilePath(*file)).lexically_normal())});
        });
    // A file dialog gives only files that exist.
    view->add_option("FILE", *file, "The report to show")->required()->check(CLI::ExistingFile);
    // Like pdf and conformance, view takes --open; xml is registered without it.
    AddOpenFlag(*view);
}
