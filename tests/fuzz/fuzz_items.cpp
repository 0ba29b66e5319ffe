// libFuzzer target: the item collection and the font under arbitrary calls.
//
// Each input is a program of calls on a fresh component: Add (both forms), Caption, Key,
// Item, action/submenu lookups and the font setters, with arguments drawn from the input
// (any integer, any UTF-16 string, NaN and infinities, keys the menu already uses). After
// every call:
// - a call throws ZembraError exactly when its arguments break a rule, and then leaves the
//   collection, every action, every submenu, the bar and the font as they were;
// - nothing but ZembraError ever escapes;
// - the collection keeps its invariants: Count() items numbered from 1, non-empty keys
//   unique, every parent an earlier item whose submenu holds the child's action.
// Calls on the Qt-style zembra::MenuBar (add, insert, remove with any parent or place,
// this bar's actions, another's or none, any key) are mixed in on a bar of their own:
// a call fails exactly when its arguments break a rule and then changes nothing, numbers
// only grow, and lookups agree with the menus Qt shows.
// A broken expectation aborts, which libFuzzer reports with the input that did it.

#include "zembra/keytable.h"
#include "zembra/menubar.h"
#include "zembra/zembra.h"

#include "fuzzcheck.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using fuzzcheck::expect;
using fuzzcheck::fail;

// Everything a rejected call must leave as it was.
struct ActionState {
    // Compared by address, so a call that swaps an action for an identical new one still counts as
    // a change.
    const QAction *action;
    QString text;
    bool separator, checkable, checked, enabled, visible;
    QList<QKeySequence> shortcuts;
    const QMenu *menu;
    bool operator==(const ActionState &) const = default;
};

// One item seen from two sides: what the collection reports for it, and the state of the Qt action
// behind it. A rejected call that touched just one of them still makes the comparison fail.
struct ItemState {
    QString key;
    QString caption;
    zembra::ItemDescription item;
    ActionState action;
    // Kept beside action.menu because the two come by different routes: this one from the
    // component's submenu(), the other from the action itself.
    const QMenu *submenu;
    QList<QAction *> submenuActions;
    bool operator==(const ItemState &) const = default;
};

// The defaulted comparison goes member by member and respects list order, so two bar titles that
// changed places are a difference too.
struct Snapshot {
    std::vector<ItemState> items;
    QList<QAction *> barActions;
    // The child lists of the component and its bar reveal an object that a rejected call created
    // and left behind, which no item would show.
    QObjectList componentChildren;
    QObjectList barChildren;
    zembra::FontDescription font;
    bool operator==(const Snapshot &) const = default;
};

// The action must not be null, as it is read without a test.
ActionState stateOf(const QAction *action)
{
    return {action, action->text(), action->isSeparator(), action->isCheckable(),
            action->isChecked(), action->isEnabled(), action->isVisible(), action->shortcuts(),
            action->menu()};
}

// Holds the component together with a plain model of it: keys and separatorKeys. run() extends the
// model after an accepted Add; addFaults() predicts from it and checkInvariants() compares the
// component with it.
class Fixture {
public:
    Fixture()
    {
        window.setCentralWidget(client);
        // Before "::" the compiler looks up only namespaces and types, so zembra::Zembra still
        // means the namespace although the member has the same name.
        zembra = new zembra::Zembra(client, settings());
        items = zembra->MenuItems();
    }

    // Static, because the constructor needs the settings before there is a component. The starting
    // font is fixed so that an input gives the same run each time it is replayed.
    static zembra::SavedSettings settings()
    {
        zembra::SavedSettings s;
        s.font.name = QStringLiteral("MS Sans Serif");
        s.font.pointSize = 8.25;
        return s;
    }

    // Item i lands at s.items[i - 1]; the lookups in run() depend on that offset.
    Snapshot snapshot() const
    {
        Snapshot s;
        for (qint32 i = 1; i <= items->Count(); ++i) {
            // Null for an item without a submenu; an empty action list is then recorded in its
            // place.
            QMenu *submenu = zembra->submenu(i);
            s.items.push_back({items->Key(i), items->Caption(i), items->Item(i),
                               stateOf(zembra->action(i)), submenu,
                               submenu ? submenu->actions() : QList<QAction *>()});
        }
        s.barActions = zembra->menuBarWidget()->actions();
        s.componentChildren = zembra->children();
        s.barChildren = zembra->menuBarWidget()->children();
        s.font = zembra->Font().description();
        return s;
    }

