#include "search/searchpopup.h"

#include "common/caption.h"
#include "common/choosable.h"
#include "common/translation.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSet>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <mutex>

// The popup's texts are translated under the context "zembra::SearchPopup", the one a
// program gives its own words for them with (see the README), wherever the class lives.

namespace zembra::detail {

namespace {

constexpr int kShortcutRole = Qt::UserRole;
// Whether choosing the row would choose its item: false for a disabled item, or one in
// the menu of a disabled head.
constexpr int kAvailableRole = Qt::UserRole + 1;
constexpr int kVisibleRows = 12;
// How long the popup's windows take to settle as it opens, at most, before the filter
// line's focus is told again.
constexpr int kFocusSettleMs = 150;
// The item's status tip, drawn under its path.
constexpr int kTipRole = Qt::UserRole + 2;
// Whether any listed item has a status tip: then every row has room for one, since the
// rows are all of one height.
constexpr int kTipsShownRole = Qt::UserRole + 3;
// Whether the item is a radio item (its mark is Qt::CheckStateRole).
constexpr int kRadioRole = Qt::UserRole + 4;

// An item's path: the captions from the title on the bar down to the item, access marks
// removed, joined with kPathSeparator. `prefix` is the path of the menu holding `actions`,
// with the separator after it, so each item's path costs one concatenation however deep
// it sits.
void collect(const QList<QAction *> &actions, const QString &prefix,
             std::vector<SearchItem> &items, QSet<const QMenu *> &visited)
{
    for (QAction *action : actions) {
        if (!isShown(*action))
            continue;
        QString path = prefix + withoutAccessMarks(action->text());
        if (const QPointer<QMenu> menu = action->menu()) {
            // Program code can make a menu hold its own head; the walk stops there.
            if (visited.contains(menu.data())) {
                qWarning("zembra: the menu of \"%s\" holds itself; the search lists it once",
                         qUtf8Printable(path));
                continue;
            }
            visited.insert(menu.data());
            path += kPathSeparator;
            // A menu that fills itself when it opens is filled now, so the list holds what
            // the user would see there.
            emit menu->aboutToShow();
            if (menu)
                collect(menu->actions(), path, items, visited);
        } else
            items.push_back(SearchItem{action, std::move(path)});
    }
}

// The list of matches. Qt's list view reports its current row as focused to screen readers
// even while it does not have the focus; this one leaves that to the base view, which
// reports it only when the list has the focus. It never takes it: the filter line keeps it.
class MatchList : public QListView {
public:
    using QListView::QListView;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QAbstractItemView::currentChanged(current, previous);
    }
};

// Draws a row the way a menu shows an item: one column for icons and check marks, kept
// on every row so that the paths line up, then the path, then the shortcut right-aligned.
// A check item shows its mark in place of an icon.
class ItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QString shortcut = index.data(kShortcutRole).toString();
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // A little room at the right end, as a menu leaves after the shortcut.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                                   .adjusted(0, 0, -gap(opt.fontMetrics) / 4, 0);
        if (!shortcut.isEmpty()) {
            const int room = textRect.width() - opt.fontMetrics.horizontalAdvance(shortcut) -
                             gap(opt.fontMetrics);
            opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideMiddle, std::max(0, room));
        }
        // With status tips the path takes the upper line of the row, the tip the lower.
        const bool tipsShown = index.data(kTipsShownRole).toBool();
        QRect firstLine = textRect;
        firstLine.setBottom(textRect.top() + textRect.height() / 2 - 1);
        if (tipsShown) {
            opt.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
            opt.decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        if (const QVariant mark = index.data(Qt::CheckStateRole); mark.isValid()) {
            const bool radio = index.data(kRadioRole).toBool();
            QStyleOptionViewItem check = opt;
            const QRect slot = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
            const QSize box(style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                     : QStyle::PM_IndicatorWidth, &opt, widget),
                            style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight
                                                     : QStyle::PM_IndicatorHeight, &opt, widget));
            check.rect = QRect(QPoint(), box.boundedTo(slot.size()));
            check.rect.moveCenter(QPoint(slot.center().x(),
                                         tipsShown ? firstLine.center().y() : slot.center().y()));
            check.state &= ~QStyle::State_HasFocus;
            check.state |= mark.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
            // A radio item shows a radio mark, as its menu does.
            style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton
                                       : QStyle::PE_IndicatorItemViewItemCheck,
                                 &check, painter, widget);
        }
        if (const QString tip = index.data(kTipRole).toString(); !tip.isEmpty()) {
            const bool selected = opt.state & QStyle::State_Selected;
            // Indented as the style indents the path above it.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            QRect tipRect = textRect.adjusted(margin, 0, -margin, 0);
            tipRect.setTop(textRect.top() + textRect.height() / 2);
            painter->save();
            painter->setFont(opt.font);
            QColor colour = opt.palette.color(group, selected ? QPalette::HighlightedText
                                                              : QPalette::PlaceholderText);
            painter->setPen(colour);
            painter->drawText(tipRect, int(Qt::AlignLeft | Qt::AlignVCenter),
                              opt.fontMetrics.elidedText(tip, Qt::ElideRight, tipRect.width()));
            painter->restore();
        }
        if (!shortcut.isEmpty()) {
            const bool selected = opt.state & QStyle::State_Selected;
            painter->save();
            painter->setFont(opt.font);
            painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText
                                                              : QPalette::Text));
            painter->drawText(tipsShown ? firstLine : textRect,
                              int(Qt::AlignRight | Qt::AlignVCenter), shortcut);
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kTipsShownRole).toBool())
            size.rheight() += option.fontMetrics.height();
        const QString shortcut = index.data(kShortcutRole).toString();
        if (!shortcut.isEmpty())
            size.rwidth() += option.fontMetrics.horizontalAdvance(shortcut) + gap(option.fontMetrics);
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The view hands in its icon size; the base class would shrink it to the icon's.
        QSize slot = option->decorationSize;
        QStyledItemDelegate::initStyleOption(option, index);
        if (!slot.isValid()) {
            const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
            const int side = style->pixelMetric(QStyle::PM_SmallIconSize, option, option->widget);
            slot = QSize(side, side);
        }
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->decorationSize = slot;
        if (index.data(Qt::CheckStateRole).isValid())
            option->icon = QIcon();
        // Drawn greyed, as its menu draws it; still a row the arrows can reach.
        if (!index.data(kAvailableRole).toBool()) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }

