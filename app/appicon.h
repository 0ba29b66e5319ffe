// The running program's window icon.
#pragma once

#include <QIcon>

namespace app {

// The window icon at 16, 32 and 48 px from the program's resources. Nothing is decoded
// until a pixmap is first asked for (on the offscreen platform never; on X11 when the
// first window is created). The 256 px picture is installed for the desktop's icon theme
// and is not part of the running window's icon.
QIcon windowIcon();

} // namespace app