    // Count, numbering, unique keys, parents before children and where each action sits.
    void checkInvariants() const
    {
        const qint32 count = items->Count();
        // Comes before the loop because expect() aborts on a mismatch: past this line keys[i - 1]
        // is in range for every i up to count.
        expect(count == qint32(keys.size()), "Count() differs from the items added");
        std::set<QString> seen;
        QMenuBar *bar = zembra->menuBarWidget();
        for (qint32 i = 1; i <= count; ++i) {
            const QString key = items->Key(i);
            expect(key == keys[size_t(i - 1)], "Key() changed for item", QString::number(i));
            if (!key.isEmpty())
                expect(seen.insert(key).second, "a key is used twice:", key);
            QAction *action = zembra->action(i);
            expect(action && zembra->indexOf(action) == i, "indexOf(action(i)) is not i");
            // An integer parent marks a title on the bar and can only be 0; a string is the key of
            // the item it belongs under.
            const zembra::Variant parent = items->Item(i).parent;
            if (parent.isInteger()) {
                expect(parent.toInteger() == 0, "a parent is a nonzero integer");
                expect(bar->actions().contains(action), "a title is not on the bar");
                continue;
            }
            // Finds the parent's number in the model. With keys "keyFile", "" and "keyEdit", item
            // 3 under "keyFile" matches at j = 1 and the search stops there. The limit j < i
            // rejects an item that is its own parent or comes before its parent, and skipping
            // empty keys keeps an empty parent from matching a keyless item.
            qint32 parentIndex = 0;
            for (qint32 j = 1; j < i && !parentIndex; ++j)
                if (!keys[size_t(j - 1)].isEmpty() && keys[size_t(j - 1)] == parent.toString())
                    parentIndex = j;
            expect(parentIndex > 0, "a parent is not an earlier item:", parent.toString());
            QMenu *submenu = zembra->submenu(parentIndex);
            // The null test also protects the next check, which reads the submenu's actions.
            expect(submenu && zembra->action(parentIndex)->menu() == submenu,
                   "a parent's action does not open its submenu");
            expect(submenu->actions().contains(action), "an item is not in its parent's menu");
        }
    }

    // Declared first and so destroyed last, after the items reference below it.
    QMainWindow window;
    // Belongs to the window from setCentralWidget() on, and is deleted with it.
    QWidget *client = new QWidget;
    zembra::Zembra *zembra = nullptr;
    zembra::MenuItemsRef items;
    // A keyless item is stored as an empty string, which keeps position i - 1 in step with item i.
    // Code that searches this list must therefore rule out empty keys first.
    std::vector<QString> keys;   // each added item's key, in order
    // Keys that belong to separators. They exist as keys, so they count as duplicates, but an item
    // placed under one must be refused.
    std::set<QString> separatorKeys;
};

// ---- Arguments from the input --------------------------------------------------------

const int interestingInts[] = {0,    1,    2,    3,    4,    5,    7,    8,    -1,
                               13,   46,   48,   57,   65,   90,   0x70, 0x7B, 0x87,
                               0x88, 0xFF, 256,  std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max()};

// Mixes three sources, since a plain 32-bit draw would almost never hit a valid index, style or
// shift.
int anyInt(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 2)) {
    // Covers the valid styles 0 to 3 and shifts 0 to 7 with a little on either side, and the first
    // few item numbers.
    case 0: return in.ConsumeIntegralInRange(-2, 9);
    case 1: return in.PickValueInArray(interestingInts);
    default: return in.ConsumeIntegral<int>();
    }
}