private:
    static int gap(const QFontMetrics &metrics)
    {
        return metrics.horizontalAdvance(QLatin1Char('M')) * 2;
    }
};

// The current match as screen readers are told of it: one list item, focused, named with
// what is said of the match. Readers on AT-SPI speak the current item of a list or of a
// combo box's popup when it takes the focus, and say only its words; but the popup's own
// list is a table to them, announced as new context ("Matching menu items, list") every
// time the reader comes back from the filter line. This item is the popup's last child,
// so nothing stands between it and the filter line. Each change is a new item, so that a
// reader never takes it for the one it is already on, and drops a stale one it had not
// read yet.
class CurrentMatchAccessible final : public QAccessibleObject {
public:
    CurrentMatchAccessible(QObject *anchor, QWidget *popup, QString text)
        : QAccessibleObject(anchor), m_popup(popup), m_text(std::move(text))
    {
    }

    QAccessibleInterface *parent() const override
    {
        return m_popup ? QAccessible::queryAccessibleInterface(m_popup.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = true;
        return state;
    }
    QRect rect() const override
    {
        auto *list = m_popup ? m_popup->findChild<QListView *>() : nullptr;
        if (!list || !list->currentIndex().isValid())
            return {};
        const QRect row = list->visualRect(list->currentIndex());
        return QRect(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

private:
    QPointer<QWidget> m_popup;
    QString m_text;
};

// The popup for screen readers: a pane of its host window, though it is a window of its
// own, so that a reader takes the host's activation while the popup opens for the window
// it is already in and stays in the filter line (as a window of its own, the reader reads
// the host window out and then the popup again); and with the current match as its last
// child.
class PopupAccessible final : public QAccessibleWidget {
public:
    explicit PopupAccessible(QWidget *popup) : QAccessibleWidget(popup, QAccessible::Pane) {}

    QAccessibleInterface *parent() const override
    {
        if (QWidget *owner = widget()->parentWidget())
            return QAccessible::queryAccessibleInterface(owner->window());
        return QAccessibleWidget::parent();
    }
    int childCount() const override { return QAccessibleWidget::childCount() + (match() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return match();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child == match())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QAccessibleInterface *match() const
    {
        QObject *anchor = widget()->findChild<QObject *>(QStringLiteral("zembraCurrentMatch"),
                                                          Qt::FindDirectChildrenOnly);
        return anchor ? QAccessible::accessibleInterface(
                            anchor->property("zembraAccessibleId").toUInt())
                      : nullptr;
    }
};

QAccessibleInterface *popupFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(SearchPopup::staticMetaObject.className()) && object->isWidgetType())
        return new PopupAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

// The matching items, best first. Rows only point into the items: a filter costs one
// vector of positions, however long the list.
class SearchModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(std::vector<SearchItem> items)
    {
        beginResetModel();
        m_items = std::move(items);
        QStringList paths;
        QStringList tips;
        paths.reserve(qsizetype(m_items.size()));
        tips.reserve(qsizetype(m_items.size()));
        m_tipsShown = false;
        for (const SearchItem &item : m_items) {
            paths << item.path;
            tips << (item.action ? item.action->statusTip() : QString());
            m_tipsShown = m_tipsShown || !tips.constLast().isEmpty();
        }
        m_search = ItemSearch(paths, tips);
        // No rows until a filter is set: open() sets one at once.
        m_rows.clear();
        endResetModel();
    }

    void setFilter(const QString &text)
    {
        beginResetModel();
        m_rows = m_search.match(text);
        endResetModel();
    }

    QAction *action(const QModelIndex &index) const
    {
        return index.isValid() ? item(index.row()).action.data() : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const SearchItem &found = item(index.row());
        const QAction *action = found.action.data();
        switch (role) {
        case Qt::DisplayRole:
            return found.path;
        case Qt::DecorationRole:
            return action ? action->icon() : QIcon();
        case Qt::CheckStateRole:
            if (action && action->isCheckable())
                return action->isChecked() ? Qt::Checked : Qt::Unchecked;
            return {};
        case kAvailableRole:
            return action && canBeChosen(*action);
        case kRadioRole:
            return action && isRadio(*action);
        case kTipRole:
            return action ? action->statusTip() : QString();
        case kTipsShownRole:
            return m_tipsShown;
        case kShortcutRole:
        case Qt::AccessibleDescriptionRole:
            return action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Selectable, never user-checkable: a check item toggles only when chosen.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

private:
    const SearchItem &item(int row) const { return m_items[size_t(m_rows[size_t(row)])]; }

    std::vector<SearchItem> m_items;
    ItemSearch m_search;
    std::vector<qsizetype> m_rows;
    bool m_tipsShown = false;
};

std::vector<SearchItem> searchableItems(const QMenuBar &bar)
{
    std::vector<SearchItem> items;
    QSet<const QMenu *> visited;
    collect(bar.actions(), QString(), items, visited);
    return items;
}

SearchPopup::SearchPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup),
      m_filter(new QLineEdit(this)),
      m_list(new MatchList(this)),
      m_model(new SearchModel(this))
{
    installTranslation();
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(popupFactory); });
    setObjectName(QStringLiteral("zembraSearch"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);

    m_filter->setObjectName(QStringLiteral("zembraSearchFilter"));
    m_filter->setClearButtonEnabled(false);
    m_filter->installEventFilter(this);
    // Showing a popup reports the host window as activated again, after the filter line
    // took the focus, and on a busy X server the popup's window can lose and regain the
    // input focus once more while it opens: each time a screen reader reads the window
    // and stays there. So after every change of the focus window while the popup is
    // open, the filter line's focus is told once more.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (isVisible())
            reportFilterFocusLater();
    });
    m_focusReport = new QTimer(this);
    m_focusReport->setSingleShot(true);
    m_focusReport->setInterval(kFocusSettleMs);
    connect(m_focusReport, &QTimer::timeout, this, [this] {
        if (!isVisible() || !m_filter->hasFocus())
            return;
        QAccessibleEvent focus(m_filter, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    });

    m_list->setObjectName(QStringLiteral("zembraSearchList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ItemDelegate(m_list));
    // Equal rows let the view lay out 10,000 of them without asking each for its size.
    m_list->setUniformItemSizes(true);
    const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list);
    m_list->setIconSize(QSize(iconSide, iconSide));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter line keeps the focus, so a screen reader stays there while the user
    // types; a list that took the focus (or had the filter line as its focus proxy) would
    // take the reader into the list at the first key.
    m_list->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);

    connect(m_filter, &QLineEdit::textChanged, this, &SearchPopup::applyFilter);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The view goes on using itself after emitting clicked, and the item's handler may
        // delete the popup with it: choose once the view is done. A popup deleted by then
        // drops the call; an index whose list was refiltered by then turns invalid.
        QMetaObject::invokeMethod(
            this, [this, chosen = QPersistentModelIndex(index)] { choose(chosen); },
            Qt::QueuedConnection);
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SearchPopup::describeCurrent);
    retranslate();
}

