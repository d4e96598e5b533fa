// layers/paint_bucket_click.cpp: the bucket's click, the rubber band that a
// drag draws while a colour or threshold fill waits, and the release that
// fills and records.
#include "layers/paint_bucket.h"

#include <algorithm>

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "layers/paint_bucket_internal.h"
#include "layers/paint_bucket_tokens.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/view_mapping.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/guides.h"

namespace {

// Turns a bucket click into a fill, at once or at the release of the button. paint_bucket_click
// chooses target, area kind and limit, then either fills or sets bucket_fill_pending. While that
// is set, paint_bucket_idle_feedback stretches the band and rewrites fill_limit, and
// finish_pending_bucket_fill erases the band, settles the limit and fills. They hand over through
// fill_state and the bucket globals, with the start point and fill_limit in target coordinates but
// g_band and bucket_drag_rect in window coordinates.
constexpr int16_t kTransparentSeedFrom = 250; // a seed this transparent reads through transparency_table
constexpr OktRect kOpenClip{-32767, -32767, 32767, 32767};

OktPoint g_start_window{}; // the click's window point
OktRect g_band{};          // the rubber band as last drawn, window coordinates

int16_t clamp_coordinate(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, -32767, 32767));
}

OktRect whole_target(const FloaterRecord* target)
{
    return OktRect{0, 0, target->height, target->width};
}

// `rect` limited to the target (empty when they do not meet).
OktRect clip_to_target(OktRect rect, const FloaterRecord* target)
{
    const OktRect whole = whole_target(target);
    OktRect out{};
    if (!OktSectRect(&rect, &whole, &out))
        return OktRect{};
    return out;
}

bool is_mask_channel_kind(int16_t kind)
{
    return kind >= 2 && kind <= 4;
}

// A window point of the front document in the target's coordinates, snapped
// to the guides when they are shown and snap.
OktPoint window_to_target(const DocumentRecord* document, const FloaterRecord* target, OktPoint window)
{
    // Snapping works on the window point, so it has to come before the mapping to picture
    // coordinates.
    if (document->guides != nullptr && document->guides->shown && document->guides->snap)
        window = snap_point_to_guides(window);
    OktPoint point = picture_window_to_picture_point(*document, window);
    point.h = clamp_coordinate(int32_t(point.h) - target->h);
    point.v = clamp_coordinate(int32_t(point.v) - target->v);
    return point;
}

// The target of the click: the current floater, turned into an image layer
// when it is another kind (asked first unless from a script), or the
// document. Null when nothing may be filled.
FloaterRecord* click_target(DocumentRecord* document, uint8_t from_script, bool* converted)
{
    if (!doc_has_current_floater(document))
        return document;
    FloaterRecord* floater = document->current_floater;
    if (floater->type == kFloaterImage)
        return floater;
    if (floater->type == kFloaterGroup)
        return nullptr;
    if (!(from_script ? commit_layers_to_image(floater) : confirm_commit_layer(floater)))
        return nullptr;
    // Converting may replace the record, so the current floater is read again rather than using
    // the old pointer.
    floater = document->current_floater;
    if (floater == nullptr || floater->type != kFloaterImage)
        return nullptr;
    *converted = true;
    return floater;
}

BucketAreaKind area_kind_of(const DocumentRecord* document)
{
    uint8_t is_rect = 0;
    const bool selection = doc_has_selection(document, &is_rect);
    // The mask threshold setting wins over a selection; a selection wins over the colour region.
    if (what_to_fill == kWhatToFillMaskThreshold)
        return kBucketMaskThreshold;
    if (!selection)
        return kBucketColorRegion;
    return is_rect ? kBucketRectSelection : kBucketSelection;
}

