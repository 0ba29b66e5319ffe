/*
 * Builds a menu item by item and looks items up by index, by action or by key press. add() sends a
 * description through validate(), builds a QAction, plus a QMenu for a parent's first child,
 * attaches them, and records the item in a vector and two hashes. An index is the vector position
 * plus one and is also the value stored in both hashes and in the trigger handlers, so items may
 * only be appended, never moved or erased. Lookups by index go through at(), which throws outside
 * the range, and the live state is then read from the action.
 */
#include "itemmodel.h"

#include "accessibility.h"
#include "zembra/keytable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <limits>
#include <memory>

namespace zembra::detail {

namespace {

// Integers appear bare and texts quoted, so a message tells the number 0 from the key "0".
QString describe(const Variant &value)
{
    return value.isInteger() ? QString::number(value.toInteger())
                             : QStringLiteral("\"%1\"").arg(value.toString());
}

// The shortcuts an item's action answers to: the key itself, and for Enter the keypad's
// Enter as well, which Qt reports as a key of its own.
QList<QKeySequence> shortcutsFor(int shift, int keyCode)
{
    QList<QKeySequence> sequences;
    // The plain key goes in first because item() reads only the first shortcut back. If
    // shortcutFor() yields nothing, the list stays empty and the action gets no shortcut.
    if (const auto combination = shortcutFor(shift, keyCode)) {
        sequences << QKeySequence(*combination);
        if (combination->key() == Qt::Key_Return)
            sequences << QKeySequence(QKeyCombination(combination->keyboardModifiers(),
                                                      Qt::Key_Enter));
    }
    return sequences;
}

} // namespace

// Both callbacks must hold a callable, as invoking an empty std::function throws. The font
// callback runs inside add() each time a submenu is made; the other runs whenever an item
// triggers.
ItemModel::ItemModel(QWidget *owner, QMenuBar *bar, std::function<QFont()> font,
                     std::function<void(qint32)> chosen)
    : m_owner(owner), m_bar(bar), m_font(std::move(font)), m_chosen(std::move(chosen))
{
}

ItemModel::~ItemModel()
{
    // The actions die with their owner, the component; the submenus with the bar.
}

const ItemModel::Item &ItemModel::at(qint32 index) const
{
    // Checked before the cast to size_t, which would turn 0 - 1 into a huge position. With three
    // items, index 3 reads m_items[2] and index 4 throws; an empty model refuses every index.
    if (index < 1 || index > count())
        throw ZembraError(Status::OutOfRange,
                          QStringLiteral("there is no item %1; items are numbered 1 to %2")
                              .arg(index)
                              .arg(count()));
    return m_items[size_t(index - 1)];
}

qint32 ItemModel::resolveParent(const Variant &parent) const
{
    // The type decides the meaning: the integer 3 is refused even if item 3 exists, while the text
    // "3" is looked up as a key.
    if (parent.isInteger()) {
        if (parent.toInteger() != 0)
            throw ZembraError(Status::InvalidArgument,
                              QStringLiteral("the parent must be 0 (a title on the menu bar) or "
                                             "the key of an earlier item, not %1")
                                  .arg(parent.toInteger()));
        return 0;
    }
    const QString parentKey = parent.toString();
    const auto found = m_indexByKey.constFind(parentKey);
    if (parentKey.isEmpty() || found == m_indexByKey.constEnd())
        throw ZembraError(Status::UnknownParent,
                          QStringLiteral("no earlier item has the key %1").arg(describe(parent)));
    if (m_items[size_t(*found - 1)].style == StyleSeparator)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("item %1 (key %2) is a separator and cannot hold items")
                              .arg(*found)
                              .arg(describe(parent)));
    return *found;
}

