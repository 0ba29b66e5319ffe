// In-process costs of the demo, each against its baseline (bench/README.md):
//   BM_BuildMenu        the whole menu build into a fresh window  vs  BM_DecodeIcons, the
//                       same 39 icon files decoded with QImageReader alone;
//   BM_Choice/N         one choice of File > Save All with its repaint of Text1, on a log
//                       of N characters  vs  BM_Choice/0, the same on an empty log, and
//                       vs  BM_PeerChoice/N, the same in the hand-built peer;
//   BM_ChoiceAfterPaste/N  the first choice after N characters were pasted into Text1
//                       vs  BM_Choice/0;
//   BM_IdleCpu/N        the share of one core the shown, focused window uses while idle
//                       for ZEMBRA_BENCH_IDLE_MS (default 10000) ms with an N-character log,
//                       and BM_PeerIdleCpu/N, the same for the peer.
#include "appicon.h"
#include "fmenu.h"
#include "benchmain.h"
#include "benchsupport.h"
#include "zembra/zembra.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

using benchsupport::formWithLog;
using benchsupport::peerWithLog;
using benchsupport::kSaveAll;

void BM_BuildMenu(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<FMenu>();
        state.ResumeTiming();
        form->load();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMenu)->Unit(benchmark::kMillisecond);

void BM_DecodeIcons(benchmark::State &state)
{
    const QStringList paths = benchsupport::menuIconPaths();
    qint64 images = 0;
    for (auto _ : state)
        images += benchsupport::decodeIcons(paths);
    state.counters["files"] = double(paths.size());
    state.counters["images"] = benchmark::Counter(double(images), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeIcons)->Unit(benchmark::kMillisecond);

void BM_Choice(benchmark::State &state)
{
    const auto form = formWithLog(state.range(0));
    QLineEdit *text1 = form->Text1;
    QAction *saveAll = form->Zembra1->action(kSaveAll);
    const QString before = text1->text();
    for (auto _ : state) {
        state.PauseTiming();
        text1->setText(before); // the same log before every choice
        state.ResumeTiming();
        saveAll->trigger();
        text1->repaint();
    }
    state.counters["log_chars"] = double(form->wholeLog().size());
    state.counters["box_chars"] = double(text1->text().size());
}
BENCHMARK(BM_Choice)
    ->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMicrosecond);

void BM_PeerChoice(benchmark::State &state)
{
    const auto peer = peerWithLog(state.range(0));
    QLineEdit *text1 = peer->Text1;
    QAction *saveAll = peer->action(kSaveAll);
    const QString before = text1->text();
    for (auto _ : state) {
        state.PauseTiming();
        text1->setText(before);
        state.ResumeTiming();
        saveAll->trigger();
        text1->repaint();
    }
    state.counters["log_chars"] = double(text1->text().size());
}
BENCHMARK(BM_PeerChoice)
    ->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMicrosecond);

// The first choice after the user pasted N characters into Text1 (at the caret, the start
// of the box), with its repaint; the paste and its own repaint are not timed. Each
// iteration starts from a fresh window that has made one choice already.
void BM_ChoiceAfterPaste(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = benchsupport::formAfterPaste(state.range(0));
        QAction *saveAll = form->Zembra1->action(kSaveAll);
        state.ResumeTiming();
        saveAll->trigger();
        form->Text1->repaint();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
// Few iterations: each one's untimed paste takes up to seconds.
BENCHMARK(BM_ChoiceAfterPaste)->Arg(1000000)->Arg(10000000)->Iterations(2)
    ->Unit(benchmark::kMillisecond);

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts the paints of one widget, to show the caret blink was going on.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Runs the event loop for ZEMBRA_BENCH_IDLE_MS with `window` shown and active, the focus
// in `text1`; reports the share of one core used and the paints of text1.
void measureIdle(benchmark::State &state, QWidget &window, QLineEdit &text1, qint64 logChars)
{
    const int idleMs = qEnvironmentVariableIsSet("ZEMBRA_BENCH_IDLE_MS")
                           ? qEnvironmentVariableIntValue("ZEMBRA_BENCH_IDLE_MS")
                           : 10000;
    QApplication::setActiveWindow(&window);
    text1.setFocus();
    QCoreApplication::processEvents();
    PaintCounter counter;
    text1.installEventFilter(&counter);
    double cpuShare = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(idleMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        loop.exec();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        cpuShare = (processCpuSeconds() - cpuStart) / wall;
    }
    text1.removeEventFilter(&counter);
    state.counters["cpu_percent"] = 100.0 * cpuShare;
    state.counters["text1_paints"] = counter.paints;
    state.counters["log_chars"] = double(logChars);
}

void BM_IdleCpu(benchmark::State &state)
{
    const auto form = formWithLog(state.range(0));
    measureIdle(state, *form, *form->Text1, form->wholeLog().size());
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1000000)->Arg(10000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerIdleCpu(benchmark::State &state)
{
    const auto peer = peerWithLog(state.range(0));
    measureIdle(state, *peer, *peer->Text1, peer->Text1->text().size());
}
BENCHMARK(BM_PeerIdleCpu)->Arg(0)->Arg(1000000)->Arg(10000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv,
                                       [] { QApplication::setWindowIcon(app::windowIcon()); });
}
