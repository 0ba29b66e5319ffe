// The Zembra menu component: a menu bar with drop-down menus for a QMainWindow.
//
// Contracts, in brief:
// - Items are numbered from 1 in the order of Add; that number is the ItemIndex that
//   ItemClick passes and that Caption and Key take. Items are never removed.
// - A non-empty Key is unique among all items; "" may repeat.
// - Every failing call throws ZembraError and changes nothing.
// - The component owns its Qt objects (bar, menus, actions). MenuItems() hands out a
//   counted reference to the collection; a reference kept past the component's life
//   fails every call with Status::ComponentGone instead of touching freed memory.
#pragma once

#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <variant>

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
class ZembraError : public std::runtime_error {
public:
    ZembraError(Status status, const QString &message);
    Status status() const noexcept { return m_status; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Status m_status;
};

// A tagged value holding either a 32-bit integer or a string.
class Variant {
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

// Modifier mask bits of a shortcut; summed.
enum ShiftMask : int { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// The stored form of one item: the ten arguments of Add as the component accepted them.
// `checked` follows the item's check mark as the user toggles it.
struct ItemRecord {
    Variant parent = 0;
    QString key;
    int style = StyleNormal;
    QString caption;
    Picture picture;
    int shift = 0;
    int keyCode = 0;
    int checked = 0;
    bool enabled = true;
    bool visible = true;
};

// The item collection. Add appends; Caption, Key and Item read an item by its 1-based
// index, given as an integer variant.
class ZembraItems {
public:
    virtual ~ZembraItems() = default;

    // Appends one item and returns its index as an integer variant.
    // parent: the integer 0 for a title on the bar, or the key of an earlier item that is
    //   not a separator; the first child turns that item into a submenu head.
    // style 0..3; shift 0..7 (needs a keyCode); keyCode a Windows virtual-key code known
    // to the key table, 0 for none; checked 0 or 1.
    virtual Variant Add(const Variant &parent, const QString &key, int style,
                        const QString &caption, const Picture &picture, int shift,
                        int keyCode, int checked, bool enabled, bool visible) = 0;
    virtual QString Caption(const Variant &itemIndex) const = 0;
    virtual QString Key(const Variant &itemIndex) const = 0;
    virtual ItemRecord Item(const Variant &itemIndex) const = 0;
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
class ZembraFont : public QObject {
    Q_OBJECT
public:
    enum class Attribute { Name, Size };
    Q_ENUM(Attribute)

    explicit ZembraFont(const FontDescription &description, QObject *parent = nullptr);

    QString name() const { return m_description.name; }
    double size() const { return m_description.pointSize; }
    const FontDescription &description() const { return m_description; }
    QFont toQFont() const;

    void setName(const QString &name);  // non-empty
    void setSize(double points);        // greater than 0, at most 1638

signals:
    void changed(zembra::ZembraFont::Attribute attribute);

private:
    FontDescription m_description;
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
class Zembra : public QWidget {
    Q_OBJECT
public:
    // Throws ZembraError(InvalidArgument) when `parent` is not inside a QMainWindow.
    Zembra(QWidget *parent, const SavedSettings &settings);
    ~Zembra() override;

    MenuItemsRef MenuItems() const;
    ZembraFont &Font() const;

    QMenuBar *menuBarWidget() const;
    QSize savedExtentInPixels() const;

signals:
    // The user chose an enabled item that is neither a separator nor a submenu head.
    // A handler may destroy the component or end the process before returning.
    void ItemClick(qint32 ItemIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView(qint32 index, qint32 parentIndex);
    void onTriggered(qint32 index);
    void applyFont();

    struct Private;
    friend class ItemCollection;
    std::unique_ptr<Private> d;
};

} // namespace zembra
