#include "clicklog/itemclick.h"

#include <cstdio>
#include <cstdlib>

namespace clicklog {

QString formatIndex(qint32 index)
{
    const qint64 magnitude = index < 0 ? -qint64(index) : qint64(index);
    const QString digits = QStringLiteral("%1").arg(magnitude, 2, 10, QLatin1Char('0'));
    return index < 0 ? QLatin1Char('-') + digits : digits;
}

QString logLine(qint32 index, const QString &caption)
{
    return QStringLiteral("Menu Item (") + formatIndex(index) + QStringLiteral(") = ") +
           caption + QStringLiteral("\r\n");
}

void endProgramNow()
{
    // std::exit from inside a slot runs static destructors under a live QApplication,
    // which is known to crash Qt programs; _Exit ends the process without them.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace clicklog