QString anyString(FuzzedDataProvider &in, const Fixture &f)
{
    static const char *const words[] = {"", " ", "\t", "keyFile", "&File", "&", "&&", "a&&b&c",
                                        "\xc3\xa9t\xc3\xa9", "\xf0\x9f\x98\x80", "0", "keyEdit"};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return QString::fromUtf8(in.PickValueInArray(words));
    case 1:
        // A key the menu already has, so parents and duplicates come up often.
        if (!f.keys.empty())
            return f.keys[in.ConsumeIntegralInRange<size_t>(0, f.keys.size() - 1)];
        return QStringLiteral("keyFile");
    // Read as UTF-8, so invalid bytes arrive as replacement characters; broken UTF-16 comes from
    // the default case instead.
    case 2: return QString::fromStdString(in.ConsumeRandomLengthString(24));
    default: {
        // Raw UTF-16, lone surrogates and NULs included.
        QString s;
        const size_t length = in.ConsumeIntegralInRange<size_t>(0, 12);
        for (size_t i = 0; i < length; ++i)
            s.append(QChar(in.ConsumeIntegral<char16_t>()));
        return s;
    }
    }
}

zembra::Variant anyVariant(FuzzedDataProvider &in, const Fixture &f)
{
    if (in.ConsumeBool())
        return anyString(in, f);
    return anyInt(in);
}

// A missing picture has two forms here, a null pointer and a pointer to a null icon, and both must
// survive Add.
zembra::Picture anyPicture(FuzzedDataProvider &in)
{
    // Built on the first call rather than at program start, because a QPixmap needs the
    // application object that LLVMFuzzerInitialize creates.
    static const auto icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return std::make_shared<const QIcon>(pixmap);
    }();
    static const auto nullIcon = std::make_shared<const QIcon>();
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return nullptr;
    case 1: return icon;
    default: return nullIcon;
    }
}

double anySize(FuzzedDataProvider &in)
{
    // Sits on both sides of each limit: 1638.0 is the largest size allowed and the nextafter value
    // is the first double above it, while denorm_min is the smallest size above zero.
    static const double sizes[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 0.0, -0.0, 8.25,
                                   1638.0, std::nextafter(1638.0, 2000.0), 1e-300,
                                   std::numeric_limits<double>::denorm_min(), -1.0, 12.0};
    return in.ConsumeBool() ? in.PickValueInArray(sizes) : in.ConsumeFloatingPoint<double>();
}

zembra::ItemDescription anyItem(FuzzedDataProvider &in, const Fixture &f)
{
    zembra::ItemDescription item;
    // Mostly plausible parents and fields, so deep menus get built, with anything mixed in.
    item.parent = in.ConsumeIntegralInRange(0, 3) == 0 ? anyVariant(in, f)
                  : in.ConsumeBool() || f.keys.empty()
                      ? zembra::Variant(0)
                      : zembra::Variant(anyString(in, f));
    // Half the items get no key, and such items can never be parents.
    item.key = in.ConsumeBool() ? QString() : anyString(in, f);
    item.style = in.ConsumeIntegralInRange(0, 4) ? in.ConsumeIntegralInRange(0, 3) : anyInt(in);
    item.caption = anyString(in, f);
    item.picture = anyPicture(in);
    // Drawn independently of the key code, so a shift without a key, such as shift 5 with keyCode
    // 0, comes up often; addFaults() counts that as an invalid argument.
    item.shift = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 7) : anyInt(in);
    item.keyCode = in.ConsumeBool() ? 0 : anyInt(in);
    item.checked = in.ConsumeIntegralInRange(0, 3) ? in.ConsumeIntegralInRange(0, 1) : anyInt(in);
    item.enabled = in.ConsumeBool();
    item.visible = in.ConsumeBool();
    return item;
}

// ---- What each call must do ----------------------------------------------------------

