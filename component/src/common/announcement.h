// Messages for screen readers about changes that nothing focused shows.
#pragma once

class QString;
class QWidget;

namespace zembra::detail {

// Has screen readers say `text` now, wherever their focus is: a notification owned by
// `owner` (made on first use, one per owner, gone with it) takes the text and shows
// itself. Readers say it as a notification ("notification Build checked").
void announce(QWidget *owner, const QString &text);

} // namespace zembra::detail
