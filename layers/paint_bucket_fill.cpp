// layers/paint_bucket_fill.cpp: one bucket fill at a point of the fill
// target, by what the click chose to fill: the whole target, the selection,
// the rectangle of a rectangular selection (or all around it), or a region
// flood-filled by colour or by the mask threshold.
#include "layers/paint_bucket.h"

#include <algorithm>

#include "color/current_colors.h"
#include "effects/annotations.h"
#include "layers/area_fills.h"
#include "layers/channel_list.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "layers/paint_bucket_internal.h"
#include "layers/selection_state.h"
#include "materials/gradation.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/raster_sampling.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "toolkit/fixed_point.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kBucketMemoryMessage = 11;

// How an area fill came out: filled, failed (message 11), or nothing to do
// (a beep of the old click command).
enum class AreaResult { kFilled, kFailed, kNothing };

// Asked before any gradation geometry is set up, since the other fill sources have no use for it.
bool gradation_source()
{
    return get_fill_source() == kFillSourceGradation;
}

// The document's bounds, or a rectangle of it, in the target's coordinates.
OktRect document_rect_in_target(const FloaterRecord* target, OktRect rect)
{
    // Subtracting the target's offset turns document coordinates into target ones. For a target at
    // h 100, v 50, an 800 by 600 document becomes top -50, left -100, bottom 550, right 700.
    OktOffsetRect(&rect, int16_t(-target->h), int16_t(-target->v));
    return rect;
}

OktRect document_bounds_in_target(const DocumentRecord* document, const FloaterRecord* target)
{
    return document_rect_in_target(target, OktRect{0, 0, document->height, document->width});
}

// The gradation's geometry over the corners of `area`.
void gradation_over_rect(const OktRect& area)
{
    if (!gradation_source())
        return;
    // The null mask leaves the rectangle as the shape the geometry is worked out from;
    // gradation_over_mask is the counterpart that supplies a mask.
    gradation_fill_area().rect = area;
    gradation_fill_area().mask = nullptr;
    setup_gradation_geometry();
}

// The geometry has to be in place before the fill, because the fill call is given the area but
// nothing about the gradation.
bool fill_whole_area(FloaterRecord* target, const OktRect& area)
{
    gradation_over_rect(area);
    return fill_rect_with_source(target, area, 1.0, 0, kFillUndoLabel);
}

AreaResult as_result(bool filled)
{
    return filled ? AreaResult::kFilled : AreaResult::kFailed;
}

AreaResult fill_rect_selection(DocumentRecord* document, FloaterRecord* target, int16_t x, int16_t y)
{
    // With no rectangular selection there is no inside or outside, so the whole document area is
    // filled wherever the point lies.
    if (!document->rect_selection)
        return as_result(fill_whole_area(target, document_bounds_in_target(document, target)));
    // The selection rectangle is kept in document coordinates, so the point is moved there for the
    // test. OktPoint takes v before h, and OktPtInRect counts the top and left edges as inside but
    // not the bottom and right ones.
    const OktPoint in_document{int16_t(y + target->v), int16_t(x + target->h)};
    if (OktPtInRect(in_document, &document->selection_rect))
        return as_result(fill_whole_area(target, document_rect_in_target(target, document->selection_rect)));
    const OktRect area = document_bounds_in_target(document, target);
    gradation_over_rect(area);
    // fill_outside_rect is passed just the rectangle to spare, so the outer area goes in through
    // fill_state. finish_fill later redraws from the same bounds.
    fill_state.fill_bounds = area;
    return as_result(fill_outside_rect(document_rect_in_target(target, document->selection_rect)));
}

// Sense 0 fills the selected part of the marquee bounds, 1 the unselected
// part of the whole document.
bool fill_selection_part(DocumentRecord* document, FloaterRecord* target, int16_t sense)
{
    // The gradation is prepared differently for each sense: the selected part begins it over the
    // marquee's bounds, the unselected part sets its geometry over the whole document area. In
    // both cases this comes before the fill.
    OktRect area{};
    if (sense == 0) {
        area = document_rect_in_target(target, document->marquee_bounds);
        if (gradation_source()) {
            gradation_fill_area().rect = area;
            gradation_fill_area().mask = nullptr;
            (void)begin_gradation_fill();
        }
    } else {
        area = document_bounds_in_target(document, target);
        gradation_over_rect(area);
    }
    return fill_through_selection(target, area, sense, 1.0, 0, kFillUndoLabel);
}

