// The demo's reaction to a chosen menu item: a line at the top of the text box, and the
// end of the program for the item keyed "keyExit".
#pragma once

#include "clicklog/clicklog.h"
#include "zembra/zembra.h"

#include <QString>

#include <functional>

namespace clicklog {

// The index with at least two digits, zero-padded, no grouping: 5 -> "05", 123 -> "123".
// A negative index keeps its sign in front of the digits: -5 -> "-05".
QString formatIndex(qint32 index);

// "Menu Item (NN) = caption\r\n".
QString logLine(qint32 index, const QString &caption);

// Ends the process; must not return.
using EndProgram = std::function<void()>;

// Ends the process at once with status 0: no destructors, no further code of the program.
[[noreturn]] void endProgramNow();

// The ItemClick handler: reads the item collection anew from `menuItems` (a callable
// yielding a counted reference, zembra::MenuItemsRef for the demo), writes the line in
// front of the whole log (Text1 shows its newest part, with the caret at the start), then
// reads the item's key and calls `endProgram` if it is exactly "keyExit". Errors from the
// component propagate; the line is written only after the caption was read, and before
// the key is.
template <typename MenuItemsSource>
void ItemClick(const MenuItemsSource &menuItems, ClickLog &log, qint32 ItemIndex,
               const EndProgram &endProgram = endProgramNow)
{
    const auto items = menuItems();
    if (!items)
        throw zembra::ZembraError(zembra::Status::WrongType,
                                  QStringLiteral("MenuItems did not yield an item collection"));
    const QString caption = items->Caption(ItemIndex);
    log.prepend(logLine(ItemIndex, caption));

    const QString key = items->Key(ItemIndex);
    if (key == QLatin1String("keyExit"))
        endProgram();
}

} // namespace clicklog
