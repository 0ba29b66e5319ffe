/*
 * Lets the user edit the shortcuts of a menu bar's items on a pending copy, and writes them to the
 * actions only when told to apply. The items are read from the bar into the model's entries; the
 * filter then picks and ranks which entries the list shows, and the list's current row decides
 * what the two key fields hold. Keys recorded there, the clear buttons and a restored default go
 * through one proposal step, which either makes them pending at once or shows a conflict and waits
 * for an answer. Entries are addressed by position, so conflicts and rows are valid only until the
 * next reload. The dialog at the end wraps the editor and applies it on OK.
 */
#include "zembra/shortcuteditor.h"

#include "common/announcement.h"
#include "common/caption.h"
#include "common/translation.h"
#include "editor/capturefield.h"
#include "editor/shortcutrules.h"
#include "search/itemsearch.h"

#include "zembra/menubar.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace zembra {

QList<QKeySequence> defaultShortcuts(const QAction &item)
{
    return detail::defaultShortcutsOf(item);
}

namespace detail {

namespace {

// The order is the order on screen. ColumnCount must stay last: it is the column count itself, and
// ColumnCount - 1 ends the ranges of the change signals. A new column also needs its case in
// data() and headerData() and a width in the ShortcutEditor constructor.
enum Column { PathColumn, ShortcutColumn, AlternateColumn, DefaultColumn, StateColumn, ColumnCount };

QString shown(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

// Joined with "; " because a sequence of several combinations has ", " inside it: "Ctrl+K, Ctrl+C;
// F2" is two sequences, not three. An empty list gives an empty string.
QString shownList(const QList<QKeySequence> &sequences)
{
    QStringList parts;
    for (const QKeySequence &sequence : sequences)
        parts << shown(sequence);
    return parts.join(QStringLiteral("; "));
}

// A sequence as typed, for matching against the filter: lower case, no spaces.
QString folded(const QString &text)
{
    // Both sides of a comparison go through here, so "Ctrl+K, Ctrl+C" and a typed "ctrl+k,ctrl+c"
    // meet as the same text.
    QString out = text.toCaseFolded();
    out.remove(u' ');
    return out;
}

// The list of items. Qt's tree view reports its current row as focused, and each change of
// its selection, to screen readers even while the focus is in the filter line; readers
// then read the row over the filter's own announcement of the match. This one reports
// them only while it has the focus itself.
class ItemList final : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        if (hasFocus())
            return QTreeView::currentChanged(current, previous);
        // Skips QTreeView's version, where the report to screen readers is made, but keeps the
        // base view's work, such as scrolling to the new current row.
        QAbstractItemView::currentChanged(current, previous);
        viewport()->update(); // the whole rows, as the tree view repaints them
    }
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override
    {
        // The same split as in currentChanged(): the selection itself is handled either way, only
        // the report depends on the focus.
        if (hasFocus())
            QTreeView::selectionChanged(selected, deselected);
        else
            QAbstractItemView::selectionChanged(selected, deselected);
    }
};

// One item of the bar with the shortcuts it would get. The action is a QPointer, so an item
// deleted while the editor is open reads as null and its row stays behind; code that uses the
// action has to test it. readItems() fills the first four members by position, so their order
// matters.
struct Row {
    QPointer<QAction> action;
    QString path;
    QList<QKeySequence> pending;
    QList<QKeySequence> defaults;
    // The pending sequences as the filter compares them (portable and shown, folded), made
    // at the first filter after a change, so neither opening nor a keystroke spells out
    // every item's shortcuts.
    QStringList typed;
    bool typedCurrent = false;

    // Changes to the pending list must come through here: writing the member directly would leave
    // the filter matching the old shortcuts.
    void setPending(const QList<QKeySequence> &shortcuts)
    {
        pending = shortcuts;
        typedCurrent = false;
    }

    // Rebuilds the forms only when the pending list has changed since the last call. The reference
    // points into the row, so it is good only until the entries are replaced.
    const QStringList &typedForms()
    {
        if (!typedCurrent) {
            typed.clear();
            for (const QKeySequence &sequence : std::as_const(pending)) {
                typed << folded(sequence.toString(QKeySequence::PortableText));
                // The last element is the portable form appended just above, so the list cannot be
                // empty here. Where both spellings fold to the same text, as "ctrl+s" and
                // "ctrl+s", one is kept.
                if (QString native = folded(shown(sequence)); native != typed.constLast())
                    typed << native;
            }
            typedCurrent = true;
        }
        return typed;
    }
};

} // namespace

// The listed items and their pending shortcuts, filtered. Rows point into the entries, so
// a filter costs one vector of positions.
class ShortcutModel final : public QAbstractTableModel {
    // Gives tr() the editor's translation context; without it the strings here would be looked up
    // under the Qt base class.
    Q_DECLARE_TR_FUNCTIONS(zembra::ShortcutEditor)

public:
    using QAbstractTableModel::QAbstractTableModel;

    // In the order the bar gave them. Positions into this vector are held by the rows, the search
    // and a waiting conflict, so it is replaced as a whole in reset() and is not reordered or
    // shortened in between.
    std::vector<Row> entries;
    std::vector<qsizetype> rows; // positions into entries
    // Built from the paths in entry order, so the numbers its matches give are positions into
    // entries.
    ItemSearch search;

