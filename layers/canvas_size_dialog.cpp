// Dialog 163: the rows and columns to add (or, negative, remove) on each
// side of the canvas or of the current floater.
#include "layers/canvas_size.h"

#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kCanvasOkItem = 1;
constexpr int16_t kCanvasCancelItem = 2;
constexpr int16_t kCanvasMessagesList = 1;
constexpr int16_t kCanvasFieldCount = 4;

void canvas_set_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[32];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// Drawing procedure that canvas_open_items installs on user items 21 and 23. The rectangle is read
// from the dialog at each draw, so the procedure keeps no state of its own.
void canvas_draw_group(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // The caption is the hidden item after the box.
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

void canvas_open_items(OktDialogRecord* dialog, const FloaterRecord& target)
{
    uint8_t title[256];
    // A plug-in target gets the floater title even when is_document is set, the same precedence
    // canvas_accept gives it.
    const bool document = target.is_document && target.type != kFloaterPlugin;
    OktGetIndString(title, kCanvasMessagesList,
                    document ? kCanvasSizeTitleDocument : kCanvasSizeTitleFloater);
    OktSetWTitle(dialog, title);
    // Items 22 and 24 hold the captions that the group boxes draw for themselves, so they are
    // hidden to keep them from showing a second time.
    OktHideDialogItem(dialog, kCanvasSizeItemHiddenA);
    OktHideDialogItem(dialog, kCanvasSizeItemHiddenB);
    for (int16_t item : {kCanvasSizeItemGroupA, kCanvasSizeItemGroupB}) {
        OktRect box{};
        // Setting the item replaces its type, procedure and rectangle together, so the current
        // rectangle is fetched first and handed back unchanged.
        OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
        OktSetDialogItem(dialog, item, kOktUserItem, &canvas_draw_group, &box);
    }
    // Width and height show the target's present size; canvas_accept never reads these two fields
    // back.
    canvas_set_number(dialog, kCanvasSizeItemWidth, target.width);
    canvas_set_number(dialog, kCanvasSizeItemHeight, target.height);
    for (int16_t k = 0; k < kCanvasFieldCount; ++k)
        canvas_set_number(dialog, int16_t(kCanvasSizeItemTop + k), 0);
    // Selects the whole text of the top field, so that typing replaces the initial 0.
    OktSelectDialogItemText(dialog, kCanvasSizeItemTop, 0, 32767);
}

// OK: every field a number in range (a bad one keeps the dialog open), then
// the removals limited for a target that must keep a row and a column.
bool canvas_accept(OktDialogRecord* dialog, const FloaterRecord& target, CanvasAmounts* out)
{
    // The numbers are gathered here first, and *out is written only after all four fields pass, so
    // a rejected OK leaves the caller's amounts alone.
    int32_t values[kCanvasFieldCount] = {};
    for (int16_t k = 0; k < kCanvasFieldCount; ++k)
        if (!dialog_item_get_long(dialog_item_handle(dialog, int16_t(kCanvasSizeItemTop + k)), &values[k],
                                  kCanvasSizeFieldMin, kCanvasSizeFieldMax))
            return false;
    // The narrowing loses nothing, because the accepted range -10000..32767 fits in 16 bits.
    CanvasAmounts amounts{int16_t(values[0]), int16_t(values[1]), int16_t(values[2]), int16_t(values[3])};
    // A document or group that is not a plug-in passes its amounts through unreduced. For other
    // targets, a height of 100 with top -60 and bottom -50 would remove 110 rows, so top becomes
    // -49 and one row is left.
    const bool limited =
        target.type == kFloaterPlugin || (!target.is_document && target.type != kFloaterGroup);
    if (limited)
        amounts = canvas_size_limit_removals(amounts, target.height, target.width);
    *out = amounts;
    return true;
}

} // namespace

bool canvas_size_dialog(FloaterRecord* target, int16_t* top, int16_t* left, int16_t* bottom, int16_t* right)
{
    if (target == nullptr)
        return false;
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kDialogCanvasSize, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        alert_message(kAlertCanvasNoMemory);
        return false;
    }
    canvas_open_items(dialog, *target);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    OktKeyScript(0);
    bool accepted = false;
    CanvasAmounts amounts;
    // The loop ends only on an accepted OK, on Cancel or on item 0, and all of these reach the
    // cleanup below, which pairs with disabling the menus above.
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kCanvasOkItem) {
            if (canvas_accept(dialog, *target, &amounts)) {
                accepted = true;
                open = false;
            }
        } else if (item >= kCanvasSizeItemFirstLabel &&
                   item < kCanvasSizeItemFirstLabel + 2 * kCanvasFieldCount) {
            // Two consecutive items share one field: 17 and 18 both give (item - 13) / 2 = 2,
            // hence item 7, the bottom amount.
            const auto field = int16_t(kCanvasSizeItemTop + (item - kCanvasSizeItemFirstLabel) / 2);
            OktSelectDialogItemText(dialog, field, 0, 32767);
        } else if (item >= kCanvasSizeItemTop && item < kCanvasSizeItemTop + kCanvasFieldCount) {
            OktKeyScript(0);
        } else if (item == kCanvasCancelItem || item == 0) {
            // Item is reset to 0 on every pass, so a modal call that reports no item closes the
            // dialog as Cancel does instead of looping again.
            open = false;
        }
    }
    OktKeyScript(0);
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    if (!accepted) {
        update_menus();
        return false;
    }
    *top = amounts.top;
    *left = amounts.left;
    *bottom = amounts.bottom;
    *right = amounts.right;
    return true;
}

void bind_canvas_size_commands()
{
    // The zeros are placeholders, since false makes change_canvas_size ask with the dialog. The
    // command returns true even when the user cancels or nothing changes.
    bind_command_routine("change_canvas_size", [](const CommandCall&) {
        (void)change_canvas_size(false, 0, 0, 0, 0);
        return true;
    });
}
