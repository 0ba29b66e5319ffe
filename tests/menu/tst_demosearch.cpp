// The search popup over the demo's real menu: exactly the items a menu choice can raise
// ItemClick for, each with what its menu shows.
#include "menu/buildmenu.h"
#include "zembra/zembra.h"

#include "../support/demosearchpaths.h"
#include "../support/zembrahost.h"

#include <QAction>
#include <QListView>
#include <QTest>

using testsupport::shownPath;

class tst_DemoSearch : public QObject {
    Q_OBJECT

private slots:
    void offersEveryChoosableItemInMenuOrder();
};

void tst_DemoSearch::offersEveryChoosableItemInMenuOrder()
{
    testsupport::Host host;
    menu::BuildMenu(*host.zembra);
    QVERIFY(host.showActive());
    // The popup is opened only once the window is shown and active, because the list is found by
    // its object name and must be visible before its model is read.
    host.zembra->openSearch();
    const auto *list = host.zembra->findChild<QListView *>(QStringLiteral("zembraSearchList"));
    QVERIFY(list && list->isVisible());

    const QAbstractItemModel *model = list->model();
    QStringList offered;
    for (int row = 0; row < model->rowCount(); ++row)
        offered << model->index(row, 0).data().toString();
    // Comparing whole lists makes a missing, extra or moved item fail, not just a wrong text.
    QCOMPARE(offered, testsupport::demoSearchPaths());

    // The list was filled row by row, so a path's position in it is also its model row; indexOf
    // gives -1 for a path that was not offered.
    const auto cell = [&](const char *path) {
        return model->index(int(offered.indexOf(shownPath(QString::fromUtf8(path)))), 0);
    };
    const QModelIndex breakPoints = cell("Debug > Windows > BreakPoints");
    QVERIFY(!breakPoints.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(breakPoints.data(Qt::AccessibleDescriptionRole).toString(),
             host.zembra->action(82)->shortcut().toString(QKeySequence::NativeText));
    QCOMPARE(cell("View > Toolbars > Table").data(Qt::CheckStateRole).value<Qt::CheckState>(),
             Qt::Checked);
    QCOMPARE(cell("View > Toolbars > Build").data(Qt::CheckStateRole).value<Qt::CheckState>(),
             Qt::Unchecked);
    // No value means no check state at all, which differs from Qt::Unchecked, a valid value that
    // happens to be 0.
    QVERIFY(!cell("View > Code").data(Qt::CheckStateRole).isValid());
}

QTEST_MAIN(tst_DemoSearch)
#include "tst_demosearch.moc"
