// The user's shortcuts in QSettings, and the rules the editor shares with them.
#include "editor/shortcutrules.h"

#include "zembra/menubar.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QSettings>
#include <QVariant>

#include <utility>

namespace zembra {

namespace detail {

namespace {

// Shortcut choices are kept as differences from what the program gave. The first change to an item
// leaves a child object of this name on its action holding the earlier shortcuts. Saving compares
// each item with that record and writes only those that differ, and restoring falls back on the
// record for items without a saved choice.
const QString kDefaultsName = QStringLiteral("zembraDefaultShortcuts");

// What the program gave an item, kept beside its action once zembra changes it.
class RecordedDefaults final : public QObject {
public:
    // The action is the parent, so it owns the record and deletes it; nothing else has to free it.
    RecordedDefaults(QAction *item, QList<QKeySequence> given)
        : QObject(item), shortcuts(std::move(given))
    {
        setObjectName(kDefaultsName);
    }

    const QList<QKeySequence> shortcuts;
};

// The search goes by object name alone, so the cast turns a child of another class with this name
// into null, just as when no child is found.
const RecordedDefaults *recordedDefaults(const QAction &item)
{
    return dynamic_cast<const RecordedDefaults *>(
        item.findChild<QObject *>(kDefaultsName, Qt::FindDirectChildrenOnly));
}

} // namespace

QList<QKeySequence> defaultShortcutsOf(const QAction &item)
{
    const RecordedDefaults *recorded = recordedDefaults(item);
    return recorded ? recorded->shortcuts : item.shortcuts();
}

void changeShortcuts(QAction &item, const QList<QKeySequence> &shortcuts)
{
    // restoreShortcuts() calls this for unchanged items too; returning here keeps them from
    // gaining a record they don't need.
    if (item.shortcuts() == shortcuts)
        return;
    // This must come before setShortcuts(), or the record would hold the new shortcuts. Later
    // changes find the record and leave it alone, so it keeps the first values.
    if (!recordedDefaults(item))
        new RecordedDefaults(&item, item.shortcuts());
    item.setShortcuts(shortcuts);
}

bool canCarryShortcut(const QAction &item)
{
    return !item.isSeparator() && !item.menu();
}

bool clashes(const QKeySequence &a, const QKeySequence &b)
{
    // An empty sequence counts for matches() as the start of any other, so without this test an
    // item with no keys would clash with everything.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // matches() sees a partial match only from the shorter side: Ctrl+K against "Ctrl+K, Ctrl+C"
    // matches partially, while the reverse gives NoMatch. Hence both directions are asked.
    return a.matches(b) != QKeySequence::NoMatch || b.matches(a) != QKeySequence::NoMatch;
}

QString undeliverableReason(const QKeySequence &keys)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Each combination of the sequence is tested, since one that never arrives blocks the rest:
    // "Ctrl+K, Ctrl+Alt+F2" is reported at its second.
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        const Qt::KeyboardModifiers wanted = Qt::ControlModifier | Qt::AltModifier;
        // The modifiers must be exactly Ctrl and Alt, apart from the keypad flag;
        // Ctrl+Alt+Shift+F1 gives no reason.
        if ((combination.keyboardModifiers() & ~Qt::KeypadModifier) == wanted &&
            combination.key() >= Qt::Key_F1 && combination.key() <= Qt::Key_F12)
            return QCoreApplication::translate(
                       "zembra::ShortcutEditor",
                       "%1 may never reach the program: the system keeps Ctrl+Alt with F1 to F12 "
                       "for switching to a text console.")
                .arg(QKeySequence(combination).toString(QKeySequence::NativeText));
    }
#else
    Q_UNUSED(keys);
#endif
    return {};
}

QString shortcutsToText(const QList<QKeySequence> &shortcuts)
{
    QStringList parts;
    for (const QKeySequence &sequence : shortcuts)
        parts << sequence.toString(QKeySequence::PortableText);
    return parts.join(QStringLiteral("; "));
}

