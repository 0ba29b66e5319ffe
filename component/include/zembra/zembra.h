/**
 * @file zembra.h
 * @brief The component's contract face: `Zembra`, its item collection `MenuItems` with the
 *        ten-argument `Add`, its live `Font` and the `ItemClick` event, for programs
 *        written against that contract.
 *
 * A thin layer over the public API of zembra::MenuBar (zembra/menubar.h), which new
 * programs use directly.
 * Contracts, in brief:
 * - Items are numbered from 1 in the order of Add; that number is the ItemIndex that
 *   ItemClick passes and that Caption, Key, Item and action() take. This face never
 *   removes items, so the numbers run 1..Count().
 * - A non-empty Key is unique among all items; "" may repeat.
 * - What the user can change is read from the item's QAction, so the collection always
 *   reports what the menus show.
 * - Every failing call throws ZembraError and changes nothing.
 * - The component owns its Qt objects (bar, menus, actions). MenuItems() hands out a
 *   counted reference to the collection; a reference kept past the component's life fails
 *   every call with Status::ComponentGone instead of touching freed memory.
 * - Every call must come from the thread that created the component (the GUI thread).
 */
#pragma once

#include "zembra/keytable.h"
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

class MenuBar;

/// Why a call on the component failed. No failure is 0, so a status read as a number
/// never looks like success.
enum class Status {
    InvalidArgument = 1, ///< A value outside what the call accepts.
    OutOfRange,      ///< An item index outside 1..Count().
    WrongType,       ///< A variant holding the other kind of value.
    DuplicateKey,    ///< A non-empty key that an earlier item already uses.
    UnknownParent,   ///< A parent key that no earlier item carries.
    ComponentGone,   ///< The component behind a kept reference was destroyed.
};

/// A failed call on the component: what kind of failure, and a message naming the value.
class ZEMBRA_EXPORT ZembraError : public std::runtime_error {
public:
    /// An error of kind `status` whose what() is `message` in UTF-8.
    ZembraError(Status status, const QString &message);
    /// Copies share the error's data; never throws, as an exception's copy must not.
    ZembraError(const ZembraError &other) noexcept;
    /// Shares the other error's data; never throws.
    ZembraError &operator=(const ZembraError &other) noexcept;
    ~ZembraError() override;
    /// The kind of failure.
    Status status() const noexcept;
    /// The message, naming the value that was wrong.
    QString message() const;

private:
    struct Private;
    std::shared_ptr<const Private> d;
};

/// A tagged value holding either a 32-bit integer or a string; a plain value type,
/// entirely in this header.
class Variant {
public:
    /// An integer variant.
    Variant(qint32 value) : m_value(value) {}
    /// A string variant.
    Variant(const QString &value) : m_value(value) {}
    /// A string variant, from UTF-8.
    Variant(const char *value) : m_value(QString::fromUtf8(value)) {}

    /// Whether the variant holds an integer.
    bool isInteger() const { return std::holds_alternative<qint32>(m_value); }
    /// Whether the variant holds a string.
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    /// The integer; throws ZembraError(WrongType) for a string.
    qint32 toInteger() const
    {
        if (const auto *value = std::get_if<qint32>(&m_value))
            return *value;
        throw ZembraError(Status::WrongType,
                          QStringLiteral("expected an integer, got the string \"%1\"")
                              .arg(std::get<QString>(m_value)));
    }
    /// The string; throws ZembraError(WrongType) for an integer.
    QString toString() const
    {
        if (const auto *value = std::get_if<QString>(&m_value))
            return *value;
        throw ZembraError(Status::WrongType, QStringLiteral("expected a string, got the integer %1")
                                                 .arg(std::get<qint32>(m_value)));
    }

    /// Same kind and same value.
    bool operator==(const Variant &) const = default;

private:
    std::variant<qint32, QString> m_value;
};

/// A picture for an item: a counted reference, or nullptr for none. The component keeps
/// its own copy of the icon, so the caller may drop its reference right after Add.
using Picture = std::shared_ptr<const QIcon>;

/// The kinds of item, as Add's `style` takes them.
enum Style : int {
    StyleNormal = 0,   ///< An ordinary item.
    StyleItem = 1,     ///< An ordinary item too; Item() reads back which of the two was given.
    StyleCheck = 2,    ///< A check item.
    StyleSeparator = 3 ///< A separator.
};

/**
 * @brief One item, as a program describes it to Add and as Item reads it back.
 *
 * Every field has the default an ordinary item wants, so a table names only what differs:
 * @code
 * {.parent = "keyFile", .caption = "&Save", .shift = keys::Ctrl, .keyCode = 'S'}
 * @endcode
 */
