// The contract's face over zembra::MenuBar, through its public API alone: the contract's
// names, integer indexes, Windows key codes and exceptions. The key-code table is used
// here and nowhere else.
#include "zembra/zembra.h"

#include "zembra/keytable.h"
#include "zembra/menubar.h"

#include <QAction>
#include <QActionEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <utility>
#include <vector>

namespace zembra {

struct ZembraError::Private {
    Status status;
};

ZembraError::ZembraError(Status status, const QString &message)
    // A deleter of this file's own keeps the reference count's type out of the library's
    // exported names.
    : std::runtime_error(message.toStdString()),
      d(new Private{status}, [](const Private *data) { delete data; })
{
}

ZembraError::ZembraError(const ZembraError &other) noexcept = default;
ZembraError &ZembraError::operator=(const ZembraError &other) noexcept = default;
ZembraError::~ZembraError() = default;

Status ZembraError::status() const noexcept
{
    return d->status;
}

QString ZembraError::message() const
{
    return QString::fromUtf8(what());
}

// ---- Font ---------------------------------------------------------------------------

struct ZembraFont::Private {
    FontDescription description;
    int batchDepth = 0;
    bool unsettled = false;
};

ZembraFont::ZembraFont(const FontDescription &description, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(Private{description}))
{
}

ZembraFont::~ZembraFont() = default;

QString ZembraFont::name() const
{
    return d->description.name;
}

double ZembraFont::size() const
{
    return d->description.pointSize;
}

const FontDescription &ZembraFont::description() const
{
    return d->description;
}

QFont ZembraFont::toQFont() const
{
    QFont font(d->description.name);
    // setPointSizeF keeps fractional sizes such as 8.25; the int constructor would not. A
    // size never set keeps the default size instead of making Qt complain.
    if (d->description.pointSize > 0)
        font.setPointSizeF(d->description.pointSize);
    font.setWeight(QFont::Weight(d->description.weight));
    font.setItalic(d->description.italic);
    font.setUnderline(d->description.underline);
    font.setStrikeOut(d->description.strikethrough);
    return font;
}

void ZembraFont::setName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw ZembraError(Status::InvalidArgument, QStringLiteral("a font name cannot be empty"));
    if (name == d->description.name)
        return;
    d->description.name = name;
    emit changed(Attribute::Name);
    settle();
}

void ZembraFont::setSize(double points)
{
    if (!(points > 0 && points <= 1638))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("a font size must be more than 0 and at most 1638 "
                                         "points, not %1")
                              .arg(points));
    if (points == d->description.pointSize)
        return;
    d->description.pointSize = points;
    emit changed(Attribute::Size);
    settle();
}

void ZembraFont::beginBatch()
{
    ++d->batchDepth;
}

void ZembraFont::endBatch()
{
    if (!closeBatch())
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("endBatch() was called with no font batch open"));
}

bool ZembraFont::closeBatch() noexcept
{
    if (d->batchDepth == 0)
        return false;
    if (--d->batchDepth == 0 && std::exchange(d->unsettled, false))
        emit settled();
    return true;
}

void ZembraFont::settle()
{
    if (d->batchDepth > 0)
        d->unsettled = true;
    else
        emit settled();
}

// ---- Collection ---------------------------------------------------------------------

namespace {

// Throws for a field the contract refuses; FaceState::parentFor() and Add check what the
// bar would refuse.
void checkFields(const ItemDescription &item)
{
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
}

} // namespace

namespace detail {

// What the face keeps beside the bar: only what the bar has no place for.
struct FaceState {
    explicit FaceState(MenuBar *menuBar) : bar(menuBar), changes(*this) {}

    // Hears every change of the items' actions from the menus that show them (Qt tells a
    // menu of each change of its actions before QAction::changed), one filter on the bar
    // and on each menu instead of a connection an item.
    class Changes final : public QObject {
    public:
        explicit Changes(FaceState &state) : m_state(state) {}

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ActionChanged)
                m_state.onChanged(static_cast<QActionEvent *>(event)->action());
            return QObject::eventFilter(watched, event);
        }

