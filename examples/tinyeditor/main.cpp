// tinyeditor: a text box with a File, Edit and View menu made by the zembra component.
//
//   tinyeditor           opens the editor
//   tinyeditor --smoke   builds the window, chooses each item once, as found by its
//                        shortcut or caption, checks what it did, prints
//                        "tinyeditor: N menu items" and quits through File > Quit;
//                        status 1 with a message when an item did the wrong thing
#include "tinyeditor.h"

#include <zembra/zembra.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

// The item the user reaches by `shortcut`, or the one captioned `caption`; nullptr if none.
QAction *findItem(const zembra::Zembra &menu, const QKeySequence &shortcut,
                  const QString &caption = {})
{
    const zembra::MenuItemsRef items = menu.MenuItems();
    for (qint32 index = 1; index <= items->Count(); ++index) {
        QAction *action = menu.action(index);
        if (caption.isEmpty() ? action->shortcut() == shortcut : items->Caption(index) == caption)
            return action;
    }
    return nullptr;
}

// Chooses the Edit and View items as a user would and checks their effect on the text.
// Returns an empty string, or what went wrong.
QString smokeCheck(TinyEditor &window)
{
    const zembra::Zembra &menu = *window.menu();
    QPlainTextEdit *text = window.editor();
    const auto choose = [&menu](const char *keys) {
        QAction *action = findItem(menu, QKeySequence(QLatin1String(keys)));
        if (action)
            action->trigger();
        return action != nullptr;
    };
    const auto step = [&](std::initializer_list<const char *> keys, const QString &wanted) {
        QStringList done;
        for (const char *key : keys) {
            if (!choose(key))
                return QStringLiteral("no menu item has the shortcut %1").arg(QLatin1String(key));
            done << QLatin1String(key);
        }
        return text->toPlainText() == wanted
                   ? QString()
                   : QStringLiteral("after %1 the text is \"%2\", not \"%3\"")
                         .arg(done.join(QStringLiteral(", ")), text->toPlainText(), wanted);
    };

    text->setPlainText(QStringLiteral("tiny"));
    if (QString error = step({"Ctrl+A", "Ctrl+X"}, QString()); !error.isEmpty())
        return error;
    if (QString error = step({"Ctrl+V", "Ctrl+V"}, QStringLiteral("tinytiny")); !error.isEmpty())
        return error;
    if (QString error = step({"Ctrl+A", "Ctrl+C"}, QStringLiteral("tinytiny")); !error.isEmpty())
        return error;
    text->moveCursor(QTextCursor::End);
    if (QString error = step({"Ctrl+V"}, QStringLiteral("tinytinytinytiny")); !error.isEmpty())
        return error;

    QAction *wrap = findItem(menu, {}, QStringLiteral("&Word Wrap"));
    if (!wrap)
        return QStringLiteral("no menu item is captioned &Word Wrap");
    if (!wrap->isChecked() || text->lineWrapMode() != QPlainTextEdit::WidgetWidth)
        return QStringLiteral("Word Wrap does not start checked and wrapping");
    wrap->trigger();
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
                QAction *quit = findItem(*window.menu(), QKeySequence(QStringLiteral("Ctrl+Q")));
                if (quit)
                    quit->trigger();
                // Quit ends the event loop long before this runs.
                QTimer::singleShot(5000, &window, [] {
                    std::fprintf(stderr, "tinyeditor: File > Quit (Ctrl+Q) did not quit\n");
                    QApplication::exit(1);
                });
            });
        }
        return app.exec();
    } catch (const zembra::ZembraError &error) {
        std::fprintf(stderr, "tinyeditor: cannot build the menu: %s\n", error.what());
        return 1;
    }
}
