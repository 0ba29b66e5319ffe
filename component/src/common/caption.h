// Captions as the user reads them.
#pragma once

#include <QString>

namespace zembra::detail {

// A caption as the user reads it: "&&" becomes "&", and a single "&" (the access-key
// mark) is dropped.
QString withoutAccessMarks(const QString &caption);

} // namespace zembra::detail
