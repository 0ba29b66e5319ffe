// The program a developer would write without zembra: the demo's window with the same 92
// rows built by hand into a QMenuBar of QMenus and QActions, icons read by QIcon(path),
// and each choice written in front of Text1's text. The benchmarks measure the demo
// against it. It uses none of the project's libraries: the row table and the key
// translation are compiled in.
#pragma once

#include <QMainWindow>

#include <vector>

class QAction;
class QLineEdit;

namespace bench {

class HandBuiltWindow : public QMainWindow {
public:
    // The window, hidden, with its two children as in the demo and no menu yet.
    explicit HandBuiltWindow(QWidget *parent = nullptr);

    // Builds the menu bar from the row table, icons from the Images folder beside the
    // program, then sets the bar's font; once per window.
    void load();
    // Shows the window at the demo's designed client size below the bar.
    void showAtDesignedSize();

    // The item at the 1-based row position, or nullptr for a separator.
    QAction *action(int index) const;

    QLineEdit *Text1 = nullptr;

private:
    void choose(int index);

    std::vector<QAction *> m_actions; // by row position - 1
    QAction *m_exit = nullptr;
    bool m_loaded = false;
};

} // namespace bench