struct ItemDescription {
    /// 0 for a title on the bar, or the key of an earlier item that is not a separator;
    /// the first child turns that item into a submenu head.
    Variant parent = 0;
    /// "" for most items; any other key is unique.
    QString key;
    /// A Style: 0 and 1 ordinary, 2 check item, 3 separator.
    int style = StyleNormal;
    /// "&" before the access letter; "" for a separator.
    QString caption;
    /// The icon, or nullptr for none.
    Picture picture;
    /// Modifier mask of the shortcut, 0..7: keys::Shift, keys::Ctrl, keys::Alt summed.
    /// Needs a keyCode.
    int shift = 0;
    /// Windows virtual-key code known to the key table (zembra/keytable.h), 0 for none.
    int keyCode = 0;
    /// 0 or 1; only a check item shows it.
    int checked = 0;
    /// Whether the item can be chosen.
    bool enabled = true;
    /// Whether the item is shown.
    bool visible = true;

    /// Field by field; pictures by the icon they hold (samePicture()).
    bool operator==(const ItemDescription &other) const
    {
        return parent == other.parent && key == other.key && style == other.style &&
               caption == other.caption && samePicture(picture, other.picture) &&
               shift == other.shift && keyCode == other.keyCode && checked == other.checked &&
               enabled == other.enabled && visible == other.visible;
    }

    /// Whether two pictures show the same icon: copies of one QIcon are the same, and the
    /// empty reference is the same as a null icon. Item() hands out a new reference to the
    /// icon the action shows, so references alone would differ.
    static bool samePicture(const Picture &a, const Picture &b)
    {
        const bool noneA = !a || a->isNull();
        const bool noneB = !b || b->isNull();
        return noneA || noneB ? noneA == noneB : a->cacheKey() == b->cacheKey();
    }
};

class Zembra;

/**
 * @brief The item collection: Add appends; Caption, Key and Item read an item by its
 *        1-based index, given as an integer variant.
 *
 * Made by the component only (Zembra::MenuItems()). Lookups throw ZembraError(WrongType)
 * for a string index and (OutOfRange) outside 1..Count(); every call on a collection
 * whose component is gone throws ZembraError(ComponentGone).
 */
class ZEMBRA_EXPORT ZembraItems {
public:
    ~ZembraItems();
    ZembraItems(const ZembraItems &) = delete;
    ZembraItems &operator=(const ZembraItems &) = delete;

    /**
     * @brief Appends one item and returns its index as an integer variant.
     *
     * Throws ZembraError for any field outside what ItemDescription allows
     * (InvalidArgument), an unknown parent (UnknownParent) or a key already used
     * (DuplicateKey); a rejected item leaves no trace and takes no index.
     */
    Variant Add(const ItemDescription &item);
    /// The same, with the ten values in their stored order.
    Variant Add(const Variant &parent, const QString &key, int style, const QString &caption,
                const Picture &picture, int shift, int keyCode, int checked, bool enabled,
                bool visible);

    /// The item's caption as shown now.
    QString Caption(const Variant &itemIndex) const;
    /// The item's key.
    QString Key(const Variant &itemIndex) const;
    /**
     * @brief The item as the user sees it now.
     *
     * Caption, picture, shortcut, check mark, enabled and visible are read from its action,
     * so a change made by a click, by the keyboard or through the action itself reads back
     * here; `picture` is a new reference to the action's icon, nullptr when it has none.
     * `checked` is 0 for an item that is not a check item; a shortcut the key table cannot
     * express reads as 0/0. Qt disables every hidden action, so a hidden item reads the
     * enabled state it had when last shown (or was added with).
     */
    ItemDescription Item(const Variant &itemIndex) const;
    /// How many items were added.
    qint32 Count() const;

    /// What ties a collection to its component; defined inside the library only, so
    /// that only the component can make a collection.
    struct Private;
    /// Made by the component (Zembra::MenuItems()); nothing outside it can name a Private.
    explicit ZembraItems(const Private &component);

private:
    std::unique_ptr<Private> d;
};

/// A counted reference to the item collection.
using MenuItemsRef = std::shared_ptr<ZembraItems>;

/// The attributes of a font as a program stores them.
struct FontDescription {
    /// The family name.
    QString name;
    /// The size in points; 0 or less keeps the application font's size.
    double pointSize = 0;
    /// 100..900, 400 normal.
    int weight = 400;
    /// Kept as given; Qt has no use for it.
    int charset = 0;
    /// Italic.
    bool italic = false;
    /// Underlined.
    bool underline = false;
    /// Struck out.
    bool strikethrough = false;

    /// Field by field.
    bool operator==(const FontDescription &) const = default;
};

/**
 * @brief The component's live font.
 *
 * Setting an attribute to a new value raises one changed() notification; setting the value
 * it already has raises none. Rejected values throw ZembraError(InvalidArgument) and change
 * nothing.
 */
