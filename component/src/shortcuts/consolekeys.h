// Ctrl+Alt+F1..F12 where the X keymap renames them.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zembra::detail {

// X keymaps give Ctrl+Alt+F1..F12 the keysyms XF86Switch_VT_1..12. When such a press
// reaches a program (a server that does not act on them, keys sent to the window by
// another program), Qt maps it to no key, yet its shortcut map takes it for Ctrl+F1..F12.
// This filter watches the X connection for such presses on the host's window, hands the
// combination the user typed, Ctrl+Alt+F1..F12, to `choose`, and keeps the press from Qt.
// Everything else passes untouched; on platforms other than X11 nothing is ever taken.
// Install it with QCoreApplication::installNativeEventFilter; remove it before it goes.
class ConsoleSwitchKeys final : public QAbstractNativeEventFilter {
public:
    ConsoleSwitchKeys(QWidget *host, std::function<void(QKeyCombination)> choose);

    bool nativeEventFilter(const QByteArray &eventType, void *message,
                           qintptr *result) override;

private:
    QPointer<QWidget> m_host;
    std::function<void(QKeyCombination)> m_choose;
};

} // namespace zembra::detail
