// A tiny text editor: a QMainWindow with a text box and a zembra menu bar. File opens,
// saves and remembers recent files (a submenu filled each time it opens), Edit undoes and
// redoes (a QUndoStack's actions, following the text box's history), cuts, copies, pastes
// and selects all (the text box keeps those keys for itself, as Qt's rule has it), View
// wraps lines and zooms, in steps or to a level of a radio group, Settings lets the user
// change the shortcuts, kept in the program's QSettings and restored at start.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QActionGroup;
class QPlainTextEdit;
class QUndoStack;
namespace zembra {
class MenuBar;
}

class TinyEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TinyEditor(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // The menu bar; it owns every item's QAction but Undo's and Redo's, the undo stack's.
    zembra::MenuBar *menu() const { return m_menu; }

    // Loads `path` into the editor and puts it first in File > Recent Files. Returns false,
    // with a message box, when it cannot be read.
    bool openFile(const QString &path);
    // The files of File > Recent Files, newest first.
    QStringList recentFiles() const { return m_recentFiles; }
    // The zoom in percent; the window title shows it when it is not 100.
    int zoom() const { return m_zoom; }
    // The zoom levels of View > Zoom Level, one of them checked while the zoom is on it.
    QActionGroup *zoomLevels() const { return m_zoomLevels; }
    // The stack behind Edit > Undo and Redo: one command for each step of the text box's
    // history, its index where the text box's is.
    QUndoStack *undoStack() const { return m_undoStack; }

private:
    // Settings > Configure Shortcuts...: the dialog, then the changes saved.
    void configureShortcuts();
    void open();
    void save();
    void addRecent(const QString &path);
    void clearRecent();
    // Makes the entries of File > Recent Files, when it opens.
    void fillRecent();
    void zoomBy(int steps);
    void zoomTo(int percent);
    void showTitle();
    // Brings the undo stack to the text box's history after the document changed.
    void followDocument();

    QPlainTextEdit *m_editor = nullptr;
    zembra::MenuBar *m_menu = nullptr;
    QAction *m_recent = nullptr; // the Recent Files submenu, filled when it opens
    QAction *m_clearRecent = nullptr;
    QStringList m_recentFiles; // newest first
    QActionGroup *m_zoomLevels = nullptr;
    QUndoStack *m_undoStack = nullptr;
    bool m_following = false; // the stack is being moved to the document's state
    QString m_fileName;
    int m_zoom = 100;
    double m_basePointSize = 0;
};
