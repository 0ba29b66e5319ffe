/*
 * Turns an exception from building the menu into a title, a line for stderr and a translated
 * dialog text, then shows that text in a modal box. The exception's dynamic type picks one of
 * three texts: a general one, one for an unknown program folder and one for an icon file that
 * fails to load. Showing the box needs a running QApplication.
 */
#include "startupfailure.h"

#include "menu/buildmenu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcut>

#include <climits>

namespace app {

namespace {

// Keeps the stderr report on one line. Each character is replaced singly, so "\r\n" becomes two
// spaces.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// Ends the text with a full stop unless it already closes with ".", "!" or "?", as it is set among
// other sentences.
QString sentence(const QString &text)
{
    if (text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?'))
        return text;
    return text + u'.';
}

} // namespace

StartupFailure describeStartupFailure(const QString &program, const std::exception &error)
{
    StartupFailure failure;
    failure.title = program;
    failure.stderrLine = program + QStringLiteral(": ") + oneLine(QString::fromUtf8(error.what()));

    const QString closing =
        QCoreApplication::translate("StartupFailure", "%1 will now close.").arg(program);
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing.
    const auto *icon = dynamic_cast<const menu::MenuIconError *>(&error);
    if (!icon) {
        // One arg() call fills all markers in a single pass, so a "%1" inside the error message
        // stays as it is.
        failure.text = QCoreApplication::translate(
                           "StartupFailure",
                           "%1 cannot start, because its menu cannot be built.\n\n"
                           "%2\n\n"
                           "Install %1 again; if that does not help, report this message to "
                           "its developers. %3")
                           .arg(program, sentence(QString::fromUtf8(error.what())), closing);
        return failure;
    }

    const QString loaded = QCoreApplication::translate("StartupFailure",
                                                       "The icon file \"%1\" cannot be loaded: %2")
                               .arg(icon->displayPath(), sentence(icon->translatedExplanation()));
    if (icon->cause() == menu::MenuIconError::Cause::ProgramFolder) {
        // %n is replaced first; the other markers then count on from %1.
        failure.text = QCoreApplication::translate(
                           "StartupFailure",
                           "%1 cannot start, because it cannot tell which folder it was "
                           "started from, and its menu icons are in that folder.\n\n"
                           "%2\n\n"
                           "Start %1 from a folder whose full name is valid UTF-8 and shorter "
                           "than %n bytes, with its \"Images\" folder beside it, or install "
                           "%1 again. %3",
                           nullptr, PATH_MAX)
                           .arg(program, loaded, closing);
        return failure;
    }
    // <folder>/Images/<name>.ico: the folder is the program's.
    const QString folder = icon->displayPath().section(QDir::separator(), 0, -3);
    failure.text = QCoreApplication::translate(
                       "StartupFailure",
                       "%1 cannot start, because one of its menu icons cannot be loaded.\n\n"
                       "%2\n\n"
                       "Put the \"Images\" folder with all its icon files back beside the "
                       "program, in \"%3\", or install %1 again. %4")
                       .arg(program, loaded, folder, closing);
    return failure;
}

void showStartupFailure(const StartupFailure &failure)
{
    QMessageBox box(QMessageBox::Critical, failure.title, failure.text, QMessageBox::Ok);
    // Plain text keeps "<" or "&" in a path or message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Whoever asks for help can paste the whole message, path and all.
    auto *copy = new QShortcut(QKeySequence::Copy, &box);
    // Capturing by reference holds because exec() blocks until the box closes, and the shortcut is
    // destroyed with the box.
    QObject::connect(copy, &QShortcut::activated, &box,
                     [&failure] { QGuiApplication::clipboard()->setText(failure.text); });
    box.exec();
}

} // namespace app