    private:
        FaceState &m_state;
    };

    // Beside item n, at n - 1: the face never removes items, so its numbers run 1..Count().
    struct Entry {
        // Added as StyleItem rather than StyleNormal; both show alike.
        bool styleItem;
        // Qt disables a hidden action: what isEnabled() gave while the item was last shown,
        // or what it was added with.
        bool enabledWhenShown;
    };
    MenuBar *bar;
    std::vector<Entry> entries;
    Changes changes;

    void onChanged(const QAction *action)
    {
        if (!action || !action->isVisible())
            return;
        if (const qint32 number = bar->number(action); number > 0 && size_t(number) <= entries.size())
            entries[size_t(number - 1)].enabledWhenShown = action->isEnabled();
    }

    // The bar, or a menu the bar has just made for a head's first item.
    void watch(QWidget *shown) { shown->installEventFilter(&changes); }

    QAction *at(qint32 index) const
    {
        QAction *action = bar->item(index);
        if (!action)
            throw ZembraError(Status::OutOfRange,
                              QStringLiteral("there is no item %1; items are numbered 1 to %2")
                                  .arg(index)
                                  .arg(bar->count()));
        return action;
    }

    // Throws for what the bar would refuse, with the contract's status for it: the bar
    // itself only warns.
    QAction *parentFor(const Variant &parent) const
    {
        if (!bar->menuBar())
            throw ZembraError(Status::InvalidArgument,
                              QStringLiteral("the menu bar is gone (its window deleted it)"));
        if (parent.isInteger()) {
            if (parent.toInteger() != 0)
                throw ZembraError(Status::InvalidArgument,
                                  QStringLiteral("the parent must be 0 (a title on the menu bar) "
                                                 "or the key of an earlier item, not %1")
                                      .arg(parent.toInteger()));
            return nullptr;
        }
        QAction *found = bar->find(parent.toString());
        if (!found)
            throw ZembraError(Status::UnknownParent, QStringLiteral("no earlier item has the key \"%1\"")
                                                         .arg(parent.toString()));
        if (found->isSeparator())
            throw ZembraError(Status::InvalidArgument,
                              QStringLiteral("item %1 (key \"%2\") is a separator and cannot hold "
                                             "items")
                                  .arg(bar->number(found))
                                  .arg(parent.toString()));
        return found;
    }
};

} // namespace detail

using detail::FaceState;

struct ZembraItems::Private {
    std::weak_ptr<FaceState> face;

    FaceState &state() const
    {
        // The component lives on one thread, so it cannot vanish during a call.
        FaceState *state = face.lock().get();
        if (!state)
            throw ZembraError(Status::ComponentGone,
                              QStringLiteral("the menu component no longer exists"));
        return *state;
    }
};

ZembraItems::ZembraItems(const Private &component) : d(std::make_unique<Private>(component)) {}

ZembraItems::~ZembraItems() = default;

Variant ZembraItems::Add(const ItemDescription &item)
{
    FaceState &face = d->state();
    QAction *parent = face.parentFor(item.parent);
    checkFields(item);
    if (!item.key.isEmpty())
        if (const QAction *owner = face.bar->find(item.key))
            throw ZembraError(Status::DuplicateKey,
                              QStringLiteral("the key \"%1\" is already used by item %2")
                                  .arg(item.key)
                                  .arg(face.bar->number(owner)));

    const ItemOptions options{
        .kind = item.style == StyleSeparator ? ItemKind::Separator
                : item.style == StyleCheck   ? ItemKind::Check
                                             : ItemKind::Normal,
        .key = item.key,
        .text = item.caption,
        .icon = item.picture ? *item.picture : QIcon(),
        .shortcuts = sequencesFor(item.shift, item.keyCode),
        .checked = item.checked == 1,
        .enabled = item.enabled,
        .visible = item.visible,
    };
    const bool firstInItsMenu = parent && !parent->menu();
    QAction *added = face.bar->add(parent, options);
    if (!added)
        throw ZembraError(Status::OutOfRange, QStringLiteral("the menu is full"));
    const qint32 number = face.bar->number(added);
    face.entries.push_back({item.style == StyleItem, item.enabled});
    if (firstInItsMenu && parent->menu())
        face.watch(parent->menu());
    return number;
}

Variant ZembraItems::Add(const Variant &parent, const QString &key, int style,
                         const QString &caption, const Picture &picture, int shift, int keyCode,
                         int checked, bool enabled, bool visible)
{
    return Add(ItemDescription{parent, key, style, caption, picture, shift, keyCode, checked,
                               enabled, visible});
}

QString ZembraItems::Caption(const Variant &itemIndex) const
{
    return d->state().at(itemIndex.toInteger())->text();
}

QString ZembraItems::Key(const Variant &itemIndex) const
{
    const FaceState &face = d->state();
    return face.bar->key(face.at(itemIndex.toInteger()));
}

