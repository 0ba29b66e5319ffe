// Add when memory runs out: every allocation that Add makes (its own and Qt's) is made to
// fail in turn, and each failed Add must leave the menu exactly as it was; the Add after
// the last failure point then succeeds and the item works.
//
// The program replaces the global operator new, so it is a test program of its own.

#include "zembra/keytable.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

// -1: no failure planned; n >= 0: the allocation after n more succeed throws, once.
long allocationsBeforeFailure = -1;
// Planned failures that fell where unwinding is not clean (see below) and were passed on
// to the next allocation.
long deferredFailures = 0;
// Allocations made since the failure was planned, and those that were failed.
long allocationsSincePlanned = 0;
QSet<long> failedAllocations;

// Where an exception cannot unwind cleanly, so no allocation is failed there:
// - Qt Gui and Qt Widgets are built without exception support: an exception thrown inside
//   them runs none of their cleanups and leaves their own objects half-changed (a
//   half-built QMenu stays its parent's child, pointing at freed memory);
// - QObject::connect takes ownership of the slot object it is handed, then allocates the
//   connection; when that allocation throws, the slot object is never freed.
// No caller can undo either. Everywhere else (the component, the rest of Qt Core) the
// way back to Add must undo every step.
bool unwindsUncleanly()
{
    void *frames[128];
    const int count = backtrace(frames, 128);
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info))
            continue;
        if (info.dli_fname && (std::strstr(info.dli_fname, "libQt6Gui.so")
                               || std::strstr(info.dli_fname, "libQt6Widgets.so")))
            return true;
        if (info.dli_sname && std::strstr(info.dli_sname, "connectImpl"))
            return true;
    }
    return false;
}

bool failThisAllocation()
{
    if (allocationsBeforeFailure < 0)
        return false;
    ++allocationsSincePlanned;
    if (allocationsBeforeFailure > 0) {
        --allocationsBeforeFailure;
        return false;
    }
    if (unwindsUncleanly()) {
        ++deferredFailures;
        return false;
    }
    allocationsBeforeFailure = -1;
    failedAllocations.insert(allocationsSincePlanned);
    return true;
}

