// What the program tells the user when its menu cannot be built at start.
#pragma once

#include <QString>

#include <exception>

namespace app {

struct StartupFailure {
    QString title;      // the program's name
    QString text;       // full sentences: that the program cannot start, what failed, what to do
    QString stderrLine; // "<program>: <error>", always one line
};

// Composes the report of the error that stopped the window's load. A menu::MenuIconError
// names its file and reason and says how to put the icons back; any other error is given
// as it reads.
StartupFailure describeStartupFailure(const QString &program, const std::exception &error);

// Shows the report in a modal error dialog and returns when the user has closed it. Its
// text is plain (a path is never read as markup), selectable, and Ctrl+C copies it whole.
void showStartupFailure(const StartupFailure &failure);

} // namespace app
