// materials/weave_edit_dialog.h: the weave editor (dialog 4): the four
// pattern texts with their lengths, the tie-up grid, and the read-outs of
// the weave's rows and columns.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_types.h"

struct OktDialogRecord;
struct WeaveRecord;

constexpr int16_t kWeaveEditDialog = 4;

// The dialog's items.
enum WeaveEditItem : int16_t {
    kWeaveEditOk = 1,
    kWeaveEditCancel = 2,
    kWeaveEditWarpText = 3,
    kWeaveEditWarpLength = 4,
    kWeaveEditWeftText = 5,
    kWeaveEditWeftLength = 6,
    kWeaveEditWarpColorText = 7,
    kWeaveEditWarpColorLength = 8,
    kWeaveEditWeftColorText = 9,
    kWeaveEditWeftColorLength = 10,
    kWeaveEditCopyWarp = 11,
    kWeaveEditCopyWarpColor = 12,
    kWeaveEditTieup = 13,
};

// Runs the editor on the current weave. On OK the weave takes the new texts
// and tie-up, is rebuilt, the previews refresh and a weaving-draft token is
// recorded. False on Cancel or without a current weave.
bool edit_weave();
// The modal dialog itself: true when OK closed it and `weave` took the
// edited texts and tie-up (compiled); false on Cancel, leaving it unchanged.
bool edit_weave_dialog(WeaveRecord& weave);

// The tie-up of the current weave in the user item's rectangle: one column
// per treadle, one row per shaft, a filled cell where the treadle raises the
// shaft. With no current weave the rectangle is erased.
void draw_tieup_grid(const OktRect& item);
// The user-item callback that draws item 13 of the dialog.
void draw_tieup_grid_item(OktDialogRecord* dialog, int16_t item);

// The cell of the tie-up grid under a point of the item (rectangle `item`):
// false outside the grid.
struct TieupCell {
    int16_t treadle = 0;
    int16_t shaft = 0;
};
bool tieup_cell_at(const OktRect& item, int16_t treadles, int16_t shafts, OktPoint where, TieupCell& cell);

// The read-outs of states 345 and 338: the weft sequence length times the
// row pitch and the warp sequence length times the column pitch, through
// format strings 374 and 375 of string list 1.
std::string weave_rows_text();
std::string weave_columns_text();