class ZEMBRA_EXPORT ZembraFont : public QObject {
    Q_OBJECT
public:
    /// The attributes that the setters change.
    enum class Attribute {
        Name, ///< setName()
        Size  ///< setSize()
    };
    Q_ENUM(Attribute)

    /// A font with these attributes.
    explicit ZembraFont(const FontDescription &description, QObject *parent = nullptr);
    ~ZembraFont() override;

    /// The family name.
    QString name() const;
    /// The size in points.
    double size() const;
    /// Every attribute.
    const FontDescription &description() const;
    /// The attributes as a QFont.
    QFont toQFont() const;

    /// Sets the family name: not empty, not only spaces.
    void setName(const QString &name);
    /// Sets the size: greater than 0, at most 1638 points.
    void setSize(double points);

    /**
     * @brief Opens a batch: changes still raise changed() at once, but what draws in this
     *        font (the bar and the menus) takes them once, when the outermost batch ends.
     *
     * Setting the name and then the size lays the bar out once, not twice. Batches nest.
     */
    void beginBatch();
    /// Closes a batch; throws ZembraError(InvalidArgument) when no batch is open.
    void endBatch();

    /// Opens a batch for its own lifetime.
    class Batch {
    public:
        /// Opens a batch on `font`.
        explicit Batch(ZembraFont &font) : m_font(font) { m_font.beginBatch(); }
        /// Closes the batch it opened; never throws.
        ~Batch() { m_font.closeBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        ZembraFont &m_font;
    };

signals:
    /// An attribute took a new value.
    void changed(zembra::ZembraFont::Attribute attribute);
    /// The changes have to reach what draws in this font: right after changed() outside a
    /// batch, and once at the end of an outermost batch in which anything changed.
    void settled();

private:
    void settle();
    bool closeBatch() noexcept;

    struct Private;
    std::unique_ptr<Private> d;
};

/// The settings a host window stores for the component and hands it at creation.
struct SavedSettings {
    /// "_extentx": width in 1/100 mm.
    qint32 extentX = 0;
    /// "_extenty": height in 1/100 mm.
    qint32 extentY = 0;
    /// "font": the font the bar and the menus draw in.
    FontDescription font;
};

/**
 * @brief The component itself, as the contract names it.
 *
 * Create it as a child of a widget inside a QMainWindow; it puts a zembra::MenuBar on that
 * window (which see for the filters and the accessibility factory it installs), so the bar
 * spans the window's width above the client area. Its own rectangle draws nothing. Its
 * bar's shortcuts win over a focused text box's editing keys (EditingKeyRule::ItemWins),
 * as the contract has it: a shortcut a menu shows always chooses its item.
 */
class ZEMBRA_EXPORT Zembra : public QWidget {
    Q_OBJECT
public:
    /// Throws ZembraError(InvalidArgument) when `parent` is not inside a QMainWindow.
    Zembra(QWidget *parent, const SavedSettings &settings);
    ~Zembra() override;

    /// The collection; every call of it goes to this component's items.
    MenuItemsRef MenuItems() const;
    /// The live font; the bar and every menu draw in it.
    ZembraFont &Font() const;

    /// The item's action, owned by the component and valid for the component's life. A
    /// program may put it on a toolbar or read and change its state; triggering it chooses
    /// the item. Throws ZembraError(OutOfRange) outside 1..Count().
    QAction *action(qint32 itemIndex) const;
    /// The menu that the item heads, or nullptr while it has no children. Owned by the
    /// component. Throws ZembraError(OutOfRange) outside 1..Count().
    QMenu *submenu(qint32 itemIndex) const;
    /// The index of the item whose action this is, or 0 for any other action.
    qint32 indexOf(const QAction *action) const;

    /// The bar the component installed on its host window; owned by that window.
    QMenuBar *menuBarWidget() const;
    /// The saved extent converted at 96 pixels per inch.
    QSize savedExtentInPixels() const;

    /// Sets the shortcut of the search popup (MenuBar::setSearchShortcut()); Ctrl+Alt+I
    /// until changed. Throws ZembraError(InvalidArgument), changing nothing, for a
    /// sequence of more than one key combination or one whose key Qt does not know.
    void setSearchShortcut(const QKeySequence &keys);
    /// The shortcut of the search popup; empty when off.
    QKeySequence searchShortcut() const;
    /// Opens the search popup (MenuBar::openSearch()).
    void openSearch();

signals:
    /// The user chose an item (MenuBar::itemChosen()): enabled, shown, neither a separator
    /// nor a submenu head, under heads that are enabled and shown. A check item has
    /// already toggled. A handler may destroy the component or end the process before
    /// returning.
    void ItemClick(qint32 ItemIndex);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zembra
