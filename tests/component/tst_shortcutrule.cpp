// The shortcut rule on its own: every reading of a press keeps to the one rule of what can
// be chosen, and the editing-key rule decides only what a focused widget may keep.
#include "shortcuts/shortcutrule.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using zembra::detail::KeyVerdict;
using zembra::detail::ShortcutRule;

class TestShortcutRule : public QObject {
    Q_OBJECT

private slots:
    void everyReadingNeedsAReachableItem_data();
    void everyReadingNeedsAReachableItem();
};

void TestShortcutRule::everyReadingNeedsAReachableItem_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("unreachable"); // what is disabled or hidden; "" for nothing

    for (const char *reading : {"a widget's ShortcutOverride", "Shift-typed punctuation",
                                "a console-switch key"}) {
        QTest::addRow("%s, all reachable", reading) << reading << "";
        for (const char *off : {"disabled title", "hidden title", "disabled head",
                                "hidden head", "disabled item", "hidden item"})
            QTest::addRow("%s, %s", reading, off) << reading << off;
    }
}

void TestShortcutRule::everyReadingNeedsAReachableItem()
{
    QFETCH(QString, reading);
    QFETCH(QString, unreachable);

    // Title > Head > item, the item's shortcut fit for the reading.
    QMenuBar bar;
    QMenu *title = bar.addMenu(QStringLiteral("Title"));
    QMenu *head = title->addMenu(QStringLiteral("Head"));
    QAction *item = head->addAction(QStringLiteral("Item"));
    const QKeyCombination shortcut =
        reading == u"a console-switch key" ? QKeyCombination(Qt::CTRL | Qt::ALT, Qt::Key_F1)
                                            : QKeyCombination(Qt::CTRL, Qt::Key_Plus);
    item->setShortcut(shortcut);
    ShortcutRule rule;
    rule.setItemsWinEditingKeys(true);
    rule.add(item);

    QAction *off = unreachable.endsWith(u"title") ? title->menuAction()
                   : unreachable.endsWith(u"head") ? head->menuAction()
                                                   : item;
    if (unreachable.startsWith(u"disabled"))
        off->setEnabled(false);
    else if (unreachable.startsWith(u"hidden"))
        off->setVisible(false);
    const bool reachable = unreachable.isEmpty();

    if (reading == u"a widget's ShortcutOverride") {
        QCOMPARE(rule.onShortcutOverride(shortcut).kind,
                 reachable ? KeyVerdict::LeaveToShortcutMap : KeyVerdict::PassOn);
        // Under Qt's rule the widget keeps the key whatever the item.
        rule.setItemsWinEditingKeys(false);
        QCOMPARE(rule.onShortcutOverride(shortcut).kind, KeyVerdict::PassOn);
    } else if (reading == u"Shift-typed punctuation") {
        const QKeyCombination typed(Qt::CTRL | Qt::SHIFT, Qt::Key_Plus);
        const KeyVerdict verdict = rule.onKeyPress(typed, true, [] { return false; });
        QCOMPARE(verdict.kind, reachable ? KeyVerdict::Choose : KeyVerdict::PassOn);
        QCOMPARE(verdict.item, reachable ? item : nullptr);
    } else {
        const KeyVerdict verdict = rule.onConsoleSwitch(shortcut);
        QCOMPARE(verdict.kind, reachable ? KeyVerdict::Choose : KeyVerdict::PassOn);
        QCOMPARE(verdict.item, reachable ? item : nullptr);
    }
}

QTEST_MAIN(TestShortcutRule)
#include "tst_shortcutrule.moc"
