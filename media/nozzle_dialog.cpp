// Dialog 160: how an opened picture is divided into nozzle items.
// Items: 1 OK, 2 Cancel, 3 cell width, 4 cell height, 5 the number of ranks,
// 6 to 8 the item counts of ranks 1 to 3, 9 the explanation, 10 to 20 the
// labels (a click selects the label's field).
#include "media/nozzle.h"

#include <iterator>

#include "fileio/document_commands.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// Asks the user for the cell size, ranks and counts of a picture that has no valid description.
// nozzle_dialog fills the fields with a division that already fits, then loops over the items hit;
// on OK, nozzle_dialog_read collects the numbers and nozzle_dialog_values_valid tests them against
// the picture size. Only values that pass both end the loop as accepted, and only then is the
// caller's description written.
constexpr int16_t kNozzleOkItem = 1;
constexpr int16_t kNozzleCancelItem = 2;
constexpr int16_t kNozzleWidthItem = 3;
constexpr int16_t kNozzleHeightItem = 4;
constexpr int16_t kNozzleRanksItem = 5;
constexpr int16_t kNozzleFirstCountItem = 6;
constexpr int16_t kNozzleFirstLabelItem = 10;
constexpr int16_t kNozzleLastLabelItem = 20;
// The field each label (items 10 to 20) selects.
constexpr int16_t kNozzleLabelFields[] = {3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8};
// One entry for each label, so indexing by item - 10 stays inside the table: items 10 to 20 need
// 11 entries.
static_assert(std::size(kNozzleLabelFields) == kNozzleLastLabelItem - kNozzleFirstLabelItem + 1);

void nozzle_dialog_set_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[32];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// The field's number, any 32-bit value (no message: the check beeps).
bool nozzle_dialog_number(OktDialogRecord* dialog, int16_t item, int32_t* out)
{
    return dialog_item_get_long(dialog_item_handle(dialog, item), out, 1, 0);
}

// Stops at the first field that gives no number, so `values` is complete only on true. All three
// counts are read whatever the number of ranks, so an unreadable count of an unused rank also
// refuses OK.
bool nozzle_dialog_read(OktDialogRecord* dialog, NozzleDialogValues* values)
{
    bool ok = nozzle_dialog_number(dialog, kNozzleWidthItem, &values->cell_width) &&
              nozzle_dialog_number(dialog, kNozzleHeightItem, &values->cell_height) &&
              nozzle_dialog_number(dialog, kNozzleRanksItem, &values->ranks);
    for (int16_t k = 0; ok && k < 3; ++k)
        ok = nozzle_dialog_number(dialog, int16_t(kNozzleFirstCountItem + k), &values->counts[k]);
    return ok;
}

} // namespace

bool nozzle_dialog_values_valid(const NozzleDialogValues& v, int32_t picture_width, int32_t picture_height)
{
    // The sides are tested first because % by zero is undefined. The cells must divide the picture
    // exactly, which is stricter than parse_nozzle_description: 200 pixels cannot be cut into
    // cells of 48 here.
    if (v.cell_width <= 0 || v.cell_height <= 0 || picture_width % v.cell_width != 0 ||
        picture_height % v.cell_height != 0)
        return false;
    if (v.ranks < 1 || v.ranks > kNozzleMaxRanks)
        return false;
    int64_t items = 1;
    for (int32_t k = 0; k < v.ranks; ++k) {
        if (v.counts[k] < 1 || v.counts[k] > kNozzleMaxRankCount)
            return false;
        items *= v.counts[k];
    }
    const int64_t cells = int64_t(picture_width / v.cell_width) * (picture_height / v.cell_height);
    // There may be more cells than items. A 200 x 100 picture in 50 x 25 cells has 16: counts 5
    // and 3 pass with 15 items, 5 and 4 fail with 20.
    return cells >= items;
}

bool nozzle_dialog(int32_t picture_width, int32_t picture_height, NozzleDescription* out)
{
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kNozzleDialogId, nullptr, kOktDialogInFront);
    // Leaves before the menus are disabled, so there is nothing to undo.
    if (dialog == nullptr) {
        (void)alert_message(kAlertNoMemory);
        return false;
    }
    // The starting values make the whole picture one cell, with one rank of one item.
    nozzle_dialog_set_number(dialog, kNozzleWidthItem, picture_width);
    nozzle_dialog_set_number(dialog, kNozzleHeightItem, picture_height);
    for (int16_t item = kNozzleRanksItem; item < kNozzleFirstCountItem + 3; ++item)
        nozzle_dialog_set_number(dialog, item, 1);
    OktSelectDialogItemText(dialog, kNozzleWidthItem, 0, 32767);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    bool accepted = false;
    NozzleDialogValues values;
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kNozzleOkItem) {
            if (nozzle_dialog_read(dialog, &values) &&
                nozzle_dialog_values_valid(values, picture_width, picture_height)) {
                accepted = true;
                open = false;
            } else {
                // The dialog stays open with the entries as typed, so the user can correct them.
                OktSysBeep(1);
            }
        } else if (item >= kNozzleFirstLabelItem && item <= kNozzleLastLabelItem) {
            // For example item 12 gives index 2, which selects field 4, the cell height.
            OktSelectDialogItemText(dialog, kNozzleLabelFields[item - kNozzleFirstLabelItem], 0, 32767);
        } else if (item == kNozzleCancelItem || item == 0) {
            open = false;
        }
    }
    // Reached by OK and Cancel alike, so the menus come back on both. The numbers were already
    // copied into `values`, so the dialog can go.
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    if (!accepted)
        return false;
    NozzleDescription d;
    d.ranks = int16_t(values.ranks);
    // Counts beyond the chosen ranks keep their default of 1, whatever their fields held, so the
    // item product in parse_nozzle_description stays right.
    for (int32_t k = 0; k < values.ranks; ++k)
        d.counts[k] = int16_t(values.counts[k]);
    d.cell_width = int16_t(values.cell_width);
    d.cell_height = int16_t(values.cell_height);
    *out = d;
    return true;
}
