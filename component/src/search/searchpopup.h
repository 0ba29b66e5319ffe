// The search popup: type a few letters of any menu item and choose it from a list.
//
// It reads the menu bar's action tree each time it opens, so it always offers exactly the
// items the menus show but separators and submenu heads, disabled ones greyed, and
// choosing one triggers that item's QAction: the same path as a click in its menu. A menu
// that fills itself in QMenu::aboutToShow gets that signal before its items are read.
// Each row shows the item's status tip under its path, and the search matches its words.
#pragma once

#include "search/itemsearch.h"

#include <QFrame>
#include <QPointer>

#include <vector>

class QAction;
class QLineEdit;
class QListView;
class QMenuBar;
class QModelIndex;
class QTimer;

namespace zembra::detail {

// One item the popup offers: its action and its path as shown.
struct SearchItem {
    QPointer<QAction> action;
    QString path;
};

// The items under `bar` that a menu shows, in menu order (depth first): visible, not
// separators, not submenu heads, nothing under a hidden head. Emits aboutToShow on every
// menu it reads, just before reading it. Disabled items are listed
// too, as their menus show them; only those that can be chosen (canBeChosen()) are
// chosen.
std::vector<SearchItem> searchableItems(const QMenuBar &bar);

class SearchModel;

// A popup window (Qt::Popup) with a filter line and the list of matching items.
//
// Keys in the filter line: typing filters at once; Up, Down, Page Up and Page Down move
// the current match, and so do Tab (the next) and Shift+Tab (the one before); Enter chooses it (an unavailable match, drawn greyed, is not chosen
// and the popup stays open); Escape closes with nothing chosen. Closing by any
// way gives the focus back to the widget that had it, as popups do. A click on a match
// chooses it too, from the event loop once the click has been handled. Choosing closes
// the popup first, then triggers the item's action, so the item's handler may destroy
// the popup and its owner.
//
// For screen readers the popup, the filter line and the list have names, and the popup's
// description is the filter line's placeholder (what to do); the list's description
// says how many items match, and the filter line's description and the window title say
// the current match ("Debug ▸ Windows ▸ BreakPoints, Ctrl+Alt+B, 1 of 3"; a status tip
// follows the path, a check or radio item adds "checked" or "not checked", an unavailable
// one "unavailable"). A reader hears the filter line's name and the first match once as
// the popup opens. The filter line keeps the focus; after every key that changes the
// match or the count, the new words are reported once more as the focused current item
// of the list, since readers do not speak a changed description.
// Every text is in the program's language and follows a translator installed later (a
// LanguageChange).
class SearchPopup : public QFrame {
    Q_OBJECT
public:
    // `parent` owns the popup; it may be any widget of the host window.
    explicit SearchPopup(QWidget *parent);
    ~SearchPopup() override;

    // Builds the list from `bar`'s action tree, empties the filter and shows the popup
    // across the top of `hostWindow`, below its menu bar, with the focus in the filter.
    void open(const QMenuBar &bar, QWidget *hostWindow);

    QLineEdit *filterLine() const { return m_filter; }
    QListView *list() const { return m_list; }
    // The number of items matching the current filter.
    int matchCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyFilter(const QString &text);
    void choose(const QModelIndex &index);
    void describeCurrent();
    void sayChange(const QString &text);
    // Has screen readers say `text` as the list's current item.
    void reportCurrentMatch(const QString &text);
    // Tells a screen reader again that the filter line has the focus, once the windows
    // have settled.
    void reportFilterFocusLater();
    // Sets every text the popup shows or gives a screen reader in the current language.
    void retranslate();

    QLineEdit *m_filter;
    QListView *m_list;
    SearchModel *m_model;
    QString m_said; // the match and count a screen reader heard last
    QTimer *m_focusReport = nullptr;
    QPointer<QObject> m_currentMatch; // what a screen reader was told is the current item
};

} // namespace zembra::detail
