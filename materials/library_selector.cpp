// materials/library_selector.cpp: rebuilding a selector around its choice.
#include "materials/library_selector.h"

#include <cstring>

#include "palettes/drop_down_list.h"

void refresh_selector_keeping_choice(CDropDownListControl& selector)
{
    // Copied out before the cells are rebuilt; 256 bytes hold the length byte and the longest
    // name, 255.
    uint8_t kept[256] = {};
    if (const uint8_t* name = selector.GetCellName(selector.current_cell()))
        std::memcpy(kept, name, size_t(name[0]) + 1);
    selector.UpdateCells();
    if (kept[0] != 0)
        (void)selector.SelectCellByName(kept);
    // Runs even when the old name is gone or there was none, so the choice follows whatever cell
    // is now current.
    selector.SyncSelection();
}

void show_name_in_selector(CDropDownListControl& selector, const uint8_t* name)
{
    if (name != nullptr && name[0] != 0 && selector.SelectCellByName(name))
        selector.SyncSelection();
}
