#include "zembra/zembra.h"

#include "zembra/keytable.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <limits>
#include <vector>

namespace zembra {

ZembraError::ZembraError(Status status, const QString &message)
    : std::runtime_error(message.toStdString()), m_status(status)
{
}

qint32 Variant::toInteger() const
{
    if (const auto *value = std::get_if<qint32>(&m_value))
        return *value;
    throw ZembraError(Status::WrongType,
                      QStringLiteral("expected an integer, got the string \"%1\"")
                          .arg(std::get<QString>(m_value)));
}

QString Variant::toString() const
{
    if (const auto *value = std::get_if<QString>(&m_value))
        return *value;
    throw ZembraError(Status::WrongType, QStringLiteral("expected a string, got the integer %1")
                                             .arg(std::get<qint32>(m_value)));
}

// ---- Font ---------------------------------------------------------------------------

ZembraFont::ZembraFont(const FontDescription &description, QObject *parent)
    : QObject(parent), m_description(description)
{
}

QFont ZembraFont::toQFont() const
{
    QFont font(m_description.name);
    // setPointSizeF keeps fractional sizes such as 8.25; the int constructor would not.
    font.setPointSizeF(m_description.pointSize);
    font.setWeight(QFont::Weight(m_description.weight));
    font.setItalic(m_description.italic);
    font.setUnderline(m_description.underline);
    font.setStrikeOut(m_description.strikethrough);
    return font;
}

void ZembraFont::setName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw ZembraError(Status::InvalidArgument, QStringLiteral("a font name cannot be empty"));
    if (name == m_description.name)
        return;
    m_description.name = name;
    emit changed(Attribute::Name);
}

void ZembraFont::setSize(double points)
{
    if (!(points > 0 && points <= 1638))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("a font size must be more than 0 and at most 1638 "
                                         "points, not %1")
                              .arg(points));
    if (points == m_description.pointSize)
        return;
    m_description.pointSize = points;
    emit changed(Attribute::Size);
}

// ---- Collection and views -----------------------------------------------------------

namespace {

// What the component built for one item. Guarded pointers: the host window may delete
// the bar before the component.
struct ItemView {
    QPointer<QAction> action;
    QPointer<QMenu> submenu; // set once the item has its first child
};

QString describe(const Variant &value)
{
    return value.isInteger() ? QString::number(value.toInteger())
                             : QStringLiteral("\"%1\"").arg(value.toString());
}

} // namespace

class ItemCollection;

struct Zembra::Private {
    SavedSettings settings;
    ZembraFont *font = nullptr;
    QPointer<QMenuBar> bar;
    std::shared_ptr<ItemCollection> items;
    std::vector<ItemView> views; // parallel to the collection's records
};

class ItemCollection final : public ZembraItems {
public:
    explicit ItemCollection(Zembra *owner) : m_owner(owner) {}

    Variant Add(const Variant &parent, const QString &key, int style, const QString &caption,
                const Picture &picture, int shift, int keyCode, int checked, bool enabled,
                bool visible) override;
    QString Caption(const Variant &itemIndex) const override
    {
        return record(itemIndex).caption;
    }
    QString Key(const Variant &itemIndex) const override { return record(itemIndex).key; }
    ItemRecord Item(const Variant &itemIndex) const override { return record(itemIndex); }
    qint32 Count() const override
    {
        requireOwner();
        return qint32(m_records.size());
    }

    // Called by the component's destructor: every later call fails cleanly.
    void detach() { m_owner = nullptr; }

    ItemRecord &recordAt(qint32 index) { return m_records[size_t(index - 1)]; }

private:
    void requireOwner() const
    {
        if (!m_owner)
            throw ZembraError(Status::ComponentGone,
                              QStringLiteral("the menu component no longer exists"));
    }
    const ItemRecord &record(const Variant &itemIndex) const;
    // Index of the item that `parent` names, 0 for the bar; throws for anything else.
    qint32 resolveParent(const Variant &parent) const;

    QPointer<Zembra> m_owner;
    std::vector<ItemRecord> m_records;
    QHash<QString, qint32> m_indexByKey;
};

const ItemRecord &ItemCollection::record(const Variant &itemIndex) const
{
    requireOwner();
    const qint32 index = itemIndex.toInteger();
    if (index < 1 || index > qint32(m_records.size()))
        throw ZembraError(Status::OutOfRange,
                          QStringLiteral("there is no item %1; items are numbered 1 to %2")
                              .arg(index)
                              .arg(m_records.size()));
    return m_records[size_t(index - 1)];
}

qint32 ItemCollection::resolveParent(const Variant &parent) const
{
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
    if (m_records[size_t(*found - 1)].style == StyleSeparator)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("item %1 (key %2) is a separator and cannot hold items")
                              .arg(*found)
                              .arg(describe(parent)));
    return *found;
}