    // Replaces all entries and lists every one of them, unfiltered; reload() runs the filter again
    // right after. The search has to be rebuilt in the same step, or its positions would refer to
    // the old entries.
    void reset(std::vector<Row> items)
    {
        beginResetModel();
        entries = std::move(items);
        QStringList paths;
        paths.reserve(qsizetype(entries.size()));
        for (const Row &row : entries)
            paths << row.path;
        search = ItemSearch(paths);
        rows.clear();
        rows.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            rows.push_back(qsizetype(i));
        endResetModel();
    }

    // Ranks in three groups and lists each entry at most once. For "ctrl+k", an item with Ctrl+K
    // comes first, then the items whose path matches, then one with "Ctrl+K, Ctrl+C", whose form
    // "ctrl+k,ctrl+c" only begins with it. The model is reset as a whole, so the view loses its
    // current row and setFilter() has to set one again.
    void filter(const QString &text)
    {
        beginResetModel();
        rows.clear();
        const QString wanted = folded(text);
        // Text of nothing but spaces folds to empty as well and lists everything in bar order.
        if (wanted.isEmpty()) {
            for (size_t i = 0; i < entries.size(); ++i)
                rows.push_back(qsizetype(i));
            endResetModel();
            return;
        }
        // Items whose shortcut is what was typed, then the paths as the search ranks them,
        // then items whose shortcut begins with it.
        std::vector<char> taken(entries.size(), 0);
        // These are not marked as taken yet: if the search also finds such an entry by its path,
        // it moves up into the second group and is skipped in the last loop.
        std::vector<qsizetype> beginning;
        for (size_t i = 0; i < entries.size(); ++i) {
            bool exact = false;
            bool starts = false;
            for (const QString &form : entries[i].typedForms()) {
                exact = exact || form == wanted;
                starts = starts || form.startsWith(wanted);
            }
            // An exact form also starts with the typed text, so the exact case must be tested
            // first.
            if (exact) {
                rows.push_back(qsizetype(i));
                taken[i] = 1;
            } else if (starts) {
                beginning.push_back(qsizetype(i));
            }
        }
        // The search gets the text as typed, not folded, and its order is kept.
        for (const qsizetype position : search.match(text)) {
            if (!taken[size_t(position)]) {
                rows.push_back(position);
                taken[size_t(position)] = 1;
            }
        }
        for (const qsizetype position : beginning)
            if (!taken[size_t(position)])
                rows.push_back(position);
        endResetModel();
    }

    // Goes from a row on screen through rows to the entry. Null for an invalid index or a row past
    // the end; otherwise the pointer is good until reset() replaces the entries.
    Row *entryAt(const QModelIndex &index)
    {
        return index.isValid() && size_t(index.row()) < rows.size()
                   ? &entries[size_t(rows[size_t(index.row())])]
                   : nullptr;
    }
    const Row *entryAt(const QModelIndex &index) const
    {
        // The cast is sound because the other overload changes nothing; it only hands out a
        // pointer, which becomes const again here.
        return const_cast<ShortcutModel *>(this)->entryAt(index);
    }
    // Compares addresses and returns -1 for an action that is not listed. Separators and items
    // that open a menu have no entry, so they give -1 too.
    qsizetype positionOf(const QAction *action) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].action == action)
                return qsizetype(i);
        return -1;
    }
    // The inverse of rows: -1 when the filter leaves the entry out. A position of -1 also gives
    // -1, as no row holds it, so the result of positionOf() can be passed straight in.
    int rowOf(qsizetype position) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == position)
                return int(i);
        return -1;
    }
    // Repaints the entry's row if it is listed. The filter is not run again, so an item stays
    // where it is even when its new shortcut no longer matches the typed text.
    void entryChanged(qsizetype position)
    {
        const int row = rowOf(position);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }

    static QString stateText(const Row &row)
    {
        // "changed" compares with the default, not with what the action has now, and order counts:
        // F2 and F3 swapped is a change. For a deleted item that is the only state left to tell.
        QStringList states;
        if (row.pending != row.defaults)
            states << tr("changed", "a shortcut that differs from the program's default");
        if (const QAction *action = row.action) {
            // Qt disables every hidden action, so for a hidden item only "hidden" is known.
            if (!action->isVisible())
                states << tr("hidden", "an item its menu does not show");
            else if (!action->isEnabled())
                states << tr("disabled", "an item that cannot be chosen now");
        }
        return states.join(QStringLiteral(", "));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table's cells have no children, but a tree view asks; answering with the row count
        // there would make it nest the whole list under each row.
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = entryAt(index);
        if (!row)
            return {};
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            switch (column) {
            case PathColumn:
                return row->path;
            case ShortcutColumn:
                return row->pending.isEmpty() ? QString() : shown(row->pending.value(0));
            case AlternateColumn:
                // Everything past the first sequence goes here, though the fields below edit just
                // two. With F5, Ctrl+R and Ctrl+F5 pending, the shortcut column shows F5 and this
                // one "Ctrl+R; Ctrl+F5".
                return row->pending.size() < 2 ? QString() : shownList(row->pending.mid(1));
            case DefaultColumn:
                return shownList(row->defaults);
            case StateColumn:
                return stateText(*row);
            }
            return {};
        case Qt::DecorationRole:
            return column == PathColumn && row->action ? row->action->icon() : QVariant();
        // The path cell speaks for the whole row, for example the path, then "Ctrl+S, changed".
        // describeMatch() takes its text from here too, so both readings stay the same.
        case Qt::AccessibleTextRole:
            if (column == PathColumn) {
                QStringList parts{row->path};
                parts << (row->pending.isEmpty() ? tr("no shortcut") : shownList(row->pending));
                if (const QString state = stateText(*row); !state.isEmpty())
                    parts << state;
                return parts.join(QStringLiteral(", "));
            }
            return {};
        // Greys the text of an item that cannot be chosen now. This is done by colour because
        // flags() keeps the row itself enabled.
        case Qt::ForegroundRole:
            if (row->action && !row->action->isEnabled())
                return QPalette().brush(QPalette::Disabled, QPalette::Text);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case PathColumn:
            return tr("Item");
        case ShortcutColumn:
            return tr("Shortcut");
        case AlternateColumn:
            return tr("Alternate");
        case DefaultColumn:
            return tr("Default");
        case StateColumn:
            return tr("State");
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Enabled whatever the action's own state, so that the shortcuts of disabled and hidden
        // items can be selected and edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    void retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }
};

