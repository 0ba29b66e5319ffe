// What the search popup offers for the demo's menu: every item a menu choice can raise
// ItemClick for, in menu order. Shared by the ranking test and the test of the real menu.
#pragma once

#include <QStringList>

namespace testsupport {

// A path written with " > " for readability, as the popup shows it.
inline QString shownPath(QString path)
{
    return path.replace(QStringLiteral(" > "), QStringLiteral(" \u25B8 "));
}

inline QStringList demoSearchPaths()
{
    static const char *const paths[] = {
        "File > New > Project...",
        "File > New > File...",
        "File > New > Blank Solution...",
        "File > Open > Project...",
        "File > Open > Project From Web...",
        "File > Open > File...",
        "File > Close",
        "File > Add New Item...",
        "File > Add Existing Item...",
        "File > Add Project > New Project...",
        "File > Add Project > Existing Project...",
        "File > Add Project > Existing Project From Web...",
        "File > Open Solution...",
        "File > Close Solution...",
        "File > Save Form1.vb",
        "File > Save Form1.vb As...",
        "File > Advanced Save Options...",
        "File > Save All",
        "File > Page Setup...",
        "File > Print...",
        "File > Recent Files > 1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb",
        "File > Recent Files > 2 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.resx",
        "File > Recent Files > 3 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Licenses.licx",
        "File > Recent Files > 4 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\UserControl1.vb",
        "File > Exit",
        "Edit > Undo",
        "Edit > Cut",
        "Edit > Copy",
        "Edit > Delete",
        "Edit > Select All",
        "Edit > Find and Replace > Find",
        "Edit > Find and Replace > Replace",
        "Edit > Find and Replace > Find in Files",
        "Edit > Find and Replace > Replace in Files",
        "Edit > Find and Replace > Find Symbol",
        "Edit > Goto...",
        "View > Code",
        "View > Designer",
        "View > Open",
        "View > Open With...",
        "View > Toolbars > Build",
        "View > Toolbars > Debug",
        "View > Toolbars > Formatting",
        "View > Toolbars > Full Screen",
        "View > Toolbars > HTML Editor",
        "View > Toolbars > Query",
        "View > Toolbars > Source Control",
        "View > Toolbars > Table",
        "View > Toolbars > XML Data",
        "View > Toolbars > XML Schema",
        "View > Toolbars > Customize...",
        "View > Full Screen",
        "Debug > Windows > BreakPoints",
        "Debug > Windows > Inmediate",
        "Debug > Start",
        "Debug > Start Without Debugging",
        "Debug > Processes...",
        "Debug > Exceptions...",
        "Help > Dynamic Help",
        "Help > Contents...",
        "Help > Index...",
        "Help > Search...",
        "Help > Help on Help",
        "Help > About Zembra...",
    };
    QStringList shown;
    for (const char *path : paths)
        shown << shownPath(QString::fromUtf8(path));
    return shown;
}

} // namespace testsupport
