#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include "bench/bench_folder.h"
#include "bench/null_view.h"
#include "device/booth_device.h"
#include "device/clock.h"
#include "panel/orb_remote_dlg.h"
#include "panel/window_layout.h"
#include "sim/virtual_booth.h"
#include "ui/qt/qt_panel_window.h"

namespace {

// One poll of a window that mirrors the booth: the identification and LCD exchanges with the
// in-process booth and the LCD's conversion into a picture. The view draws nothing.
void BM_PollBooth(benchmark::State& state) {
    VirtualBooth booth;
    NullView view;
    BenchFolder folder;
    COrbRemoteDlg window(booth, RealClock(), Edition::OrbRemote, view, OrbRemoteLayout(), folder.path() + "OrbRemote");
    window.OnCreate();
    window.PollBooth();  // the open attempt
    for (auto _ : state) window.PollBooth();
    if (!window.isConnected || !window.isLcdShown) state.SkipWithError("the poll did not read the booth");
}
BENCHMARK(BM_PollBooth);

// The LCD exchange alone, and with the conversion: the difference is the conversion.
void BM_GetLcdData(benchmark::State& state) {
    VirtualBooth booth;
    CBoothDevice device(booth, RealClock(), Edition::OrbRemote);
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    std::uint8_t data[kLcdDataSize];
    for (auto _ : state) benchmark::DoNotOptimize(device.GetLcdData(data));
}
BENCHMARK(BM_GetLcdData);

void BM_GetLcdPicture(benchmark::State& state) {
    VirtualBooth booth;
    CBoothDevice device(booth, RealClock(), Edition::OrbRemote);
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    LcdPicture picture{};
    for (auto _ : state) {
        device.GetLcdPicture(picture);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_GetLcdPicture);

// Counts the paint events the window's widgets receive.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What a poll costs the screen: the window is handed a new picture and paints it, into the
// offscreen platform's backing store. Qt converts large images on its pooled threads, so the
// CPU time is the whole process's.
void BM_LcdPaint(benchmark::State& state) {
    BenchFolder folder;
    QtPanelWindow window(OrbRemoteLayout(), folder.path());
    window.show();
    QCoreApplication::processEvents();
    VirtualBooth booth;
    CBoothDevice device(booth, RealClock(), Edition::OrbRemote);
    if (!device.TryOpen()) state.SkipWithError("the booth did not open");
    LcdPicture picture{};
    device.GetLcdPicture(picture);
    window.DrawLcd(picture);
    QCoreApplication::processEvents();

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        window.DrawLcd(picture);
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    if (counter.paints < state.iterations()) state.SkipWithError("the window did not paint every picture");
}
BENCHMARK(BM_LcdPaint)->MeasureProcessCPUTime();

}  // namespace