qint32 ItemModel::validate(const ItemDescription &item) const
{
    // The parent is resolved first, so its error is the one reported when several fields are bad.
    // Nothing is modified in this method, which lets add() call it before building anything.
    const qint32 parentIndex = resolveParent(item.parent);
    // Keys compare case-sensitively, so "File" and "file" can coexist. Items without a key are
    // exempt and may be added repeatedly.
    if (!item.key.isEmpty() && m_indexByKey.contains(item.key))
        throw ZembraError(Status::DuplicateKey,
                          QStringLiteral("the key \"%1\" is already used by item %2")
                              .arg(item.key)
                              .arg(m_indexByKey.value(item.key)));
    if (item.style < StyleNormal || item.style > StyleSeparator)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the style must be 0 to 3, not %1").arg(item.style));
    if (!qtModifiersForMask(item.shift))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the shift mask must be 0 to 7, not %1").arg(item.shift));
    if (item.keyCode != 0 && !qtKeyForVirtualKey(item.keyCode))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the key code %1 is not a key this component knows")
                              .arg(item.keyCode));
    if (item.keyCode == 0 && item.shift != 0)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the shift mask %1 needs a key code").arg(item.shift));
    if (item.checked != 0 && item.checked != 1)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("checked must be 0 or 1, not %1").arg(item.checked));
    // Keeps count() + 1 within qint32: at 2147483646 items the next index is 2147483647, the
    // largest value, and after that the call is refused.
    if (m_items.size() >= size_t(std::numeric_limits<qint32>::max()))
        throw ZembraError(Status::OutOfRange, QStringLiteral("the menu is full"));
    return parentIndex;
}

qint32 ItemModel::add(const ItemDescription &item)
{
    const qint32 parentIndex = validate(item);
    const qint32 index = count() + 1;

    // Build everything while it is still private, so a throw leaves nothing behind.
    auto action = std::make_unique<QAction>();
    // A separator's caption, shortcut and check mark are dropped here, but its key and picture are
    // still recorded below, so item() returns those.
    if (item.style == StyleSeparator) {
        action->setSeparator(true);
    } else {
        action->setText(item.caption);
        if (item.picture)
            action->setIcon(*item.picture);
        action->setShortcuts(shortcutsFor(item.shift, item.keyCode));
        if (item.style == StyleCheck) {
            action->setCheckable(true);
            action->setChecked(item.checked == 1);
        }
    }
    action->setEnabled(item.enabled);
    action->setVisible(item.visible);

    // Room first, so that attaching below cannot fail on an allocation.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() * 2 + 16);
    m_indexByAction.reserve(m_indexByAction.size() + 1);
    if (!item.key.isEmpty())
        m_indexByKey.reserve(m_indexByKey.size() + 1);

    // Taken only after the reserve above, which may move the whole vector. The later push_back
    // fits the reserved room, so this pointer stays valid through the attaching and the rollback.
    Item *parentItem = parentIndex ? &m_items[size_t(parentIndex - 1)] : nullptr;
    std::unique_ptr<QMenu> newSubmenu;
    if (parentItem && !parentItem->submenu) {
        // The first child turns its parent into a submenu head.
        // Owned by the bar, which the host window owns; by the component should the host
        // have replaced the bar.
        newSubmenu = std::make_unique<QMenu>(m_bar ? static_cast<QWidget *>(m_bar) : m_owner);
        newSubmenu->setFont(m_font());
    }

    // Attach. Qt may still throw std::bad_alloc in here; then every step taken is undone,
    // and the unique_ptrs delete the action (which leaves the menus it was added to) and
    // a submenu made for this item.
    QAction *attached = action.get();
    try {
        attached->setParent(m_owner);
        // The index is captured by value and stays right because items are never renumbered. The
        // handler also uses this model, so the model must exist for as long as the action can
        // trigger.
        QObject::connect(attached, &QAction::triggered, m_owner,
                         [this, index] { m_chosen(index); });
        QObject::connect(attached, &QAction::changed, m_owner, [this, index] {
            if (size_t(index) > m_items.size())
                return; // still being attached
            Item &changed = m_items[size_t(index - 1)];
            if (changed.action && changed.action->isVisible())
                changed.enabledWhenShown = changed.action->isEnabled();
        });
        announceToggles(attached);
        if (newSubmenu) {
            parentItem->submenu = newSubmenu.get();
            parentItem->action->setMenu(newSubmenu.get());
        }
        // If the bar has been deleted, a top-level item joins no widget but still gets its index
        // and record.
        if (parentItem)
            parentItem->submenu->addAction(attached);
        else if (m_bar)
            m_bar->addAction(attached);
        m_items.push_back(Item{item.key, item.style, item.picture, parentIndex,
                               attached, nullptr, item.enabled});
        m_indexByAction.insert(attached, index);
        if (!item.key.isEmpty())
            m_indexByKey.insert(item.key, index);
    } catch (...) {
        // Harmless if the insertions were not reached, since removing an absent key does nothing.
        // It cannot drop another item's entry either, because validate() refused keys already in
        // use.
        m_indexByKey.remove(item.key);
        m_indexByAction.remove(attached);
        // True only if push_back succeeded: when adding item 4, the size is 3 before it and 4
        // after it.
        if (m_items.size() == size_t(index))
            m_items.pop_back();
        // Set only if this call made the submenu, so a menu that already holds earlier children is
        // left alone.
        if (newSubmenu) {
            parentItem->action->setMenu(static_cast<QMenu *>(nullptr));
            parentItem->submenu = nullptr;
        }
        throw;
    }
    // From here the Qt parents own both objects; keeping the unique_ptrs armed would delete them
    // on return. This must follow the last step that can throw.
    action.release();
    newSubmenu.release();
    checkInvariants(index);
    return index;
}

