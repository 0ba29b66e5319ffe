/*
 * Supplies a complete demo menu as constant data: five top-level menus with their submenus,
 * separators, shortcuts, check marks and icon names. The tree is stored flat, and a row joins its
 * menu by repeating in its parent field the key of an earlier row, while a row with no parent
 * stands at the top. One function hands out a read-only view of the table, so a caller walks the
 * rows from first to last and adds each one as it comes. The only state is the table itself, which
 * is built once and never changed afterwards.
 */
#include "menu/menurows.h"

#include "zembra/keytable.h"

#include <iterator>

namespace menu {

using namespace Qt::StringLiterals;
using namespace zembra::keys;
using zembra::StyleCheck;
using zembra::StyleItem;
using zembra::StyleSeparator;

// Row order carries meaning. Each parent key appears as the key of an earlier row, so a single
// forward pass finds a parent already added; moving a child above its parent would break that.
// Siblings keep their relative order, but submenu contents come after the whole parent list:
// keyNew is row 1 counting from 0, and its first child is row 23, after the last direct child of
// keyFile. Keys that are set are unique, while captions are not: "&Project..." occurs under both
// keyNew and keyOpen. Designated initializers must follow the declaration order of the fields, or
// the row does not compile.
std::span<const MenuRow> menuRows()
{
    // One row per item, in the order they are added; a field left out has the default of
    // an ordinary, enabled, visible item under the bar with no shortcut. The name after
    // a row's braces is its icon in the Images folder. The texts are literals (_s), which
    // the strings point into: the table allocates nothing and converts nothing.
    static const MenuRow rows[] = {
        // File
        {{.key = u"keyFile"_s, .caption = u"&File"_s}},
        {{.parent = u"keyFile"_s, .key = u"keyNew"_s, .caption = u"&New"_s}},
        {{.parent = u"keyFile"_s, .key = u"keyOpen"_s, .caption = u"&Open"_s}},
        {{.parent = u"keyFile"_s, .key = u"keyClose"_s, .caption = u"&Close"_s}},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Add Ne&w Item..."_s, .shift = Ctrl | Shift, .keyCode = 'A'}, "AddNewItem"},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Add Existin&g Item..."_s, .shift = Ctrl, .keyCode = 'D'}, "AddExistingItem"},
        {{.parent = u"keyFile"_s, .key = u"keyAddProject"_s, .caption = u"A&dd Project"_s}},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Op&en Solution..."_s}, "OpenSolution"},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Close Solu&tion..."_s}, "CloseSolution"},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"&Save Form1.vb"_s, .shift = Ctrl, .keyCode = 'S'}, "Save"},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Save Form1.vb &As..."_s}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Ad&vanced Save Options..."_s}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Save A&ll"_s, .shift = Ctrl | Shift, .keyCode = 'S'}, "SaveAll"},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"Page Se&tup..."_s}, "PageSetup"},
        {{.parent = u"keyFile"_s, .style = StyleItem, .caption = u"&Print..."_s, .shift = Ctrl, .keyCode = 'P'}, "Print"},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .key = u"keyRecent"_s, .caption = u"Recent &Files"_s}},
        {{.parent = u"keyFile"_s, .style = StyleSeparator}},
        {{.parent = u"keyFile"_s, .key = u"keyExit"_s, .caption = u"E&xit"_s, .shift = Alt, .keyCode = 'Q'}},
        {{.parent = u"keyNew"_s, .style = StyleItem, .caption = u"&Project..."_s, .shift = Ctrl, .keyCode = 'N'}, "NewProject"},
        {{.parent = u"keyNew"_s, .style = StyleItem, .caption = u"&File..."_s, .shift = Ctrl | Shift, .keyCode = 'N'}, "NewFile"},
        {{.parent = u"keyNew"_s, .style = StyleItem, .caption = u"&Blank Solution..."_s}, "BlankSolution"},
        {{.parent = u"keyOpen"_s, .style = StyleItem, .caption = u"&Project..."_s, .shift = Ctrl, .keyCode = 'O'}, "OpenProject"},
        {{.parent = u"keyOpen"_s, .style = StyleItem, .caption = u"Project From &Web..."_s}, "OpenProjectFromWeb"},
        {{.parent = u"keyOpen"_s, .style = StyleItem, .caption = u"&File..."_s, .shift = Ctrl | Shift, .keyCode = 'O'}, "OpenFile"},
        {{.parent = u"keyAddProject"_s, .caption = u"&New Project..."_s}},
        {{.parent = u"keyAddProject"_s, .caption = u"&Existing Project..."_s}},
        {{.parent = u"keyAddProject"_s, .caption = u"Existing Project &From Web..."_s}},
        {{.parent = u"keyRecent"_s, .caption = u"&1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb"_s}},
        {{.parent = u"keyRecent"_s, .caption = u"&2 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.resx"_s}},
        {{.parent = u"keyRecent"_s, .caption = u"&3 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Licenses.licx"_s}},
        {{.parent = u"keyRecent"_s, .caption = u"&4 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\UserControl1.vb"_s}},

        // Edit
        {{.key = u"keyEdit"_s, .caption = u"&Edit"_s}},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"&Undo"_s, .shift = Ctrl, .keyCode = 'Z'}, "Undo"},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"&Redo"_s, .shift = Ctrl | Shift, .keyCode = 'Z', .enabled = false}, "Redo"},
        {{.parent = u"keyEdit"_s, .style = StyleSeparator}},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"Cu&t"_s, .shift = Ctrl, .keyCode = 'X'}, "Cut"},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"&Copy"_s, .shift = Ctrl, .keyCode = 'C'}, "Copy"},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"&Paste"_s, .shift = Ctrl, .keyCode = 'V', .enabled = false}, "Paste"},
        {{.parent = u"keyEdit"_s, .style = StyleItem, .caption = u"&Delete"_s, .keyCode = Delete}, "Delete"},
        {{.parent = u"keyEdit"_s, .style = StyleSeparator}},
        {{.parent = u"keyEdit"_s, .caption = u"Select &All"_s, .shift = Ctrl, .keyCode = 'A'}},
        {{.parent = u"keyEdit"_s, .style = StyleSeparator}},
        {{.parent = u"keyEdit"_s, .key = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"&Find and Replace"_s}},
        {{.parent = u"keyEdit"_s, .caption = u"&Goto..."_s}},
        {{.parent = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"&Find"_s, .shift = Ctrl, .keyCode = 'F'}, "Find"},
        {{.parent = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"R&eplace"_s, .shift = Ctrl, .keyCode = 'H'}, "Replace"},
        {{.parent = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"F&ind in Files"_s}, "FindInFiles"},
        {{.parent = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"Replace in File&s"_s, .shift = Ctrl | Shift, .keyCode = 'H'}, "ReplaceInFiles"},
        {{.parent = u"keyFindAndReplace"_s, .style = StyleItem, .caption = u"Find S&ymbol"_s, .shift = Ctrl | Shift | Alt, .keyCode = F12}, "FindSymbol"},

        // View
        {{.key = u"keyView"_s, .caption = u"&View"_s}},
        {{.parent = u"keyView"_s, .style = StyleItem, .caption = u"&Code"_s, .keyCode = F7}, "Code"},
        {{.parent = u"keyView"_s, .style = StyleItem, .caption = u"&Designer"_s, .shift = Shift, .keyCode = F7}, "Designer"},
        {{.parent = u"keyView"_s, .style = StyleItem, .caption = u"&Open"_s}, "ViewOpen"},
        {{.parent = u"keyView"_s, .caption = u"Ope&n With..."_s}},
        {{.parent = u"keyView"_s, .style = StyleSeparator}},
        {{.parent = u"keyView"_s, .key = u"keyToolbars"_s, .caption = u"&Toolbars"_s}},
        {{.parent = u"keyView"_s, .style = StyleItem, .caption = u"F&ull Screen"_s, .shift = Shift | Alt, .keyCode = Enter}, "FullScreen"},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Build"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Debug"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Formatting"_s, .checked = 1}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Full Screen"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"HTML Editor"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Query"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Source Control"_s, .checked = 1}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"Table"_s, .checked = 1}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"XML Data"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleCheck, .caption = u"XML Schema"_s}},
        {{.parent = u"keyToolbars"_s, .style = StyleSeparator}},
        {{.parent = u"keyToolbars"_s, .caption = u"&Customize..."_s}},

        // Debug
        {{.key = u"keyDebug"_s, .caption = u"&Debug"_s}},
        {{.parent = u"keyDebug"_s, .key = u"keyDebugWindows"_s, .caption = u"&Windows"_s}},
        {{.parent = u"keyDebug"_s, .style = StyleSeparator}},
        {{.parent = u"keyDebug"_s, .style = StyleItem, .caption = u"&Start"_s, .keyCode = F5}, "Start"},
        {{.parent = u"keyDebug"_s, .style = StyleItem, .caption = u"Start Without Debu&gging"_s, .shift = Ctrl, .keyCode = F5}, "StartNoDebug"},
        {{.parent = u"keyDebug"_s, .style = StyleItem, .caption = u"&Processes..."_s}, "Processes"},
        {{.parent = u"keyDebug"_s, .style = StyleItem, .caption = u"&Exceptions..."_s, .shift = Ctrl | Alt, .keyCode = 'E'}, "Exceptions"},
        {{.parent = u"keyDebugWindows"_s, .style = StyleItem, .caption = u"&BreakPoints"_s, .shift = Ctrl | Alt, .keyCode = 'B'}, "BreakPoints"},
        {{.parent = u"keyDebugWindows"_s, .style = StyleItem, .caption = u"&Inmediate"_s, .shift = Ctrl, .keyCode = 'G'}, "Inmediate"},

        // Help
        {{.key = u"keyHelp"_s, .caption = u"&Help"_s}},
        {{.parent = u"keyHelp"_s, .style = StyleItem, .caption = u"Dynamic &Help"_s, .shift = Ctrl, .keyCode = F1}, "DynamicHelp"},
        {{.parent = u"keyHelp"_s, .style = StyleSeparator}},
        {{.parent = u"keyHelp"_s, .style = StyleItem, .caption = u"&Contents..."_s, .shift = Ctrl | Alt, .keyCode = F1}, "Contents"},
        {{.parent = u"keyHelp"_s, .style = StyleItem, .caption = u"&Index..."_s, .shift = Ctrl | Alt, .keyCode = F2}, "Index"},
        {{.parent = u"keyHelp"_s, .style = StyleItem, .caption = u"&Search..."_s, .shift = Ctrl | Alt, .keyCode = F3}, "Search"},
        {{.parent = u"keyHelp"_s, .style = StyleSeparator}},
        {{.parent = u"keyHelp"_s, .caption = u"H&elp on Help"_s}},
        {{.parent = u"keyHelp"_s, .caption = u"&About Zembra..."_s}},
    };
    // The array length is deduced from the rows, so this check stops the build when a row is added
    // or dropped without the number being changed too; the message repeats the number and needs
    // the same edit. Separators and the top-level entries count as rows: File has 36, Edit 18,
    // View 20, Debug 9 and Help 9, which gives 92. Only the count is checked. A misspelt parent
    // key, a repeated key or a shortcut used twice still compiles, so compare a new row with the
    // existing ones by hand; at present no two rows share the same shift and keyCode pair.
    static_assert(std::size(rows) == 92, "the demo menu has 92 items");
    // The array converts to a span, which is just a pointer to the first row and the length 92,
    // with no row copied. That is sound only because the array is static: a plain local array
    // would be gone on return and leave the span dangling. The rows are set up no later than the
    // first call, and the language makes that set-up run once even if threads arrive together.
    // Every call therefore returns a view of the same rows. The caller owns nothing and must not
    // free them, and since the elements are const, a state that changes at run time, such as a
    // toggled check mark, has to be kept elsewhere.
    return rows;
}

} // namespace menu
