/*
 * Checks what a startup exception is turned into for the user: a dialog title, a dialog text and a
 * single line for stderr. Each data row holds an exception and the two texts expected from it, and
 * one test function runs once per row, passes the exception on as a plain std::exception, and
 * compares the results exactly. The rows cover a missing or damaged icon file, translated reasons,
 * an unknown program folder and a failing component call.
 */
#include "startupfailure.h"

#include "menu/buildmenu.h"
#include "zembra/zembra.h"

#include <QTest>

#include <climits>
#include <memory>
#include <stdexcept>

using app::describeStartupFailure;
using menu::MenuIconError;

class tst_StartupFailure : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows by name, as the test's name plus _data, so the two slots must be
    // renamed together.
    void report_data();
    void report();
};

void tst_StartupFailure::report_data()
{
    // The column type must be the very type that QFETCH asks for. That is why the rows convert
    // each make_shared result to a pointer to std::exception before streaming it in.
    QTest::addColumn<std::shared_ptr<std::exception>>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stderrLine");

    // The folder in the advice is the icon's path without its last two parts: "/opt/My
    // Démo/Images/Print.ico" gives "/opt/My Démo". The space and the accented letter come through
    // unescaped in both texts.
    QTest::newRow("an icon file missing")
        << std::shared_ptr<std::exception>(std::make_shared<MenuIconError>(
               "/opt/My Démo/Images/Print.ico", "file not found"))
        << "zembra-demo cannot start, because one of its menu icons cannot be loaded.\n\n"
           "The icon file \"/opt/My Démo/Images/Print.ico\" cannot be loaded: file not found.\n\n"
           "Put the \"Images\" folder with all its icon files back beside the program, in "
           "\"/opt/My Démo\", or install zembra-demo again. zembra-demo will now close."
        << "zembra-demo: cannot load the menu icon \"/opt/My Démo/Images/Print.ico\": "
           "file not found";
    // The line feed becomes the four characters \x0a, and the b after it belongs to the folder's
    // name. It is escaped in the file name and in the folder of the advice, so a path cannot break
    // the stderr line in two.
    QTest::newRow("a line break in the folder's name is shown escaped")
        << std::shared_ptr<std::exception>(std::make_shared<MenuIconError>(
               "/opt/a\nb/Images/Save.ico", "the icon file is damaged"))
        << "zembra-demo cannot start, because one of its menu icons cannot be loaded.\n\n"
           "The icon file \"/opt/a\\x0ab/Images/Save.ico\" cannot be loaded: the icon file is "
           "damaged.\n\n"
           "Put the \"Images\" folder with all its icon files back beside the program, in "
           "\"/opt/a\\x0ab\", or install zembra-demo again. zembra-demo will now close."
        << "zembra-demo: cannot load the menu icon \"/opt/a\\x0ab/Images/Save.ico\": "
           "the icon file is damaged";
    // The arguments are the path, the reason in English and translated, the cause, then the detail
    // in English and translated. The detail follows its reason in parentheses, each language
    // staying in its own output.
    QTest::newRow("what is damaged, translated in the dialog, in English on the line")
        << std::shared_ptr<std::exception>(std::make_shared<MenuIconError>(
               "/opt/demo/Images/Print.ico", "the icon file is damaged",
               "die Symboldatei ist beschädigt", MenuIconError::Cause::File,
               "images 1 and 2 overlap", "Bilder 1 und 2 überlappen sich"))
        << "zembra-demo cannot start, because one of its menu icons cannot be loaded.\n\n"
           "The icon file \"/opt/demo/Images/Print.ico\" cannot be loaded: die Symboldatei "
           "ist beschädigt (Bilder 1 und 2 überlappen sich).\n\n"
           "Put the \"Images\" folder with all its icon files back beside the program, in "
           "\"/opt/demo\", or install zembra-demo again. zembra-demo will now close."
        << "zembra-demo: cannot load the menu icon \"/opt/demo/Images/Print.ico\": "
           "the icon file is damaged (images 1 and 2 overlap)";
    // Without a detail no parentheses appear.
    QTest::newRow("a translated reason goes to the dialog, the English one to stderr")
        << std::shared_ptr<std::exception>(std::make_shared<MenuIconError>(
               "/opt/demo/Images/Print.ico", "file not found", "Datei nicht gefunden"))
        << "zembra-demo cannot start, because one of its menu icons cannot be loaded.\n\n"
           "The icon file \"/opt/demo/Images/Print.ico\" cannot be loaded: Datei nicht "
           "gefunden.\n\n"
           "Put the \"Images\" folder with all its icon files back beside the program, in "
           "\"/opt/demo\", or install zembra-demo again. zembra-demo will now close."
        << "zembra-demo: cannot load the menu icon \"/opt/demo/Images/Print.ico\": "
           "file not found";
    // Here the cause, not the reason's wording, sits in the third argument, and the same text
    // serves both outputs. The advice names no folder, since none is known; its length limit comes
    // from PATH_MAX, so the expected text follows the platform's value.
    QTest::newRow("the program's folder unknown")
        << std::shared_ptr<std::exception>(std::make_shared<MenuIconError>(
               "Images/AddNewItem.ico", "the program's own folder cannot be found",
               MenuIconError::Cause::ProgramFolder))
        << QStringLiteral(
               "zembra-demo cannot start, because it cannot tell which folder it was started "
               "from, and its menu icons are in that folder.\n\n"
               "The icon file \"Images/AddNewItem.ico\" cannot be loaded: the program's own "
               "folder cannot be found.\n\n"
               "Start zembra-demo from a folder whose full name is valid UTF-8 and shorter "
               "than %1 bytes, with its \"Images\" folder beside it, or install zembra-demo "
               "again. zembra-demo will now close.")
               .arg(PATH_MAX)
        << "zembra-demo: cannot load the menu icon \"Images/AddNewItem.ico\": the program's "
           "own folder cannot be found";
    // A line break in a message is treated differently from one in a path: the dialog keeps it,
    // and the stderr line has a space instead.
    QTest::newRow("a failing call on the component, its message on two lines")
        << std::shared_ptr<std::exception>(std::make_shared<zembra::ZembraError>(
               zembra::Status::DuplicateKey, "Add: the key \"keyFile\" is\nused already"))
        << "zembra-demo cannot start, because its menu cannot be built.\n\n"
           "Add: the key \"keyFile\" is\nused already.\n\n"
           "Install zembra-demo again; if that does not help, report this message to its "
           "developers. zembra-demo will now close."
        << "zembra-demo: Add: the key \"keyFile\" is used already";
}

void tst_StartupFailure::report()
{
    QFETCH(std::shared_ptr<std::exception>, error);
    QFETCH(QString, text);
    QFETCH(QString, stderrLine);

    // The reference is to the base class, so the icon and component rows can only be told apart by
    // the exception's dynamic type.
    const app::StartupFailure failure = describeStartupFailure("zembra-demo", *error);
    QCOMPARE(failure.title, "zembra-demo");
    QCOMPARE(failure.text, text);
    QCOMPARE(failure.stderrLine, stderrLine);
}

QTEST_MAIN(tst_StartupFailure)
#include "tst_startupfailure.moc"
