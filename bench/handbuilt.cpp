/*
 * Fills a main window's menu bar from a row table and logs each chosen item in a line edit. The
 * constructor makes the widgets, load() turns the rows into menus and actions in one pass, and
 * showAtDesignedSize() measures the filled bar, so it belongs after load(). A triggered action
 * passes its 1-based row position to choose(), which finds the action again through action() and
 * the list load() filled. Qt's parent-child ownership deletes the widgets; the pointers kept here
 * only refer to them.
 */
#include "handbuilt.h"

#include "layout.h"
#include "menu/menurows.h"
#include "zembra/keytable.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace bench {

HandBuiltWindow::HandBuiltWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Form1"));
    auto *clientArea = new QWidget(this);
    setCentralWidget(clientArea);
    auto *stand = new QWidget(clientArea); // where Zembra1 sits in the demo
    stand->setGeometry(app::layout::zembra1);
    Text1 = new QLineEdit(QStringLiteral("Text1"), clientArea);
    Text1->setGeometry(app::layout::text1);
    // A QLineEdit holds 32767 characters by default; choose() makes the text longer each time, and
    // setText would cut off the oldest lines at that limit.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setCursorPosition(0);
    Text1->setFocus();
    resize(app::layout::clientArea);
}

void HandBuiltWindow::load()
{
    // The flag is set before any building, so a second call returns at once instead of adding
    // every menu again.
    if (std::exchange(m_loaded, true))
        return;
    QFont font(QStringLiteral("Ms Sans Serif"));
    font.setPointSizeF(9);
    QMenuBar *bar = menuBar();
    bar->setFont(font);

    const auto rows = menu::menuRows();
    // What a hand-written build knows by heart: which items head a menu (some later row
    // names them as parent), and the menu each key stands for.
    std::vector<zembra::Variant> parents;
    for (const menu::MenuRow &row : rows)
        parents.push_back(row.item.parent);
    // Looks only at later rows: a row becomes a menu if one of them names its key as parent, and a
    // plain action otherwise. An empty key never heads a menu.
    const auto heads = [&](size_t at) {
        const QString &key = rows[at].item.key;
        if (key.isEmpty())
            return false;
        const zembra::Variant asParent(key);
        for (size_t later = at + 1; later < rows.size(); ++later)
            if (parents[later] == asParent)
                return true;
        return false;
    };
    std::vector<std::pair<zembra::Variant, QMenu *>> menus;
    // Finds only menus already built, so a parent's row must come before its children; with
    // duplicate keys the first menu wins.
    const auto menuOf = [&](const zembra::Variant &parent) -> QMenu * {
        for (const auto &[key, menu] : menus)
            if (key == parent)
                return menu;
        return nullptr;
    };

    const QString images = QCoreApplication::applicationDirPath() + QStringLiteral("/Images/");
    m_actions.reserve(rows.size());
    for (size_t at = 0; at < rows.size(); ++at) {
        const zembra::ItemDescription &item = rows[at].item;
        QMenu *parent = menuOf(item.parent); // nullptr: on the bar
        if (item.style == zembra::StyleSeparator) {
            // Keeps list and table in step: a separator in row 3 fills m_actions[2], so row 4 is
            // still found at m_actions[3].
            m_actions.push_back(nullptr);
            parent->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (heads(at)) {
            QMenu *menu = parent ? parent->addMenu(item.caption) : bar->addMenu(item.caption);
            menu->setFont(font); // a popup does not inherit the bar's font
            menus.emplace_back(zembra::Variant(item.key), menu);
            // The action that stands for the submenu in its parent, so the icon and state steps
            // below treat both kinds of row alike. It is not connected to choose().
            action = menu->menuAction();
        } else {
            action = parent ? parent->addAction(item.caption) : bar->addAction(item.caption);
            const int index = int(at) + 1;
            connect(action, &QAction::triggered, this, [this, index] { choose(index); });
        }
        if (rows[at].icon)
            action->setIcon(QIcon(images + QString::fromUtf8(rows[at].icon) + QStringLiteral(".ico")));
        if (const auto keys = zembra::shortcutFor(item.shift, item.keyCode))
            action->setShortcut(QKeySequence(*keys));
        if (item.style == zembra::StyleCheck) {
            action->setCheckable(true);
            action->setChecked(item.checked != 0);
        }
        if (!item.enabled)
            action->setEnabled(false);
        if (!item.visible)
            action->setVisible(false);
        if (item.key == QLatin1String("keyExit"))
            m_exit = action;
        m_actions.push_back(action);
    }
}

void HandBuiltWindow::showAtDesignedSize()
{
    int barHeight = menuBar()->heightForWidth(app::layout::clientArea.width());
    if (barHeight < 0)
        barHeight = menuBar()->sizeHint().height();
    resize(app::layout::clientArea.width(), app::layout::clientArea.height() + barHeight);
    showNormal();
}

QAction *HandBuiltWindow::action(int index) const
{
    // The lower bound is tested first, so zero and negative values never reach the unsigned
    // conversion.
    return index >= 1 && size_t(index) <= m_actions.size() ? m_actions[size_t(index) - 1] : nullptr;
}

void HandBuiltWindow::choose(int index)
{
    QAction *chosen = action(index);
    // The caption is appended, not passed to arg(), so a "%1" in it stays as it is. Index 5 with
    // text "&Open" gives "Menu Item (05) = &Open".
    const QString line = QStringLiteral("Menu Item (") +
                         QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')) +
                         QStringLiteral(") = ") + chosen->text() + QStringLiteral("\r\n");
    Text1->setText(line + Text1->text());
    Text1->setCursorPosition(0);
    if (chosen == m_exit) {
        // _Exit does not flush stdio buffers, so pending output is written here first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace bench
