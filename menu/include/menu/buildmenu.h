// Fills the menu component with the demo's menu bar.
#pragma once

#include "zembra/zembra.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace menu {

// Where the program lives; asked anew for every icon. The default is the directory of
// the running executable.
using ProgramDirectory = std::function<QString()>;
QString applicationDirectory();

// An icon file that could not be turned into a picture. what() names the file and why.
class MenuIconError : public std::runtime_error {
public:
    MenuIconError(const QString &path, const QString &reason);
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Loads <program directory>/Images/<name>.ico with every image the file holds, so the
// menu can pick a sharp size at any screen scale. Throws MenuIconError.
zembra::Picture LoadMenuIcon(const QString &name,
                             const ProgramDirectory &programDirectory = applicationDirectory);

// Adds every row of menuRows() in order, each icon loaded right before its own row, then
// sets the component's font to "Ms Sans Serif", 9 points. The first failure (MenuIconError
// or zembra::ZembraError) stops it there: earlier rows stay, later rows and the font
// are left alone.
void BuildMenu(zembra::Zembra &Zembra1,
               const ProgramDirectory &programDirectory = applicationDirectory);

} // namespace menu
