// layers/crop_tool_state.cpp: the crop record, the ratio settings with their
// states and commands, and the geometry of a crop drag.
#include "layers/crop_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/blur_engine.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "script/state_groups.h"
#include "shell/front_document.h"

// Holds the program-wide ratio settings and the geometry that turns pointer positions into a
// document's crop rectangle. Records are made lazily: reading or publishing a rectangle goes
// through crop_record, which can create one. A drag takes its fixed corner from crop_drag_start
// once, then calls crop_drag_rect for each new pointer position, and that result ends in
// clamp_crop_rect. crop_amounts turns a clamped rectangle into the canvas-size change.
CropRatio crop_ratio;
uint8_t crop_keep_aspect = 0;
OktRect xor_feedback_rect{};
int16_t xor_feedback_drawn = 0;

namespace {

constexpr double kCropFixedOne = 65536.0;

// Rounds to the nearest 16.16 step, so a side of 1.5 becomes 98304.
OktFixed crop_side_fixed(double side)
{
    return OktFixed(std::lround(side * kCropFixedOne));
}

void recompute_crop_quotient()
{
    // A zero height would divide by zero, so it counts as 1.0. Sides 3 and 2 give 1.5.
    crop_ratio.quotient = crop_ratio.height == 0.0 ? 1.0 : crop_ratio.width / crop_ratio.height;
}

// A quotient that can serve as a divisor and a factor.
bool usable_crop_quotient(double quotient)
{
    // A width of 0 or sides of opposite sign give a quotient that fails here, and the drag then
    // ignores keep-aspect.
    return std::isfinite(quotient) && quotient > 0.0;
}

bool bound_crop_ratio_width(const CommandCall& call)
{
    set_crop_ratio_width(call.value);
    return true;
}

bool bound_crop_ratio_height(const CommandCall& call)
{
    set_crop_ratio_height(call.value);
    return true;
}

bool bound_crop_keep_aspect(const CommandCall& call)
{
    // The call carries the wanted setting itself; this does not toggle the current one.
    set_crop_keep_aspect(int16_t(call.value));
    return true;
}

} // namespace

// ---- the record

bool crop_rect_is_empty(const OktRect& rect)
{
    // Tests for four zeros, not for zero area: a rectangle with top and bottom both 5 is not empty
    // here.
    return rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0;
}

CropRecord* reset_crop_state(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    free_crop_state(document);
    // The old record is already freed, so a failed allocation must store null here rather than
    // leave a stale pointer.
    document->crop_rect_record = new (std::nothrow) CropRecord{};
    return document->crop_rect_record;
}

CropRecord* crop_record(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    if (document->crop_rect_record != nullptr)
        return document->crop_rect_record;
    return reset_crop_state(document);
}

OktRect crop_rectangle(DocumentRecord* document)
{
    const CropRecord* record = crop_record(document);
    return record != nullptr ? record->picture_rect : OktRect{};
}

void clear_crop_rect()
{
    CropRecord* record = crop_record(front_document());
    if (record == nullptr)
        return;
    // outline_drawn stays as it was. draw_crop_rectangle does nothing for an empty rectangle, so
    // ants on screen must be erased before this call.
    record->picture_rect = OktRect{};
    record->window_rect = OktRect{};
    info_show_rect_selection_tools(OktPoint{}, OktPoint{}, true);
}

// ---- settings and states

void publish_crop_rect_states(const OktRect& rect, bool draw_now)
{
    set_state_value(kStateCropRectWidth, int16_t(rect.right - rect.left), draw_now);
    set_state_value(kStateCropRectHeight, int16_t(rect.bottom - rect.top), draw_now);
    set_state_value(kStateCropRectLeft, rect.left, draw_now);
    set_state_value(kStateCropRectTop, rect.top, draw_now);
    // Right and bottom are published only when they lie beyond left and top, while width and
    // height are plain differences. Left 10 and right 30 give width 20 and right 30.
    set_state_value(kStateCropRectRight, rect.right > rect.left ? rect.right : int16_t{0}, draw_now);
    set_state_value(kStateCropRectBottom, rect.bottom > rect.top ? rect.bottom : int16_t{0}, draw_now);
}

void publish_crop_ratio_states()
{
    set_state_fixed(kStateCropRatioWidth, crop_side_fixed(crop_ratio.width), false);
    set_state_fixed(kStateCropRatioHeight, crop_side_fixed(crop_ratio.height), false);
    set_state_flag(kStateCropAspectRatio, crop_keep_aspect, false);
    // The ratio states come first because they need no document; with none in front, crop_record
    // returns null and the rectangle states are left alone.
    const CropRecord* record = crop_record(front_document());
    if (record == nullptr)
        return;
    const OktRect& rect = record->picture_rect;
    publish_crop_rect_states(rect, false);
    info_show_rect_selection_tools(OktPoint{rect.top, rect.left}, OktPoint{rect.bottom, rect.right}, false);
}

