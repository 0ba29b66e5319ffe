// A bench-only entry point: starts like the tinyeditor example (built as its twin, like the
// same window with the same menus made by hand on a plain QMenuBar) and ends the process
// right after the window's first paint. Both keep their settings in an empty folder of
// their own, as the example's check does, so the user's shortcuts play no part.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>

#include <cstdlib>

#if !defined(ZEMBRA_BENCH_TWIN)
#include "tinyeditor.h"
#endif

namespace {

// Ends the process once the first paint has been delivered and the event loop comes
// round again, so the frame has been flushed. _Exit skips every destructor, so the
// settings folder is removed here first.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QTemporaryDir &settings) : m_settings(settings) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                m_settings.remove();
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QTemporaryDir &m_settings;
    bool m_seen = false;
};

#if defined(ZEMBRA_BENCH_TWIN)
// tinyeditor's menus as a program without zembra would make them: the same items, icons,
// shortcuts, states and connections: submenus, an undo stack's Undo and Redo following the
// text area, radio items in an exclusive group.
class Twin final : public QMainWindow {
public:
    Twin()
    {
        auto *editor = new QPlainTextEdit(this);
        setCentralWidget(editor);
        QMenuBar *bar = menuBar();
        const auto nothing = [] {};

        QMenu *file = bar->addMenu(tr("&File"));
        QAction *open = file->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                                        tr("&Open..."), QKeySequence::Open);
        open->setStatusTip(tr("Open a text file"));
        connect(open, &QAction::triggered, this, nothing);
        connect(file->addAction(QIcon::fromTheme(QStringLiteral("document-save")), tr("&Save..."),
                                QKeySequence::Save),
                &QAction::triggered, this, nothing);
        // A submenu filled each time it opens, disabled while there is nothing to list.
        QMenu *recent = file->addMenu(tr("Recent &Files"));
        recent->menuAction()->setEnabled(false);
        connect(recent, &QMenu::aboutToShow, this, nothing);
        QAction *clearRecent = file->addAction(tr("&Clear Recent Files"));
        clearRecent->setEnabled(false);
        connect(clearRecent, &QAction::triggered, this, nothing);
        file->addSeparator();
        connect(file->addAction(QIcon::fromTheme(QStringLiteral("application-exit")), tr("&Quit"),
                                QKeySequence::Quit),
                &QAction::triggered, qApp, &QApplication::quit);

        QMenu *edit = bar->addMenu(tr("&Edit"));
        // Undo and Redo are an undo stack's actions, which follows the text area's history.
        auto *undoStack = new QUndoStack(this);
        QAction *undo = undoStack->createUndoAction(this, tr("&Undo"));
        undo->setShortcuts(QKeySequence::Undo);
        edit->addAction(undo);
        QAction *redo = undoStack->createRedoAction(this, tr("&Redo"));
        redo->setShortcuts(QKeySequence::Redo);
        edit->addAction(redo);
        edit->addSeparator();
        QTextDocument *document = editor->document();
        connect(document, &QTextDocument::undoCommandAdded, this, nothing);
        connect(document, &QTextDocument::contentsChanged, this, nothing);
        connect(document, &QTextDocument::undoAvailable, this, nothing);
        connect(document, &QTextDocument::redoAvailable, this, nothing);
        connect(edit->addAction(tr("Cu&t"), QKeySequence::Cut), &QAction::triggered, editor,
                &QPlainTextEdit::cut);
        connect(edit->addAction(tr("&Copy"), QKeySequence::Copy), &QAction::triggered, editor,
                &QPlainTextEdit::copy);
        connect(edit->addAction(tr("&Paste"), QKeySequence::Paste), &QAction::triggered, editor,
                &QPlainTextEdit::paste);
        edit->addSeparator();
        connect(edit->addAction(tr("Select &All"), QKeySequence::SelectAll), &QAction::triggered,
                editor, &QPlainTextEdit::selectAll);

        QMenu *view = bar->addMenu(tr("&View"));
        QAction *wordWrap = view->addAction(tr("&Word Wrap"));
        wordWrap->setCheckable(true);
        wordWrap->setChecked(true);
        connect(wordWrap, &QAction::toggled, this, [editor](bool on) {
            editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        });
        view->addSeparator();
        QAction *zoomIn = view->addAction(tr("Zoom &In"));
        zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                              QKeySequence(Qt::CTRL | Qt::Key_Equal)});
        connect(zoomIn, &QAction::triggered, this, nothing);
        connect(view->addAction(tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus)),
                &QAction::triggered, this, nothing);
        connect(view->addAction(tr("&Reset Zoom"), QKeySequence(Qt::CTRL | Qt::Key_0)),
                &QAction::triggered, this, nothing);
        // Radio items of an exclusive group, the level the zoom is on checked.
        QMenu *levels = view->addMenu(tr("Zoom &Level"));
        auto *zoomLevels = new QActionGroup(this);
        for (const int percent : {50, 100, 150, 200}) {
            QAction *level = levels->addAction(tr("%1%").arg(percent));
            level->setCheckable(true);
            level->setChecked(percent == 100);
            zoomLevels->addAction(level);
            level->setData(percent);
            connect(level, &QAction::triggered, this, nothing);
        }

        QMenu *settings = bar->addMenu(tr("&Settings"));
        connect(settings->addAction(tr("Configure &Shortcuts...")), &QAction::triggered, this,
                nothing);
        setWindowTitle(QStringLiteral("tinyeditor"));
    }
};
#endif

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zembra"));
    QApplication::setApplicationName(QStringLiteral("tinyeditor"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    FirstPaint firstPaint(settings);
    application.installEventFilter(&firstPaint);
#if defined(ZEMBRA_BENCH_TWIN)
    Twin window;
#else
    TinyEditor window;
#endif
    window.resize(480, 320);
    window.show();
    return application.exec();
}
