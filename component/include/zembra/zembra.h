// The Zembra menu component: a menu bar with drop-down menus for a QMainWindow.
//
// Contracts, in brief:
// - Items are numbered from 1 in the order of Add; that number is the ItemIndex that
//   ItemClick passes and that Caption, Key, Item and action() take. Items are never removed.
// - A non-empty Key is unique among all items; "" may repeat.
// - Each item is held once, with one QAction for the component's whole life and, once it
//   has children, one QMenu; its parent is the bar (0) or an item with a smaller index
//   that is not a separator. What the user can change is read from the action, so the
//   collection always reports what the menus show. (Asserted in debug builds.)
// - Every failing call throws ZembraError and changes nothing.
// - The component owns its Qt objects (bar, menus, actions). MenuItems() hands out a
//   counted reference to the collection; a reference kept past the component's life
//   fails every call with Status::ComponentGone instead of touching freed memory.
// - Every call must come from the thread that created the component (the GUI thread).
#pragma once

#include "zembra/zembra_export.h"

#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <variant>

class QAction;
class QMenu;
class QMenuBar;

namespace zembra {

enum class Status {
    InvalidArgument, // a value outside what the call accepts
    OutOfRange,      // an item index outside 1..Count()
    WrongType,       // a variant holding the other kind of value
    DuplicateKey,    // a non-empty key that an earlier item already uses
    UnknownParent,   // a parent key that no earlier item carries
    ComponentGone,   // the component behind a kept reference was destroyed
};

// A failed call on the component: what kind of failure, and a message naming the value.
class ZEMBRA_EXPORT ZembraError : public std::runtime_error {
public:
    ZembraError(Status status, const QString &message);
    Status status() const noexcept { return m_status; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Status m_status;
};

// A tagged value holding either a 32-bit integer or a string.
class ZEMBRA_EXPORT Variant {
public:
    Variant(qint32 value) : m_value(value) {}
    Variant(const QString &value) : m_value(value) {}
    Variant(const char *value) : m_value(QString::fromUtf8(value)) {}

    bool isInteger() const { return std::holds_alternative<qint32>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    // Both throw ZembraError(WrongType) when the variant holds the other kind.
    qint32 toInteger() const;
    QString toString() const;

    bool operator==(const Variant &) const = default;

private:
    std::variant<qint32, QString> m_value;
};

// A picture for an item: a counted reference, or nullptr for none. The component keeps
// its own reference, so the caller may drop its one right after Add.
using Picture = std::shared_ptr<const QIcon>;

enum Style : int { StyleNormal = 0, StyleItem = 1, StyleCheck = 2, StyleSeparator = 3 };

// Modifier mask bits of a shortcut; summed. zembra/keytable.h has the short names
// (keys::Ctrl, keys::F5 ...) that item tables use.
enum ShiftMask : int { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// One item, as a program describes it to Add and as Item reads it back. Every field has
// the default an ordinary item wants, so a table names only what differs:
//   {.parent = "keyFile", .caption = "&Save", .shift = keys::Ctrl, .keyCode = 'S'}
struct ItemDescription {
    // 0 for a title on the bar, or the key of an earlier item that is not a separator;
    // the first child turns that item into a submenu head.
    Variant parent = 0;
    QString key;              // "" for most items; any other key is unique
    int style = StyleNormal;  // Style: 0 and 1 ordinary, 2 check item, 3 separator
    QString caption;          // "&" before the access letter; "" for a separator
    Picture picture;          // nullptr for none
    int shift = 0;            // ShiftMask bits, 0..7; needs a keyCode
    int keyCode = 0;          // Windows virtual-key code known to the key table, 0 for none
    int checked = 0;          // 0 or 1; only a check item shows it
    bool enabled = true;
    bool visible = true;

