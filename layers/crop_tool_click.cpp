// layers/crop_tool_click.cpp: the crop tool's click and drag, its marching
// ants and exclusive-or frame, the crop itself and the context menu's items.
#include "layers/crop_tool.h"

#include "layers/canvas_size.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/selection_marquee.h"
#include "layers/selection_marquee_bitmaps.h"
#include "layers/selection_state.h"
#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/state_groups.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/document_input.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/guides.h"

namespace {

constexpr int16_t kCropCursorCross = 2;
constexpr int16_t kCropSleepWhileShown = 1;
constexpr int16_t kCropSleepIdle = 100;
constexpr int16_t kCropAntsErasePixels = 2;
constexpr int16_t kCropPartInside = 9;

// The pattern index the frame on screen was drawn with: drawing it again
// with the same pattern takes it off.
int16_t g_xor_phase = 0;

// The marquee stripe pattern of one phase, as an 8 x 8 pen pattern.
OktPattern crop_phase_pattern(int16_t phase)
{
    OktPattern pattern{};
    for (int row = 0; row < 8; ++row)
        pattern.pat[row] = uint8_t(kMarqueeDrawPattern[(phase + row) & 7]);
    return pattern;
}

// The front document when it has a window.
DocumentRecord* crop_front_document()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return nullptr;
    return document;
}

bool refuse_movie(const DocumentRecord& document)
{
    if (document.frame_stack == nullptr)
        return false;
    (void)alert_message(kCropMovieMessage);
    return true;
}

// The document a context-menu item acts on: the front one with a window,
// not a movie (alert 586).
DocumentRecord* crop_menu_document()
{
    DocumentRecord* document = crop_front_document();
    if (document == nullptr || refuse_movie(*document))
        return nullptr;
    return document;
}

// Drops the selection and makes the canvas current, as every crop action
// starts.
void crop_prepare(DocumentRecord* document)
{
    deselect(document);
    deselect_current_floater(document, 0);
}

void recompute_window_rect(const DocumentRecord& document, CropRecord* record)
{
    record->window_rect = picture_rect_to_window_clip(document, &record->picture_rect);
}

// The rectangle's four sides through the view, the right and bottom sides on
// the last pixel inside.
void frame_crop_rect(const DocumentRecord& document, const OktRect& rect)
{
    const int32_t inset = picture_inverse_zoom(document);
    const int32_t left = int32_t(rect.left) << 16, top = int32_t(rect.top) << 16;
    const int32_t right = (int32_t(rect.right) << 16) - inset, bottom = (int32_t(rect.bottom) << 16) - inset;
    const FixedPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    OktPoint at[5];
    for (int i = 0; i < 5; ++i)
        at[i] = picture_fixed_to_window_point(document, corners[i]);
    OktMoveTo(at[0].h, at[0].v);
    for (int i = 1; i < 5; ++i)
        OktLineTo(at[i].h, at[i].v);
}

void clip_to_view(const DocumentRecord* document)
{
    OktRect area{};
    document_view_origin(document, &area);
    OktClipRect(&area);
}

// The ants of one phase: stripes in black and white, swapped on odd phases.
void draw_crop_ants(const DocumentRecord& document, const OktRect& rect, int16_t phase)
{
    OktRGBColor fore{}, back{};
    OktGetForeColor(&fore);
    OktGetBackColor(&back);
    constexpr OktRGBColor kBlack{0, 0, 0}, kWhite{0xFFFF, 0xFFFF, 0xFFFF};
    const bool odd = (phase & 1) != 0;
    OktRGBForeColor(odd ? &kWhite : &kBlack);
    OktRGBBackColor(odd ? &kBlack : &kWhite);
    OktPenNormal();
    const OktPattern pattern = crop_phase_pattern(phase);
    OktPenPat(&pattern);
    frame_crop_rect(document, rect);
    OktPenNormal();
    OktRGBForeColor(&fore);
    OktRGBBackColor(&back);
    OktClipRect(&kOktWideOpenRect);
}

// The click point snapped to the grid, else to the guides, as a window point
// (for the handle test) and a picture point.
struct CropClickPoint {
    OktPoint window;
    OktPoint picture;
};

int32_t crop_round_fixed(int32_t value)
{
    return int32_t((int64_t(value) + 0x8000) >> 16);
}

CropClickPoint snapped_point(const DocumentRecord& document, OktPoint window)
{
    if (grid_shown != 0 && grid_snap != 0) {
        FixedPoint at = picture_window_point_to_fixed(document, window);
        snap_to_grid(&at);
        const OktPoint picture{int16_t(crop_round_fixed(at.y)), int16_t(crop_round_fixed(at.x))};
        return {picture_to_window_point(document, picture), picture};
    }
    if (document.guides != nullptr && document.guides->shown && document.guides->snap)
        window = snap_point_to_guides(window);
    return {window, picture_window_to_picture_point(document, window)};
}

// Tracks the drag until release with the frame on screen.
void track_crop_drag(DocumentRecord* document, CropRecord* record, const CropDragStart& start)
{
    OktPoint last_pointer{int16_t(-32768), int16_t(-32768)};
    for (;;) {
        OktPoint point{};
        uint16_t modifiers = 0;
        int16_t kind = 0;
        wait_mouse_move_or_up_timed(document->window, 0, 0.0, &point, &modifiers, &kind);
        if (kind != kTrackMouseMoved)
            break;
        const OktPoint pointer = snapped_point(*document, point).picture;
        if (pointer.h == last_pointer.h && pointer.v == last_pointer.v) {
            crop_drag_feedback(false);
            continue;
        }
        last_pointer = pointer;
        record->picture_rect = crop_drag_rect(*document, start, pointer, modifiers);
        recompute_window_rect(*document, record);
        crop_drag_feedback(false);
        const OktRect& rect = record->picture_rect;
        publish_crop_rect_states(rect, true);
        info_show_rect_selection_tools(OktPoint{rect.top, rect.left}, OktPoint{rect.bottom, rect.right},
                                       true);
    }
    crop_drag_feedback(true);
    // The ants show the new rectangle at the next idle step.
    marquee_last_tick = 0;
}

} // namespace