// The statuses Add may answer with for this item; empty when it must succeed.
std::set<zembra::Status> addFaults(const zembra::ItemDescription &item, const Fixture &f)
{
    using zembra::Status;
    // A set, because one item can break several rules and Add may report whichever it meets first.
    // An unknown parent together with a used key allows UnknownParent or DuplicateKey.
    std::set<Status> faults;
    if (item.parent.isInteger()) {
        if (item.parent.toInteger() != 0)
            faults.insert(Status::InvalidArgument);
    } else {
        const QString parent = item.parent.toString();
        // The empty test matters: keys holds an empty string for each keyless item, so the search
        // alone would take an empty parent for a known one.
        const bool known = !parent.isEmpty()
                           && std::find(f.keys.begin(), f.keys.end(), parent) != f.keys.end();
        if (!known)
            faults.insert(Status::UnknownParent);
        else if (f.separatorKeys.count(parent))
            faults.insert(Status::InvalidArgument);
    }
    // An empty key means no key and may repeat freely.
    if (!item.key.isEmpty() && std::find(f.keys.begin(), f.keys.end(), item.key) != f.keys.end())
        faults.insert(Status::DuplicateKey);
    const bool badShift = item.shift < 0 || item.shift > 7;
    // Key code 0 stands for no shortcut; any other code must be one that qtKeyForVirtualKey() can
    // map.
    const bool badKey = item.keyCode != 0 && !zembra::qtKeyForVirtualKey(item.keyCode);
    // These rules hold for every style: a separator with shift 9, or a plain item with checked 2,
    // must be refused as well.
    if (item.style < 0 || item.style > 3 || badShift || badKey
        || (item.keyCode == 0 && item.shift != 0) || (item.checked != 0 && item.checked != 1))
        faults.insert(Status::InvalidArgument);
    return faults;
}

// Runs after an accepted Add and reads the item back through Item(), Key(), Caption() and its
// action.
void checkAdded(const zembra::ItemDescription &item, qint32 index, const Fixture &f)
{
    const zembra::ItemDescription stored = f.items->Item(index);
    // For a separator the caption, shortcut and check mark are not compared.
    const bool separator = item.style == zembra::StyleSeparator;
    const bool enabledAsGiven = stored.enabled == item.enabled;
    expect(stored.parent == item.parent && stored.key == item.key && stored.style == item.style
               && zembra::ItemDescription::samePicture(stored.picture, item.picture) && enabledAsGiven
               && stored.visible == item.visible,
           "Item() does not read back what Add was given, item", QString::number(index));
    expect(f.items->Key(index) == item.key, "Key() differs from the key added");
    if (!separator) {
        expect(f.items->Caption(index) == item.caption, "Caption() differs from the caption",
               item.caption);
        expect(stored.shift == item.shift && stored.keyCode == item.keyCode,
               "Item() reads back another shortcut, item", QString::number(index));
        // A check mark is kept just for check items: a plain item added with checked 1 must read
        // back 0.
        expect(stored.checked == (item.style == zembra::StyleCheck ? item.checked : 0),
               "Item() reads back another check mark, item", QString::number(index));
    }
    expect(f.zembra->action(index)->isSeparator() == separator, "a separator's action differs");
}

// A lookup by index must fail exactly when the index is not an integer in 1..Count().
template <typename Call>
void lookup(const zembra::Variant &index, const Fixture &f, const Snapshot &before, Call call)
{
    // Stays empty for a valid index. The type is judged before the range, so with three items the
    // string "2" must give WrongType and the integer 4 OutOfRange.
    std::optional<zembra::Status> expected;
    if (index.isString())
        expected = zembra::Status::WrongType;
    else if (index.toInteger() < 1 || index.toInteger() > f.items->Count())
        expected = zembra::Status::OutOfRange;
    try {
        call(before);
    } catch (const zembra::ZembraError &error) {
        // An empty expectation fails here too, so a valid index that throws is also caught.
        expect(expected && error.status() == *expected, "a lookup threw the wrong status:",
               error.message());
        // Passed on so that run() can compare the state with the snapshot.
        throw;
    }
    expect(!expected, "a lookup with a bad index did not throw");
}

// A Qt-style bar beside the component, and what the calls on it must keep.
struct BarFixture {
    QMainWindow window;
    zembra::MenuBar *bar = new zembra::MenuBar(&window);
    // Belongs to no bar, so its number is 0 and each call that is given it must fail.
    QAction foreign{QStringLiteral("foreign")};
    // Counts successful adds and inserts and does not go down on remove(), which is how a reused
    // number would be noticed.
    qint32 lastNumber = 0;