    bool operator==(const ItemDescription &) const = default;
};

// The old name of the description, kept for programs written against it.
using ItemRecord = ItemDescription;

// The item collection: a thin face over the component's items. Add appends; Caption,
// Key and Item read an item by its 1-based index, given as an integer variant. Lookups
// throw ZembraError(WrongType) for a string index and (OutOfRange) outside 1..Count().
class ZEMBRA_EXPORT ZembraItems {
public:
    virtual ~ZembraItems();

    // Appends one item and returns its index as an integer variant. Throws ZembraError
    // for any field outside what ItemDescription allows (InvalidArgument), an unknown
    // parent (UnknownParent) or a key already used (DuplicateKey); a rejected item leaves
    // no trace.
    virtual Variant Add(const ItemDescription &item) = 0;

    // The same, with the ten values in their stored order.
    Variant Add(const Variant &parent, const QString &key, int style, const QString &caption,
                const Picture &picture, int shift, int keyCode, int checked, bool enabled,
                bool visible)
    {
        return Add(ItemDescription{parent, key, style, caption, picture, shift, keyCode, checked,
                                   enabled, visible});
    }

    virtual QString Caption(const Variant &itemIndex) const = 0;
    virtual QString Key(const Variant &itemIndex) const = 0;
    // The item as the user sees it now: caption, shortcut, check mark, enabled and visible
    // are read from its action, so a change made by a click, by the keyboard or through
    // the action itself reads back here. `checked` is 0 for an item that is not a check
    // item; a shortcut the key table cannot express reads as 0/0. Qt disables every hidden
    // action, so a hidden item reads the enabled state it had when last shown (or was
    // added with).
    virtual ItemDescription Item(const Variant &itemIndex) const = 0;
    virtual qint32 Count() const = 0;
};

using MenuItemsRef = std::shared_ptr<ZembraItems>;

// The attributes of a font as a program stores them.
struct FontDescription {
    QString name;
    double pointSize = 0;
    int weight = 400;  // 100..900, 400 normal
    int charset = 0;   // kept as given; Qt has no use for it
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const FontDescription &) const = default;
};

// The component's live font. Setting an attribute to a new value raises one changed()
// notification; setting the value it already has raises none. Rejected values throw
// ZembraError(InvalidArgument) and change nothing.
class ZEMBRA_EXPORT ZembraFont : public QObject {
    Q_OBJECT
public:
    enum class Attribute { Name, Size };
    Q_ENUM(Attribute)

    explicit ZembraFont(const FontDescription &description, QObject *parent = nullptr);

    QString name() const { return m_description.name; }
    double size() const { return m_description.pointSize; }
    const FontDescription &description() const { return m_description; }
    QFont toQFont() const;

    void setName(const QString &name);  // not empty, not only spaces
    void setSize(double points);        // greater than 0, at most 1638

    // While a batch is open, changes still raise changed() at once, but what draws in
    // this font (the bar and the menus) takes them once, when the outermost batch ends:
    // setting the name and then the size lays the bar out once, not twice. Batches nest.
    // endBatch() without an open batch throws ZembraError(InvalidArgument).
    void beginBatch();
    void endBatch();
    // Opens a batch for its own lifetime.
    class Batch {
    public:
        explicit Batch(ZembraFont &font) : m_font(font) { m_font.beginBatch(); }
        ~Batch() { m_font.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        ZembraFont &m_font;
    };

signals:
    void changed(zembra::ZembraFont::Attribute attribute);
    // The changes have to reach what draws in this font: right after changed() outside a
    // batch, and once at the end of an outermost batch in which anything changed.
    void settled();

private:
    void settle();