void set_crop_keep_aspect(int16_t on)
{
    crop_keep_aspect = on != 0 ? 1 : 0;
}

void set_crop_ratio_width(OktFixed value)
{
    crop_ratio.width = double(value) / kCropFixedOne;
    // crop_drag_rect reads the quotient and not the sides, so each change of a side must refresh
    // it.
    recompute_crop_quotient();
    set_state_fixed(kStateCropRatioWidth, value, true);
}

void set_crop_ratio_height(OktFixed value)
{
    crop_ratio.height = double(value) / kCropFixedOne;
    recompute_crop_quotient();
    set_state_fixed(kStateCropRatioHeight, value, true);
}

void bind_crop_commands()
{
    bind_command_routine("set_crop_ratio_width", bound_crop_ratio_width);
    bind_command_routine("set_crop_ratio_height", bound_crop_ratio_height);
    bind_command_routine("set_crop_keep_aspect", bound_crop_keep_aspect);
}

// ---- drag geometry

CropDragStart crop_drag_start(int16_t part, const OktRect& rect, OktPoint click)
{
    const int16_t width = int16_t(rect.right - rect.left), height = int16_t(rect.bottom - rect.top);
    // Right and bottom are exclusive, so a rectangle from 10 to 30 has its last column at 29.
    // Anchors on those sides use that pixel because crop_drag_rect adds the step back afterwards.
    const int16_t last_h = int16_t(rect.right - 1), last_v = int16_t(rect.bottom - 1);
    // Parts run clockwise from the top-left corner: odd ones are corners, even ones edges. Each
    // case anchors the drag on the opposite side, and an edge also locks the extent it must not
    // change.
    switch (part) {
    case 1:
        return {OktPoint{last_v, last_h}, 0, 0};
    case 2:
        return {OktPoint{last_v, rect.left}, width, 0};
    case 3:
        return {OktPoint{last_v, rect.left}, 0, 0};
    case 4:
        return {OktPoint{rect.top, rect.left}, 0, height};
    case 5:
        return {OktPoint{rect.top, rect.left}, 0, 0};
    case 6:
        return {OktPoint{rect.top, rect.left}, width, 0};
    case 7:
        return {OktPoint{rect.top, last_h}, 0, 0};
    case 8:
        return {OktPoint{rect.top, last_h}, 0, height};
    default:
        return {click, 0, 0};
    }
}

OktRect crop_drag_rect(const DocumentRecord& document, const CropDragStart& start, OktPoint pointer,
                       uint16_t modifiers)
{
    // Both points are clamped with the same step that later widens the right and bottom edges.
    const int16_t step = view_scale_divisor(&document);
    OktPoint anchor = start.anchor;
    clamp_point_to_canvas(&document, &anchor, step);
    clamp_point_to_canvas(&document, &pointer, step);
    const OktRect canvas{0, 0, document.height, document.width};
    OktRect rect{};
    if ((modifiers & kOktShiftKey) != 0) {
        constrain_drag_rect(anchor, pointer, &rect, canvas, step, 1.0);
    } else if (crop_keep_aspect != 0 && usable_crop_quotient(crop_ratio.quotient)) {
        constrain_drag_rect(anchor, pointer, &rect, canvas, step, crop_ratio.quotient);
    } else {
        // Replaces the pointer's coordinate along the locked side. With anchor 10 and width 20 the
        // pointer goes to 29, and a step of 1 makes the right edge 30 again. Shift and a usable
        // ratio take precedence over these locks.
        if (start.locked_width > 0)
            pointer.h = int16_t(anchor.h + start.locked_width - 1);
        if (start.locked_height > 0)
            pointer.v = int16_t(anchor.v + start.locked_height - 1);
        OktPt2Rect(anchor, pointer, &rect);
    }
    // The right and bottom edges reach one screen pixel beyond the pointer's.
    rect.right = int16_t(rect.right + step);
    rect.bottom = int16_t(rect.bottom + step);
    // Adding the step can push an edge past the canvas, so the clamp comes last: a right edge of
    // 101 on a canvas 100 wide comes back as 100.
    return clamp_crop_rect(rect, document.height, document.width);
}

OktRect clamp_crop_rect(const OktRect& rect, int16_t height, int16_t width)
{
    const OktRect canvas{0, 0, height, width};
    OktRect inside{};
    // No overlap returns four zeros, the form crop_rect_is_empty recognises.
    if (!OktSectRect(&rect, &canvas, &inside))
        return OktRect{};
    return inside;
}

CropAmounts crop_amounts(const OktRect& rect, int16_t height, int16_t width)
{
    // On a canvas 100 high and 200 wide, a rectangle with top 10, left 20, bottom 90 and right 150
    // gives -10, -20, -10, -50. A rectangle inside the canvas yields no positive amount, so the
    // canvas never grows.
    return CropAmounts{int16_t(-rect.top), int16_t(-rect.left), int16_t(rect.bottom - height),
                       int16_t(rect.right - width)};
}