SearchPopup::~SearchPopup() = default;

void SearchPopup::retranslate()
{
    setAccessibleName(QCoreApplication::translate("zembra::SearchPopup", "Find a menu item"));
    m_filter->setAccessibleName(QCoreApplication::translate("zembra::SearchPopup", "Find a menu item"));
    const QString hint = QCoreApplication::translate("zembra::SearchPopup", "Type to find a menu item");
    m_filter->setPlaceholderText(hint);
    // Qt gives a screen reader the placeholder only while the line has no description of
    // its own, and the filter line's says the current match: the popup says it instead.
    setAccessibleDescription(hint);
    m_list->setAccessibleName(QCoreApplication::translate("zembra::SearchPopup", "Matching menu items"));
    describeCurrent();
}

int SearchPopup::matchCount() const
{
    return m_model->rowCount();
}

void SearchPopup::open(const QMenuBar &bar, QWidget *hostWindow)
{
    setFont(bar.font());
    m_model->setItems(searchableItems(bar));
    // Emptied as it closed. A line emptied now would tell screen readers of its caret
    // while the popup opens, and one that has the focus by the time it reads that takes it
    // for the focus without reading the line out.
    if (!m_filter->text().isEmpty()) {
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
    }
    applyFilter(QString());

    // Dropped from the bar like a menu: its leading edge on the window's, just below the
    // bar, wide enough for a long path, and on screen.
    const QRect client(hostWindow->mapToGlobal(QPoint(0, 0)), hostWindow->size());
    const int top = client.top() + (bar.isVisible() ? bar.geometry().bottom() + 1 : 0);
    const QFontMetrics metrics(font());
    const int rowHeight = std::max(m_list->sizeHintForRow(0), metrics.height() + 4);
    const QSize size(std::max(client.width(), metrics.averageCharWidth() * 64),
                     m_filter->sizeHint().height() + rowHeight * kVisibleRows + 16);
    const bool mirrored = hostWindow->layoutDirection() == Qt::RightToLeft;
    QRect area(QPoint(mirrored ? client.right() + 1 - size.width() : client.left(), top), size);
    if (const QScreen *screen = hostWindow->screen()) {
        const QRect available = screen->availableGeometry();
        area.setSize(area.size().boundedTo(available.size()));
        area.moveLeft(std::clamp(area.left(), available.left(),
                                 std::max(available.left(), available.right() - area.width() + 1)));
        area.moveTop(std::clamp(area.top(), available.top(),
                                std::max(available.top(), available.bottom() - area.height() + 1)));
    }
    setGeometry(area);
    show();
    m_filter->setFocus(Qt::PopupFocusReason);
    reportFilterFocusLater();
}