// The old click command decides by the traced marquee, the mask mode and
// the paths rather than by the pixel under the point.
AreaResult fill_selection_by_marquee(DocumentRecord* document, FloaterRecord* target, int16_t x, int16_t y)
{
    const bool inside = document->draw_limit_outside != 0;
    // With a traced marquee the mask mode alone picks the part to fill, and the point plays no
    // role.
    if (document->marquee_traced)
        return as_result(fill_selection_part(document, target, inside ? 0 : 1));
    if (list_is_empty(&document->paths)) {
        OktSysBeep(1);
        return AreaResult::kNothing;
    }
    // Path lookup takes 16.16 document coordinates: x 10 in a target at h 5 becomes 15 << 16, or
    // 0xF0000.
    const FixedPoint point{int32_t(x + target->h) << 16, int32_t(y + target->v) << 16};
    const bool on_path = find_path_at_point(&point, &document->paths) != nullptr;
    // The point must agree with the mask mode: on a path when `inside` is set, off every path when
    // it is not. Any other combination beeps and fills nothing.
    if (on_path != inside) {
        OktSysBeep(1);
        return AreaResult::kNothing;
    }
    return as_result(fill_selection_part(document, target, inside ? 0 : 1));
}

AreaResult fill_selection(DocumentRecord* document, FloaterRecord* target, int16_t x, int16_t y,
                          uint8_t from_click)
{
    if (!from_click)
        return fill_selection_by_marquee(document, target, x, y);
    // A target may reach past the document, so the point is pulled to the nearest document pixel
    // before the read. With the target at h -20, x 5 gives -15 and is read at column 0.
    const int16_t dx = std::clamp<int16_t>(int16_t(x + target->h), 0, int16_t(document->width - 1));
    const int16_t dy = std::clamp<int16_t>(int16_t(y + target->v), 0, int16_t(document->height - 1));
    // The top byte of the pixel carries the mask, and low values mean selected. That one pixel
    // decides which part of the document is filled.
    const bool selected = (layer_get_color_pixel(document, dx, dy) >> 24) < kSelectedBelow;
    return as_result(fill_selection_part(document, target, selected ? 0 : 1));
}

// The gradation over the marked pixels of the mask.
void gradation_over_mask(const FloaterRecord* target)
{
    if (!gradation_source())
        return;
    const OktRect& bounds = fill_state.fill_bounds;
    GradationFillArea& area = gradation_fill_area();
    // The rows are those the flood fill touched, but the columns span the full target width,
    // because the mask pointer is moved by whole rows only.
    area.rect = OktRect{bounds.top, 0, bounds.bottom, target->width};
    // The first mask byte handed over has to be the one for the rectangle's top row: with top 40
    // and 128 bytes a row, the pointer moves on by 5120.
    area.mask = fill_state.fill_mask + size_t(bounds.top) * size_t(fill_state.fill_mask_row_bytes);
    area.mask_row_bytes = fill_state.fill_mask_row_bytes;
    setup_gradation_geometry_for_bucket();
    // fill_region frees the mask soon after this, so the shared fill area must not keep a pointer
    // into it.
    area.mask = nullptr;
}

// Annotations on marked pixels take the colour now under them.
void refresh_marked_annotations(DocumentRecord* document, FloaterRecord* target)
{
    if (list_is_empty(&target->annotations))
        return;
    // The list is circular and its head is no record, so the walk ends on coming back to the head.
    for (CircularList* node = target->annotations.next; node != &target->annotations; node = node->next) {
        auto* record = static_cast<AnnotationRecord*>(node);
        const OktPoint at{record->source_v, record->source_h};
        // Positions are checked against the target before the mask is asked, since an annotation
        // may sit outside the pixels the mask covers.
        if (at.h < 0 || at.v < 0 || at.h >= target->width || at.v >= target->height ||
            !fill_mask_marked(at.h, at.v))
            continue;
        relabel_annotation(document, target, record, fill_read_pixel(at.h, at.v));
    }
}

// Half-open like other rectangles: the left and top edges are inside, the right and bottom ones
// outside, so an empty limit accepts no seed.
bool seed_in_limit(int16_t x, int16_t y)
{
    const OktRect& limit = fill_state.fill_limit;
    return x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
}

