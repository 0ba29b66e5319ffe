// What the in-process benchmark programs share.
#pragma once

#include "menu/menurows.h"

#include <QCoreApplication>
#include <QStringList>

#include <set>
#include <string>

namespace benchsupport {

// The icon files the demo's menu reads, each once, beside the running program.
inline QStringList menuIconPaths()
{
    QStringList paths;
    std::set<std::string> seen;
    for (const menu::MenuRow &row : menu::menuRows())
        if (row.icon && seen.insert(row.icon).second)
            paths << QCoreApplication::applicationDirPath() + QStringLiteral("/Images/") +
                         QString::fromUtf8(row.icon) + QStringLiteral(".ico");
    return paths;
}

} // namespace benchsupport