bool shortcutsFromText(const QString &text, QList<QKeySequence> &shortcuts, QString &bad)
{
    shortcuts.clear();
    // Blank text is a valid choice of no shortcut, so it succeeds with an empty list instead of
    // failing as an unknown sequence.
    if (text.trimmed().isEmpty())
        return true;
    for (const QString &raw : text.split(QStringLiteral("; "))) {
        const QString part = raw.trimmed();
        // The check below compares counts: "Ctrl+K, Ctrl+C" has one ", " and must give two
        // combinations. Five combinations have four separators, but the sequence holds only four,
        // so 4 != 5 refuses the text.
        const QKeySequence sequence = QKeySequence::fromString(part, QKeySequence::PortableText);
        // Qt reads an unknown name as Key_unknown and drops combinations past the fourth;
        // the text must come back whole.
        bool known = !sequence.isEmpty() &&
                     sequence.count() == part.count(QStringLiteral(", ")) + 1;
        for (int i = 0; known && i < sequence.count(); ++i)
            known = sequence[i].key() != Qt::Key_unknown && sequence[i].key() != 0;
        if (!known) {
            bad = part;
            // Parts read before the bad one are dropped, so a caller never gets half a list.
            shortcuts.clear();
            return false;
        }
        shortcuts << sequence;
    }
    return true;
}

} // namespace detail

namespace {

// Saving clears this whole group, so nothing else may be stored under it.
const QString kGroup = QStringLiteral("Shortcuts");

// QSettings takes "/" and "\" in a name for groups, and folds repeated ones: an item key
// holding them is written with those characters (and "%") as %XX, so it reads back the same.
QString settingsName(const QString &key)
{
    QString name;
    name.reserve(key.size());
    for (const QChar c : key) {
        // "File/Open" becomes "File%2FOpen" and "50%" becomes "50%25". Escaping "%" itself is what
        // lets itemKey() tell an escape from a plain percent sign.
        if (c == u'%' || c == u'/' || c == u'\\')
            name += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            name += c;
    }
    return name;
}

QString itemKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto hex = [](QChar c) { return QStringView(u"0123456789ABCDEFabcdef").contains(c); };
        // A "%" without two hex digits after it stays as it is, so "A%2" reads back as "A%2".
        // Lower-case digits, as in a hand-edited file, are accepted too.
        if (name[i] == u'%' && i + 2 < name.size() && hex(name[i + 1]) && hex(name[i + 2])) {
            const int code = name.mid(i + 1, 2).toInt(nullptr, 16);
            key += QChar(code);
            // With the loop's own step this passes all three characters of the escape.
            i += 2;
        } else {
            key += name[i];
        }
    }
    return key;
}

// Call it only for a status other than NoError: whatever is not AccessError is described as a
// format error.
const char *settingsStatus(QSettings::Status status)
{
    return status == QSettings::AccessError ? "it cannot be written or read (check the file's "
                                              "permissions and the free space)"
                                            : "its file is not in a format it can read";
}

} // namespace

bool MenuBar::saveShortcuts(QSettings &settings) const
{
    if (!settings.isWritable()) {
        qWarning("zembra::MenuBar::saveShortcuts: the settings \"%s\" cannot be written; "
                 "nothing was saved (check the file's permissions)",
                 qUtf8Printable(settings.fileName()));
        return false;
    }
    settings.beginGroup(kGroup);
    // Inside the group an empty name removes only that group's entries; before beginGroup() it
    // would clear all the settings.
    settings.remove(QString()); // what an earlier save wrote, now perhaps back to default
    for (const QAction *item : items()) {
        const QString key = this->key(item);
        if (key.isEmpty() || !detail::canCarryShortcut(*item))
            continue;
        const QList<QKeySequence> shortcuts = item->shortcuts();
        // A shortcut the user took away differs from the default and is saved as empty text, which
        // keeps it apart from an item with no entry.
        if (shortcuts != detail::defaultShortcutsOf(*item))
            settings.setValue(settingsName(key), detail::shortcutsToText(shortcuts));
    }
    settings.endGroup();
    // setValue() reports no failure, so the write is forced here for status() to tell how it went.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning("zembra::MenuBar::saveShortcuts: the shortcuts were not saved to \"%s\": %s",
                 qUtf8Printable(settings.fileName()), settingsStatus(settings.status()));
        return false;
    }
    return true;
}

