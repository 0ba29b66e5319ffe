// tinyeditor: a text box with a File, Edit and View menu made by the zembra component.
//
//   tinyeditor           opens the editor
//   tinyeditor --smoke   builds the window, chooses the Edit and View items once through
//                        their actions, prints "tinyeditor: N menu items" and quits;
//                        status 1 with a message when an item did the wrong thing
#include "tinyeditor.h"

#include <zembra/zembra.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

// Checks that each item does what its caption says, in the running window.
// Returns an empty string, or what went wrong.
QString smokeCheck(TinyEditor &window)
{
    using Command = TinyEditor::Command;
    QPlainTextEdit *text = window.editor();
    const auto choose = [&window](Command command) { window.actionFor(command)->trigger(); };
    const auto expectText = [text](const char *after, const QString &wanted) {
        return text->toPlainText() == wanted
                   ? QString()
                   : QStringLiteral("after %1 the text is \"%2\", not \"%3\"")
                         .arg(QLatin1String(after), text->toPlainText(), wanted);
    };

    text->setPlainText(QStringLiteral("tiny"));
    choose(Command::SelectAll);
    choose(Command::Cut);
    if (QString error = expectText("Select All, Cut", QString()); !error.isEmpty())
        return error;
    choose(Command::Paste);
    choose(Command::Paste);
    if (QString error = expectText("Paste, Paste", QStringLiteral("tinytiny")); !error.isEmpty())
        return error;
    choose(Command::SelectAll);
    choose(Command::Copy);
    text->moveCursor(QTextCursor::End);
    choose(Command::Paste);
    if (QString error = expectText("Select All, Copy, Paste at the end",
                                   QStringLiteral("tinytinytinytiny"));
        !error.isEmpty())
        return error;

    QAction *wrap = window.actionFor(Command::WordWrap);
    if (!wrap->isChecked() || text->lineWrapMode() != QPlainTextEdit::WidgetWidth)
        return QStringLiteral("Word Wrap does not start checked and wrapping");
    choose(Command::WordWrap);
    if (wrap->isChecked() || text->lineWrapMode() != QPlainTextEdit::NoWrap)
        return QStringLiteral("choosing Word Wrap did not turn wrapping off");
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));

    try {
        TinyEditor window;
        window.resize(480, 320);
        window.show();
        if (smoke) {
            // Once the event loop runs, as it would for a user.
            QTimer::singleShot(0, &window, [&window] {
                const QString error = smokeCheck(window);
                if (!error.isEmpty()) {
                    std::fprintf(stderr, "tinyeditor: %s\n", qPrintable(error));
                    QApplication::exit(1);
                    return;
                }
                std::printf("tinyeditor: %d menu items\n", window.menu()->MenuItems()->Count());
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return app.exec();
    } catch (const zembra::ZembraError &error) {
        std::fprintf(stderr, "tinyeditor: cannot build the menu: %s\n", error.what());
        return 1;
    }
}
