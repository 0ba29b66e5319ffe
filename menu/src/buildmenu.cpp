#include "menu/buildmenu.h"

#include "menu/menurows.h"

namespace menu {

void BuildMenu(zembra::Zembra &Zembra1, const ProgramDirectory &programDirectory)
{
    zembra::MenuItemsRef menuItems = Zembra1.MenuItems();
    for (const MenuRow &row : menuRows()) {
        if (!row.icon) {
            menuItems->Add(row.item);
            continue;
        }
        zembra::ItemDescription item = row.item;
        item.picture = LoadMenuIcon(row.icon, programDirectory);
        menuItems->Add(item);
    }
    menuItems.reset();

    // One batch: the bar is laid out once, in the final font, not once per attribute.
    const zembra::ZembraFont::Batch fontBatch(Zembra1.Font());
    Zembra1.Font().setName(QStringLiteral("Ms Sans Serif"));
    Zembra1.Font().setSize(9);
}

} // namespace menu
