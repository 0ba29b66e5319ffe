// The demo's menu bar as data: one row per item, in the order the items are added.
#pragma once

#include <span>

namespace menu {

// One item: the ten arguments of ZembraItems::Add, as plain values.
struct MenuRow {
    const char *parent;  // the parent's key, or nullptr for a title on the bar (parent 0)
    const char *key;
    int style;           // 0, 1 ordinary; 2 check item; 3 separator
    const char *caption;
    const char *icon;    // the icon's name in the Images folder, or nullptr for none
    int shift;           // 1 Shift, 2 Ctrl, 4 Alt, summed
    int keyCode;         // Windows virtual-key code, 0 for none
    int checked;         // 0 or 1
    bool enabled;
    bool visible;
};

// All rows, 1-based position = the item's index in the component.
std::span<const MenuRow> menuRows();

} // namespace menu
