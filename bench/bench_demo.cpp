// Start-up and click-log costs of the demo.
// Targets on a developer machine (Release, offscreen): the whole menu build, icons
// included, under 50 ms; one choice with 1,000 lines already logged under 15 ms. The text
// box lays out its whole text on every write, so that cost grows with the log.
#include "clicklog/clicklog.h"
#include "clicklog/itemclick.h"
#include "menu/buildmenu.h"
#include "zembra/zembra.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

namespace {

zembra::SavedSettings settings()
{
    return {1508, 661, {QStringLiteral("MS Sans Serif"), 8.25, 400, 178, false, false, false}};
}

struct Window {
    QMainWindow window;
    QWidget *client = new QWidget;
    zembra::Zembra *zembra1;
    QLineEdit *text1;
    Window()
    {
        window.setCentralWidget(client);
        zembra1 = new zembra::Zembra(client, settings());
        text1 = new QLineEdit(QStringLiteral("Text1"), client);
        text1->setMaxLength(std::numeric_limits<int>::max());
    }
};

void BM_BuildMenu(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        menu::BuildMenu(*window->zembra1);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMenu)->Unit(benchmark::kMillisecond);

// One choice of "Save A&ll" on top of a log that already holds range(0) lines.
void BM_ItemClick(benchmark::State &state)
{
    Window window;
    menu::BuildMenu(*window.zembra1);
    const QString line = clicklog::logLine(16, QStringLiteral("Save A&ll"));
    const QString logged = line.repeated(int(state.range(0))) + QStringLiteral("Text1");
    const auto items = [&] { return window.zembra1->MenuItems(); };
    clicklog::ClickLog log(*window.text1);
    for (auto _ : state) {
        state.PauseTiming();
        window.text1->setText(logged);
        state.ResumeTiming();
        clicklog::ItemClick(items, log, 16, [] {});
    }
    state.counters["chars"] = double(logged.size());
}
BENCHMARK(BM_ItemClick)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