    FontDescription m_description;
    int m_batchDepth = 0;
    bool m_unsettled = false;
};

// The settings a host window stores for the component and hands it at creation.
struct SavedSettings {
    qint32 extentX = 0;  // "_extentx": width in 1/100 mm
    qint32 extentY = 0;  // "_extenty": height in 1/100 mm
    FontDescription font; // "font"
};

// The component itself. Create it as a child of a widget inside a QMainWindow; it installs
// its menu bar as that window's menu bar, so the bar spans the window's width above the
// client area. Its own rectangle draws nothing.
//
// What the component watches and installs beyond its own widgets, and why:
// - Shortcuts: a focused text box claims keys such as Ctrl+C or Delete before any shortcut
//   sees them. So that an enabled item's shown shortcut always chooses it, the component
//   installs an application-wide event filter that looks only at key events addressed to
//   widgets of its own host window, and lets an item's shortcut win there. The same
//   filter opens the search popup and makes F10 enter the bar's keyboard mode, unless an
//   item owns those keys. Item key code 13 (Enter) answers both Enter keys, the main one
//   and the keypad's.
// - On X11, a native event filter on the application takes the keymap's console-switch
//   keys (XF86Switch_VT_1..12) that reach the host window as the Ctrl+Alt+F1..F12 they
//   were typed as; Qt would otherwise read them as Ctrl+F1..F12.
// - Accessibility: once per process, a QAccessible factory that describes the component's
//   own items and menus (check items as check boxes, with a state-change event when they
//   toggle); every other object keeps Qt's own description.
// - The bar draws through a proxy of the application's style, which highlights the
//   current title in keyboard mode (after a lone Alt tap, F10 or Escape out of a menu).
// All of it is removed with the component, but for the factory, which stays installed
// and describes nothing once no component lives.
class ZEMBRA_EXPORT Zembra : public QWidget {
    Q_OBJECT
public:
    // Throws ZembraError(InvalidArgument) when `parent` is not inside a QMainWindow.
    Zembra(QWidget *parent, const SavedSettings &settings);
    ~Zembra() override;

    // The collection; every call of it goes to this component's items.
    MenuItemsRef MenuItems() const;
    // The live font; the bar and every menu draw in it.
    ZembraFont &Font() const;

    // The item's action, owned by the component and valid for the component's life. A
    // program may put it on a toolbar or read its state; triggering it chooses the item.
    // Throws ZembraError(OutOfRange) outside 1..Count().
    QAction *action(qint32 itemIndex) const;
    // The menu that the item heads, or nullptr while it has no children. Owned by the
    // component. Throws ZembraError(OutOfRange) outside 1..Count().
    QMenu *submenu(qint32 itemIndex) const;
    // The index of the item whose action this is, or 0 for any other action.
    qint32 indexOf(const QAction *action) const;

    // The bar the component installed on its host window; owned by that window.
    QMenuBar *menuBarWidget() const;
    // The saved extent converted at 96 pixels per inch.
    QSize savedExtentInPixels() const;

    // Search popup: a small window over the host window with a filter line and the list
    // of every item a menu choice could raise ItemClick for (enabled and visible, not a
    // separator, not a submenu head), each shown as its path ("Debug ▸ Windows ▸
    // BreakPoints") with its icon, shortcut and check mark. Typing filters the list;
    // Up, Down, Page Up and Page Down move; Enter chooses; Escape closes with nothing
    // chosen and gives the focus back. Choosing triggers the item's action, exactly as its
    // menu does: a check item toggles and ItemClick is emitted once. The popup is owned by
    // the component and reads the menus afresh each time it opens.
    //
    // The shortcut that opens it while the focus is anywhere in the host window; Ctrl+Alt+I
    // until changed. An enabled item with the same shortcut wins: the item is chosen and
    // the popup stays closed. An empty sequence turns the shortcut off (openSearch still
    // works). Throws ZembraError(InvalidArgument), changing nothing, for a sequence of more
    // than one key combination or one whose key Qt does not know.
    void setSearchShortcut(const QKeySequence &keys);
    QKeySequence searchShortcut() const;
    // Opens the search popup, as its shortcut does. Does nothing while the host window is
    // hidden, or when the host window has deleted the menu bar.
    void openSearch();

signals:
    // The user chose an enabled item that is neither a separator nor a submenu head.
    // A check item has already toggled. A handler may destroy the component or end the
    // process before returning.
    void ItemClick(qint32 ItemIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onChosen(qint32 index);
    void applyFont();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zembra