// One proposed change that clashes with other holders, waiting for the user.
struct Conflict {
    // This and the positions in others index the model's entries, so a conflict must not outlive
    // them: reload() drops it before it reads the items anew.
    qsizetype position;                   // the entry that would get the shortcuts
    QList<QKeySequence> shortcuts;        // what it would get
    std::vector<qsizetype> others;        // entries that would lose a sequence
    QString message;
    QPointer<QWidget> returnTo;           // where the focus was (or was going) before
};

// The editor's widgets and its logic. The widget pointers are set in the ShortcutEditor
// constructor and owned by Qt's parent tree, so nothing here deletes them. The bar is not owned
// and may go first, hence the QPointer.
class ShortcutEditorPrivate {
    Q_DECLARE_TR_FUNCTIONS(zembra::ShortcutEditor)

public:
    ShortcutEditor *q;
    QPointer<MenuBar> bar;
    ShortcutModel *model;
    QLabel *filterLabel;
    QLineEdit *filter;
    QTreeView *list;
    QLabel *itemLabel;
    QLabel *primaryLabel;
    QLabel *alternateLabel;
    KeyCapture *primary;
    KeyCapture *alternate;
    QPushButton *clearPrimary;
    QPushButton *clearAlternate;
    QPushButton *restoreItem;
    QFrame *conflictFrame;
    QLabel *conflictText;
    QPushButton *reassign;
    QPushButton *keep;
    QLabel *warning;
    // Set exactly while a question waits for an answer. Whatever sets or clears it also shows or
    // hides conflictFrame, and the two must stay together.
    std::optional<Conflict> conflict;
    QString said; // the current match a reader in the filter line heard last

    explicit ShortcutEditorPrivate(ShortcutEditor *owner) : q(owner) {}

    Row *current()
    {
        return model->entryAt(list->currentIndex());
    }
    // The position of the current row's entry, or -1 when no row is current. Unlike the row, it
    // stays the same while the filter changes.
    qsizetype currentPosition() const
    {
        const QModelIndex index = list->currentIndex();
        return index.isValid() && size_t(index.row()) < model->rows.size()
                   ? model->rows[size_t(index.row())]
                   : -1;
    }

    // Builds one entry for each item that can carry a shortcut, with its full path. A path is put
    // together from the parent's, looked up in a map filled along the way, so the bar must list a
    // menu before its items. Menus go into the map only; separators are left out.
    std::vector<Row> readItems() const
    {
        std::vector<Row> rows;
        if (!bar)
            return rows;
        QHash<const QAction *, QString> paths;
        const QList<QAction *> items = bar->items();
        rows.reserve(size_t(items.size()));
        for (QAction *item : items) {
            const QAction *parent = bar->parentItem(item);
            QString path = withoutAccessMarks(item->text());
            if (parent) {
                // For a menu "File" holding "Export", the map has "File" by now, so the path
                // becomes "File", the separator and "Export". If Export is itself a menu, that
                // whole path is stored for its own items.
                QString full = paths.value(parent);
                full += kPathSeparator;
                full += path;
                path = std::move(full);
            }
            // canCarryShortcut(), with the head read once: menu() is a cast each time.
            if (item->menu()) {
                paths.insert(item, path);
                continue;
            }
            if (item->isSeparator())
                continue;
            // Pending starts as what the action has now, so a freshly read list has no changes to
            // apply.
            rows.push_back(Row{item, std::move(path), item->shortcuts(), defaultShortcutsOf(*item)});
        }
        return rows;
    }

    // The entry's shortcuts with `slot` (0 the shortcut, 1 the alternate) set to `keys`;
    // sequences past the second stay as they are.
    static QList<QKeySequence> withSlot(const QList<QKeySequence> &now, int slot, const QKeySequence &keys)
    {
        // value() gives an empty sequence for a missing slot, so short lists need no check. Empty
        // and repeated sequences drop out and the rest move up: with Ctrl+S and F2, clearing slot
        // 0 leaves F2 as the shortcut, and setting slot 1 to Ctrl+S leaves Ctrl+S alone.
        QKeySequence first = now.value(0);
        QKeySequence second = now.value(1);
        (slot == 0 ? first : second) = keys;
        QList<QKeySequence> result;
        for (const QKeySequence &sequence : {first, second})
            if (!sequence.isEmpty() && !result.contains(sequence))
                result << sequence;
        for (const QKeySequence &sequence : now.mid(2))
            if (!result.contains(sequence))
                result << sequence;
        return result;
    }

