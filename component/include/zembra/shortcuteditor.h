/**
 * @file shortcuteditor.h
 * @brief Shortcuts the user can change: an editor widget and a dialog for the items of a
 *        zembra::MenuBar, saved and restored with MenuBar::saveShortcuts() and
 *        MenuBar::restoreShortcuts().
 */
#pragma once

#include "zembra/zembra_export.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <memory>

class QAction;

namespace zembra {

class MenuBar;

namespace detail {
class ShortcutEditorPrivate;
}

/**
 * @brief The shortcuts the program gave `item`: what it held before zembra first changed
 *        them.
 *
 * zembra keeps an item's defaults beside its action the first time MenuBar::restoreShortcuts()
 * or ShortcutEditor::apply() changes its shortcuts; until then the item's current
 * shortcuts are its defaults. So a program gives every item its shortcuts before it
 * restores the user's. A program that changes an item's shortcuts through its action
 * later changes what the item holds now, not its default.
 */
ZEMBRA_EXPORT QList<QKeySequence> defaultShortcuts(const QAction &item);

/**
 * @brief A widget that lists every item of a MenuBar that can carry a shortcut and lets
 *        the user change its shortcuts by pressing the keys.
 *
 * The list holds every item that is neither a separator nor a submenu head, in menu order,
 * each shown as its path ("File ▸ Recent Files ▸ notes.txt", as the search popup shows it)
 * with its icon, its shortcut, its alternate shortcut, its default and its state: changed
 * (from the default), disabled, hidden. Disabled and hidden items are listed too.
 *
 * - The filter line ranks the paths as the search popup does ("brkpt" finds Debug ▸
 *   Windows ▸ BreakPoints) and also matches shortcuts: an item whose shortcut is what was
 *   typed ("ctrl+s") comes first, one whose shortcut begins with it after the paths.
 *   Up, Down, Page Up and Page Down in the filter line move in the list; Enter there or
 *   in the list goes on to the current row's shortcut field.
 * - The current row's shortcut and alternate are each a capture field: pressing keys
 *   records them (up to four combinations, a pause of a second or Enter ends the
 *   sequence); Escape while recording keeps the old sequence; Tab moves on. Shift is left
 *   out of punctuation ("Ctrl++", not "Ctrl+Shift++"), as the bar reads it. Each field has
 *   a clear button; "Restore Default" puts the row's defaults back.
 * - A new sequence that another item holds (any of its sequences, or one that begins the
 *   other) or that is the bar's search shortcut is a conflict, shown and announced at once
 *   with the other item's path. "Reassign" gives the sequence to this item and takes it
 *   from the other; "Keep Old" (or Escape) drops the new sequence. Given the search
 *   shortcut, the item wins over the search, as on the bar. A sequence the platform may not
 *   deliver (Ctrl+Alt+F1..F12 on Linux) gets a warning and is kept.
 *
 * Nothing changes on the bar until apply(): the editor works on its own copy, read when it
 * is made and by reload(). Items removed from the bar meanwhile are skipped.
 *
 * For screen readers each row's first cell is named by its path, shortcut and state
 * ("File ▸ Save, Ctrl+S, changed"); the filter line's description is the current match and
 * its place ("File ▸ Save, Ctrl+S; 1 of 2"), announced again after each key that changes
 * it; the capture fields say which item they are for and what they wait for; conflicts and
 * warnings are announced wherever the reader's focus is.
 * Every text follows the program's language. The child widgets have object names for tests
 * and style sheets: `zembraShortcutFilter`, `zembraShortcutList`, `zembraShortcutPrimary`,
 * `zembraShortcutAlternate`, `zembraShortcutClearPrimary`, `zembraShortcutClearAlternate`,
 * `zembraShortcutRestoreItem`, `zembraShortcutConflict`, `zembraShortcutReassign`,
 * `zembraShortcutKeep`, `zembraShortcutWarning`.
 */
class ZEMBRA_EXPORT ShortcutEditor : public QWidget {
    Q_OBJECT

public:
    /// Lists the items of `bar`; the bar must outlive the editor's use, and an editor whose
    /// bar is gone lists nothing and applies nothing.
    explicit ShortcutEditor(MenuBar &bar, QWidget *parent = nullptr);
    /// Drops the pending changes.
    ~ShortcutEditor() override;

    /// Reads the items and their shortcuts from the bar again, dropping pending changes.
    void reload();
    /// Gives every listed item its pending shortcuts. Only items whose shortcuts differ are
    /// touched; their defaults are recorded first (see defaultShortcuts()).
    void apply();
    /// Whether any pending shortcuts differ from what the items hold.
    bool hasChanges() const;

    /// The shortcuts `item` will get from apply(); empty for an item that is not listed.
    QList<QKeySequence> pendingShortcuts(const QAction *item) const;
    /**
     * @brief Sets the pending shortcuts of `item` as the user would, conflicts included.
     * @return `false`, changing nothing, when `item` is not listed or a conflict waits
     *         for the user's choice (then the conflict is shown as for a key press).
     */
    bool setPendingShortcuts(const QAction *item, const QList<QKeySequence> &shortcuts);
    /// Puts `item`'s defaults back as pending, with the conflict check of a key press.
    void restoreDefault(const QAction *item);
    /// Puts every item's defaults back as pending.
    void restoreAllDefaults();

    /// Filters the list as typing in the filter line does.
    void setFilter(const QString &text);
    /// The items the list shows now, in its order.
    QList<QAction *> listedItems() const;
    /// Makes `item`'s row the current one, when it is listed.
    void setCurrentItem(const QAction *item);
    /// The item of the current row, or `nullptr`.
    QAction *currentItem() const;
    /// Whether a conflict waits for Reassign or Keep Old.
    bool hasPendingConflict() const;

signals:
    /// The pending shortcuts of some item changed.
    void pendingChanged();

protected:
    /// Retranslates on a language change.
    void changeEvent(QEvent *event) override;
    /// Escape while a conflict waits keeps the old sequence.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<detail::ShortcutEditorPrivate> d;
};

/**
 * @brief A dialog around a ShortcutEditor with OK, Cancel and Restore Defaults.
 *
 * OK applies the pending changes (ShortcutEditor::apply()); Cancel, Escape outside a
 * capture and closing the window change nothing; Restore Defaults puts every item's
 * defaults back as pending, applied by OK. A program saves the result with
 * MenuBar::saveShortcuts() after exec() returns QDialog::Accepted.
 */
class ZEMBRA_EXPORT ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    /// A dialog for the items of `bar`, titled "Configure Shortcuts".
    explicit ShortcutsDialog(MenuBar &bar, QWidget *parent = nullptr);
    /// Closes the dialog; pending changes not applied are dropped.
    ~ShortcutsDialog() override;

    /// The editor inside the dialog.
    ShortcutEditor *editor() const;

    /// Applies the editor's changes and closes the dialog with QDialog::Accepted.
    void accept() override;

protected:
    /// Retranslates on a language change.
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    ShortcutEditor *m_editor;
};

} // namespace zembra
