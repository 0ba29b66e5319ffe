// What the search popup offers for the demo's menu: every item its menus show but
// separators and submenu heads, disabled ones included, in menu order, read from the
// designed outline. Shared by the ranking test and the test of the real menu.
#pragma once

#include "oracle.h"

#include <QStringList>

namespace testsupport {

// A path written with " > " for readability, as the popup shows it.
inline QString shownPath(QString path)
{
    return path.replace(QStringLiteral(" > "), QStringLiteral(" \u25B8 "));
}

// From tests/menu/expected-outline.txt: each entry that is neither a separator nor a
// submenu head (disabled ones included), as the captions from its title down, access
// marks removed.
inline QStringList demoSearchPaths()
{
    static const QStringList paths = [] {
        QStringList found;
        QStringList captions; // the entry's heads, by depth
        for (const QString &line : readOracleLines(QStringLiteral(EXPECTED_OUTLINE))) {
            const qsizetype depth = (line.size() - line.trimmed().size()) / 2;
            const QStringList marks = line.trimmed().split(QStringLiteral("  "));
            const QString caption = marks.first().section(u' ', 1); // after the index
            captions.resize(depth);
            captions << QString(caption).remove(u'&');
            if (caption == QLatin1String("---") || marks.contains(QLatin1String(">")))
                continue;
            found << captions.join(QStringLiteral(" > "));
        }
        return found;
    }();
    QStringList shown;
    for (const QString &path : paths)
        shown << shownPath(path);
    return shown;
}

} // namespace testsupport