ItemDescription ZembraItems::Item(const Variant &itemIndex) const
{
    const FaceState &face = d->state();
    const qint32 index = itemIndex.toInteger();
    const QAction *action = face.at(index);
    ItemDescription description;
    // The parent is named by its key, which never changes; 0 is the bar.
    if (const QAction *parent = face.bar->parentItem(action))
        description.parent = face.bar->key(parent);
    description.key = face.bar->key(action);
    description.style = action->isSeparator()    ? StyleSeparator
                        : action->isCheckable()  ? StyleCheck
                        : face.entries[size_t(index - 1)].styleItem ? StyleItem
                                                                    : StyleNormal;
    description.caption = action->text();
    if (!action->icon().isNull())
        description.picture = std::make_shared<const QIcon>(action->icon());
    const QKeySequence shortcut = action->shortcut();
    if (!shortcut.isEmpty()) {
        const QKeyCombination combination = shortcut[0];
        if (const auto code = virtualKeyForQtKey(combination.key())) {
            description.keyCode = *code;
            description.shift = maskForQtModifiers(combination.keyboardModifiers());
        }
    }
    description.checked = action->isCheckable() && action->isChecked() ? 1 : 0;
    description.enabled = action->isVisible()
                              ? action->isEnabled()
                              : face.entries[size_t(index - 1)].enabledWhenShown;
    description.visible = action->isVisible();
    return description;
}

qint32 ZembraItems::Count() const
{
    return qint32(d->state().bar->count());
}

// ---- The component ------------------------------------------------------------------

namespace {

int himetricToPixels(qint32 himetric)
{
    // 2540 hundredths of a millimetre to the inch, 96 logical pixels to the inch.
    return int(std::lround(himetric * 96.0 / 2540.0));
}

} // namespace

struct Zembra::Private {
    SavedSettings settings;
    ZembraFont *font = nullptr;
    MenuBar *bar = nullptr;
    std::shared_ptr<FaceState> face;
    MenuItemsRef items;
};

Zembra::Zembra(QWidget *parent, const SavedSettings &settings)
    : QWidget(parent), d(std::make_unique<Private>())
{
    auto *host = parent ? qobject_cast<QMainWindow *>(parent->window()) : nullptr;
    if (!host)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the menu component must be placed inside a QMainWindow"));

    d->settings = settings;
    // The bar and its actions live under this widget, and so does the search popup. The
    // bar installs the component's translation, which the texts below need.
    d->bar = new MenuBar(host);
    d->bar->setParent(this);
    // The contract's shortcuts act over Text1 too: a shown shortcut always chooses its item.
    d->bar->setEditingKeyRule(EditingKeyRule::ItemWins);
    d->font = new ZembraFont(settings.font, this);
    d->bar->setFont(d->font->toQFont());
    resize(savedExtentInPixels());
    setFocusPolicy(Qt::NoFocus);
    // The rectangle draws nothing, but a screen reader's review still lists it; an unnamed
    // "filler" would leave the user wondering what they missed. A host may rename it.
    setAccessibleName(tr("Menu component"));
    setAccessibleDescription(tr("Places the menu bar on this window; it has no content of its "
                                "own"));

    d->face = std::make_shared<FaceState>(d->bar);
    if (QMenuBar *shown = d->bar->menuBar())
        d->face->watch(shown);
    // A deleter of this file's own, as for ZembraError.
    d->items = MenuItemsRef(new ZembraItems(ZembraItems::Private{d->face}),
                            [](ZembraItems *items) { delete items; });

    connect(d->font, &ZembraFont::settled, this, [this] { d->bar->setFont(d->font->toQFont()); });
    connect(d->bar, &MenuBar::itemChosen, this, [this](QAction *item) {
        // The handler may end the program or destroy this component: touch nothing after it.
        emit ItemClick(d->bar->number(item));
    });
}

Zembra::~Zembra()
{
    // The actions go first, and with them what they tell the face; kept references to the
    // collection fail from here on.
    delete d->bar;
    d->face.reset();
}

MenuItemsRef Zembra::MenuItems() const
{
    return d->items;
}

ZembraFont &Zembra::Font() const
{
    return *d->font;
}

QAction *Zembra::action(qint32 itemIndex) const
{
    return d->face->at(itemIndex);
}

QMenu *Zembra::submenu(qint32 itemIndex) const
{
    return d->face->at(itemIndex)->menu();
}

qint32 Zembra::indexOf(const QAction *action) const
{
    return d->bar->number(action);
}

QMenuBar *Zembra::menuBarWidget() const
{
    return d->bar->menuBar();
}

QSize Zembra::savedExtentInPixels() const
{
    return {himetricToPixels(d->settings.extentX), himetricToPixels(d->settings.extentY)};
}

void Zembra::setSearchShortcut(const QKeySequence &keys)
{
    // The bar's warning names the cause.
    if (!d->bar->setSearchShortcut(keys))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the search shortcut \"%1\" was refused: it must be one "
                                         "key combination of a key Qt knows")
                              .arg(keys.toString(QKeySequence::PortableText)));
}

QKeySequence Zembra::searchShortcut() const
{
    return d->bar->searchShortcut();
}

void Zembra::openSearch()
{
    d->bar->openSearch();
}

} // namespace zembra
