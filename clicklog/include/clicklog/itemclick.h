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

// Reads the component's item collection anew for each event.
using MenuItemsSource = std::function<zembra::MenuItemsRef()>;
// Ends the process; must not return.
using EndProgram = std::function<void()>;

// Ends the process at once with status 0: no destructors, no further code of the program.
[[noreturn]] void endProgramNow();

// The ItemClick handler: writes the line in front of the whole log (Text1 shows its newest
// part, with the caret at the start), then reads the item's key and calls `endProgram`
// if it is exactly "keyExit". Errors from the component propagate; the line is written
// only after the caption was read, and before the key is.
void ItemClick(const MenuItemsSource &menuItems, ClickLog &log, qint32 ItemIndex,
               const EndProgram &endProgram = endProgramNow);

} // namespace clicklog
