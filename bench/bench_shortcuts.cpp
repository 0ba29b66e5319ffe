// Costs of the shortcuts dialog at the demo's size and at 10,000 items, beside the list a
// program would build itself: a QTreeWidget with the same five columns, filled with a
// QTreeWidgetItem per item from the same bar (BM_Baseline*).
// Target (Release, offscreen): the dialog made, shown and painted within a frame (16 ms)
// at 10,000 items, and no slower than the baseline.
// BM_ShortcutsOpen makes the dialog (the items read, their paths indexed for the filter),
// shows it and paints its first frame (its deletion afterwards is not counted);
// BM_ShortcutsFilter is one
// keystroke in its filter line with the repaint.
#include "benchmain.h"
#include "menu/menurows.h"

#include <zembra/menubar.h>
#include <zembra/shortcuteditor.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// A window whose bar holds `items` items: menus two levels deep like the demo's, with its
// captions, 100 items to a menu; every third leaf has a shortcut and every seventh an
// alternate too.
struct Window {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    zembra::MenuBar *bar = new zembra::MenuBar(window.get());

    explicit Window(int items)
    {
        window->setCentralWidget(new QLineEdit);
        QStringList captions;
        for (const menu::MenuRow &row : menu::menuRows())
            if (row.item.style != zembra::StyleSeparator)
                captions << row.item.caption;
        int added = 0;
        for (int m = 1; added < items; ++m) {
            QAction *title = bar->addMenu(QStringLiteral("Menu &%1").arg(m));
            ++added;
            for (int g = 1; g <= 3 && added < items; ++g) {
                QAction *head = bar->addItem(title, QStringLiteral("Group &%1").arg(g));
                ++added;
                for (int i = 0; i < 32 && added < items; ++i, ++added) {
                    QList<QKeySequence> shortcuts;
                    if (added % 3 == 0)
                        shortcuts << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_A + added % 26),
                                                  QKeyCombination(Qt::Key(Qt::Key_0 + added % 10)));
                    if (added % 7 == 0)
                        shortcuts << QKeySequence(Qt::Key(Qt::Key_F1 + added % 12));
                    bar->add(head, {.key = QStringLiteral("item%1").arg(added),
                                    .text = captions[added % captions.size()],
                                    .shortcuts = shortcuts});
                }
            }
        }
        window->resize(640, 480);
        window->show();
    }
};

// From making the dialog to its first frame painted; deleting it is not counted.
template <typename Dialog>
void timeOpening(benchmark::State &state)
{
    Window window(int(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto dialog = std::make_unique<Dialog>(*window.bar, window.window.get());
        dialog->show();
        dialog->repaint();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_ShortcutsOpen(benchmark::State &state)
{
    timeOpening<zembra::ShortcutsDialog>(state);
}
BENCHMARK(BM_ShortcutsOpen)->Arg(92)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ShortcutsFilter(benchmark::State &state)
{
    Window window(int(state.range(0)));
    zembra::ShortcutsDialog dialog(*window.bar, window.window.get());
    dialog.show();
    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("zembraShortcutFilter"));
    bool full = false;
    for (auto _ : state) {
        // Alternate between the query and the query less its last letter, as typing does.
        full = !full;
        filter->setText(full ? QStringLiteral("save all") : QStringLiteral("save al"));
        dialog.repaint();
    }
    state.counters["items"] = double(dialog.editor()->listedItems().size());
}
BENCHMARK(BM_ShortcutsFilter)->Arg(92)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The dialog a program would build itself: the bar's items read the same way, each
// item that can carry a shortcut a QTreeWidgetItem with its path, icon, shortcut,
// alternate and default, added in one call, in a QTreeWidget with uniform row heights.
class BaselineDialog : public QDialog {
public:
    BaselineDialog(zembra::MenuBar &bar, QWidget *parent) : QDialog(parent)
    {
        m_tree->setColumnCount(5);
        m_tree->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Shortcut"),
                                 QStringLiteral("Alternate"), QStringLiteral("Default"),
                                 QStringLiteral("State")});
        m_tree->setRootIsDecorated(false);
        m_tree->setUniformRowHeights(true);
        m_tree->header()->setStretchLastSection(false);
        m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        QHash<const QAction *, QString> paths;
        QList<QTreeWidgetItem *> rows;
        for (QAction *item : bar.items()) {
            QString path = QString(item->text()).remove(QLatin1Char('&'));
            if (const QAction *parent = bar.parentItem(item))
                path = paths.value(parent) + QStringLiteral(" \u25B8 ") + path;
            if (item->menu()) {
                paths.insert(item, path);
                continue;
            }
            if (item->isSeparator())
                continue;
            const QList<QKeySequence> shortcuts = item->shortcuts();
            auto *row = new QTreeWidgetItem(
                {path, shortcuts.value(0).toString(QKeySequence::NativeText),
                 shortcuts.value(1).toString(QKeySequence::NativeText),
                 QKeySequence::listToString(shortcuts, QKeySequence::NativeText), QString()});
            row->setIcon(0, item->icon());
            rows << row;
        }
        m_tree->addTopLevelItems(rows);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit(this));
        layout->addWidget(m_tree, 1);
        layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                   QDialogButtonBox::RestoreDefaults,
                                               this));
        resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 32);
    }

private:
    QTreeWidget *m_tree = new QTreeWidget(this);
};

void BM_BaselineOpen(benchmark::State &state)
{
    timeOpening<BaselineDialog>(state);
}
BENCHMARK(BM_BaselineOpen)->Arg(92)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
