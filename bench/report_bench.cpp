/*
 * Times each of the three report writers against an in-process booth: RunReport opens one device
 * per benchmark, then every iteration calls the given writer with that device and a bench folder,
 * so the file is written each time.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_folder.h"
#include "device/booth_device.h"
#include "device/clock.h"
#include "reports/conformance_report.h"
#include "reports/system_report_pdf.h"
#include "reports/system_report_xml.h"
#include "sim/virtual_booth.h"

namespace {

// Each report as its button writes it, from the booth's exchanges to the file on disk.
template <class Write>
void RunReport(benchmark::State& state, Write write) {
    VirtualBooth booth;
    CBoothDevice device(booth, RealClock(), Edition::OrbRemote);
    BenchFolder folder;
    // Calling SkipWithError before the loop makes Google Benchmark run no iterations, so no writer
    // meets an unopened device.
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    for (auto _ : state) benchmark::DoNotOptimize(write(device, folder.path()));
}

void BM_SystemReportPdf(benchmark::State& state) { RunReport(state, SaveSystemReportPdf); }
BENCHMARK(BM_SystemReportPdf)->Unit(benchmark::kMillisecond);

void BM_SystemReportXml(benchmark::State& state) { RunReport(state, SaveSystemReportXml); }
BENCHMARK(BM_SystemReportXml)->Unit(benchmark::kMillisecond);

void BM_ConformanceReport(benchmark::State& state) {
    // SaveConformanceReport also takes a clock, so this lambda adapts it to the two-argument
    // writer RunReport calls.
    RunReport(state, [](CBoothDevice& device, const std::string& folder) {
        return SaveConformanceReport(device, RealClock(), folder);
    });
}
BENCHMARK(BM_ConformanceReport)->Unit(benchmark::kMillisecond);

}  // namespace