ItemDescription ItemModel::item(qint32 index) const
{
    const Item &stored = at(index);
    ItemDescription description;
    // The parent is named by its key, which never changes; 0 is the bar.
    if (stored.parentIndex)
        description.parent = m_items[size_t(stored.parentIndex - 1)].key;
    description.key = stored.key;
    description.style = stored.style;
    description.picture = stored.picture;
    if (const QAction *action = stored.action) {
        description.caption = action->text();
        const QKeySequence shortcut = action->shortcut();
        if (!shortcut.isEmpty()) {
            // Only the first key of the first shortcut is reported, so an Enter item reads back as
            // the main Enter key, not the keypad's. A key without a virtual code leaves both
            // fields at their defaults.
            const QKeyCombination combination = shortcut[0];
            if (const auto code = virtualKeyForQtKey(combination.key())) {
                description.keyCode = *code;
                description.shift = maskForQtModifiers(combination.keyboardModifiers());
            }
        }
        description.checked = action->isCheckable() && action->isChecked() ? 1 : 0;
        // Asking a hidden action would give false even for an item added as enabled, so the
        // remembered value is used instead.
        description.enabled = action->isVisible() ? action->isEnabled() : stored.enabledWhenShown;
        description.visible = action->isVisible();
    }
    return description;
}

QString ItemModel::caption(qint32 index) const
{
    const Item &stored = at(index);
    return stored.action ? stored.action->text() : QString();
}

QString ItemModel::key(qint32 index) const
{
    return at(index).key;
}

QAction *ItemModel::action(qint32 index) const
{
    return at(index).action;
}

QMenu *ItemModel::submenu(qint32 index) const
{
    return at(index).submenu;
}

bool ItemModel::isSeparator(qint32 index) const
{
    return at(index).style == StyleSeparator;
}

qint32 ItemModel::indexOf(const QAction *action) const
{
    // The pointer serves only as a hash key and is not dereferenced; an action that is not in the
    // index gives 0.
    return m_indexByAction.value(action, 0);
}

qint32 ItemModel::shortcutOwner(QKeyCombination pressed) const
{
    // Scans in index order, so the lowest index wins when items share a shortcut. A disabled or
    // hidden item does not block a later one: if items 2 and 5 share keys and 2 is disabled, 5 is
    // returned.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QAction *action = m_items[i].action;
        if (!action || !action->isEnabled() || !action->isVisible())
            continue;
        // Looks at every shortcut, so the keypad's Enter finds its item too. Sequences of several
        // key presses are skipped, as one press cannot complete them.
        for (const QKeySequence &shortcut : action->shortcuts())
            if (shortcut.count() == 1 && shortcut[0] == pressed)
                return qint32(i + 1);
    }
    return 0;
}

void ItemModel::checkInvariants(qint32 index) const
{
#ifndef QT_NO_DEBUG
    // Only what the newest item can have broken, so a long menu builds in linear time.
    const Item &item = m_items[size_t(index - 1)];
    Q_ASSERT(index == count());
    Q_ASSERT(item.action && m_indexByAction.value(item.action, 0) == index);
    Q_ASSERT(item.parentIndex >= 0 && item.parentIndex < index);
    // A submenu comes only with a first child, and no item can yet name the newest one as its
    // parent.
    Q_ASSERT(!item.submenu);
    if (item.parentIndex) {
        const Item &parent = m_items[size_t(item.parentIndex - 1)];
        Q_ASSERT(parent.style != StyleSeparator);
        Q_ASSERT(parent.submenu && parent.action->menu() == parent.submenu.data());
    }
    Q_ASSERT(item.key.isEmpty() || m_indexByKey.value(item.key, 0) == index);
    // Each item has one action but perhaps no key, hence equality here and only an upper bound for
    // the keys below.
    Q_ASSERT(qsizetype(m_items.size()) == m_indexByAction.size());
    Q_ASSERT(m_indexByKey.size() <= m_indexByAction.size());
#else
    Q_UNUSED(index);
#endif
}

} // namespace zembra::detail