void SearchPopup::reportFilterFocusLater()
{
    // Once the windows have settled: the changes come in a burst as the popup opens, and
    // each report of the same focus makes its state flip, which a reader may take for a
    // new focus and read out again.
    m_focusReport->start();
}

void SearchPopup::applyFilter(const QString &text)
{
    m_model->setFilter(text);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    describeCurrent();
}

void SearchPopup::describeCurrent()
{
    const int count = m_model->rowCount();
    const QModelIndex current = m_list->currentIndex();
    const QString matches = QCoreApplication::translate("zembra::SearchPopup", "%n matches", "how many menu items match the filter", count);
    m_list->setAccessibleDescription(matches);
    if (!current.isValid()) {
        m_filter->setAccessibleDescription(matches);
        setWindowTitle(QCoreApplication::translate("zembra::SearchPopup", "Find a menu item: %1").arg(matches));
        sayChange(matches);
        return;
    }
    // What a screen reader says for the current match: its path, shortcut and mark, then
    // where it stands in the list.
    QStringList parts{current.data().toString()};
    if (const QString tip = current.data(kTipRole).toString(); !tip.isEmpty())
        parts << tip;
    if (const QString shortcut = current.data(kShortcutRole).toString(); !shortcut.isEmpty())
        parts << shortcut;
    if (const QVariant mark = current.data(Qt::CheckStateRole); mark.isValid())
        parts << (mark.value<Qt::CheckState>() == Qt::Checked ? QCoreApplication::translate("zembra::SearchPopup", "checked") : QCoreApplication::translate("zembra::SearchPopup", "not checked"));
    if (!current.data(kAvailableRole).toBool())
        parts << QCoreApplication::translate("zembra::SearchPopup", "unavailable", "a match that cannot be chosen, drawn greyed");
    parts << QCoreApplication::translate("zembra::SearchPopup", "%1 of %2", "the current match's place in the list")
                 .arg(current.row() + 1)
                 .arg(count);
    const QString where = parts.join(QStringLiteral(", "));
    m_filter->setAccessibleDescription(where);
    setWindowTitle(QCoreApplication::translate("zembra::SearchPopup", "Find a menu item: %1").arg(where));
    sayChange(where);
}

