// How MenuBar's costs grow with its size: a key press typed into a focused text box, a
// shortcut press, removing a title with everything under it and deleting a title's action,
// at 1,000, 10,000 and 100,000 items; the heap each item takes and find() by key.
// Targets (Release, offscreen): a key press costs the same at every size, as in a window
// without a bar (BM_KeyPressNoBar); removal and deletion grow linearly with the items
// taken (Google Benchmark's fitted complexity, O(N)); an item takes at most 1.1 times the
// heap of the same item built by hand into a plain QMenuBar (BM_PeerMemoryPerItem); find()
// costs what a lookup in a plain QHash<QString, QAction *> of the same keys costs (measured
// beside it in BM_Find), under 100 ns.
//
// The bar is built as a large program's would be: one title holding N / 100 submenu
// heads of 100 leaves each, every leaf with a shortcut of its own, a sequence of three
// combinations (so the shortcut map is as large as the bar allows), and
// one item owning Ctrl+Shift+K.
#include "benchmain.h"
#include "zembra/menubar.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLeavesPerMenu = 100;

// The shortcut of the n-th item: distinct sequences of three combinations, a letter with
// one of four sets of modifiers, a letter or digit, an F key.
QKeySequence shortcutOf(int n)
{
    const Qt::KeyboardModifiers modifiers[] = {Qt::ControlModifier | Qt::AltModifier,
                                               Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                                               Qt::ControlModifier | Qt::MetaModifier,
                                               Qt::AltModifier | Qt::MetaModifier};
    const QKeyCombination first(modifiers[n % 4], Qt::Key(Qt::Key_A + (n / 4) % 26));
    const int middle = (n / 104) % 36;
    const QKeyCombination second(Qt::Key(middle < 26 ? Qt::Key_A + middle : Qt::Key_0 + middle - 26));
    const QKeyCombination third(Qt::Key(Qt::Key_F1 + (n / (104 * 36)) % 35));
    return QKeySequence(first, second, third);
}

// The one icon every leaf shows, in the bar and in the peer alike.
const QIcon &leafIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkCyan);
        return QIcon(pixmap);
    }();
    return icon;
}

// The key of the n-th item, when the items have keys.
QString keyOf(int n)
{
    return QStringLiteral("item.%1").arg(n);
}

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

    // One title of N items: heads of kLeavesPerMenu leaves each. `withIcons`: each leaf
    // shows the one shared icon; `withKeys`: every item has the key keyOf(its position),
    // and `mirror`, when given, gets each key and item as it is added, as a program's own
    // table of its items would.
    void fill(int items, bool withShortcuts, bool withIcons = false, bool withKeys = false,
              QHash<QString, QAction *> *mirror = nullptr)
    {
        const auto keep = [mirror](const QString &key, QAction *item) {
            if (mirror)
                mirror->insert(key, item);
            return item;
        };
        title = keep(keyOf(0), bar->addMenu(QStringLiteral("&Big"), withKeys ? keyOf(0) : QString()));
        int added = 1;
        QAction *head = nullptr;
        for (int leaf = 0; added < items; ++leaf) {
            const QString key = withKeys ? keyOf(added) : QString();
            if (leaf % kLeavesPerMenu == 0) {
                head = keep(key, bar->addItem(title, QStringLiteral("Menu %1").arg(leaf / kLeavesPerMenu), {}, key));
                ++added;
                continue;
            }
            keep(key, bar->addItem(head, withIcons ? leafIcon() : QIcon(), QStringLiteral("Item %1").arg(leaf),
                                   withShortcuts ? shortcutOf(added) : QKeySequence(), key));
            ++added;
        }
    }
};

// The same window and items built by hand into a plain QMenuBar, as a program without the
// component would (bench/handbuilt.cpp, at this size): QMenus made by addMenu(), leaves by
// addAction() with the same text, icon and shortcut, each leaf's triggered() connected to
// the window, and a list of the items by position.
struct PeerWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QLineEdit *edit = new QLineEdit;
    std::vector<QAction *> items; // by position
    QHash<QString, QAction *> byKey; // the program's own table, when items have keys
    int chosen = 0;

    PeerWindow()
    {
        window->setCentralWidget(edit);
        QMenu *editMenu = window->menuBar()->addMenu(QStringLiteral("&Edit"));
        QAction *owner = editMenu->addAction(QStringLiteral("Owner"));
        owner->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        QObject::connect(owner, &QAction::triggered, window.get(), [this] { ++chosen; });
        items = {editMenu->menuAction(), owner};
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
        this->edit->setFocus();
    }

    // `withKeys`: every item is in byKey under keyOf(its position), as the program finds
    // its items by name.
    void fill(int count, bool withKeys)
    {
        QMenu *title = window->menuBar()->addMenu(QStringLiteral("&Big"));
        items.reserve(items.size() + size_t(count));
        const auto keep = [&](QAction *item) {
            if (withKeys)
                byKey.insert(keyOf(int(items.size()) - 2), item);
            items.push_back(item);
        };
        keep(title->menuAction());
        int added = 1;
        QMenu *head = nullptr;
        for (int leaf = 0; added < count; ++leaf) {
            if (leaf % kLeavesPerMenu == 0) {
                head = title->addMenu(QStringLiteral("Menu %1").arg(leaf / kLeavesPerMenu));
                keep(head->menuAction());
                ++added;
                continue;
            }
            QAction *action = head->addAction(QStringLiteral("Item %1").arg(leaf));
            action->setIcon(leafIcon());
            action->setShortcut(shortcutOf(added));
            const int index = int(items.size());
            QObject::connect(action, &QAction::triggered, window.get(), [this, index] { chosen = index; });
            keep(action);
            ++added;
        }
    }
};