    // Proposes `shortcuts` for the entry at `position`. Without a clash they are pending at
    // once; with one the conflict is shown and waits. Returns whether they were taken.
    bool propose(qsizetype position, const QList<QKeySequence> &proposed)
    {
        // A newer proposal replaces a question still open; its shortcuts were not pending yet, so
        // nothing needs undoing.
        dropConflict();
        // Each sequence once, none empty, as an action keeps them.
        QList<QKeySequence> shortcuts;
        for (const QKeySequence &sequence : proposed)
            if (!sequence.isEmpty() && !shortcuts.contains(sequence))
                shortcuts << sequence;
        Row &row = model->entries[size_t(position)];
        // Only sequences new to the entry are checked. With Ctrl+S pending and Ctrl+S and F2
        // proposed, just F2 can clash or warn; removing or reordering sequences raises no
        // question.
        QList<QKeySequence> added;
        for (const QKeySequence &sequence : shortcuts)
            if (!row.pending.contains(sequence))
                added << sequence;

        // The focus is noted now, before the Reassign button takes it below; resolve() uses it to
        // bring the user back.
        Conflict found{position, shortcuts, {}, {}, QApplication::focusWidget()};
        QStringList clashes;
        for (const QKeySequence &sequence : std::as_const(added)) {
            for (size_t i = 0; i < model->entries.size(); ++i) {
                // An item removed from the bar meanwhile holds nothing any more.
                if (qsizetype(i) == position || !model->entries[i].action)
                    continue;
                // Compares with what the others have pending, not with their actions, so a
                // shortcut freed earlier in the editor can be given away before anything is
                // applied.
                for (const QKeySequence &held : model->entries[i].pending) {
                    if (detail::clashes(sequence, held)) {
                        // An entry that clashes over two sequences is listed once as a loser,
                        // while the message names both clashes.
                        if (std::find(found.others.begin(), found.others.end(), qsizetype(i)) ==
                            found.others.end())
                            found.others.push_back(qsizetype(i));
                        clashes << tr("%1 is already the shortcut of %2.")
                                       .arg(shown(sequence), model->entries[i].path);
                        // One clash per sequence and entry is enough for the message; resolve()
                        // goes through all of the entry's sequences again.
                        break;
                    }
                }
            }
            // The search belongs to no entry, so it adds to the message but not to others.
            if (bar && detail::clashes(sequence, bar->searchShortcut())) {
                clashes << tr("%1 opens the search for menu items; given to this item, it no "
                              "longer will.")
                               .arg(shown(sequence));
            }
        }
        // Warnings do not stop the proposal: the shortcuts are taken or asked about as usual, and
        // the reasons are shown beside them. With no warning this clears the one left from before.
        QStringList warnings;
        for (const QKeySequence &sequence : std::as_const(added))
            if (const QString reason = undeliverableReason(sequence); !reason.isEmpty())
                warnings << reason;
        showWarning(warnings.join(u' '));

        if (clashes.isEmpty()) {
            setPending(position, shortcuts);
            if (!warnings.isEmpty())
                announce(q, warnings.join(u' '));
            return true;
        }
        found.message = clashes.join(u' ');
        conflict = std::move(found);
        conflictText->setText(conflict->message + u' ' +
                              tr("Reassign it to %1, or keep the old shortcut?").arg(row.path));
        // The focus goes to Reassign next, and a reader landing on either button should hear the
        // question, not just the button's name.
        reassign->setAccessibleDescription(conflictText->text());
        keep->setAccessibleDescription(conflictText->text());
        // Shown before the focus moves, since a hidden button cannot take it.
        conflictFrame->show();
        // Shown in the fields until the user chooses.
        showFields(shortcuts);
        reassign->setFocus(Qt::OtherFocusReason);
        announce(q, tr("Conflict: %1").arg(conflictText->text()) +
                        (warnings.isEmpty() ? QString() : u' ' + warnings.join(u' ')));
        return false;
    }

    // Answers the open question: with give the entry gets the proposed shortcuts and the others
    // lose what clashes, without it everything pending stays. Does nothing when no question is
    // open.
    void resolve(bool give)
    {
        if (!conflict)
            return;
        // Taken out and cleared before anything changes, because setPending() emits pendingChanged
        // and a listener asking hasPendingConflict() then should already hear no.
        Conflict chosen = std::move(*conflict);
        conflict.reset();
        conflictFrame->hide();
        // Back where the user was: the field pressed in, or where Tab was taking them.
        QWidget *back = chosen.returnTo && q->isAncestorOf(chosen.returnTo) &&
                                chosen.returnTo->isEnabled()
                            ? chosen.returnTo.data()
                            : primary;
        if (give) {
            for (const qsizetype other : chosen.others) {
                Row &row = model->entries[size_t(other)];
                QList<QKeySequence> left;
                for (const QKeySequence &held : std::as_const(row.pending)) {
                    // Only the clashing sequences go: if Ctrl+S is given away by an item with
                    // Ctrl+S and F2, it keeps F2, which thereby becomes its first shortcut.
                    bool lost = false;
                    for (const QKeySequence &sequence : std::as_const(chosen.shortcuts))
                        lost = lost || clashes(sequence, held);
                    if (!lost)
                        left << held;
                }
                // The losers are changed before the winner, so that no pendingChanged signal shows
                // the same shortcut pending for both.
                setPending(other, left);
            }
            setPending(chosen.position, chosen.shortcuts);
            QStringList losers;
            for (const qsizetype other : chosen.others)
                losers << model->entries[size_t(other)].path;
            // There are no losers when the only clash was with the search shortcut.
            announce(q, losers.isEmpty()
                            ? tr("Reassigned.")
                            : tr("Reassigned; taken from %1.").arg(losers.join(QStringLiteral("; "))));
        } else {
            // The fields still show the refused proposal; this puts the pending shortcuts back.
            showCurrent();
            announce(q, tr("Kept the old shortcut."));
        }
        back->setFocus(Qt::OtherFocusReason);
    }

