#include "common/announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QVariant>
#include <QWidget>

namespace zembra::detail {

namespace {

// A message for screen readers: a notification that shows itself each time it says
// something new. Readers speak a notification as it appears, wherever their focus is,
// which is what a change the user caused but no longer sees needs.
class Announcement final : public QAccessibleObject {
public:
    explicit Announcement(QObject *anchor) : QAccessibleObject(anchor) {}

    QAccessibleInterface *parent() const override
    {
        auto *owner = qobject_cast<QWidget *>(object()->parent());
        return owner ? QAccessible::queryAccessibleInterface(owner->window()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Name)
            m_text = text;
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QString m_text;
};

} // namespace

void announce(QWidget *owner, const QString &text)
{
    static const QString anchorName = QStringLiteral("zembraAnnouncement");
    auto *anchor = owner->findChild<QObject *>(anchorName, Qt::FindDirectChildrenOnly);
    QAccessibleInterface *notice = nullptr;
    if (anchor) {
        notice = QAccessible::accessibleInterface(anchor->property("zembraAccessibleId").toUInt());
    } else {
        anchor = new QObject(owner);
        anchor->setObjectName(anchorName);
    }
    if (!notice) {
        // The cache owns the interface and drops it with its anchor.
        notice = new Announcement(anchor);
        anchor->setProperty("zembraAccessibleId", QAccessible::registerAccessibleInterface(notice));
    }
    notice->setText(QAccessible::Name, text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace zembra::detail
