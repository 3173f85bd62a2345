/*
 * Bundles the PDF, XML, conformance and lamp-history writers from reports/ into one ReportWriters
 * value.
 */
#include "panel/pdf_report_writers.h"

#include "reports/conformance_report.h"
#include "reports/lamp_history_pdf.h"
#include "reports/system_report_pdf.h"
#include "reports/system_report_xml.h"

ReportWriters PdfReportWriters() {
    return {SaveSystemReportPdf, SaveSystemReportXml, SaveConformanceReport, SaveLampHistoryPdf};
}
