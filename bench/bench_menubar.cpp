// How MenuBar's costs grow with its size: a key press typed into a focused text box, a
// shortcut press, removing a title with everything under it and deleting a title's action,
// at 1,000, 10,000 and 100,000 items. Targets (Release, offscreen): a key press costs the
// same at every size, as in a window without a bar (BM_KeyPressNoBar); removal and
// deletion grow linearly with the items taken (Google Benchmark's fitted complexity, O(N)).
//
// The bar is built as a large program's would be: one title holding N / 100 submenu
// heads of 100 leaves each, every leaf with a shortcut of its own, a sequence of three
// combinations (so the shortcut map is as large as the bar allows), and
// one item owning Ctrl+Shift+K.
#include "benchmain.h"
#include "zembra/menubar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLeavesPerMenu = 100;

struct Window {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QLineEdit *edit = new QLineEdit;
    zembra::MenuBar *bar = nullptr;
    QAction *title = nullptr;

    explicit Window(int items, bool withBar = true, bool withShortcuts = true)
    {
        window->setCentralWidget(edit);
        if (withBar) {
            bar = new zembra::MenuBar(window.get());
            bar->addItem(bar->addMenu(QStringLiteral("&Edit")), QStringLiteral("Owner"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
            if (items > 0)
                fill(items, withShortcuts);
        }
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
        edit->setFocus();
    }

    // One title of N items: heads of kLeavesPerMenu leaves each.
    void fill(int items, bool withShortcuts)
    {
        title = bar->addMenu(QStringLiteral("&Big"));
        int added = 1;
        QAction *head = nullptr;
        for (int leaf = 0; added < items; ++leaf) {
            if (leaf % kLeavesPerMenu == 0) {
                head = bar->addItem(title, QStringLiteral("Menu %1").arg(leaf / kLeavesPerMenu));
                ++added;
                continue;
            }
            // Distinct shortcuts of three combinations: a letter with one of four sets of
            // modifiers, a letter or digit, an F key.
            const Qt::KeyboardModifiers modifiers[] = {Qt::ControlModifier | Qt::AltModifier,
                                                       Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                                                       Qt::ControlModifier | Qt::MetaModifier,
                                                       Qt::AltModifier | Qt::MetaModifier};
            const int n = added;
            const QKeyCombination first(modifiers[n % 4], Qt::Key(Qt::Key_A + (n / 4) % 26));
            const int middle = (n / 104) % 36;
            const QKeyCombination second(Qt::Key(middle < 26 ? Qt::Key_A + middle : Qt::Key_0 + middle - 26));
            const QKeyCombination third(Qt::Key(Qt::Key_F1 + (n / (104 * 36)) % 35));
            const QKeySequence shortcut(first, second, third);
            bar->addItem(head, QStringLiteral("Item %1").arg(leaf), withShortcuts ? shortcut : QKeySequence());
            ++added;
        }
    }
};

// A plain letter, then Backspace, typed into the focused text box: each key asks the
// shortcut rule whether an item claims it.
void keyPress(benchmark::State &state, bool withBar)
{
    Window w(int(state.range(0)), withBar);
    for (auto _ : state) {
        QTest::keyClick(w.edit, Qt::Key_X);
        QTest::keyClick(w.edit, Qt::Key_Backspace);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetComplexityN(state.range(0));
    if (w.bar)
        state.counters["items"] = double(w.bar->count());
}

void BM_KeyPress(benchmark::State &state) { keyPress(state, true); }
BENCHMARK(BM_KeyPress)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)
    ->Complexity();

// The baseline: the same window and text box without a bar.
void BM_KeyPressNoBar(benchmark::State &state) { keyPress(state, false); }
BENCHMARK(BM_KeyPressNoBar)->Arg(0)->Unit(benchmark::kMicrosecond);

// An item's shortcut typed into the text box: the rule lets Qt's shortcut map have it and
// the map chooses the item.
void BM_ShortcutPress(benchmark::State &state)
{
    Window w(int(state.range(0)));
    int chosen = 0;
    QObject::connect(w.bar, &zembra::MenuBar::itemChosen, [&chosen] { ++chosen; });
    for (auto _ : state)
        QTest::keyClick(w.edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    if (chosen != state.iterations())
        state.SkipWithError("the shortcut did not choose its item on every press");
    state.SetComplexityN(state.range(0));
    state.counters["items"] = double(w.bar->count());
}
BENCHMARK(BM_ShortcutPress)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)
    ->Complexity();

// The second argument: 1 when every leaf has a shortcut, 0 when none has.

// remove() of the big title alone, then (untimed) the deletion of what it took from the
// event loop and a new build.
void BM_RemoveTitle(benchmark::State &state)
{
    Window w(0);
    for (auto _ : state) {
        state.PauseTiming();
        w.fill(int(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        w.bar->remove(w.title);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveTitle)->ArgsProduct({{1000, 10000, 100000}, {0}})->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Complexity();

// remove() and the deletion of every action and menu it took.
void BM_RemoveTitleAndDelete(benchmark::State &state)
{
    Window w(0);
    for (auto _ : state) {
        state.PauseTiming();
        w.fill(int(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        w.bar->remove(w.title);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveTitleAndDelete)->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();
// The same with a shortcut on every leaf: Qt's shortcut map drops each action's entries by
// a walk over the whole map, which no caller can avoid; to 10,000 items.
BENCHMARK(BM_RemoveTitleAndDelete)->ArgsProduct({{1000, 10000}, {1}})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// The program deletes the title's action itself: the bar forgets everything under it and
// deletes the rest.
void BM_DeleteTitleAction(benchmark::State &state)
{
    Window w(0);
    for (auto _ : state) {
        state.PauseTiming();
        w.fill(int(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        delete w.title;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (w.bar->count() != 2)
        state.SkipWithError("the deleted title's items were not all forgotten");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteTitleAction)->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