// What the heap holds now: the bytes malloc handed out, with its own overhead per block,
// and the blocks it mapped on its own.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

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

// The heap one item takes: a window is made, N items are added (the one shape above, each
// leaf with its icon and shortcut; the second argument 1: every item with a key), and what
// the heap grew by is divided by N. Everything the items hold counts: the actions and their
// texts, the menus, what the bar keeps per item. Each run first builds and deletes the same
// items once, so that what Qt keeps for the whole process once grown (its shortcut map's
// storage) counts on neither side.
template <typename Build>
void memoryPerItem(benchmark::State &state, Build build)
{
    const int items = int(state.range(0));
    const bool withKeys = state.range(1) != 0;
    build(items, withKeys);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    double perItem = 0;
    for (auto _ : state) {
        perItem = build(items, withKeys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["B_per_item"] = perItem;
    state.SetLabel("B/item in counter B_per_item");
}

void BM_MemoryPerItem(benchmark::State &state)
{
    memoryPerItem(state, [](int items, bool withKeys) {
        Window w(0);
        QCoreApplication::processEvents();
        const size_t before = heapInUse();
        w.fill(items, true, true, withKeys);
        const size_t after = heapInUse();
        return double(after - before) / items;
    });
}
BENCHMARK(BM_MemoryPerItem)->ArgsProduct({{1000, 10000, 100000}, {0}})->Args({100000, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same items built by hand into a plain QMenuBar; with keys, in a
// QHash<QString, QAction *> of the program's.
void BM_PeerMemoryPerItem(benchmark::State &state)
{
    memoryPerItem(state, [](int items, bool withKeys) {
        PeerWindow w;
        QCoreApplication::processEvents();
        const size_t before = heapInUse();
        w.fill(items, withKeys);
        const size_t after = heapInUse();
        return double(after - before) / items;
    });
}
BENCHMARK(BM_PeerMemoryPerItem)->ArgsProduct({{1000, 10000, 100000}, {0}})->Args({100000, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// Keys to look up: every item's key as a string of its own (not the one the bar holds),
// in an order shuffled once, so that at 100,000 items each lookup meets the table where
// the previous one did not, as lookups spread over a large bar do. The strings are made
// in the order they are looked up in, so that reading the key to look up costs what
// reading a key at hand does, and the figure is the table's.
std::vector<QString> shuffledKeys(int items)
{
    std::vector<int> order(static_cast<size_t>(items));
    for (int n = 0; n < items; ++n)
        order[size_t(n)] = n;
    std::shuffle(order.begin(), order.end(), std::mt19937(29));
    std::vector<QString> keys;
    keys.reserve(order.size());
    for (int n : order)
        keys.push_back(keyOf(n));
    return keys;
}

// The lower bound of the repetitions: the figure least disturbed by the machine's load.
double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// find() by key, every item keyed, and beside it the baseline: a plain
// QHash<QString, QAction *> from the same keys (the strings the bar holds) to the same
// actions, grown item by item as the bar's own index is. Both in one run, taking turns in
// blocks of 256 keys (each block looked up by one side only, the side that goes first
// changing every turn), so that the machine's load weighs on both alike: the counters
// find_ns and plain_ns (per lookup), and their ratio.
void BM_Find(benchmark::State &state)
{
    const int items = int(state.range(0));
    Window w(0);
    QHash<QString, QAction *> byKey;
    w.fill(items, false, false, true, &byKey);
    if (w.bar->find(keyOf(0)) != w.title || byKey.size() != items || w.bar->count() != items + 2) {
        state.SkipWithError("the items or the baseline's table are not as built");
        return;
    }
    const std::vector<QString> keys = shuffledKeys(items);
    constexpr size_t kBlock = 256;
    size_t next = 0;
    const auto block = [&](auto lookup) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kBlock; ++i) {
            benchmark::DoNotOptimize(lookup(keys[next]));
            if (++next == keys.size())
                next = 0;
        }
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    const auto ours = [&](const QString &key) { return w.bar->find(key); };
    const auto plain = [&](const QString &key) { return byKey.value(key); };
    double oursNs = 0, plainNs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursNs += block(ours);
            plainNs += block(plain);
        } else {
            plainNs += block(plain);
            oursNs += block(ours);
        }
        oursFirst = !oursFirst;
    }
    const double lookups = double(state.iterations()) * kBlock;
    state.counters["find_ns"] = oursNs / lookups;
    state.counters["plain_ns"] = plainNs / lookups;
    state.counters["ratio"] = oursNs / plainNs;
}
BENCHMARK(BM_Find)->RangeMultiplier(10)->Range(1000, 100000)
    ->ComputeStatistics("min", minimum);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