// Reads the seed of a colour fill with the conversion modes it sets, and
// answers whether the lock-out colour refuses the click.
bool seed_locked_out(DocumentRecord* document, FloaterRecord* target, OktPoint at, bool on_channel)
{
    // A click outside the target reads the nearest edge pixel: h 250 in a width of 200 gives 199.
    // The clamp needs a target of at least one pixel, which the caller has checked.
    const int16_t x = std::clamp<int16_t>(at.h, 0, int16_t(target->width - 1));
    const int16_t y = std::clamp<int16_t>(at.v, 0, int16_t(target->height - 1));
    if (target != document) {
        const uint32_t stored = layer_get_color_pixel(target, x, y);
        fill_state.over_white_mode = 0;
        // The top byte of the pixel is its transparency: 250 and above selects the table, 249 does
        // not, and preserved transparency rules it out.
        fill_state.transparency_table_mode =
            !get_preserve_transparency() && (stored >> 24) >= kTransparentSeedFrom ? 1 : 0;
    }
    // Comes after the modes above, so they are set even when no lock-out colour is tested.
    if (on_channel || !lockout_on)
        return false;
    fill_state.channel_target = 0;
    const uint32_t seed = fill_read_pixel(x, y);
    // Only the low 24 bits count, so a seed of 0xFF102030 matches a lock-out colour of 0x102030.
    return (seed & 0xFFFFFF) == (lockout_color & 0xFFFFFF);
}

void record_options()
{
    record_paint_bucket_options_5(what_to_fill, get_fill_source(), fill_state.tolerance, fill_state.feather,
                                  fill_state.anti_alias);
}

// XORs the band in the document's image area; the pen and clip are put back.
void draw_band(DocumentRecord* document, const OktRect& band)
{
    OktRect area{};
    document_view_origin(document, &area);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    // Drawing the same band twice under XOR restores the pixels, which is how the band is erased.
    // The clip keeps it inside the image area.
    OktClipRect(&area);
    OktFrameRect(&band);
    OktClipRect(&kOpenClip);
    OktPenMode(kOktPatCopy);
}

void set_front_port(DocumentRecord* document)
{
    if (document->window != nullptr)
        OktSetPort(document->window);
}

} // namespace

bool paint_bucket_click(OktPoint point, uint8_t from_script)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    set_front_port(document);
    fill_state.fill_document = document;
    fill_state.fill_target = document;
    bool converted = false;
    const bool on_channel = is_mask_channel_kind(document_current_channel_kind(document));
    if (on_channel) {
        // On a mask channel the document stays the target, and what_to_fill and the selection are
        // not asked.
        bucket_area_kind = kBucketColorRegion;
    } else {
        FloaterRecord* target = click_target(document, from_script, &converted);
        if (target == nullptr)
            return false;
        fill_state.fill_target = target;
        bucket_area_kind = area_kind_of(document);
    }
    FloaterRecord* target = fill_state.fill_target;
    if (target->width <= 0 || target->height <= 0)
        return false;

    OktPoint at = point;
    if (from_script) {
        // Token 88 may name any rectangle: the fill never reads past the target.
        if (!script_limit_set)
            fill_state.fill_limit = whole_target(target);
        fill_state.fill_limit = clip_to_target(fill_state.fill_limit, target);
    } else {
        at = window_to_target(document, target, point);
        fill_state.fill_limit = whole_target(target);
        g_start_window = point;
        // Starts one pixel wide and high, so a release without a drag stays under kBucketDragLimit
        // and fills without a band.
        bucket_drag_rect = OktRect{point.v, point.h, int16_t(point.v + 1), int16_t(point.h + 1)};
    }
    if (bucket_area_kind == kBucketColorRegion && seed_locked_out(document, target, at, on_channel))
        return false;
    bucket_start_point = at;

    if (from_script) {
        // A script click never waits. Only the point is recorded here, without options or limit.
        if (bucket_fill_at(at.h, at.v, 1))
            record_paint_bucket_click_3(at.h, at.v);
        return false;
    }
    const bool region = bucket_area_kind == kBucketColorRegion || bucket_area_kind == kBucketMaskThreshold;
    // A click that has just converted the layer fills at once over the whole target instead of
    // waiting for a drag.
    if (region && !converted) {
        show_bucket_cursor(kBucketDragCursor);
        bucket_drag_shown = 0;
        bucket_fill_pending = 1;
        return true;
    }
    show_bucket_cursor(kBucketColorCursor);
    if (!bucket_fill_at(at.h, at.v, 1))
        return false;
    record_options();
    // The limit goes before the point, because a script click reads the limit already set when it
    // fills.
    if (region)
        record_paint_bucket_limit_rect(fill_state.fill_limit);
    record_paint_bucket_click_3(at.h, at.v);
    return false;
}

