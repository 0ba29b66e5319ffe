// tinyeditor: a text box with a File, Edit, View and Settings menu made by the zembra menu
// bar.
//
//   tinyeditor [FILE]    opens the editor, with FILE if given
//   tinyeditor --smoke   builds the window, undoes and redoes typing through Edit and
//                        Ctrl+Z in the text box, chooses the Edit and View items by their
//                        shortcuts and a zoom level, fills and clears Recent Files, gives
//                        Zoom Out a new shortcut that a second window restores (in
//                        settings of its own, never the user's), checks what each did,
//                        prints "tinyeditor: N menu items" and quits through File > Quit;
//                        status 1 with a message when an item did the wrong thing
#include "tinyeditor.h"

#include <zembra/menubar.h>
#include <zembra/shortcuteditor.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// The item whose first shortcut is `shortcut`; nullptr if none.
QAction *byShortcut(zembra::MenuBar &menu, const QKeySequence &shortcut)
{
    for (QAction *action : menu.items())
        if (action->shortcut() == shortcut)
            return action;
    return nullptr;
}

// Chooses items as a user would and checks their effect. Returns an empty string, or
// what went wrong.
QString smokeCheck(TinyEditor &window)
{
    zembra::MenuBar &menu = *window.menu();
    QPlainTextEdit *text = window.editor();
    const auto step = [&](std::initializer_list<QKeySequence> keys, const QString &wanted) {
        QStringList done;
        for (const QKeySequence &key : keys) {
            QAction *action = byShortcut(menu, key);
            if (!action)
                return QStringLiteral("no menu item has the shortcut %1").arg(key.toString());
            action->trigger();
            done << key.toString();
        }
        return text->toPlainText() == wanted
                   ? QString()
                   : QStringLiteral("after %1 the text is \"%2\", not \"%3\"")
                         .arg(done.join(QStringLiteral(", ")), text->toPlainText(), wanted);
    };

    // Undo and Redo: two typed steps, undone once by the text box's own Ctrl+Z and once
    // through the bar, then redone through it; the items follow what can be undone.
    QAction *undo = menu.find(QStringLiteral("undo"));
    QAction *redo = menu.find(QStringLiteral("redo"));
    if (!undo || !redo)
        return QStringLiteral("there is no Edit > Undo or Redo");
    if (undo->isEnabled() || redo->isEnabled())
        return QStringLiteral("Undo or Redo is enabled before any typing");
    const auto undoState = [&](const QString &wanted, bool canUndo, bool canRedo, const QString &after) {
        if (text->toPlainText() != wanted)
            return QStringLiteral("after %1 the text is \"%2\", not \"%3\"").arg(after, text->toPlainText(), wanted);
        if (undo->isEnabled() != canUndo || redo->isEnabled() != canRedo)
            return QStringLiteral("after %1 Undo is %2 and Redo %3")
                .arg(after, undo->isEnabled() ? u"enabled" : u"disabled", redo->isEnabled() ? u"enabled" : u"disabled");
        return QString();
    };
    text->insertPlainText(QStringLiteral("tiny"));
    text->moveCursor(QTextCursor::Start);
    text->insertPlainText(QStringLiteral(">"));
    if (QString error = undoState(QStringLiteral(">tiny"), true, false, QStringLiteral("typing")); !error.isEmpty())
        return error;
    {
        // Ctrl+Z as Qt hands it to the focused text box: it claims the key, so the item's
        // shortcut does not fire, and undoes one step by itself.
        QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
        question.ignore();
        QCoreApplication::sendEvent(text, &question);
        if (!question.isAccepted())
            return QStringLiteral("the text box does not keep Ctrl+Z for itself");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(text, &press);
    }
    if (QString error = undoState(QStringLiteral("tiny"), true, true, QStringLiteral("Ctrl+Z in the text box")); !error.isEmpty())
        return error;
    undo->trigger();
    if (QString error = undoState(QString(), false, true, QStringLiteral("Undo")); !error.isEmpty())
        return error;
    redo->trigger();
    redo->trigger();
    if (QString error = undoState(QStringLiteral(">tiny"), true, false, QStringLiteral("Redo twice")); !error.isEmpty())
        return error;
    // A new text has no history to undo.
    text->setPlainText(QStringLiteral("tiny"));
    if (QString error = undoState(QStringLiteral("tiny"), false, false, QStringLiteral("setting the text")); !error.isEmpty())
        return error;

    using Key = QKeySequence;
    if (QString error = step({Key::SelectAll, Key::Cut}, QString()); !error.isEmpty())
        return error;
    if (QString error = step({Key::Paste, Key::Paste}, QStringLiteral("tinytiny")); !error.isEmpty())
        return error;
    if (QString error = step({Key::SelectAll, Key::Copy}, QStringLiteral("tinytiny")); !error.isEmpty())
        return error;
    text->moveCursor(QTextCursor::End);
    if (QString error = step({Key::Paste}, QStringLiteral("tinytinytinytiny")); !error.isEmpty())
        return error;

    QAction *wrap = menu.find(QStringLiteral("wordWrap"));
    if (!wrap || !wrap->isChecked() || text->lineWrapMode() != QPlainTextEdit::WidgetWidth)
        return QStringLiteral("Word Wrap does not start checked and wrapping");
    wrap->trigger();
    if (wrap->isChecked() || text->lineWrapMode() != QPlainTextEdit::NoWrap)
        return QStringLiteral("choosing Word Wrap did not turn wrapping off");

    const double size = text->font().pointSizeF();
    byShortcut(menu, QKeySequence(Qt::CTRL | Qt::Key_Plus))->trigger();
    if (!(text->font().pointSizeF() > size) || !window.windowTitle().contains(QStringLiteral("110%")))
        return QStringLiteral("Ctrl++ did not zoom in to 110%");
    const auto checkedLevel = [&window] {
        QAction *level = window.zoomLevels()->checkedAction();
        return level ? level->data().toInt() : 0;
    };
    if (checkedLevel() != 0)
        return QStringLiteral("a zoom level is checked at 110%");
    byShortcut(menu, QKeySequence(Qt::CTRL | Qt::Key_Minus))->trigger();
    if (text->font().pointSizeF() != size || window.windowTitle().contains(u'%'))
        return QStringLiteral("Ctrl+- did not zoom back out");
    if (checkedLevel() != 100)
        return QStringLiteral("100% is not checked at 100%");
    // A radio item of View > Zoom Level sets its level and checks it alone.
    window.zoomLevels()->actions().at(2)->trigger();
    if (window.zoom() != 150 || checkedLevel() != 150 || !window.windowTitle().contains(QStringLiteral("150%")))
        return QStringLiteral("Zoom Level > 150% did not zoom to 150%");
    byShortcut(menu, QKeySequence(Qt::CTRL | Qt::Key_0))->trigger();
    if (window.zoom() != 100 || checkedLevel() != 100)
        return QStringLiteral("Reset Zoom did not check 100%");

    // Recent Files: newest first, each file once, at most four, emptied by Clear. The
    // submenu makes its entries when it opens.
    QTemporaryDir folder;
    QStringList paths;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(name) < 0)
            return QStringLiteral("cannot write %1").arg(file.fileName());
        paths << file.fileName();
    }
    for (const QString &path : {paths[0], paths[1], paths[0]})
        window.openFile(path);
    if (window.recentFiles() != QStringList{paths[0], paths[1]})
        return QStringLiteral("Recent Files lists %1").arg(window.recentFiles().join(u' '));
    QAction *recent = menu.find(QStringLiteral("recent"));
    if (!recent->menu() || !recent->menu()->isEmpty())
        return QStringLiteral("Recent Files is not an empty submenu before it opens");
    emit recent->menu()->aboutToShow();
    if (recent->menu()->actions().size() != 2)
        return QStringLiteral("Recent Files opened with %1 entries").arg(recent->menu()->actions().size());
    recent->menu()->actions().constLast()->trigger(); // b.txt, from its own entry
    if (text->toPlainText() != QStringLiteral("b.txt") || window.recentFiles().first() != paths[1])
        return QStringLiteral("choosing a recent file did not open it first");
    for (const QString &path : paths)
        window.openFile(path);
    if (window.recentFiles() != QStringList{paths[4], paths[3], paths[2], paths[1]})
        return QStringLiteral("Recent Files keeps %1").arg(window.recentFiles().join(u' '));
    menu.find(QStringLiteral("clearRecent"))->trigger();
    if (!recent->menu() || !recent->menu()->isEmpty() || recent->isEnabled() ||
        !window.recentFiles().isEmpty())
        return QStringLiteral("Clear Recent Files left entries behind");

    // A changed shortcut is saved and the next window starts with it.
    if (!menu.find(QStringLiteral("configureShortcuts")))
        return QStringLiteral("there is no Settings > Configure Shortcuts...");
    const QKeySequence changed(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    {
        zembra::ShortcutEditor shortcuts(menu);
        if (!shortcuts.setPendingShortcuts(menu.find(QStringLiteral("zoomOut")), {changed}))
            return QStringLiteral("Ctrl+Shift+M for Zoom Out conflicts with another item");
        shortcuts.apply();
        QSettings stored;
        if (!menu.saveShortcuts(stored))
            return QStringLiteral("cannot save the shortcuts to %1").arg(stored.fileName());
    }
    TinyEditor next;
    if (next.menu()->find(QStringLiteral("zoomOut"))->shortcuts() != QList<QKeySequence>{changed})
        return QStringLiteral("a new window does not start with the saved Zoom Out shortcut");
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Where QSettings keeps the user's shortcuts: ~/.config/zembra/tinyeditor.conf on Linux.
    QApplication::setOrganizationName(QStringLiteral("zembra"));
    QApplication::setApplicationName(QStringLiteral("tinyeditor"));
    QStringList arguments = app.arguments().mid(1);
    const bool smoke = arguments.removeAll(QStringLiteral("--smoke")) > 0;
    // The check keeps its settings apart from the user's, and starts without any; a
    // user's run makes no folder.
    std::optional<QTemporaryDir> smokeSettings;
    if (smoke) {
        smokeSettings.emplace();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, smokeSettings->path());
    }

    TinyEditor window;
    window.resize(480, 320);
    if (!arguments.isEmpty())
        window.openFile(arguments.first());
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
            std::printf("tinyeditor: %d menu items\n", int(window.menu()->count()));
            std::fflush(stdout);
            if (QAction *quit = window.menu()->find(QStringLiteral("quit")))
                quit->trigger();
            // Quit ends the event loop long before this runs.
            QTimer::singleShot(5000, &window, [] {
                std::fprintf(stderr, "tinyeditor: File > Quit did not quit\n");
                QApplication::exit(1);
            });
        });
    }
    return app.exec();
}
