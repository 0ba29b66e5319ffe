// A tiny text editor: a QMainWindow with a text box and a zembra menu bar. File opens,
// saves and remembers recent files, Edit cuts, copies, pastes and selects all, View wraps
// lines and zooms, Settings lets the user change the shortcuts, kept in the program's
// QSettings and restored at start.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QPlainTextEdit;
namespace zembra {
class MenuBar;
}

class TinyEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TinyEditor(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // The menu bar; it owns every item's QAction.
    zembra::MenuBar *menu() const { return m_menu; }

    // Loads `path` into the editor and puts it first in File > Recent Files. Returns false,
    // with a message box, when it cannot be read.
    bool openFile(const QString &path);
    // The files of File > Recent Files, newest first.
    QStringList recentFiles() const;
    // The zoom in percent; the window title shows it when it is not 100.
    int zoom() const { return m_zoom; }

private:
    // Settings > Configure Shortcuts...: the dialog, then the changes saved.
    void configureShortcuts();
    void open();
    void save();
    void addRecent(const QString &path);
    void clearRecent();
    void zoomBy(int steps);
    void showTitle();

    QPlainTextEdit *m_editor = nullptr;
    zembra::MenuBar *m_menu = nullptr;
    QAction *m_recent = nullptr;      // the Recent Files head; a submenu while it has entries
    QAction *m_clearRecent = nullptr;
    QString m_fileName;
    int m_zoom = 100;
    double m_basePointSize = 0;
};