    // The menus as Qt shows them, with every number and key.
    QString outline() const { return outline(bar->menuBar()->actions()); }
    // Writes the menus as one string, so that comparing before and after is a string comparison. A
    // title 1 with key keyFile and text &File over a keyless item 2 named Open gives
    // "1:keyFile:&File (2::Open )".
    QString outline(const QList<QAction *> &actions) const
    {
        QString text;
        for (const QAction *action : actions) {
            text += QString::number(bar->number(action)) + u':' + bar->key(action) + u':' +
                    action->text() + (action->isSeparator() ? u'-' : u' ');
            if (const QMenu *menu = action->menu())
                text += u'(' + outline(menu->actions()) + u')';
        }
        return text;
    }

    // Goes depth first and notes a head before its children; head is null for the bar's own
    // actions. The order collected in seen is the order items() must return.
    void walk(const QList<QAction *> &actions, QAction *head, QList<QAction *> &seen) const
    {
        for (QAction *action : actions) {
            const qint32 number = bar->number(action);
            // Looking the number up again proves it unique: if two actions shared one,
            // item(number) could match only one of them.
            expect(number >= 1 && number <= lastNumber && bar->item(number) == action,
                   "an action in the menus has no number of its own");
            expect(bar->parentItem(action) == head, "parentItem() is not the menu's head");
            expect(bar->key(action).isEmpty() || bar->find(bar->key(action)) == action,
                   "find() misses a key");
            // A menu that loses its last item must go from its head as well; an empty one left
            // behind fails here.
            expect(!action->menu() || !action->menu()->actions().isEmpty(),
                   "a submenu head has an empty menu");
            seen << action;
            if (action->menu())
                walk(action->menu()->actions(), action, seen);
        }
    }

    void checkInvariants() const
    {
        QList<QAction *> seen;
        walk(bar->menuBar()->actions(), nullptr, seen);
        // Equal lists also mean that items() holds nothing that cannot be reached from the bar.
        expect(bar->items() == seen && bar->count() == seen.size(),
               "items() or count() differ from the menus shown");
    }

    // Four draws in six pick one of the bar's own items; the others give null or the foreign
    // action. With an empty bar those four give null as well.
    QAction *anyAction(FuzzedDataProvider &in)
    {
        const QList<QAction *> items = bar->items();
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: return nullptr;
        case 1: return &foreign;
        default:
            return items.isEmpty() ? nullptr
                                   : items[in.ConsumeIntegralInRange<qsizetype>(0, items.size() - 1)];
        }
    }

    // One call on the bar from the input.
    void call(FuzzedDataProvider &in, const Fixture &f)
    {
        // Taken before the call, as a failed call must leave exactly this text.
        const QString before = outline();
        const int op = in.ConsumeIntegralInRange(0, 2);
        QAction *target = anyAction(in);
        // Worked out before the call, because a removed target can no longer be asked for its
        // number.
        const bool ours = target && bar->number(target) != 0;
        if (op == 2) {
            const qsizetype count = bar->count();
            const bool removed = bar->remove(target);
            expect(removed == ours, "remove() did not fail exactly for a foreign action");
            expect(removed || outline() == before, "a failed remove() changed the menus");
            // Asks for fewer items rather than exactly one fewer, so a removal may take several at
            // once.
            expect(!removed || bar->count() < count, "remove() removed nothing");
            // No event loop runs here, so objects given to deleteLater() would pile up from call
            // to call. The target may be gone after this line and must not be used again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
        // A braced list is evaluated from left to right, so the input bytes are consumed in the
        // order written and an input replays identically.
        const zembra::ItemOptions options{
            .kind = zembra::ItemKind(in.ConsumeIntegralInRange(0, 2)),
            .key = in.ConsumeBool() ? QString() : anyString(in, f),
            .text = anyString(in, f),
            .shortcuts = {QKeySequence(QKeyCombination::fromCombined(in.ConsumeIntegral<int>()))},
            .checked = in.ConsumeBool(),
            .enabled = in.ConsumeBool(),
            .visible = in.ConsumeIntegralInRange(0, 3) != 0,
        };
        // Must be asked before the call; afterwards find() would return the new item itself.
        const bool keyFree = options.key.isEmpty() || !bar->find(options.key);
        // add() takes a parent: null is allowed, a separator or an action from elsewhere is not.
        // insert() takes a sibling, so null fails but a separator will do.
        const bool valid = op == 0 ? (!target || (ours && !target->isSeparator())) && keyFree
                                   : ours && keyFree;
        QAction *added = op == 0 ? bar->add(target, options) : bar->insert(target, options);
        expect(bool(added) == valid, "add() or insert() did not fail exactly for a bad call");
        if (!added) {
            expect(outline() == before, "a failed add() or insert() changed the menus");
            return;
        }
        // The increment inside the condition always happens, since expect() is a function and not
        // a macro that a build could drop. It is reached only after success, so failed calls use
        // up no number.
        expect(bar->number(added) == ++lastNumber, "an item did not get the next number");
        expect(bar->key(added) == options.key, "key() is not the key given");
        if (op == 1) {
            const QList<QAction *> siblings = added->associatedObjects().isEmpty()
                                                  ? QList<QAction *>()
                                                  : static_cast<QWidget *>(added->associatedObjects()
                                                                               .constFirst())
                                                        ->actions();
            // With the new item at 2 its sibling must be at 3. Had the new item no widget, both
            // searches would give -1, and 0 against -1 fails as it should.
            expect(siblings.indexOf(added) + 1 == siblings.indexOf(target),
                   "insert() did not place the item just before its sibling");
        }
    }
};

