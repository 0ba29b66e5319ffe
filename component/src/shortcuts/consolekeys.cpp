#include "shortcuts/consolekeys.h"

#include <QGuiApplication>

#ifdef ZEMBRA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace zembra::detail {

ConsoleSwitchKeys::ConsoleSwitchKeys(QWidget *host, std::function<void(QKeyCombination)> choose)
    : m_host(host), m_choose(std::move(choose))
{
}

#ifdef ZEMBRA_HAVE_XCB

namespace {

constexpr xcb_keysym_t firstSwitchKey = 0x1008FE01; // XF86Switch_VT_1
constexpr xcb_keysym_t lastSwitchKey = 0x1008FE0C;  // XF86Switch_VT_12

// n when the key carries XF86Switch_VT_n (1..12) in the server's keymap, else 0.
int switchNumber(xcb_connection_t *connection, xcb_keycode_t keycode)
{
    const xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(connection, keycode, 1);
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int i = 0; i < count; ++i) {
        if (keysyms[i] >= firstSwitchKey && keysyms[i] <= lastSwitchKey)
            return int(keysyms[i] - firstSwitchKey) + 1;
    }
    return 0;
}

} // namespace

bool ConsoleSwitchKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_host)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks a key sent by another program; it counts the same.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // The keymap's console-switch level is Ctrl+Alt alone; with Shift or AltGr as well the
    // key is its plain F key, which Qt delivers itself.
    constexpr uint16_t levelKeys =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_5;
    if ((press->state & levelKeys) != (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1))
        return false;
    const WId hostWindow = m_host->internalWinId();
    if (!hostWindow || press->event != xcb_window_t(hostWindow))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    const int number = switchNumber(x11->connection(), press->detail);
    if (number == 0)
        return false;
    m_choose(QKeyCombination(Qt::ControlModifier | Qt::AltModifier,
                             Qt::Key(Qt::Key_F1 + number - 1)));
    // Kept from Qt: it would deliver no key event, but its shortcut map would take the key
    // for Ctrl+F1..F12 and choose that item instead.
    return true;
}

#else

bool ConsoleSwitchKeys::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

#endif

} // namespace zembra::detail
