#include "tinyeditor.h"

#include <zembra/keytable.h>
#include <zembra/zembra.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>

namespace {

using TinyCommand = TinyEditor::Command;
using namespace zembra::keys;

struct MenuRow {
    zembra::ItemDescription item;
    TinyCommand command = TinyCommand::None;
};

// The whole menu, in the order it appears. Titles carry a key so that their items can
// name them as parent.
const MenuRow menuRows[] = {
    {{.key = "file", .caption = "&File"}},
    {{.parent = "file", .caption = "&Quit", .shift = Ctrl, .keyCode = 'Q'}, TinyCommand::Quit},

    {{.key = "edit", .caption = "&Edit"}},
    {{.parent = "edit", .caption = "Cu&t", .shift = Ctrl, .keyCode = 'X'}, TinyCommand::Cut},
    {{.parent = "edit", .caption = "&Copy", .shift = Ctrl, .keyCode = 'C'}, TinyCommand::Copy},
    {{.parent = "edit", .caption = "&Paste", .shift = Ctrl, .keyCode = 'V'}, TinyCommand::Paste},
    {{.parent = "edit", .style = zembra::StyleSeparator}},
    {{.parent = "edit", .caption = "Select &All", .shift = Ctrl, .keyCode = 'A'},
     TinyCommand::SelectAll},

    {{.key = "view", .caption = "&View"}},
    {{.parent = "view", .style = zembra::StyleCheck, .caption = "&Word Wrap", .checked = 1},
     TinyCommand::WordWrap},
};

} // namespace

TinyEditor::TinyEditor(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("tinyeditor"));
    m_editor = new QPlainTextEdit(this);
    setCentralWidget(m_editor);

    // The component puts its bar on this window; its own rectangle draws nothing.
    const QFont font = QApplication::font();
    m_menu = new zembra::Zembra(
        this, {.font = {.name = font.family(), .pointSize = font.pointSizeF()}});

    zembra::MenuItemsRef items = m_menu->MenuItems();
    for (const MenuRow &row : menuRows) {
        const qint32 index = items->Add(row.item).toInteger();
        if (row.command != TinyCommand::None)
            m_commands.insert(index, row.command);
    }
    // The check mark is the truth; start the text box in step with it.
    m_editor->setLineWrapMode(actionFor(TinyCommand::WordWrap)->isChecked()
                                  ? QPlainTextEdit::WidgetWidth
                                  : QPlainTextEdit::NoWrap);

    // `this` as context: the connection ends with the window, so the handler never runs
    // on a window that is gone.
    connect(m_menu, &zembra::Zembra::ItemClick, this, [this](qint32 index) { run(index); });
}

QAction *TinyEditor::actionFor(Command command) const
{
    const qint32 index = m_commands.key(command, 0);
    return index ? m_menu->action(index) : nullptr;
}

void TinyEditor::run(qint32 itemIndex)
{
    switch (m_commands.value(itemIndex, TinyCommand::None)) {
    case TinyCommand::None:
        break;
    case TinyCommand::Quit:
        QApplication::quit();
        break;
    case TinyCommand::Cut:
        m_editor->cut();
        break;
    case TinyCommand::Copy:
        m_editor->copy();
        break;
    case TinyCommand::Paste:
        m_editor->paste();
        break;
    case TinyCommand::SelectAll:
        m_editor->selectAll();
        break;
    case TinyCommand::WordWrap:
        // The item has toggled already; its action holds the new state.
        m_editor->setLineWrapMode(m_menu->action(itemIndex)->isChecked()
                                      ? QPlainTextEdit::WidgetWidth
                                      : QPlainTextEdit::NoWrap);
        break;
    }
}
