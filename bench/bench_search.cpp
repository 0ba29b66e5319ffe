// Costs of the component's search popup, at the demo's 92 items and at 10,000.
// Target on a developer machine (Release, offscreen): one keystroke in the filter line,
// ranking, list update and repaint included, well below a frame (16 ms) at 10,000 items.
// BM_SearchRank is the ranking alone; BM_SearchOpen reads the menus and shows the popup.
#include "benchmain.h"
#include "itemsearch.h"
#include "zembrahost.h"
#include "menu/buildmenu.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// What a user types: letters with gaps, two whole words, one letter (nearly every item
// matches, so the sort has the most to do).
constexpr std::array<const char *, 3> kQueries = {"brkpt", "save all", "s"};

// The test host, filled with the demo's menu or with `items` made-up ones.
struct Window : testsupport::Host {
    zembra::Zembra *zembra1 = zembra;

    explicit Window(int items)
    {
        if (items == 92)
            menu::BuildMenu(*zembra1);
        else
            fill(items);
        window->show();
    }

    // Menus two levels deep like the demo's, with its captions: titles, three submenus
    // each, and leaves, 100 items to a menu; every seventh leaf is a check item.
    void fill(int items)
    {
        QStringList captions;
        for (const menu::MenuRow &row : menu::menuRows()) {
            if (row.item.style != zembra::StyleSeparator)
                captions << row.item.caption;
        }
        const auto list = zembra1->MenuItems();
        int added = 0;
        for (int m = 1; added < items; ++m) {
            const QString title = QStringLiteral("menu%1").arg(m);
            list->Add({.key = title, .caption = QStringLiteral("Menu &%1").arg(m)});
            ++added;
            for (int g = 1; g <= 3 && added < items; ++g) {
                const QString head = QStringLiteral("%1group%2").arg(title).arg(g);
                list->Add({.parent = title, .key = head, .caption = QStringLiteral("Group &%1").arg(g)});
                ++added;
                for (int i = 0; i < 32 && added < items; ++i, ++added) {
                    const bool check = added % 7 == 0;
                    list->Add({.parent = head,
                               .style = check ? zembra::StyleCheck : zembra::StyleItem,
                               .caption = captions[added % captions.size()]});
                }
            }
        }
    }

    QLineEdit *filter() const
    {
        return zembra1->findChild<QLineEdit *>(QStringLiteral("zembraSearchFilter"));
    }
    QWidget *popup() const { return zembra1->findChild<QWidget *>(QStringLiteral("zembraSearch")); }
};

// One keystroke: the filter line's text changes, the list is ranked, reset and painted.
void BM_SearchFilter(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.zembra1->openSearch();
    QLineEdit *filter = window.filter();
    const QString query = QString::fromUtf8(kQueries[size_t(state.range(1))]);
    const QString shorter = query.chopped(1);
    bool full = false;
    for (auto _ : state) {
        // Alternate between the query and the query less its last letter, as typing does.
        full = !full;
        filter->setText(full ? query : shorter);
        window.popup()->repaint();
    }
    filter->setText(query);
    state.SetLabel(query.toStdString());
    const auto *list = window.zembra1->findChild<QListView *>(QStringLiteral("zembraSearchList"));
    state.counters["matches"] = double(list->model()->rowCount());
}
BENCHMARK(BM_SearchFilter)
    ->ArgsProduct({{92, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The ranking alone, on the same paths.
void BM_SearchRank(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.zembra1->openSearch();
    const auto *list = window.zembra1->findChild<QListView *>(QStringLiteral("zembraSearchList"));
    QStringList paths;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        paths << list->model()->index(row, 0).data().toString();
    const zembra::ItemSearch search(paths);
    const QString query = QString::fromUtf8(kQueries[size_t(state.range(1))]);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.match(query));
    state.SetLabel(query.toStdString());
    state.counters["items"] = double(paths.size());
}
BENCHMARK(BM_SearchRank)->ArgsProduct({{92, 10000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// Opening: the menus are read into the list and the popup is shown, then closed.
void BM_SearchOpen(benchmark::State &state)
{
    Window window(int(state.range(0)));
    for (auto _ : state) {
        window.zembra1->openSearch();
        window.popup()->close();
    }
}
BENCHMARK(BM_SearchOpen)->Arg(92)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
