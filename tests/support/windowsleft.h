// What a test left behind: every test class's cleanup() fails when a test function leaves
// a window open, as Qt's own widget tests do, so that no test sees another's windows.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The windows still there once deferred deletions have run, as "QMainWindow, QMenu
// \"name\""; empty when none is.
inline QString windowsLeft()
{
    if (QTest::qWaitFor([] { return QApplication::topLevelWidgets().isEmpty(); }, 1000))
        return {};
    QStringList left;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        QString name = QString::fromLatin1(window->metaObject()->className());
        if (!window->objectName().isEmpty())
            name += QStringLiteral(" \"%1\"").arg(window->objectName());
        left << name;
    }
    return left.join(QStringLiteral(", "));
}

// For each test class's cleanup(): fails the test function that left a window behind.
inline void verifyNoWindowLeft()
{
    const QString left = windowsLeft();
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + left));
}

} // namespace testsupport
