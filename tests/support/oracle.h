// Reading the hand-written oracle files of the tests, such as tests/menu/expected-outline.txt
// (EXPECTED_OUTLINE, defined for every test).
#pragma once

#include <QFile>
#include <QStringList>

namespace testsupport {

// The lines of a hand-written oracle file, without blank lines and # comments.
inline QStringList readOracleLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    return lines;
}

} // namespace testsupport
