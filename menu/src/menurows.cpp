#include "menu/menurows.h"

#include "zembra/keytable.h"

#include <iterator>

namespace menu {

using namespace zembra::keys;
using zembra::StyleCheck;
using zembra::StyleItem;
using zembra::StyleSeparator;

std::span<const MenuRow> menuRows()
{
    // One row per item, in the order they are added; a field left out has the default of
    // an ordinary, enabled, visible item under the bar with no shortcut. The name after
    // a row's braces is its icon in the Images folder.
    static const MenuRow rows[] = {
        // File
        {{.key = "keyFile", .caption = "&File"}},
        {{.parent = "keyFile", .key = "keyNew", .caption = "&New"}},
        {{.parent = "keyFile", .key = "keyOpen", .caption = "&Open"}},
        {{.parent = "keyFile", .key = "keyClose", .caption = "&Close"}},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Add Ne&w Item...", .shift = Ctrl | Shift, .keyCode = 'A'}, "AddNewItem"},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Add Existin&g Item...", .shift = Ctrl, .keyCode = 'D'}, "AddExistingItem"},
        {{.parent = "keyFile", .key = "keyAddProject", .caption = "A&dd Project"}},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Op&en Solution..."}, "OpenSolution"},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Close Solu&tion..."}, "CloseSolution"},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "&Save Form1.vb", .shift = Ctrl, .keyCode = 'S'}, "Save"},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Save Form1.vb &As..."}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Ad&vanced Save Options..."}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Save A&ll", .shift = Ctrl | Shift, .keyCode = 'S'}, "SaveAll"},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .style = StyleItem, .caption = "Page Se&tup..."}, "PageSetup"},
        {{.parent = "keyFile", .style = StyleItem, .caption = "&Print...", .shift = Ctrl, .keyCode = 'P'}, "Print"},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .key = "keyRecent", .caption = "Recent &Files"}},
        {{.parent = "keyFile", .style = StyleSeparator}},
        {{.parent = "keyFile", .key = "keyExit", .caption = "E&xit", .shift = Alt, .keyCode = 'Q'}},
        {{.parent = "keyNew", .style = StyleItem, .caption = "&Project...", .shift = Ctrl, .keyCode = 'N'}, "NewProject"},
        {{.parent = "keyNew", .style = StyleItem, .caption = "&File...", .shift = Ctrl | Shift, .keyCode = 'N'}, "NewFile"},
        {{.parent = "keyNew", .style = StyleItem, .caption = "&Blank Solution..."}, "BlankSolution"},
        {{.parent = "keyOpen", .style = StyleItem, .caption = "&Project...", .shift = Ctrl, .keyCode = 'O'}, "OpenProject"},
        {{.parent = "keyOpen", .style = StyleItem, .caption = "Project From &Web..."}, "OpenProjectFromWeb"},
        {{.parent = "keyOpen", .style = StyleItem, .caption = "&File...", .shift = Ctrl | Shift, .keyCode = 'O'}, "OpenFile"},
        {{.parent = "keyAddProject", .caption = "&New Project..."}},
        {{.parent = "keyAddProject", .caption = "&Existing Project..."}},
        {{.parent = "keyAddProject", .caption = "Existing Project &From Web..."}},
        {{.parent = "keyRecent", .caption = "&1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb"}},
        {{.parent = "keyRecent", .caption = "&2 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.resx"}},
        {{.parent = "keyRecent", .caption = "&3 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Licenses.licx"}},
        {{.parent = "keyRecent", .caption = "&4 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\UserControl1.vb"}},

        // Edit
        {{.key = "keyEdit", .caption = "&Edit"}},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "&Undo", .shift = Ctrl, .keyCode = 'Z'}, "Undo"},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "&Redo", .shift = Ctrl | Shift, .keyCode = 'Z', .enabled = false}, "Redo"},
        {{.parent = "keyEdit", .style = StyleSeparator}},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "Cu&t", .shift = Ctrl, .keyCode = 'X'}, "Cut"},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "&Copy", .shift = Ctrl, .keyCode = 'C'}, "Copy"},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "&Paste", .shift = Ctrl, .keyCode = 'V', .enabled = false}, "Paste"},
        {{.parent = "keyEdit", .style = StyleItem, .caption = "&Delete", .keyCode = Delete}, "Delete"},
        {{.parent = "keyEdit", .style = StyleSeparator}},
        {{.parent = "keyEdit", .caption = "Select &All", .shift = Ctrl, .keyCode = 'A'}},
        {{.parent = "keyEdit", .style = StyleSeparator}},
        {{.parent = "keyEdit", .key = "keyFindAndReplace", .style = StyleItem, .caption = "&Find and Replace"}},
        {{.parent = "keyEdit", .caption = "&Goto..."}},
        {{.parent = "keyFindAndReplace", .style = StyleItem, .caption = "&Find", .shift = Ctrl, .keyCode = 'F'}, "Find"},
        {{.parent = "keyFindAndReplace", .style = StyleItem, .caption = "R&eplace", .shift = Ctrl, .keyCode = 'H'}, "Replace"},
        {{.parent = "keyFindAndReplace", .style = StyleItem, .caption = "F&ind in Files"}, "FindInFiles"},
        {{.parent = "keyFindAndReplace", .style = StyleItem, .caption = "Replace in File&s", .shift = Ctrl | Shift, .keyCode = 'H'}, "ReplaceInFiles"},
        {{.parent = "keyFindAndReplace", .style = StyleItem, .caption = "Find S&ymbol", .shift = Ctrl | Shift | Alt, .keyCode = F12}, "FindSymbol"},

        // View
        {{.key = "keyView", .caption = "&View"}},
        {{.parent = "keyView", .style = StyleItem, .caption = "&Code", .keyCode = F7}, "Code"},
        {{.parent = "keyView", .style = StyleItem, .caption = "&Designer", .shift = Shift, .keyCode = F7}, "Designer"},
        {{.parent = "keyView", .style = StyleItem, .caption = "&Open"}, "ViewOpen"},
        {{.parent = "keyView", .caption = "Ope&n With..."}},
        {{.parent = "keyView", .style = StyleSeparator}},
        {{.parent = "keyView", .key = "keyToolbars", .caption = "&Toolbars"}},
        {{.parent = "keyView", .style = StyleItem, .caption = "F&ull Screen", .shift = Shift | Alt, .keyCode = Enter}, "FullScreen"},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Build"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Debug"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Formatting", .checked = 1}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Full Screen"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "HTML Editor"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Query"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Source Control", .checked = 1}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "Table", .checked = 1}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "XML Data"}},
        {{.parent = "keyToolbars", .style = StyleCheck, .caption = "XML Schema"}},
        {{.parent = "keyToolbars", .style = StyleSeparator}},
        {{.parent = "keyToolbars", .caption = "&Customize..."}},

        // Debug
        {{.key = "keyDebug", .caption = "&Debug"}},
        {{.parent = "keyDebug", .key = "keyDebugWindows", .caption = "&Windows"}},
        {{.parent = "keyDebug", .style = StyleSeparator}},
        {{.parent = "keyDebug", .style = StyleItem, .caption = "&Start", .keyCode = F5}, "Start"},
        {{.parent = "keyDebug", .style = StyleItem, .caption = "Start Without Debu&gging", .shift = Ctrl, .keyCode = F5}, "StartNoDebug"},
        {{.parent = "keyDebug", .style = StyleItem, .caption = "&Processes..."}, "Processes"},
        {{.parent = "keyDebug", .style = StyleItem, .caption = "&Exceptions...", .shift = Ctrl | Alt, .keyCode = 'E'}, "Exceptions"},
        {{.parent = "keyDebugWindows", .style = StyleItem, .caption = "&BreakPoints", .shift = Ctrl | Alt, .keyCode = 'B'}, "BreakPoints"},
        {{.parent = "keyDebugWindows", .style = StyleItem, .caption = "&Inmediate", .shift = Ctrl, .keyCode = 'G'}, "Inmediate"},

        // Help
        {{.key = "keyHelp", .caption = "&Help"}},
        {{.parent = "keyHelp", .style = StyleItem, .caption = "Dynamic &Help", .shift = Ctrl, .keyCode = F1}, "DynamicHelp"},
        {{.parent = "keyHelp", .style = StyleSeparator}},
        {{.parent = "keyHelp", .style = StyleItem, .caption = "&Contents...", .shift = Ctrl | Alt, .keyCode = F1}, "Contents"},
        {{.parent = "keyHelp", .style = StyleItem, .caption = "&Index...", .shift = Ctrl | Alt, .keyCode = F2}, "Index"},
        {{.parent = "keyHelp", .style = StyleItem, .caption = "&Search...", .shift = Ctrl | Alt, .keyCode = F3}, "Search"},
        {{.parent = "keyHelp", .style = StyleSeparator}},
        {{.parent = "keyHelp", .caption = "H&elp on Help"}},
        {{.parent = "keyHelp", .caption = "&About Zembra..."}},
    };
    static_assert(std::size(rows) == 92, "the demo menu has 92 items");
    return rows;
}

} // namespace menu
