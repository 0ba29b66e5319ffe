#include "zembra/zembra.h"

#include "accessibility.h"
#include "consolekeys.h"
#include "itemmodel.h"
#include "keyboardmode.h"
#include "searchpopup.h"
#include "translation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <utility>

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
    settle();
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
    settle();
}

void ZembraFont::beginBatch()
{
    ++m_batchDepth;
}

void ZembraFont::endBatch()
{
    if (m_batchDepth == 0)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("endBatch() was called with no font batch open"));
    if (--m_batchDepth == 0 && std::exchange(m_unsettled, false))
        emit settled();
}

void ZembraFont::settle()
{
    if (m_batchDepth > 0)
        m_unsettled = true;
    else
        emit settled();
}

// ---- Collection ---------------------------------------------------------------------

ZembraItems::~ZembraItems() = default;

namespace {

// The face a program holds: every call goes to the component's model while it lives.
class ItemCollection final : public ZembraItems {
public:
    explicit ItemCollection(std::weak_ptr<detail::ItemModel> model) : m_model(std::move(model)) {}

    using ZembraItems::Add;
    Variant Add(const ItemDescription &item) override { return model().add(item); }
    QString Caption(const Variant &itemIndex) const override
    {
        return model().caption(itemIndex.toInteger());
    }
    QString Key(const Variant &itemIndex) const override
    {
        return model().key(itemIndex.toInteger());
    }
    ItemDescription Item(const Variant &itemIndex) const override
    {
        return model().item(itemIndex.toInteger());
    }
    qint32 Count() const override { return model().count(); }

private:
    detail::ItemModel &model() const
    {
        // The component lives on one thread, so the model cannot vanish during a call.
        detail::ItemModel *model = m_model.lock().get();
        if (!model)
            throw ZembraError(Status::ComponentGone,
                              QStringLiteral("the menu component no longer exists"));
        return *model;
    }

    std::weak_ptr<detail::ItemModel> m_model;
};

int himetricToPixels(qint32 himetric)
{
    // 2540 hundredths of a millimetre to the inch, 96 logical pixels to the inch.
    return int(std::lround(himetric * 96.0 / 2540.0));
}

} // namespace

// ---- The component ------------------------------------------------------------------

struct Zembra::Private {
    SavedSettings settings;
    ZembraFont *font = nullptr;
    QPointer<QMenuBar> bar;
    std::shared_ptr<detail::ItemModel> model;
    MenuItemsRef items;
    QKeySequence searchShortcut{QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_I)};
    QPointer<SearchPopup> search; // made on first use; a child of the component
    std::unique_ptr<detail::ConsoleSwitchKeys> consoleKeys;
    // A menu of this bar opened while Alt was down, and Alt has not come up since.
    bool altHeldSinceMenuOpened = false;

    bool isOwnMenu(QObject *object) const
    {
        if (!qobject_cast<QMenu *>(object))
            return false;
        for (QObject *parent = object->parent(); parent; parent = parent->parent())
            if (parent == bar)
                return true;
        return false;
    }

    // While a screen reader listens, Qt's accessibility bridge holds every key event until
    // the reader's registry has answered, but a shortcut acts at once. So Alt+V opens View
    // first, and the press of Alt that began it may come after, into the open menu, which
    // closes on a press of Alt. A menu opened with Alt down ignores Alt until it comes up.
    // True for the late press, which is then dropped.
    bool isLateAltPress(QObject *watched, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Show:
            if ((QGuiApplication::keyboardModifiers() & Qt::AltModifier) && isOwnMenu(watched))
                altHeldSinceMenuOpened = true;
            return false;
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
                altHeldSinceMenuOpened = false;
            return false;
        case QEvent::KeyPress:
            return altHeldSinceMenuOpened &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt && isOwnMenu(watched);
        default:
            return false;
        }
    }
};

Zembra::Zembra(QWidget *parent, const SavedSettings &settings)
    : QWidget(parent), d(std::make_unique<Private>())
{
    auto *host = parent ? qobject_cast<QMainWindow *>(parent->window()) : nullptr;
    if (!host)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the menu component must be placed inside a QMainWindow"));

    d->settings = settings;
    detail::installTranslation();
    detail::installItemAccessibility();
    d->font = new ZembraFont(settings.font, this);
    resize(savedExtentInPixels());
    setFocusPolicy(Qt::NoFocus);
    // The rectangle draws nothing, but a screen reader's review still lists it; an unnamed
    // "filler" would leave the user wondering what they missed. A host may rename it.
    setAccessibleName(tr("Menu component"));
    setAccessibleDescription(tr("Places the menu bar on this window; it has no content of its "
                                "own"));

    d->bar = new QMenuBar(host);
    d->bar->setFont(d->font->toQFont());
    detail::showKeyboardHighlight(*d->bar);
    host->setMenuBar(d->bar);

    d->model = std::make_shared<detail::ItemModel>(
        this, d->bar, [font = d->font] { return font->toQFont(); },
        [this](qint32 index) { onChosen(index); });
    d->items = std::make_shared<ItemCollection>(d->model);

    connect(d->font, &ZembraFont::settled, this, [this] { applyFont(); });
    qApp->installEventFilter(this);

    d->consoleKeys = std::make_unique<detail::ConsoleSwitchKeys>(host, [this](QKeyCombination keys) {
        const qint32 owner = d->model->shortcutOwner(keys);
        if (owner == 0)
            return;
        // From the event loop, not from inside the X event: the handler may destroy this
        // component and with it the filter that is running.
        QMetaObject::invokeMethod(
            this,
            [action = QPointer<QAction>(d->model->action(owner))] {
                if (action && action->isEnabled() && action->isVisible())
                    action->trigger();
            },
            Qt::QueuedConnection);
    });
    qApp->installNativeEventFilter(d->consoleKeys.get());
}