bool MenuBar::restoreShortcuts(QSettings &settings)
{
    // Going on with unreadable settings would find no names and put every item back to its
    // defaults.
    if (settings.status() != QSettings::NoError) {
        qWarning("zembra::MenuBar::restoreShortcuts: the settings \"%s\" were not read: %s; "
                 "every item keeps its shortcuts",
                 qUtf8Printable(settings.fileName()), settingsStatus(settings.status()));
        return false;
    }
    // Read and check everything first, then change the items.
    QHash<QAction *, QList<QKeySequence>> wanted;
    bool everything = true;
    settings.beginGroup(kGroup);
    const QStringList names = settings.allKeys();
    for (const QString &name : names) {
        const QString key = itemKey(name);
        QAction *item = find(key);
        if (!item) {
            qWarning("zembra::MenuBar::restoreShortcuts: the settings name the item \"%s\", "
                     "which this menu does not have (any more); its shortcut is ignored",
                     qUtf8Printable(key));
            everything = false;
            continue;
        }
        if (!detail::canCarryShortcut(*item)) {
            qWarning("zembra::MenuBar::restoreShortcuts: the item \"%s\" is a separator or a "
                     "submenu head, which carries no shortcut; its saved shortcut is ignored",
                     qUtf8Printable(key));
            everything = false;
            continue;
        }
        // An unquoted "Ctrl+K, Ctrl+C" arrives as two strings, and joining them with ", " rebuilds
        // the one sequence.
        const QVariant value = settings.value(name);
        // An edited file may hold the text unquoted, which QSettings reads as a list.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(QStringLiteral(", "))
                                 : value.toString();
        QList<QKeySequence> shortcuts;
        QString bad;
        // A value of another type is refused before parsing, which leaves `bad` empty; the warning
        // then shows the whole text. An empty part, as after a trailing "; ", does the same.
        if ((value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QStringList) ||
            !detail::shortcutsFromText(text, shortcuts, bad)) {
            qWarning("zembra::MenuBar::restoreShortcuts: the saved shortcut \"%s\" of the item "
                     "\"%s\" is not a key sequence; the item keeps its shortcuts",
                     qUtf8Printable(bad.isEmpty() ? text : bad), qUtf8Printable(key));
            everything = false;
            continue;
        }
        // If two names decode to one key, such as "A%2FB" and "A%2fB", the one listed later wins.
        wanted.insert(item, shortcuts);
    }
    settings.endGroup();

    // An item the settings do not name is at its default: it was when they were saved.
    const QList<QAction *> all = items();
    for (QAction *item : all) {
        if (key(item).isEmpty() || !detail::canCarryShortcut(*item))
            continue;
        // The iterator tells an item with a saved empty list, which loses its shortcuts, from one
        // that is not in the table, which gets its defaults.
        const auto it = wanted.constFind(item);
        detail::changeShortcuts(*item, it != wanted.cend() ? *it : detail::defaultShortcutsOf(*item));
    }
    // Saved choices can meet defaults a newer program gave another item; Qt then treats
    // the keys as ambiguous and neither item gets them.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        for (const QKeySequence &sequence : it.value()) {
            for (const QAction *other : all) {
                // Two restored items that clash are named once, from the first of them.
                const bool restoredToo = wanted.contains(const_cast<QAction *>(other));
                // With restored items 3 and 7 clashing, the turn of 3 warns about 7, and the turn
                // of 7 skips 3 because 3 < 7.
                if (other == it.key() || !detail::canCarryShortcut(*other) ||
                    (restoredToo && number(other) < number(it.key())))
                    continue;
                for (const QKeySequence &held : other->shortcuts()) {
                    if (!detail::clashes(sequence, held))
                        continue;
                    qWarning("zembra::MenuBar::restoreShortcuts: the saved shortcut %s of the item "
                             "\"%s\" clashes with %s of %s; give one of them another shortcut",
                             qUtf8Printable(sequence.toString(QKeySequence::PortableText)),
                             qUtf8Printable(key(it.key())),
                             qUtf8Printable(held.toString(QKeySequence::PortableText)),
                             qUtf8Printable(key(other).isEmpty()
                                                ? QStringLiteral("item %1").arg(number(other))
                                                : QStringLiteral("the item \"%1\"").arg(key(other))));
                }
            }
        }
    }
    // Clashes are only warned about: the shortcuts stay set and the result is unaffected. False
    // means at least one saved entry was skipped, though the others were applied.
    return everything;
}

} // namespace zembra