// Plays one input to its end. A call on the component goes through the same steps: snapshot,
// prediction from the model, the call itself, then a comparison with the snapshot if it threw, and
// the invariants either way.
void run(FuzzedDataProvider &in)
{
    // Both fixtures are new for each input, so no result depends on the inputs before it.
    Fixture f;
    BarFixture qtStyle;
    // Ends because each pass draws at least one byte. If the bytes run out in the middle of a
    // call, the provider returns the lowest value of each range and the call still completes.
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeIntegralInRange(0, 3) == 0) {
            // The component is passed along just for its keys, which anyString() offers as text;
            // this call does not change it.
            qtStyle.call(in, f);
            qtStyle.checkInvariants();
            continue;
        }
        // Outside the try block on purpose of effect: an error thrown while reading valid items is
        // not a rejected call and must escape as a crash.
        const Snapshot before = f.snapshot();
        const int op = in.ConsumeIntegralInRange(0, 9);
        try {
            switch (op) {
            case 0: case 1: case 2: case 3: {
                const zembra::ItemDescription item = anyItem(in, f);
                // Predicted before the call, while the model still describes the collection
                // without this item.
                const std::set<zembra::Status> faults = addFaults(item, f);
                qint32 index = 0;
                try {
                    index = (op == 3 ? f.items->Add(item.parent, item.key, item.style,
                                                    item.caption, item.picture, item.shift,
                                                    item.keyCode, item.checked, item.enabled,
                                                    item.visible)
                                     : f.items->Add(item))
                                .toInteger();
                } catch (const zembra::ZembraError &error) {
                    // An empty set fails as well, so rejecting a valid item is caught here.
                    expect(faults.count(error.status()) == 1,
                           "Add threw a status its arguments do not explain:", error.message());
                    throw;
                }
                expect(faults.empty(), "Add accepted an item it must reject");
                // The model does not hold the new item yet, hence the + 1: with two items stored,
                // the third must return 3.
                expect(index == qint32(f.keys.size()) + 1 && f.items->Count() == index,
                       "Add returned another index than the next one");
                // The model grows only once Add has succeeded; doing it earlier would put it one
                // ahead after a rejected item and break checkInvariants().
                f.keys.push_back(item.key);
                // A keyless separator needs no entry, as nothing can name it as a parent.
                if (item.style == zembra::StyleSeparator && !item.key.isEmpty())
                    f.separatorKeys.insert(item.key);
                checkAdded(item, index, f);
                break;
            }
            case 4: {
                const zembra::Variant index = anyVariant(in, f);
                lookup(index, f, before, [&](const Snapshot &s) {
                    const QString caption = f.items->Caption(index);
                    // Item numbers start at 1 and the snapshot's list at 0, so index 3 is compared
                    // with entry 2.
                    expect(caption == s.items[size_t(index.toInteger() - 1)].caption,
                           "Caption() changed");
                });
                break;
            }
            case 5: {
                const zembra::Variant index = anyVariant(in, f);
                lookup(index, f, before, [&](const Snapshot &s) {
                    const QString key = f.items->Key(index);
                    expect(key == s.items[size_t(index.toInteger() - 1)].key, "Key() changed");
                });
                break;
            }
            case 6: {
                const zembra::Variant index = anyVariant(in, f);
                lookup(index, f, before, [&](const Snapshot &s) {
                    const zembra::ItemDescription item = f.items->Item(index);
                    expect(item == s.items[size_t(index.toInteger() - 1)].item, "Item() changed");
                });
                break;
            }
            case 7: {
                // Integers only here, because action() and submenu() are called with a plain
                // integer; OutOfRange is the one failure lookup() can then expect.
                const zembra::Variant index = anyInt(in);
                lookup(index, f, before, [&](const Snapshot &s) {
                    const QAction *action = f.zembra->action(index.toInteger());
                    const QMenu *submenu = f.zembra->submenu(index.toInteger());
                    const ItemState &state = s.items[size_t(index.toInteger() - 1)];
                    expect(action == state.action.action && submenu == state.submenu,
                           "action() or submenu() changed");
                });
                break;
            }
            case 8: {
                const QString name = anyString(in, f);
                // Blank names such as a space or a tab must be refused. Trimming is just for this
                // test: an accepted name must read back with its outer spaces intact.
                const bool valid = !name.trimmed().isEmpty();
                try {
                    f.zembra->Font().setName(name);
                } catch (const zembra::ZembraError &error) {
                    expect(!valid && error.status() == zembra::Status::InvalidArgument,
                           "setName rejected a name:", name);
                    throw;
                }
                expect(valid && f.zembra->Font().name() == name, "setName took a bad name:", name);
                break;
            }
            default: {
                const double size = anySize(in);
                // NaN fails both comparisons and negative zero is not above 0, so both count as
                // invalid without a case of their own.
                const bool valid = size > 0 && size <= 1638;
                try {
                    f.zembra->Font().setSize(size);
                } catch (const zembra::ZembraError &error) {
                    expect(!valid && error.status() == zembra::Status::InvalidArgument,
                           "setSize rejected a size:", QString::number(size));
                    throw;
                }
                expect(valid && f.zembra->Font().size() == size, "setSize took a bad size:",
                       QString::number(size));
                // The bar and every menu draw in the new size.
                QMenuBar *bar = f.zembra->menuBarWidget();
                // Compared exactly, with no tolerance: the size must reach the widget unrounded.
                expect(bar->font().pointSizeF() == size, "the bar did not take the font size");
                // findChildren() searches all levels, so menus nested inside other menus are
                // included.
                for (const QMenu *menu : bar->findChildren<QMenu *>())
                    expect(menu->font().pointSizeF() == size, "a menu did not take the size");
                break;
            }
            }
        } catch (const zembra::ZembraError &) {
            // The status has been checked by the inner handlers; what is left to prove is that
            // nothing changed.
            expect(f.snapshot() == before, "a rejected call changed the menu, call",
                   QString::number(op));
        }
        // Runs after accepted and rejected calls alike, so a fault shows at the call that caused
        // it.
        f.checkInvariants();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to be set before the application object is made, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns about fonts it cannot find; a run prints nothing but libFuzzer's lines.
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    // Static so that one application serves all inputs and outlives this function. Qt keeps using
    // argc and argv, so it is given the ones libFuzzer passes in rather than local copies.
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Anything but ZembraError escaping a call is a fault: libFuzzer reports the
    // uncaught exception as a crash with this input.
    run(in);
    // libFuzzer gives other return values a meaning of their own; 0 is the normal result.
    return 0;
}
