// materials/library_selector.h: what the art-material selectors share when
// their library changes: the cells rebuilt around the item that was chosen,
// and an item chosen by its name. User-interface thread only.
#pragma once
#include <cstdint>

class CDropDownListControl;

// Remembers the current cell's name, rebuilds the cells, selects the cell of
// that name again (when it is still there) and runs the selector's choice.
void refresh_selector_keeping_choice(CDropDownListControl& selector);
// An empty name does nothing; otherwise the cell of that name, when there is
// one, becomes current and the selector's choice runs.
void show_name_in_selector(CDropDownListControl& selector, const uint8_t* name);