    // Discards an open question without an answer: what is pending stays, the focus is not moved
    // and nothing is announced.
    void dropConflict()
    {
        if (conflict) {
            conflict.reset();
            conflictFrame->hide();
        }
    }

    void setPending(qsizetype position, const QList<QKeySequence> &shortcuts)
    {
        Row &row = model->entries[size_t(position)];
        // Even without a change the fields must be redrawn, as they may show the keys just
        // pressed. With Ctrl+S pending, recording Ctrl+S as the alternate comes out as Ctrl+S
        // alone again, and the alternate field has to go back to empty.
        if (row.pending == shortcuts)
            return showCurrentIf(position);
        row.setPending(shortcuts);
        model->entryChanged(position);
        showCurrentIf(position);
        // Emitted last, when the row and the fields already show the new shortcuts.
        emit q->pendingChanged();
    }

    void showCurrentIf(qsizetype position)
    {
        // Entries other than the current one can change too, such as the losers in resolve(); the
        // fields are not theirs.
        if (position == currentPosition())
            showCurrent();
    }

    void showFields(const QList<QKeySequence> &shortcuts)
    {
        // A missing slot shows as empty. setSequence() does not report back, so filling the fields
        // cannot start another proposal.
        primary->setSequence(shortcuts.value(0));
        alternate->setSequence(shortcuts.value(1));
    }

    void showWarning(const QString &text)
    {
        warning->setText(text);
        warning->setVisible(!text.isEmpty());
    }

    // The current match and its place, as the filter line's description: readers say it
    // when the line takes the focus, and it is announced as typing changes it, as the
    // search popup does.
    void describeMatch()
    {
        const QModelIndex current = list->currentIndex();
        const QString where =
            current.isValid()
                ? tr("%1; %2 of %3", "the current item and its place in the list")
                      .arg(current.siblingAtColumn(PathColumn).data(Qt::AccessibleTextRole).toString())
                      .arg(current.row() + 1)
                      .arg(model->rowCount())
                : tr("No item matches");
        filter->setAccessibleDescription(where);
        // Announced only when the text differs from the last one, so refreshing the same row is
        // silent. For the third of twelve rows it ends in "3 of 12".
        if (filter->hasFocus() && where != said)
            announce(q, where);
        // Remembered even when not announced, since a reader picks it up as the description once
        // the line gets the focus.
        said = where;
    }

    // The fields and their descriptions for the current row.
    void showCurrent()
    {
        // Comes first because the match has to be described even when there is none and the method
        // returns early.
        describeMatch();
        const Row *row = current();
        const bool have = row != nullptr;
        // The list type is spelled out because the fields and the buttons are of different
        // classes, from which no common type could be deduced.
        for (QWidget *widget : std::initializer_list<QWidget *>{primary, alternate, clearPrimary,
                                                                clearAlternate, restoreItem})
            widget->setEnabled(have);
        if (!row) {
            itemLabel->setText(tr("No item chosen"));
            showFields({});
            primary->setAccessibleDescription(QString());
            alternate->setAccessibleDescription(QString());
            return;
        }
        itemLabel->setText(row->path);
        showFields(row->pending);
        const auto describe = [&](const QKeySequence &now) {
            return tr("For %1. Press the keys of the new shortcut; Tab moves on, Escape keeps %2.")
                .arg(row->path, now.isEmpty() ? tr("none", "no shortcut") : shown(now));
        };
        primary->setAccessibleDescription(describe(row->pending.value(0)));
        alternate->setAccessibleDescription(describe(row->pending.value(1)));
    }

    // Where a recorded sequence enters, with slot 0 for the shortcut and 1 for the alternate. The
    // clear buttons come here too, with an empty sequence, which withSlot() drops.
    void captured(int slot, const QKeySequence &keys)
    {
        const qsizetype position = currentPosition();
        if (position < 0)
            return;
        propose(position, withSlot(model->entries[size_t(position)].pending, slot, keys));
    }

    // Sets every fixed text, at construction and at each change of language, so all widgets must
    // exist before the first call. The letters marked with & differ from each other and from the
    // one in the dialog's Restore Defaults button; a new one should too.
    void retranslate()
    {
        filterLabel->setText(tr("&Find:"));
        filter->setPlaceholderText(tr("Type to find an item or a shortcut"));
        filter->setAccessibleName(tr("Find an item or a shortcut"));
        list->setAccessibleName(tr("Menu items and their shortcuts"));
        primaryLabel->setText(tr("&Shortcut:"));
        alternateLabel->setText(tr("A&lternate:"));
        primary->setAccessibleName(tr("Shortcut"));
        alternate->setAccessibleName(tr("Alternate shortcut"));
        clearPrimary->setText(tr("&Clear"));
        // Both buttons are labelled alike on screen, so a reader needs a name that tells which
        // field is cleared.
        clearPrimary->setAccessibleName(tr("Clear the shortcut"));
        clearAlternate->setText(tr("Cl&ear"));
        clearAlternate->setAccessibleName(tr("Clear the alternate shortcut"));
        restoreItem->setText(tr("Restore &Default"));
        restoreItem->setAccessibleName(tr("Restore this item's default shortcuts"));
        reassign->setText(tr("&Reassign"));
        keep->setText(tr("&Keep Old"));
        primary->retranslate();
        alternate->retranslate();
        model->retranslate();
        // The item label, the match and the fields' descriptions hold translated text as well and
        // are made anew here.
        showCurrent();
    }
};

} // namespace detail