// ---- the crop

bool crop_document_to_rect(DocumentRecord* document)
{
    CropRecord* record = crop_record(document);
    if (record == nullptr)
        return false;
    // The canvas may have changed size since the rectangle was drawn.
    const OktRect rect = clamp_crop_rect(record->picture_rect, document->height, document->width);
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        clear_crop_rect();
        return false;
    }
    const CropAmounts cut = crop_amounts(rect, document->height, document->width);
    const bool cropped = change_canvas_size(true, cut.top, cut.left, cut.bottom, cut.right);
    clear_crop_rect();
    return cropped;
}

// ---- the click

void crop_tool_mouse_down(OktEventRecord* event)
{
    DocumentRecord* document = crop_front_document();
    if (document == nullptr || event == nullptr || refuse_movie(*document))
        return;
    CropRecord* record = crop_record(document);
    if (record == nullptr)
        return;
    AdjusterPortScope port(document->window);
    crop_prepare(document);
    if (const OktCursor* cursor = app_cursor(kCropCursorCross))
        OktSetCursor(cursor);
    const CropClickPoint click = snapped_point(*document, event->where);
    xor_feedback_drawn = 0;
    recompute_window_rect(*document, record);
    const int16_t part = crop_rect_is_empty(record->picture_rect)
                             ? int16_t{0}
                             : rect_handle_hit(document, click.window, record->picture_rect, kCropHitMargin);
    draw_crop_rectangle();
    if (part == kCropPartInside) {
        (void)crop_document_to_rect(document);
        return;
    }
    const CropDragStart start = crop_drag_start(part, record->picture_rect, click.picture);
    if (part == 0) {
        record->picture_rect = OktRect{};
        record->window_rect = OktRect{};
    }
    track_crop_drag(document, record, start);
}

// ---- the ants

int16_t crop_tool_idle(OktEventRecord*)
{
    DocumentRecord* document = crop_front_document();
    if (document == nullptr)
        return kCropSleepIdle;
    CropRecord* record = crop_record(document);
    if (record == nullptr)
        return kCropSleepIdle;
    const uint32_t now = OktTickCount();
    if (now - marquee_last_tick < kCropAntsTicks && marquee_last_tick != 0)
        return record->outline_drawn != 0 ? kCropSleepWhileShown : kCropSleepIdle;
    if (crop_rect_is_empty(record->picture_rect))
        return kCropSleepIdle;
    marquee_last_tick = now;
    marquee_phase = int16_t((marquee_phase + 1) & 7);
    // The view may have scrolled or zoomed since the drag: the erase later
    // invalidates where the ants are now.
    recompute_window_rect(*document, record);
    AdjusterPortScope port(document->window);
    clip_to_view(document);
    draw_crop_ants(*document, record->picture_rect, marquee_phase);
    record->outline_drawn = 1;
    return kCropSleepWhileShown;
}

bool crop_record_active(const DocumentRecord* document)
{
    return document != nullptr && document->crop_rect_record != nullptr &&
           document->crop_rect_record->outline_drawn != 0;
}

void draw_crop_rectangle()
{
    DocumentRecord* document = crop_front_document();
    if (document == nullptr || document->crop_rect_record == nullptr)
        return;
    CropRecord* record = document->crop_rect_record;
    if (record->outline_drawn == 0 || crop_rect_is_empty(record->picture_rect))
        return;
    record->outline_drawn = 0;
    AdjusterPortScope port(document->window);
    OktRect grown = record->window_rect;
    OktInsetRect(&grown, -kCropAntsErasePixels, -kCropAntsErasePixels);
    OktInvalRect(&grown);
}

void crop_drag_feedback(bool erase_only)
{
    DocumentRecord* document = crop_front_document();
    if (document == nullptr)
        return;
    const CropRecord* record = crop_record(document);
    OktRect image{};
    document_view_origin(document, &image);
    XorFeedbackScope xor_pen(document->window, image);
    if (xor_feedback_drawn == 1) {
        const OktPattern previous = crop_phase_pattern(g_xor_phase);
        OktPenPat(&previous);
        frame_crop_rect(*document, xor_feedback_rect);
        xor_feedback_drawn = 0;
    }
    if (!erase_only && record != nullptr) {
        marquee_phase = int16_t((marquee_phase + 1) & 7);
        g_xor_phase = marquee_phase;
        const OktPattern pattern = crop_phase_pattern(g_xor_phase);
        OktPenPat(&pattern);
        frame_crop_rect(*document, record->picture_rect);
        xor_feedback_rect = record->picture_rect;
        xor_feedback_drawn = 1;
    }
    OktClipRect(&kOktWideOpenRect);
}

// ---- the context menu

void crop_menu_crop(const OktEventRecord*)
{
    if (DocumentRecord* document = crop_menu_document()) {
        AdjusterPortScope port(document->window);
        crop_prepare(document);
        draw_crop_rectangle();
        (void)crop_document_to_rect(document);
    }
}

void crop_menu_clear(const OktEventRecord*)
{
    if (DocumentRecord* document = crop_menu_document()) {
        AdjusterPortScope port(document->window);
        crop_prepare(document);
        draw_crop_rectangle();
        clear_crop_rect();
        crop_drag_feedback(true);
    }
}
