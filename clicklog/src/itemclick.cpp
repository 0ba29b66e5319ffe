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

void ItemClick(const MenuItemsSource &menuItems, ClickLog &log, qint32 ItemIndex,
               const EndProgram &endProgram)
{
    const zembra::MenuItemsRef items = menuItems();
    if (!items)
        throw zembra::ZembraError(zembra::Status::WrongType,
                                  QStringLiteral("MenuItems did not yield an item collection"));
    const QString caption = items->Caption(ItemIndex);
    log.prepend(logLine(ItemIndex, caption));

    const QString key = items->Key(ItemIndex);
    if (key == QLatin1String("keyExit"))
        endProgram();
}

} // namespace clicklog