using detail::Row;

ShortcutEditor::ShortcutEditor(MenuBar &bar, QWidget *parent)
    : QWidget(parent), d(std::make_unique<detail::ShortcutEditorPrivate>(this))
{
    // Must come before the first tr() below, or the texts would start untranslated.
    detail::installTranslation();
    d->bar = &bar;
    d->model = new detail::ShortcutModel(this);

    d->filterLabel = new QLabel(this);
    d->filter = new QLineEdit(this);
    d->filter->setObjectName(QStringLiteral("zembraShortcutFilter"));
    d->filter->setClearButtonEnabled(true);
    d->filterLabel->setBuddy(d->filter);
    d->filter->installEventFilter(this);

    d->list = new detail::ItemList(this);
    d->list->setObjectName(QStringLiteral("zembraShortcutList"));
    // Setting the model creates the selection model that is connected to further down, so it
    // cannot move below that.
    d->list->setModel(d->model);
    d->list->setRootIsDecorated(false);
    d->list->setItemsExpandable(false);
    // Equal rows let the view lay out 10,000 of them without asking each for its size.
    d->list->setUniformRowHeights(true);
    d->list->setAllColumnsShowFocus(true);
    d->list->setSelectionMode(QAbstractItemView::SingleSelection);
    d->list->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cuts long paths in the middle, so that the menu at the start and the item at the end stay
    // readable.
    d->list->setTextElideMode(Qt::ElideMiddle);
    d->list->installEventFilter(this);
    QHeaderView *header = d->list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(detail::PathColumn, QHeaderView::Stretch);
    // Widths follow the font: at 7 pixels a character, 16 characters make 112 pixels and 22 make
    // 154. The path column takes what is left.
    const int unit = fontMetrics().averageCharWidth();
    header->resizeSection(detail::ShortcutColumn, unit * 16);
    header->resizeSection(detail::AlternateColumn, unit * 16);
    // Room for a shortcut and its alternate, as the default shows both.
    header->resizeSection(detail::DefaultColumn, unit * 22);
    header->resizeSection(detail::StateColumn, unit * 16);

    d->itemLabel = new QLabel(this);
    // Item texts come from the program and may contain "<"; a label left to guess could take them
    // for markup.
    d->itemLabel->setTextFormat(Qt::PlainText);
    d->itemLabel->setWordWrap(true);
    d->primaryLabel = new QLabel(this);
    d->alternateLabel = new QLabel(this);
    d->primary = new detail::KeyCapture(this);
    d->primary->setObjectName(QStringLiteral("zembraShortcutPrimary"));
    d->alternate = new detail::KeyCapture(this);
    d->alternate->setObjectName(QStringLiteral("zembraShortcutAlternate"));
    d->primaryLabel->setBuddy(d->primary);
    d->alternateLabel->setBuddy(d->alternate);
    d->clearPrimary = new QPushButton(this);
    d->clearPrimary->setObjectName(QStringLiteral("zembraShortcutClearPrimary"));
    d->clearAlternate = new QPushButton(this);
    d->clearAlternate->setObjectName(QStringLiteral("zembraShortcutClearAlternate"));
    d->restoreItem = new QPushButton(this);
    d->restoreItem->setObjectName(QStringLiteral("zembraShortcutRestoreItem"));
    // Enter on a focused button presses it, as Space does, in a dialog or elsewhere: never
    // the dialog's OK behind it.
    for (QPushButton *button : {d->clearPrimary, d->clearAlternate, d->restoreItem})
        button->setAutoDefault(true);

    d->conflictFrame = new QFrame(this);
    d->conflictFrame->setObjectName(QStringLiteral("zembraShortcutConflict"));
    d->conflictFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // The text and both buttons are children of the frame, so showing or hiding the frame is
    // enough for all three.
    d->conflictText = new QLabel(d->conflictFrame);
    d->conflictText->setTextFormat(Qt::PlainText);
    d->conflictText->setWordWrap(true);
    d->reassign = new QPushButton(d->conflictFrame);
    d->reassign->setObjectName(QStringLiteral("zembraShortcutReassign"));
    d->keep = new QPushButton(d->conflictFrame);
    d->keep->setObjectName(QStringLiteral("zembraShortcutKeep"));
    for (QPushButton *button : {d->reassign, d->keep}) {
        button->setAutoDefault(true);
        // For Escape, which eventFilter() turns into keeping the old shortcut.
        button->installEventFilter(this);
    }
    auto *conflictLayout = new QHBoxLayout(d->conflictFrame);
    conflictLayout->addWidget(d->conflictText, 1);
    conflictLayout->addWidget(d->reassign);
    conflictLayout->addWidget(d->keep);
    d->conflictFrame->hide();

    d->warning = new QLabel(this);
    d->warning->setObjectName(QStringLiteral("zembraShortcutWarning"));
    d->warning->setTextFormat(Qt::PlainText);
    d->warning->setWordWrap(true);
    d->warning->hide();

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(d->filterLabel);
    filterRow->addWidget(d->filter, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(d->itemLabel, 0, 0, 1, 3);
    fields->addWidget(d->primaryLabel, 1, 0);
    fields->addWidget(d->primary, 1, 1);
    fields->addWidget(d->clearPrimary, 1, 2);
    fields->addWidget(d->alternateLabel, 2, 0);
    fields->addWidget(d->alternate, 2, 1);
    fields->addWidget(d->clearAlternate, 2, 2);
    fields->addWidget(d->restoreItem, 3, 1, 1, 2, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filterRow);
    layout->addWidget(d->list, 1);
    layout->addLayout(fields);
    layout->addWidget(d->conflictFrame);
    layout->addWidget(d->warning);
    // Filter, list, the fields with their buttons, then the conflict's choices.
    setTabOrder(d->filter, d->list);
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(d->list, d->primary);
    setTabOrder(d->primary, d->clearPrimary);
    setTabOrder(d->clearPrimary, d->alternate);
    setTabOrder(d->alternate, d->clearAlternate);
    setTabOrder(d->clearAlternate, d->restoreItem);
    setTabOrder(d->restoreItem, d->reassign);
    setTabOrder(d->reassign, d->keep);
    // Giving the editor the focus puts it in the filter line, which the dialog relies on when it
    // opens.
    setFocusProxy(d->filter);

    d->primary->onCaptured = [this](const QKeySequence &keys) { d->captured(0, keys); };
    d->alternate->onCaptured = [this](const QKeySequence &keys) { d->captured(1, keys); };
    connect(d->clearPrimary, &QPushButton::clicked, this, [this] { d->captured(0, {}); });
    connect(d->clearAlternate, &QPushButton::clicked, this, [this] { d->captured(1, {}); });
    // Goes through the same proposal as recorded keys, so a default that another item now holds
    // raises the conflict question.
    connect(d->restoreItem, &QPushButton::clicked, this, [this] {
        if (const Row *row = d->current())
            restoreDefault(row->action);
    });
    connect(d->reassign, &QPushButton::clicked, this, [this] { d->resolve(true); });
    connect(d->keep, &QPushButton::clicked, this, [this] { d->resolve(false); });
    connect(d->filter, &QLineEdit::textChanged, this, &ShortcutEditor::setFilter);
    // The view keeps its selection model through every reset of the model.
    connect(d->list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // A question and a warning belong to the item they arose for, so moving to another item
        // drops both before the fields are filled again.
        d->dropConflict();
        d->showWarning(QString());
        d->showCurrent();
    });

    // The texts come first and the items second: until reload() runs, the model is empty and the
    // fields show that no item is chosen.
    d->retranslate();
    reload();
}

