// The settings the window stores for its menu component, written once for the window,
// the tests and the benchmarks.
#pragma once

#include "zembra/zembra.h"

namespace app {

inline zembra::SavedSettings zembra1Settings()
{
    zembra::SavedSettings settings;
    settings.extentX = 1508; // 1/100 mm: 57 pixels at 96 per inch
    settings.extentY = 661;  // 25 pixels
    settings.font = {QStringLiteral("MS Sans Serif"), 8.25, 400, 178, false, false, false};
    return settings;
}

} // namespace app
