#include "menu/menurows.h"

#include <array>

namespace menu {
namespace {

constexpr const char *top = nullptr;
constexpr const char *noIcon = nullptr;
constexpr bool on = true;
constexpr bool off = false;

// parent, key, style, caption, icon, shift, keyCode, checked, enabled, visible
constexpr auto kRows = std::to_array<MenuRow>({
    // File
    {top, "keyFile", 0, "&File", noIcon, 0, 0, 0, on, on},
    {"keyFile", "keyNew", 0, "&New", noIcon, 0, 0, 0, on, on},
    {"keyFile", "keyOpen", 0, "&Open", noIcon, 0, 0, 0, on, on},
    {"keyFile", "keyClose", 0, "&Close", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "Add Ne&w Item...", "AddNewItem", 3, 65, 0, on, on},
    {"keyFile", "", 1, "Add Existin&g Item...", "AddExistingItem", 2, 68, 0, on, on},
    {"keyFile", "keyAddProject", 0, "A&dd Project", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "Op&en Solution...", "OpenSolution", 0, 0, 0, on, on},
    {"keyFile", "", 1, "Close Solu&tion...", "CloseSolution", 0, 0, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "&Save Form1.vb", "Save", 2, 83, 0, on, on},
    {"keyFile", "", 1, "Save Form1.vb &As...", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "Ad&vanced Save Options...", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "Save A&ll", "SaveAll", 3, 83, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 1, "Page Se&tup...", "PageSetup", 0, 0, 0, on, on},
    {"keyFile", "", 1, "&Print...", "Print", 2, 80, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "keyRecent", 0, "Recent &Files", noIcon, 0, 0, 0, on, on},
    {"keyFile", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyFile", "keyExit", 0, "E&xit", noIcon, 4, 81, 0, on, on},
    {"keyNew", "", 1, "&Project...", "NewProject", 2, 78, 0, on, on},
    {"keyNew", "", 1, "&File...", "NewFile", 3, 78, 0, on, on},
    {"keyNew", "", 1, "&Blank Solution...", "BlankSolution", 0, 0, 0, on, on},
    {"keyOpen", "", 1, "&Project...", "OpenProject", 2, 79, 0, on, on},
    {"keyOpen", "", 1, "Project From &Web...", "OpenProjectFromWeb", 0, 0, 0, on, on},
    {"keyOpen", "", 1, "&File...", "OpenFile", 3, 79, 0, on, on},
    {"keyAddProject", "", 0, "&New Project...", noIcon, 0, 0, 0, on, on},
    {"keyAddProject", "", 0, "&Existing Project...", noIcon, 0, 0, 0, on, on},
    {"keyAddProject", "", 0, "Existing Project &From Web...", noIcon, 0, 0, 0, on, on},
    {"keyRecent", "", 0, "&1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb", noIcon, 0, 0, 0, on, on},
    {"keyRecent", "", 0, "&2 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.resx", noIcon, 0, 0, 0, on, on},
    {"keyRecent", "", 0, "&3 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Licenses.licx", noIcon, 0, 0, 0, on, on},
    {"keyRecent", "", 0, "&4 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\UserControl1.vb", noIcon, 0, 0, 0, on, on},

    // Edit
    {top, "keyEdit", 0, "&Edit", noIcon, 0, 0, 0, on, on},
    {"keyEdit", "", 1, "&Undo", "Undo", 2, 90, 0, on, on},
    {"keyEdit", "", 1, "&Redo", "Redo", 3, 90, 0, off, on},
    {"keyEdit", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyEdit", "", 1, "Cu&t", "Cut", 2, 88, 0, on, on},
    {"keyEdit", "", 1, "&Copy", "Copy", 2, 67, 0, on, on},
    {"keyEdit", "", 1, "&Paste", "Paste", 2, 86, 0, off, on},
    {"keyEdit", "", 1, "&Delete", "Delete", 0, 46, 0, on, on},
    {"keyEdit", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyEdit", "", 0, "Select &All", noIcon, 2, 65, 0, on, on},
    {"keyEdit", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyEdit", "keyFindAndReplace", 1, "&Find and Replace", noIcon, 0, 0, 0, on, on},
    {"keyEdit", "", 0, "&Goto...", noIcon, 0, 0, 0, on, on},
    {"keyFindAndReplace", "", 1, "&Find", "Find", 2, 70, 0, on, on},
    {"keyFindAndReplace", "", 1, "R&eplace", "Replace", 2, 72, 0, on, on},
    {"keyFindAndReplace", "", 1, "F&ind in Files", "FindInFiles", 0, 0, 0, on, on},
    {"keyFindAndReplace", "", 1, "Replace in File&s", "ReplaceInFiles", 3, 72, 0, on, on},
    {"keyFindAndReplace", "", 1, "Find S&ymbol", "FindSymbol", 7, 123, 0, on, on},

    // View
    {top, "keyView", 0, "&View", noIcon, 0, 0, 0, on, on},
    {"keyView", "", 1, "&Code", "Code", 0, 118, 0, on, on},
    {"keyView", "", 1, "&Designer", "Designer", 1, 118, 0, on, on},
    {"keyView", "", 1, "&Open", "ViewOpen", 0, 0, 0, on, on},
    {"keyView", "", 0, "Ope&n With...", noIcon, 0, 0, 0, on, on},
    {"keyView", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyView", "keyToolbars", 0, "&Toolbars", noIcon, 0, 0, 0, on, on},
    {"keyView", "", 1, "F&ull Screen", "FullScreen", 5, 13, 0, on, on},
    {"keyToolbars", "", 2, "Build", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "Debug", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "Formatting", noIcon, 0, 0, 1, on, on},
    {"keyToolbars", "", 2, "Full Screen", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "HTML Editor", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "Query", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "Source Control", noIcon, 0, 0, 1, on, on},
    {"keyToolbars", "", 2, "Table", noIcon, 0, 0, 1, on, on},
    {"keyToolbars", "", 2, "XML Data", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 2, "XML Schema", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyToolbars", "", 0, "&Customize...", noIcon, 0, 0, 0, on, on},

    // Debug
    {top, "keyDebug", 0, "&Debug", noIcon, 0, 0, 0, on, on},
    {"keyDebug", "keyDebugWindows", 0, "&Windows", noIcon, 0, 0, 0, on, on},
    {"keyDebug", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyDebug", "", 1, "&Start", "Start", 0, 116, 0, on, on},
    {"keyDebug", "", 1, "Start Without Debu&gging", "StartNoDebug", 2, 116, 0, on, on},
    {"keyDebug", "", 1, "&Processes...", "Processes", 0, 0, 0, on, on},
    {"keyDebug", "", 1, "&Exceptions...", "Exceptions", 6, 69, 0, on, on},
    {"keyDebugWindows", "", 1, "&BreakPoints", "BreakPoints", 6, 66, 0, on, on},
    {"keyDebugWindows", "", 1, "&Inmediate", "Inmediate", 2, 71, 0, on, on},

    // Help
    {top, "keyHelp", 0, "&Help", noIcon, 0, 0, 0, on, on},
    {"keyHelp", "", 1, "Dynamic &Help", "DynamicHelp", 2, 112, 0, on, on},
    {"keyHelp", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyHelp", "", 1, "&Contents...", "Contents", 6, 112, 0, on, on},
    {"keyHelp", "", 1, "&Index...", "Index", 6, 113, 0, on, on},
    {"keyHelp", "", 1, "&Search...", "Search", 6, 114, 0, on, on},
    {"keyHelp", "", 3, "", noIcon, 0, 0, 0, on, on},
    {"keyHelp", "", 0, "H&elp on Help", noIcon, 0, 0, 0, on, on},
    {"keyHelp", "", 0, "&About Zembra...", noIcon, 0, 0, 0, on, on},
});

static_assert(kRows.size() == 92, "the demo menu has 92 items");

} // namespace

std::span<const MenuRow> menuRows()
{
    return kRows;
}

} // namespace menu
