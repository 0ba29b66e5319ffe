// Costs of the component's search popup, at the demo's 92 items and at 10,000, each
// beside the popup a program would build itself: a QStandardItemModel of the items behind
// a QSortFilterProxyModel that filters by substring, in a QListView (BM_Baseline*).
// Targets (Release, offscreen): opening within a frame (16 ms) at 10,000 items and no
// slower than the baseline; one keystroke (ranking, list update and repaint) no slower
// than the baseline's.
// BM_SearchRank is the ranking alone; BM_SearchOpen reads the menus, shows the popup and
// paints it, then closes it.
#include "benchmain.h"
#include "search/itemsearch.h"
#include "zembrahost.h"
#include "menu/buildmenu.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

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
    const zembra::detail::ItemSearch search(paths);
    const QString query = QString::fromUtf8(kQueries[size_t(state.range(1))]);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.match(query));
    state.SetLabel(query.toStdString());
    state.counters["items"] = double(paths.size());
}
BENCHMARK(BM_SearchRank)->ArgsProduct({{92, 10000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// Opening: the menus are read into the list and the popup is shown and painted, then
// closed.
void BM_SearchOpen(benchmark::State &state)
{
    Window window(int(state.range(0)));
    for (auto _ : state) {
        window.zembra1->openSearch();
        window.popup()->repaint();
        window.popup()->close();
    }
}
BENCHMARK(BM_SearchOpen)->Arg(92)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The popup built the usual way: on opening, every enabled leaf of the bar goes into a
// QStandardItemModel with its path and icon; a QSortFilterProxyModel filters it by
// substring as the user types. Its list has uniform item sizes, as the component's has.
class BaselinePopup : public QFrame {
public:
    explicit BaselinePopup(QWidget *parent) : QFrame(parent, Qt::Popup)
    {
        m_proxy.setSourceModel(&m_items);
        m_proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_list->setModel(&m_proxy);
        m_list->setUniformItemSizes(true);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_filter);
        layout->addWidget(m_list);
        connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_proxy.setFilterFixedString(text);
            m_list->setCurrentIndex(m_proxy.index(0, 0));
        });
    }

    void open(const QMenuBar &bar, QWidget *host)
    {
        setFont(bar.font());
        add(bar.actions(), QString());
        m_filter->clear();
        m_list->setCurrentIndex(m_proxy.index(0, 0));
        setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), QSize(host->width(), 300)));
        show();
        m_filter->setFocus(Qt::PopupFocusReason);
    }

    QLineEdit *filter() const { return m_filter; }
    int matches() const { return m_proxy.rowCount(); }

protected:
    void hideEvent(QHideEvent *event) override
    {
        m_items.clear();
        QFrame::hideEvent(event);
    }

private:
    void add(const QList<QAction *> &actions, const QString &prefix)
    {
        for (QAction *action : actions) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            const QString path = prefix + QString(action->text()).remove(QLatin1Char('&'));
            if (const QMenu *menu = action->menu())
                add(menu->actions(), path + QStringLiteral(" \u25B8 "));
            else
                m_items.appendRow(new QStandardItem(action->icon(), path));
        }
    }

    QLineEdit *m_filter = new QLineEdit(this);
    QListView *m_list = new QListView(this);
    QStandardItemModel m_items;
    QSortFilterProxyModel m_proxy;
};

void BM_BaselineOpen(benchmark::State &state)
{
    Window window(int(state.range(0)));
    BaselinePopup popup(window.window.get());
    const auto *bar = window.window->findChild<QMenuBar *>();
    for (auto _ : state) {
        popup.open(*bar, window.window.get());
        popup.repaint();
        popup.close();
    }
}
BENCHMARK(BM_BaselineOpen)->Arg(92)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BaselineFilter(benchmark::State &state)
{
    Window window(int(state.range(0)));
    BaselinePopup popup(window.window.get());
    popup.open(*window.window->findChild<QMenuBar *>(), window.window.get());
    const QString query = QString::fromUtf8(kQueries[size_t(state.range(1))]);
    const QString shorter = query.chopped(1);
    bool full = false;
    for (auto _ : state) {
        full = !full;
        popup.filter()->setText(full ? query : shorter);
        popup.repaint();
    }
    popup.filter()->setText(query);
    state.SetLabel(query.toStdString());
    state.counters["matches"] = double(popup.matches());
}
BENCHMARK(BM_BaselineFilter)
    ->ArgsProduct({{92, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
