// The component's items, each held once together with its Qt objects.
#pragma once

#include "zembra/zembra.h"

#include <QHash>
#include <QKeyCombination>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace zembra::detail {

// Invariants, asserted in debug builds after every change:
// - items are numbered 1..count(); item i has an action for as long as the model lives;
// - an item's parent has a smaller index, and is 0 (the bar) or an item that is not a
//   separator; an item has a submenu exactly when some later item names it as parent,
//   and then its action's menu() is that submenu;
// - the key index holds exactly the non-empty keys, each once, mapped to its item.
// What the user can change (check mark, and through action() the caption, shortcut,
// enabled and visible state) lives in the action alone and is read from there. The one
// exception: Qt disables a hidden action, so for a hidden item the enabled state it had
// while last shown (or was added with) is kept beside it.
class ItemModel {
public:
    // Actions are created as children of `owner`; submenus as children of `bar`, in the
    // font that `font` gives; `chosen` is called with the index of a triggered item.
    ItemModel(QWidget *owner, QMenuBar *bar, std::function<QFont()> font,
              std::function<void(qint32)> chosen);
    ~ItemModel();
    ItemModel(const ItemModel &) = delete;
    ItemModel &operator=(const ItemModel &) = delete;

    // Validates everything first, then builds the Qt objects, then attaches them: a
    // rejected or failing call changes nothing. Returns the new index.
    qint32 add(const ItemDescription &item);

    qint32 count() const { return qint32(m_items.size()); }
    // All of these throw ZembraError(OutOfRange) for an index outside 1..count().
    ItemDescription item(qint32 index) const;
    QString caption(qint32 index) const;
    QString key(qint32 index) const;
    QAction *action(qint32 index) const;
    QMenu *submenu(qint32 index) const;
    bool isSeparator(qint32 index) const;

    qint32 indexOf(const QAction *action) const;
    // The enabled, visible item whose shortcut is `pressed`, or 0.
    qint32 shortcutOwner(QKeyCombination pressed) const;

private:
    struct Item {
        QString key;
        int style;
        Picture picture;
        qint32 parentIndex;           // 0 for the bar
        QPointer<QAction> action;     // owned by the component
        QPointer<QMenu> submenu;      // owned by the bar; set by the first child
        bool enabledWhenShown;        // what isEnabled() gives while the item is visible
    };

    const Item &at(qint32 index) const;
    qint32 resolveParent(const Variant &parent) const;
    // Throws for anything Add must refuse; returns the parent's index, 0 for the bar.
    qint32 validate(const ItemDescription &item) const;
    // Asserts, in debug builds, the invariants that adding item `index` could break.
    void checkInvariants(qint32 index) const;

    QWidget *m_owner;
    QPointer<QMenuBar> m_bar;
    std::function<QFont()> m_font;
    std::function<void(qint32)> m_chosen;
    std::vector<Item> m_items;
    QHash<QString, qint32> m_indexByKey;
    QHash<const QAction *, qint32> m_indexByAction;
};

} // namespace zembra::detail
