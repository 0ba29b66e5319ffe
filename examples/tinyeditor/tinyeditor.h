// A tiny text editor: a QMainWindow with a text box and a zembra menu bar whose Edit
// menu cuts, copies, pastes and selects all.
#pragma once

#include <QHash>
#include <QMainWindow>

class QAction;
class QPlainTextEdit;
namespace zembra {
class Zembra;
}

class TinyEditor : public QMainWindow {
public:
    // What a menu item does when chosen.
    enum class Command { None, Quit, Cut, Copy, Paste, SelectAll, WordWrap };

    // Builds the window and its menu. Throws zembra::ZembraError if the menu table is
    // malformed (a duplicate key, an unknown parent ...).
    explicit TinyEditor(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // The menu component; it owns every item's QAction.
    zembra::Zembra *menu() const { return m_menu; }

private:
    // The action of the item that runs `command`; nullptr for a command no item runs.
    QAction *actionFor(Command command) const;
    void run(qint32 itemIndex);

    QPlainTextEdit *m_editor = nullptr;
    zembra::Zembra *m_menu = nullptr;
    QHash<qint32, Command> m_commands; // item index -> what it does
};