void SearchPopup::sayChange(const QString &text)
{
    // Readers speak the filter line's description when it takes the focus, but not when it
    // changes (Qt's bridge sends no new text with that event): once the popup is open,
    // each new match and count is said as the current item.
    if (isVisible() && text != m_said)
        reportCurrentMatch(text);
    m_said = text;
}

void SearchPopup::reportCurrentMatch(const QString &text)
{
    // The cache owns the interface and drops it with its anchor, which replaces the last.
    delete m_currentMatch.data();
    auto *anchor = new QObject(this);
    anchor->setObjectName(QStringLiteral("zembraCurrentMatch"));
    m_currentMatch = anchor;
    auto *item = new CurrentMatchAccessible(anchor, this, text);
    anchor->setProperty("zembraAccessibleId", QAccessible::registerAccessibleInterface(item));
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void SearchPopup::choose(const QModelIndex &index)
{
    const QPointer<QAction> action = m_model->action(index);
    // As in its menu, an unavailable item is not chosen and the popup stays open. The item
    // may have changed while the popup was open: what counts is its state now.
    if (!action || !canBeChosen(*action))
        return;
    close();
    action->trigger(); // may destroy this popup and its owner: nothing after this
}

bool SearchPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_filter || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QCoreApplication::sendEvent(m_list, key);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // As in the menus it searches and in completion lists: Tab goes to the next match,
        // Shift+Tab to the one before. The focus has nowhere else to go in a popup.
        if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            return QFrame::eventFilter(watched, event);
        QKeyEvent arrow(QEvent::KeyPress, key->key() == Qt::Key_Tab ? Qt::Key_Down : Qt::Key_Up,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(m_list, &arrow);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_list->currentIndex());
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void SearchPopup::changeEvent(QEvent *event)
{
    // A program that installs another translator while running gets its wording at once.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void SearchPopup::hideEvent(QHideEvent *event)
{
    // Holds no actions while closed; the next open reads the menus afresh.
    m_model->setItems({});
    m_focusReport->stop();
    delete m_currentMatch.data();
    {
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
    }
    QFrame::hideEvent(event);
}

} // namespace zembra::detail
