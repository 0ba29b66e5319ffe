#include "common/choosable.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>

namespace zembra::detail {

bool isShown(const QAction &action)
{
    return !action.isSeparator() && action.isVisible();
}

const QAction *headOf(const QAction &action)
{
    // A title may sit in the bar's overflow menu as well; the bar decides.
    const QMenu *menu = nullptr;
    for (const QObject *holder : action.associatedObjects()) {
        if (qobject_cast<const QMenuBar *>(holder))
            return nullptr;
        if (!menu)
            menu = qobject_cast<const QMenu *>(holder);
    }
    return menu ? menu->menuAction() : nullptr;
}

bool isReachable(const QAction &action)
{
    // Program code can put a head into a menu below it; past any depth a menu is built
    // to, the walk takes that for a cycle, which no user can reach.
    constexpr int kDeepest = 1 << 16;
    int steps = 0;
    for (const QAction *step = &action; step; step = headOf(*step)) {
        if (!isShown(*step) || !step->isEnabled())
            return false;
        if (++steps > kDeepest) {
            qWarning("zembra: the heads above \"%s\" form a cycle; it cannot be reached",
                     qUtf8Printable(action.text()));
            return false;
        }
    }
    return true;
}

bool isRadio(const QAction &action)
{
    const QActionGroup *group = action.actionGroup();
    return action.isCheckable() && group && group->isExclusive();
}

bool canBeChosen(const QAction &action)
{
    return !action.menu() && isReachable(action);
}

} // namespace zembra::detail
