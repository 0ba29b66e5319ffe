// The component in a German locale: the search popup's texts and the names a screen reader
// reads are German, counts take German plural forms, the program's captions stay as given,
// and a translator the program installs later has the last word. The test runs with
// LC_ALL=de_DE.UTF-8, so the language comes from the environment as in a real session.
#include "zembra/menubar.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTranslator>

using namespace zembra;

namespace {

struct Host : testsupport::Host {
    Host()
    {
        add({.key = "keyFile", .caption = "&File"});
        add({.parent = "keyFile", .caption = "&Open"});
        add({.parent = "keyFile", .caption = "Open &Recent"});
        add({.parent = "keyFile", .caption = "Open in &Window"});
        add({.parent = "keyFile", .style = StyleCheck, .caption = "&Autosave", .checked = 1});
    }

    QWidget *popup() const { return zembra->findChild<QWidget *>(QStringLiteral("zembraSearch")); }
    QLineEdit *filter() const
    {
        return zembra->findChild<QLineEdit *>(QStringLiteral("zembraSearchFilter"));
    }
    QListView *list() const
    {
        return zembra->findChild<QListView *>(QStringLiteral("zembraSearchList"));
    }

    [[nodiscard]] bool openSearch()
    {
        if (!showActive())
            return false;
        zembra->openSearch();
        return QTest::qWaitFor([this] { return popup() && popup()->isVisible(); });
    }
};

// A program's own wording for one of the component's texts.
class ProgramTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        if (qstrcmp(context, "zembra::SearchPopup") == 0 &&
            qstrcmp(sourceText, "Type to find a menu item") == 0)
            return QStringLiteral("Befehl eingeben");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class tst_Translation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void popupSpeaksGerman();
    void countsTakePluralForms_data();
    void countsTakePluralForms();
    void captionsStayAsGiven();
    void laterProgramTranslatorWins();

private:
    std::unique_ptr<Host> host;
};

void tst_Translation::initTestCase()
{
    QCOMPARE(QLocale().language(), QLocale::German);
    // A program that uses the Qt-style bar alone gets the component's translation as soon
    // as the bar exists, for what screen readers hear of its items.
    {
        QMainWindow window;
        MenuBar bar(&window);
        QCOMPARE(QCoreApplication::translate("zembra::ItemAccessible", "submenu"),
                 QStringLiteral("Untermenü"));
    }
    host = std::make_unique<Host>();
    QVERIFY(host->openSearch());
}

void tst_Translation::popupSpeaksGerman()
{
    QCOMPARE(host->filter()->placeholderText(),
             QStringLiteral("Tippen, um einen Menüeintrag zu suchen"));
    QCOMPARE(host->filter()->accessibleName(), QStringLiteral("Menüeintrag suchen"));
    QCOMPARE(host->popup()->accessibleName(), QStringLiteral("Menüeintrag suchen"));
    QCOMPARE(host->popup()->accessibleDescription(), host->filter()->placeholderText());
    QCOMPARE(host->list()->accessibleName(), QStringLiteral("Passende Menüeinträge"));
    QCOMPARE(host->zembra->accessibleName(), QStringLiteral("Menükomponente"));
    QCOMPARE(host->popup()->windowTitle(),
             QStringLiteral("Menüeintrag suchen: File ▸ Open, 1 von 4"));
}

void tst_Translation::countsTakePluralForms_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("current");

    QTest::newRow("one match: singular, and a check item's mark")
        << "autosave" << "1 passender Eintrag" << "File ▸ Autosave, aktiviert, 1 von 1";
    QTest::newRow("three matches: plural")
        << "open" << "3 passende Einträge" << "File ▸ Open, 1 von 3";
    QTest::newRow("no match: plural") << "xyz" << "0 passende Einträge" << "";
}

void tst_Translation::countsTakePluralForms()
{
    QFETCH(QString, filter);
    QFETCH(QString, count);
    QFETCH(QString, current);

    host->filter()->setText(filter);
    QCOMPARE(host->list()->accessibleDescription(), count);
    QCOMPARE(host->filter()->accessibleDescription(), current.isEmpty() ? count : current);
}

void tst_Translation::captionsStayAsGiven()
{
    const QList<QAction *> titles = host->window->menuBar()->actions();
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first()->text(), QStringLiteral("&File"));
    QStringList entries;
    for (const QAction *entry : titles.first()->menu()->actions())
        entries << entry->text();
    QCOMPARE(entries, (QStringList{"&Open", "Open &Recent", "Open in &Window", "&Autosave"}));
}

void tst_Translation::laterProgramTranslatorWins()
{
    ProgramTranslator program;
    QVERIFY(QCoreApplication::installTranslator(&program));
    // The open popup takes the new wording as soon as Qt delivers the change, and keeps
    // the component's German for the rest.
    QTRY_COMPARE(host->filter()->placeholderText(), QStringLiteral("Befehl eingeben"));
    QCOMPARE(host->filter()->accessibleName(), QStringLiteral("Menüeintrag suchen"));
    QCoreApplication::removeTranslator(&program);
    QTRY_COMPARE(host->filter()->placeholderText(),
                 QStringLiteral("Tippen, um einen Menüeintrag zu suchen"));
}

QTEST_MAIN(tst_Translation)
#include "tst_translation.moc"