// Defined here, where ShortcutEditorPrivate is a complete type, as the unique_ptr needs to delete
// it.
ShortcutEditor::~ShortcutEditor() = default;

// Reads the items from the bar again and discards every pending change. The filter text is kept
// and applied to the new entries. The reset leaves no current item, so the list starts at its
// first row.
void ShortcutEditor::reload()
{
    d->dropConflict();
    d->showWarning(QString());
    d->model->reset(d->readItems());
    setFilter(d->filter->text());
}

// Writes the pending shortcuts of all entries, including those the filter hides, and skips deleted
// items. A conflict still open counts as not agreed to, so its proposal is left out.
void ShortcutEditor::apply()
{
    d->dropConflict();
    for (const Row &row : d->model->entries)
        if (row.action)
            detail::changeShortcuts(*row.action, row.pending);
    // The defaults of the items changed just now are recorded: the rows follow.
    for (Row &row : d->model->entries)
        if (row.action)
            row.defaults = detail::defaultShortcutsOf(*row.action);
}

// Compares with what the actions have now, not with the defaults: right after apply() this is
// false, though a row may still say "changed".
bool ShortcutEditor::hasChanges() const
{
    for (const Row &row : d->model->entries)
        if (row.action && row.action->shortcuts() != row.pending)
            return true;
    return false;
}

// An empty list means either that the item has no shortcut pending or that it is not listed.
QList<QKeySequence> ShortcutEditor::pendingShortcuts(const QAction *item) const
{
    const qsizetype position = item ? d->model->positionOf(item) : -1;
    return position < 0 ? QList<QKeySequence>() : d->model->entries[size_t(position)].pending;
}

// False both for an item that is not listed and for a proposal that now waits as a conflict;
// hasPendingConflict() tells the two apart.
bool ShortcutEditor::setPendingShortcuts(const QAction *item, const QList<QKeySequence> &shortcuts)
{
    const qsizetype position = item ? d->model->positionOf(item) : -1;
    return position >= 0 && d->propose(position, shortcuts);
}

void ShortcutEditor::restoreDefault(const QAction *item)
{
    const qsizetype position = item ? d->model->positionOf(item) : -1;
    if (position < 0)
        return;
    d->propose(position, d->model->entries[size_t(position)].defaults);
}