void paint_bucket_idle_feedback(const OktEventRecord* event)
{
    DocumentRecord* document = fill_state.fill_document;
    FloaterRecord* target = fill_state.fill_target;
    if (!bucket_fill_pending || document == nullptr || target == nullptr || event == nullptr)
        return;
    set_front_port(document);
    const OktPoint window =
        document->window != nullptr ? OktGlobalToLocalIn(document->window, event->where) : event->where;
    const OktPoint cur = window_to_target(document, target, window);
    const OktPoint s = bucket_start_point;
    // Start 100 and pointer 130 give 70, a band from 70 to 130. The sum is done in 32 bits because
    // twice a coordinate can exceed 16.
    const int32_t mirrored_h = 2 * int32_t(s.h) - cur.h, mirrored_v = 2 * int32_t(s.v) - cur.v;
    const OktRect rect{clamp_coordinate(std::min<int32_t>(cur.v, mirrored_v)),
                       clamp_coordinate(std::min<int32_t>(cur.h, mirrored_h)),
                       clamp_coordinate(std::max<int32_t>(cur.v, mirrored_v)),
                       clamp_coordinate(std::max<int32_t>(cur.h, mirrored_h))};
    // The drag itself, start to pointer, decides at the release whether the
    // band limits the fill.
    OktPt2Rect(g_start_window, window, &bucket_drag_rect);
    // The old band is erased while g_band still holds the rectangle it was drawn with.
    if (bucket_drag_shown)
        draw_band(document, g_band);
    bucket_drag_shown = 0;
    // A pointer level with the start in either direction mirrors onto itself and spans nothing;
    // fill_limit then keeps its last value.
    if (OktEmptyRect(&rect))
        return;
    fill_state.fill_limit = rect;
    OktRect in_document = rect;
    OktOffsetRect(&in_document, target->h, target->v);
    g_band = picture_rect_to_window_rect(*document, in_document);
    draw_band(document, g_band);
    bucket_drag_shown = 1;
}

void finish_pending_bucket_fill()
{
    if (!bucket_fill_pending)
        return;
    // Cleared before the work, so each later way out leaves no fill waiting.
    bucket_fill_pending = 0;
    DocumentRecord* document = fill_state.fill_document;
    FloaterRecord* target = fill_state.fill_target;
    if (document == nullptr || target == nullptr)
        return;
    set_front_port(document);
    if (bucket_drag_shown)
        draw_band(document, g_band);
    bucket_drag_shown = 0;
    const int32_t drag_width = int32_t(bucket_drag_rect.right) - bucket_drag_rect.left;
    const int32_t drag_height = int32_t(bucket_drag_rect.bottom) - bucket_drag_rect.top;
    // Both sides must be small to drop the band: 15 by 15 fills the whole target, 16 by 3 keeps
    // the band's limit. The drag runs from start to pointer, so it is about half the band's size.
    if (drag_width <= kBucketDragLimit && drag_height <= kBucketDragLimit)
        fill_state.fill_limit = whole_target(target);
    fill_state.fill_limit = clip_to_target(fill_state.fill_limit, target);
    show_bucket_cursor(kBucketColorCursor);
    const OktPoint s = bucket_start_point;
    // A failed fill records nothing.
    if (!bucket_fill_at(s.h, s.v, 1))
        return;
    record_options();
    record_paint_bucket_limit_rect(fill_state.fill_limit);
    record_paint_bucket_click_3(s.h, s.v);
}
