// shell/effect_preview_track.cpp: the pane under the hand: its cursor, the
// drag that moves the window onto the source, and the dialog filter.
#include "shell/effect_preview.h"

#include <algorithm>

#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_controls.h"
#include "shell/effect_preview_internal.h"
#include "shell/loop_services.h"
#include "shell/window_object_internal.h"

namespace {

// Number of the cursor resource effect_preview_track_cursor loads while the command key is held
// over the pane.
constexpr int16_t kPreviewPickerCursor = 204;

// The event's global point in the dialog's coordinates.
OktPoint point_in_dialog(const EffectPreviewState& p, const OktEventRecord& event)
{
    return OktGlobalToLocalIn(OktGetDialogPort(p.dialog), event.where);
}

// Subtracts the movement because the window slides over the source against the hand: at offset 40,
// a drag 10 to the right gives 30, so the picture follows the hand. The difference is formed in 32
// bits and clamped, so a long drag stops at the int16_t limits instead of wrapping to the far
// side.
int16_t moved_offset(int16_t offset, int32_t movement)
{
    return int16_t(std::clamp<int32_t>(int32_t(offset) - movement, INT16_MIN, INT16_MAX));
}

// The unprocessed picture under the pane's window, drawn at once.
void show_unprocessed(EffectPreviewState& p)
{
    // Overwrites the display map with source pixels, so the processed preview is gone from it
    // until the effect is run again.
    effect_preview_detail::read_composite_into(effect_preview_detail::visible_in_picture(),
                                               static_cast<uint32_t*>(p.display_map->baseAddr));
    effect_preview_draw();
}

} // namespace

void effect_preview_track_cursor(OktEventRecord* event)
{
    const EffectPreviewState& p = effect_preview_state();
    if (p.layer == nullptr || p.dialog == nullptr || event == nullptr)
        return;
    if (!OktPtInRect(point_in_dialog(p, *event), &p.pane)) {
        set_arrow_cursor();
    } else if (p.color_picking_allowed != 0 && (event->modifiers & kOktCmdKey) != 0) {
        // If the picker cursor cannot be loaded, the cursor already showing stays.
        if (const OktCursor* picker = load_cursor(kPreviewPickerCursor))
            OktSetCursor(picker);
    } else {
        set_grab_cursor();
    }
    // Reached for each of the three cursor choices, so network events are polled wherever the
    // mouse is, in the pane or out of it.
    poll_net_events_for_preview();
}

void effect_preview_drag(OktEventRecord* event)
{
    EffectPreviewState& p = effect_preview_state();
    if (p.layer == nullptr || p.dialog == nullptr || event == nullptr)
        return;
    OktPoint last = point_in_dialog(p, *event);
    if (!OktPtInRect(last, &p.pane))
        return;
    set_grab_cursor();
    OktPort* port = OktGetDialogPort(p.dialog);
    for (;;) {
        // Both are reset each round. Starting from mouse-up means a wait that reports nothing ends
        // the drag rather than looping forever.
        OktPoint at = last;
        int16_t kind = kTrackMouseUp;
        wait_mouse_move_or_up(port, &at, &kind);
        if (kind == kTrackMouseUp)
            break;
        if (kind != kTrackMouseMoved)
            continue;
        // Only the step since the last point is applied: a hand going from 100 to 103 to 108 takes
        // off 3, then 5. Without moving `last` along, the early steps would be counted again.
        p.h_offset = moved_offset(p.h_offset, at.h - last.h);
        p.v_offset = moved_offset(p.v_offset, at.v - last.v);
        last = at;
        show_unprocessed(p);
    }
    set_arrow_cursor();
    // The preview is invalidated once, after the release; the moves themselves show only the
    // unprocessed picture.
    effect_preview_invalidate();
}

// True means the key settled the dialog and `item` names the button. Mouse, null and update events
// return false even after they were acted on, which leaves them to the dialog's own handling.
bool effect_preview_filter(OktDialogRecord*, OktEventRecord* event, int16_t* item)
{
    if (event == nullptr)
        return false;
    switch (event->what) {
    case kOktNullEvent:
    case kOktUpdateEvt:
        effect_preview_track_cursor(event);
        return false;
    case kOktMouseDown:
        effect_preview_drag(event);
        return false;
    case kOktKeyDown: {
        const auto key = uint8_t(event->message & 0xFF);
        if (key == kEffectPreviewKeyEnter || key == kEffectPreviewKeyReturn) {
            if (item != nullptr)
                *item = kItemOk;
            return true;
        }
        if (key == kEffectPreviewKeyEscape) {
            if (item != nullptr)
                *item = kItemCancel;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
