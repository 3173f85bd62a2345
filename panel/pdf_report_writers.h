#pragma once

#include "panel/report_writers.h"

// The report writers of reports/, for the programs that link the PDF library.
ReportWriters PdfReportWriters();