Variant ItemCollection::Add(const Variant &parent, const QString &key, int style,
                            const QString &caption, const Picture &picture, int shift,
                            int keyCode, int checked, bool enabled, bool visible)
{
    requireOwner();
    // Every check comes before the first change, so a rejected call leaves no trace.
    const qint32 parentIndex = resolveParent(parent);
    if (!key.isEmpty() && m_indexByKey.contains(key))
        throw ZembraError(Status::DuplicateKey, QStringLiteral("the key \"%1\" is already used by item %2")
                                                    .arg(key)
                                                    .arg(m_indexByKey.value(key)));
    if (style < StyleNormal || style > StyleSeparator)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the style must be 0 to 3, not %1").arg(style));
    if (!qtModifiersForMask(shift))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the shift mask must be 0 to 7, not %1").arg(shift));
    if (keyCode != 0 && !qtKeyForVirtualKey(keyCode))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the key code %1 is not a key this component knows")
                              .arg(keyCode));
    if (keyCode == 0 && shift != 0)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the shift mask %1 needs a key code").arg(shift));
    if (checked != 0 && checked != 1)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("checked must be 0 or 1, not %1").arg(checked));
    if (m_records.size() >= size_t(std::numeric_limits<qint32>::max()))
        throw ZembraError(Status::OutOfRange, QStringLiteral("the menu is full"));

    m_records.push_back(ItemRecord{parent, key, style, caption, picture, shift, keyCode,
                                   checked, enabled, visible});
    const qint32 index = qint32(m_records.size());
    if (!key.isEmpty())
        m_indexByKey.insert(key, index);
    m_owner->buildView(index, parentIndex);
    return index;
}

// ---- The component ------------------------------------------------------------------

namespace {

int himetricToPixels(qint32 himetric)
{
    // 2540 hundredths of a millimetre to the inch, 96 logical pixels to the inch.
    return int(std::lround(himetric * 96.0 / 2540.0));
}

} // namespace

Zembra::Zembra(QWidget *parent, const SavedSettings &settings)
    : QWidget(parent), d(std::make_unique<Private>())
{
    auto *host = parent ? qobject_cast<QMainWindow *>(parent->window()) : nullptr;
    if (!host)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the menu component must be placed inside a QMainWindow"));

    d->settings = settings;
    d->font = new ZembraFont(settings.font, this);
    d->items = std::make_shared<ItemCollection>(this);
    resize(savedExtentInPixels());
    setFocusPolicy(Qt::NoFocus);

    d->bar = new QMenuBar(host);
    d->bar->setFont(d->font->toQFont());
    host->setMenuBar(d->bar);

    connect(d->font, &ZembraFont::changed, this, [this] { applyFont(); });
    qApp->installEventFilter(this);
}

Zembra::~Zembra()
{
    qApp->removeEventFilter(this);
    d->items->detach();
    delete d->bar.data();
}

MenuItemsRef Zembra::MenuItems() const
{
    return d->items;
}

ZembraFont &Zembra::Font() const
{
    return *d->font;
}

QMenuBar *Zembra::menuBarWidget() const
{
    return d->bar;
}

QSize Zembra::savedExtentInPixels() const
{
    return {himetricToPixels(d->settings.extentX), himetricToPixels(d->settings.extentY)};
}

void Zembra::buildView(qint32 index, qint32 parentIndex)
{
    const ItemRecord &item = d->items->recordAt(index);
    auto *action = new QAction(this);
    if (item.style == StyleSeparator) {
        action->setSeparator(true);
    } else {
        action->setText(item.caption);
        if (item.picture)
            action->setIcon(*item.picture);
        if (const auto combination = shortcutFor(item.shift, item.keyCode))
            action->setShortcut(QKeySequence(*combination));
        if (item.style == StyleCheck) {
            action->setCheckable(true);
            action->setChecked(item.checked == 1);
        }
    }
    action->setEnabled(item.enabled);
    action->setVisible(item.visible);
    connect(action, &QAction::triggered, this, [this, index] { onTriggered(index); });

    d->views.push_back(ItemView{action, nullptr});
    if (parentIndex == 0) {
        if (d->bar)
            d->bar->addAction(action);
        return;
    }
    ItemView &parentView = d->views[size_t(parentIndex - 1)];
    if (!parentView.submenu && parentView.action) {
        // The first child turns its parent into a submenu head.
        parentView.submenu = new QMenu(d->bar ? static_cast<QWidget *>(d->bar) : this);
        parentView.submenu->setFont(d->font->toQFont());
        parentView.action->setMenu(parentView.submenu.data());
    }
    if (parentView.submenu)
        parentView.submenu->addAction(action);
}

void Zembra::onTriggered(qint32 index)
{
    const ItemView &view = d->views[size_t(index - 1)];
    ItemRecord &item = d->items->recordAt(index);
    if (item.style == StyleSeparator || view.submenu)
        return;
    if (item.style == StyleCheck && view.action)
        item.checked = view.action->isChecked() ? 1 : 0;
    // The handler may end the program or destroy this component: touch nothing after it.
    emit ItemClick(index);
}

void Zembra::applyFont()
{
    // Popups do not inherit the bar's font, so every menu of the bar gets it, the bar's
    // own overflow menu included.
    if (!d->bar)
        return;
    const QFont font = d->font->toQFont();
    d->bar->setFont(font);
    for (QMenu *menu : d->bar->findChildren<QMenu *>())
        menu->setFont(font);
}

bool Zembra::eventFilter(QObject *watched, QEvent *event)
{
    // Text boxes claim keys such as Ctrl+C or Delete through ShortcutOverride. A menu whose
    // shown shortcut did something else would look broken, so an enabled item's shortcut
    // wins while the focus is anywhere in this window.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != window())
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QKeyCombination pressed(keyEvent->modifiers() & ~Qt::KeypadModifier,
                                  Qt::Key(keyEvent->key()));
    for (const ItemView &view : d->views) {
        if (view.action && view.action->isEnabled() && view.action->isVisible() &&
            !view.action->shortcut().isEmpty() && view.action->shortcut()[0] == pressed) {
            event->ignore();
            return true;
        }
    }
    return false;
}

} // namespace zembra
