// The demo's menu bar as data: one row per item, in the order the items are added.
#pragma once

#include "zembra/zembra.h"

#include <span>

namespace menu {

// One item: what the component is told, and the name of its icon, which BuildMenu loads
// from the Images folder right before adding the row.
struct MenuRow {
    zembra::ItemDescription item; // its picture is always empty here
    const char *icon = nullptr;   // nullptr for an item without icon
};

// All rows, 1-based position = the item's index in the component.
std::span<const MenuRow> menuRows();

} // namespace menu