Zembra::~Zembra()
{
    qApp->removeNativeEventFilter(d->consoleKeys.get());
    qApp->removeEventFilter(this);
    // Kept references to the collection fail from here on.
    d->model.reset();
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

QAction *Zembra::action(qint32 itemIndex) const
{
    return d->model->action(itemIndex);
}

QMenu *Zembra::submenu(qint32 itemIndex) const
{
    return d->model->submenu(itemIndex);
}

qint32 Zembra::indexOf(const QAction *action) const
{
    return d->model->indexOf(action);
}

QMenuBar *Zembra::menuBarWidget() const
{
    return d->bar;
}

QSize Zembra::savedExtentInPixels() const
{
    return {himetricToPixels(d->settings.extentX), himetricToPixels(d->settings.extentY)};
}

void Zembra::setSearchShortcut(const QKeySequence &keys)
{
    if (keys.count() > 1)
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the search shortcut must be one key combination such "
                                         "as Ctrl+Alt+I, not the sequence \"%1\"")
                              .arg(keys.toString(QKeySequence::PortableText)));
    if (keys.count() == 1 && (keys[0].key() == Qt::Key_unknown || keys[0].key() == 0))
        throw ZembraError(Status::InvalidArgument,
                          QStringLiteral("the search shortcut \"%1\" names no key")
                              .arg(keys.toString(QKeySequence::PortableText)));
    d->searchShortcut = keys;
}

QKeySequence Zembra::searchShortcut() const
{
    return d->searchShortcut;
}

void Zembra::openSearch()
{
    QWidget *host = window();
    if (!d->bar || !host->isVisible())
        return;
    if (!d->search)
        d->search = new SearchPopup(this);
    d->search->open(*d->bar, host);
}

void Zembra::onChosen(qint32 index)
{
    // Qt's menus trigger neither separators nor heads, but a program's code may.
    if (d->model->isSeparator(index) || d->model->submenu(index))
        return;
    // The handler may end the program or destroy this component: touch nothing after it.
    emit ItemClick(index);
}

void Zembra::applyFont()
{
    // Popups do not inherit the bar's font, so every menu gets it, the bar's own overflow
    // menu included.
    if (!d->bar)
        return;
    const QFont font = d->font->toQFont();
    d->bar->setFont(font);
    for (QMenu *menu : d->bar->findChildren<QMenu *>())
        menu->setFont(font);
}

bool Zembra::eventFilter(QObject *watched, QEvent *event)
{
    if (d->isLateAltPress(watched, event))
        return true;
    // Text boxes claim keys such as Ctrl+C or Delete through ShortcutOverride. A menu whose
    // shown shortcut did something else would look broken, so an enabled item's shortcut
    // wins while the focus is anywhere in this window. Every other event passes untouched.
    const bool keyPress = event->type() == QEvent::KeyPress;
    if ((event->type() != QEvent::ShortcutOverride && !keyPress) || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget *>(watched)->window() != window())
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QKeyCombination pressed(keyEvent->modifiers() & ~Qt::KeypadModifier,
                                  Qt::Key(keyEvent->key()));
    if (keyPress) {
        // F10 enters the bar's keyboard mode, as on other desktops, unless an item owns
        // it (then its shortcut took the key before it got here).
        if (pressed == QKeyCombination(Qt::Key_F10) && d->bar && d->bar->isVisible()) {
            detail::toggleKeyboardMode(*d->bar);
            return true;
        }
        // The search shortcut is not registered with Qt's shortcut map: a key press only
        // arrives here when no item's shortcut took the keys first, so an item always wins.
        if (d->searchShortcut.isEmpty() || d->searchShortcut[0] != pressed)
            return false;
        openSearch();
        return true;
    }
    if (!d->model->shortcutOwner(pressed))
        return false;
    // Not accepted, so the shortcut map goes on to the item's action.
    event->ignore();
    return true;
}

} // namespace zembra