void *allocate(std::size_t size)
{
    if (failThisAllocation())
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (failThisAllocation())
        throw std::bad_alloc();
    const std::size_t align = std::size_t(alignment);
    if (void *p = std::aligned_alloc(align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void *operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return failThisAllocation() ? nullptr : std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return failThisAllocation() ? nullptr : std::malloc(size ? size : 1);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using namespace zembra;

// What a failed Add must leave as it was.
struct Snapshot {
    struct Item {
        QString key, caption;
        QAction *action;
        QMenu *opens, *submenu;
        QList<QAction *> submenuActions;
        bool operator==(const Item &) const = default;
    };
    QList<Item> items;
    QList<QAction *> barActions;
    QObjectList componentChildren, barChildren;
    bool operator==(const Snapshot &) const = default;

    // What differs, for the failure message.
    QString differenceFrom(const Snapshot &other) const
    {
        QStringList found;
        if (items.size() != other.items.size())
            found << QStringLiteral("%1 items, not %2").arg(items.size()).arg(other.items.size());
        for (qsizetype i = 0; i < qMin(items.size(), other.items.size()); ++i) {
            const Item &a = items[i], &b = other.items[i];
            if (a.key != b.key || a.caption != b.caption || a.action != b.action)
                found << QStringLiteral("item %1 is another item").arg(i + 1);
            if (a.opens != b.opens)
                found << QStringLiteral("item %1's action opens another menu").arg(i + 1);
            if (a.submenu != b.submenu)
                found << QStringLiteral("item %1 has another submenu").arg(i + 1);
            if (a.submenuActions != b.submenuActions)
                found << QStringLiteral("item %1's submenu holds other actions").arg(i + 1);
        }
        if (barActions != other.barActions)
            found << QStringLiteral("the bar holds other actions");
        if (componentChildren != other.componentChildren)
            found << QStringLiteral("the component has %1 children, not %2")
                         .arg(componentChildren.size())
                         .arg(other.componentChildren.size());
        if (barChildren != other.barChildren)
            found << QStringLiteral("the bar has %1 children, not %2")
                         .arg(barChildren.size())
                         .arg(other.barChildren.size());
        return found.join(QStringLiteral("; "));
    }

    explicit Snapshot(const testsupport::Host &host)
    {
        const MenuItemsRef items = host.items();
        for (qint32 i = 1; i <= items->Count(); ++i) {
            QMenu *submenu = host.zembra->submenu(i);
            this->items.append({items->Key(i), items->Caption(i), host.zembra->action(i),
                                host.zembra->action(i)->menu(), submenu,
                                submenu ? submenu->actions() : QList<QAction *>()});
        }
        barActions = host.zembra->menuBarWidget()->actions();
        componentChildren = host.zembra->children();
        barChildren = host.zembra->menuBarWidget()->children();
    }
};

} // namespace

Q_DECLARE_METATYPE(zembra::ItemDescription)

class tst_AddFailure : public QObject {
    Q_OBJECT

private slots:
    void failedAddChangesNothing_data();
    void failedAddChangesNothing();
};

void tst_AddFailure::failedAddChangesNothing_data()
{
    QTest::addColumn<ItemDescription>("item");
    QTest::newRow("a title on the bar") << ItemDescription{.key = "keyHelp", .caption = "&Help"};
    QTest::newRow("the first child, which makes its parent a submenu head")
        << ItemDescription{.parent = "keyEmpty", .style = StyleItem, .caption = "&First"};
    QTest::newRow("a child of an existing submenu, with a key and a shortcut")
        << ItemDescription{.parent = "keyFile", .key = "keySave", .style = StyleItem,
                           .caption = "&Save", .picture = std::make_shared<const QIcon>(),
                           .shift = keys::Ctrl, .keyCode = 'S'};
    QTest::newRow("a check item")
        << ItemDescription{.parent = "keyFile", .style = StyleCheck, .caption = "&Wrap",
                           .checked = 1};
    QTest::newRow("a separator") << ItemDescription{.parent = "keyFile", .style = StyleSeparator};
}

void tst_AddFailure::failedAddChangesNothing()
{
    QFETCH(ItemDescription, item);
    deferredFailures = 0;
    failedAllocations.clear();
    testsupport::Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .caption = "&Open"});
    host.add({.key = "keyEmpty", .caption = "&Empty"});
    const MenuItemsRef items = host.items();
    const Snapshot before(host);

    long failurePoints = 0;
    qint32 index = 0;
    for (; failurePoints < 100000; ++failurePoints) {
        allocationsSincePlanned = 0;
        allocationsBeforeFailure = failurePoints;
        try {
            index = items->Add(item).toInteger();
            allocationsBeforeFailure = -1;
            break;
        } catch (const std::bad_alloc &) {
            allocationsBeforeFailure = -1;
        }
        const Snapshot after(host);
        if (!(after == before))
            QFAIL(qPrintable(QStringLiteral("Add failing at its allocation %1 changed the menu: %2")
                                 .arg(allocationsSincePlanned)
                                 .arg(after.differenceFrom(before))));
    }
    qInfo("Add made %ld allocations; %lld of them were failed, one per call; %ld failures "
          "planned where Qt cannot unwind were moved to the next allocation",
          allocationsSincePlanned, qint64(failedAllocations.size()), deferredFailures);
    QVERIFY(!failedAllocations.isEmpty());
    QCOMPARE(index, 4);
    QCOMPARE(items->Count(), 4);
    QCOMPARE(items->Key(index), item.key);

    // The item that finally went in is whole: in its menu, opening nothing, choosable.
    QAction *action = host.zembra->action(index);
    const QList<QAction *> siblings = item.parent == Variant(0)
                                          ? host.zembra->menuBarWidget()->actions()
                                          : host.zembra->submenu(item.parent == Variant("keyFile")
                                                                     ? 1 : 3)->actions();
    QCOMPARE(siblings.count(action), 1);
    if (item.style != StyleSeparator) {
        QSignalSpy spy(host.zembra, &Zembra::ItemClick);
        action->trigger();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toInt(), index);
    }
}

QTEST_MAIN(tst_AddFailure)
#include "tst_addfailure.moc"