// A flood fill and its apply. False only when the mask cannot be had (the
// caller returns at once); `applied` tells whether the pixels changed.
bool fill_region(DocumentRecord* document, FloaterRecord* target, int16_t x, int16_t y, bool* applied)
{
    const bool threshold = bucket_area_kind == kBucketMaskThreshold;
    // The exact test is chosen only when tolerance, feather and anti-alias are all zero; a single
    // one of them set brings in the distance test.
    if (threshold)
        fill_state.test_mode = kFillTestMaskThreshold;
    else
        fill_state.test_mode =
            fill_state.tolerance != 0 || fill_state.feather != 0 || fill_state.anti_alias != 0
                ? kFillTestDistance
                : kFillTestExact;
    if (!fill_mask_alloc()) {
        // The caller leaves at once on false and skips its own cursor reset, so the arrow is
        // restored here, before the alert.
        show_bucket_cursor(kOktArrowCursor);
        (void)alert_message(kBucketMemoryMessage);
        return false;
    }
    *applied = false;
    // fill_limit may have been clipped away from the seed (a click beside a
    // layer, dragged): then there is nothing to mark.
    if (seed_in_limit(x, y)) {
        // The order from here matters: the flood fill marks the mask and its bounds, the gradation
        // geometry is built from those marks, and only then are pixels written.
        if (threshold)
            flood_fill_spans(x, y);
        else
            flood_fill_generic(x, y);
        gradation_over_mask(target);
        // A channel target takes the hard apply whatever the settings. Otherwise a colour region
        // is applied hard when both anti-alias and feather are off, and soft when either is on.
        const bool hard =
            fill_state.channel_target || (!threshold && !fill_state.anti_alias && !fill_state.feather);
        if (threshold && !fill_state.channel_target)
            *applied = apply_fill_threshold();
        else
            *applied = hard ? apply_fill_hard() : apply_fill_soft();
        // An apply that stopped because the user cancelled also reports false, but it is not a
        // failure of the source and gets no alert.
        if (!*applied && !user_cancelled)
            alert_fill_source_failed(get_fill_source());
        refresh_marked_annotations(document, target);
    }
    fill_mask_free();
    return true;
}

void finish_fill(DocumentRecord* document, FloaterRecord* target)
{
    // Runs only after pixels changed, so a fill that failed or did nothing does not close an undo
    // step here.
    undo_close_step();
    OktRect changed = fill_state.fill_bounds;
    // fill_bounds is in target coordinates while the picture is redrawn in document ones: left 10
    // in a target at h 100 redraws from 110.
    OktOffsetRect(&changed, target->h, target->v);
    picture_invalidate_rect(document, changed);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    // A fill can make transparent pixels of a layer opaque, so its bounds are worked out again.
    // With transparency preserved that cannot happen, and the document itself is not a layer.
    if (target != document && !get_preserve_transparency())
        layer_update_bounds(target, 0);
    update_menus();
}

} // namespace

// Returns false when the fill could not start: no target or an empty one, no clone source, or no
// memory for the mask. A fill that started returns true even if it changed nothing. Callers set
// fill_state's document and target, and bucket_area_kind, beforehand.
bool bucket_fill_at(int16_t x, int16_t y, uint8_t from_click)
{
    DocumentRecord* document = fill_state.fill_document;
    FloaterRecord* target = fill_state.fill_target;
    // Empty targets are refused here because the clamps below need a width and height of at least
    // 1 to have a valid range.
    if (document == nullptr || target == nullptr || target->width <= 0 || target->height <= 0)
        return false;
    const int16_t channel_kind = document_current_channel_kind(document);
    fill_state.channel_target = channel_kind >= 2 && channel_kind <= 4 ? 1 : 0;
    fill_state.channel = fill_state.channel_target ? get_current_channel(document) : nullptr;
    show_bucket_cursor(kBucketBusyCursor);
    // Taken before the point is clamped, so the centre of a gradation stays where the click was,
    // even beside the target.
    gradation_fill_area().centre = OktPoint{y, x};
    fill_state.fill_color = primary_slot.rgb & 0xFFFFFF;
    fill_state.span_overflow = 0;
    // From here on a point beside the target stands for its nearest edge pixel: in a target 200
    // wide, x 250 becomes 199.
    x = std::clamp<int16_t>(x, 0, int16_t(target->width - 1));
    y = std::clamp<int16_t>(y, 0, int16_t(target->height - 1));
    if (get_fill_source() == kFillSourceClone && clone_source_document() == nullptr) {
        show_bucket_cursor(kOktArrowCursor);
        (void)stop_alert(kAlertNoCloneSource);
        return false;
    }

    bool filled = false;
    switch (bucket_area_kind) {
    case kBucketWholeTarget:
    case kBucketRectSelection:
    case kBucketSelection: {
        const AreaResult result =
            bucket_area_kind == kBucketWholeTarget
                ? as_result(fill_whole_area(target, document_bounds_in_target(document, target)))
            : bucket_area_kind == kBucketRectSelection ? fill_rect_selection(document, target, x, y)
                                                       : fill_selection(document, target, x, y, from_click);
        // kNothing has already beeped, so it neither alerts here nor counts as filled.
        if (result == AreaResult::kFailed)
            alert_fill_source_failed(get_fill_source());
        filled = result == AreaResult::kFilled;
        break;
    }
    case kBucketColorRegion:
    case kBucketMaskThreshold:
        // The alert and the arrow cursor were dealt with inside fill_region, so nothing is left to
        // undo on this way out.
        if (!fill_region(document, target, x, y, &filled))
            return false;
        break;
    }
    if (filled)
        finish_fill(document, target);
    show_bucket_cursor(kOktArrowCursor);
    // The flag was cleared before the fill, so a beep here belongs to this click and not to an
    // earlier one.
    if (fill_state.span_overflow)
        OktSysBeep(1);
    return true;
}