// Sets all rows together without propose(), so no conflict question comes up on the way. As with
// other edits, the actions themselves wait for apply().
void ShortcutEditor::restoreAllDefaults()
{
    d->dropConflict();
    d->showWarning(QString());
    bool changed = false;
    for (Row &row : d->model->entries) {
        if (row.pending != row.defaults) {
            // The row's own method, not the editor's, which would look up the row and emit
            // pendingChanged each time; it still marks the filter's cached forms as old.
            row.setPending(row.defaults);
            changed = true;
        }
    }
    // One notice for every row: one each would look each row up in the filtered list.
    if (changed) {
        // A filter without matches leaves no rows, and then there is no valid index to report.
        if (const int rows = d->model->rowCount(); rows > 0)
            emit d->model->dataChanged(d->model->index(0, 0),
                                       d->model->index(rows - 1, detail::ColumnCount - 1));
        d->showCurrent();
        emit pendingChanged();
    }
    detail::announce(this, tr("Every item has its default shortcuts again."));
}

void ShortcutEditor::setFilter(const QString &text)
{
    // Called from code, this only sets the line's text and lets the signal call back; the second
    // time the texts are equal and the filtering runs, once.
    if (d->filter->text() != text) {
        d->filter->setText(text); // comes back here through textChanged
        return;
    }
    // Must be read before the filter resets the model, after which the list has no current row.
    const QAction *was = currentItem();
    d->model->filter(text);
    // Typing starts from the best match; an empty filter keeps the item the user was on.
    int row = 0;
    // max() covers an item that is not found: -1 becomes the first row.
    if (text.trimmed().isEmpty() && was)
        row = std::max(0, d->model->rowOf(d->model->positionOf(was)));
    // Setting the index after the reset fires currentChanged, which fills the fields. With no rows
    // nothing fires, so the fields are emptied by hand.
    if (d->model->rowCount() > 0)
        d->list->setCurrentIndex(d->model->index(row, 0));
    else
        d->showCurrent();
}

// In the order shown, filter applied. An item deleted since the last reload appears as null.
QList<QAction *> ShortcutEditor::listedItems() const
{
    QList<QAction *> listed;
    for (const qsizetype position : d->model->rows)
        listed << d->model->entries[size_t(position)].action.data();
    return listed;
}

void ShortcutEditor::setCurrentItem(const QAction *item)
{
    // An item the filter leaves out has no row; the current one then stays.
    const int row = d->model->rowOf(d->model->positionOf(item));
    if (row >= 0)
        d->list->setCurrentIndex(d->model->index(row, 0));
}

QAction *ShortcutEditor::currentItem() const
{
    const Row *row = d->current();
    return row ? row->action.data() : nullptr;
}

bool ShortcutEditor::hasPendingConflict() const
{
    return d->conflict.has_value();
}

void ShortcutEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

// Watches the filter, the list and the two conflict buttons. Returning true ends the key there, so
// neither the widget nor the dialog behind it sees it.
bool ShortcutEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter together with a modifier is not meant here and takes its usual way.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           key->modifiers() == Qt::NoModifier;
        if (watched == d->filter || watched == d->list) {
            // Enter after finding an item goes on to its shortcut rather than ending the
            // dialog by reflex; OK is Enter from the fields.
            if (enter && d->current()) {
                d->primary->setFocus(Qt::OtherFocusReason);
                return true;
            }
            // Only the filter line's keys are looked at; the list gets 0, which matches no case,
            // because it handles its own arrows.
            switch (watched == d->filter ? key->key() : 0) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Moves through the list while the focus and the typing stay in the filter line.
                // The list's own pass through this filter lets the key by, so it is not sent round
                // in a loop.
                QCoreApplication::sendEvent(d->list, key);
                return true;
            default:
                break;
            }
        } else if ((watched == d->reassign || watched == d->keep) && d->conflict &&
                   key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Escape answers the question with no. Without the return below it would go on and
            // close the dialog.
            d->resolve(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ShortcutsDialog --------------------------------------------------------------------

ShortcutsDialog::ShortcutsDialog(MenuBar &bar, QWidget *parent)
    : QDialog(parent), m_editor(new ShortcutEditor(bar, this))
{
    setObjectName(QStringLiteral("zembraShortcutsDialog"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                             QDialogButtonBox::RestoreDefaults,
                                         this);
    // The name is how retranslate() finds the box again, so both places must use the same one.
    buttons->setObjectName(QStringLiteral("zembraShortcutsButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ShortcutsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ShortcutsDialog::reject);
    // Changes only what is pending; OK is still needed to write it to the actions.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, m_editor,
            &ShortcutEditor::restoreAllDefaults);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    layout->addWidget(buttons);
    const int unit = fontMetrics().averageCharWidth();
    // About 110 characters by 32 lines of the font in use: with 7 by 16 pixels, 770 by 512.
    resize(unit * 110, fontMetrics().height() * 32);
    retranslate();
    m_editor->setFocus();
}

ShortcutsDialog::~ShortcutsDialog() = default;

ShortcutEditor *ShortcutsDialog::editor() const
{
    return m_editor;
}

void ShortcutsDialog::accept()
{
    // Applied before the dialog closes, so code that waits for accepted() finds the actions
    // already changed.
    m_editor->apply();
    QDialog::accept();
}

void ShortcutsDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ShortcutsDialog::retranslate()
{
    setWindowTitle(tr("Configure Shortcuts"));
    // Looked up by name, as the box is not kept in a member. The three texts are set here so that
    // they follow the editor's translation rather than Qt's own.
    if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("zembraShortcutsButtons"))) {
        buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
        buttons->button(QDialogButtonBox::RestoreDefaults)->setText(tr("Res&tore Defaults"));
    }
}

} // namespace zembra
