/*
 * Lays a dab mask with its centre cell on a position and hands the covered area to the caller's
 * procedures. The row walk clips to a rectangle and calls back for each remaining row; the span
 * call passes the whole rectangle once, and the point call forwards a single point. The `user`
 * pointer is passed through without being read, and no procedure can stop a walk.
 */
#include "plugins/host/brush_services.h"

#include <algorithm>

#include "brush/dab_builder.h"
#include "brush/stroke_state.h"
#include "plugins/host/brush_services_internal.h"

// The result is not clipped. A 21 x 21 mask with centre (10, 10) at v = 100, h = 50 gives top 90,
// left 40, bottom 111, right 61.
int32_t klwMapDabRect(const DabMask* mask, OktPoint position, OktRect* rect)
{
    if (mask == nullptr || rect == nullptr)
        return kKlwParamError;
    rect->top = int16_t(position.v - mask->center_row);
    rect->left = int16_t(position.h - mask->center_col);
    rect->bottom = int16_t(rect->top + mask->height);
    rect->right = int16_t(rect->left + mask->width);
    return kKlwNoError;
}

int32_t klwForDabRows(const DabMask* mask, OktPoint position, const OktRect* clip, void* user,
                      KlwDabRectProc rect_proc, KlwDabRowBeginProc row_begin, KlwDabRowProc row_proc)
{
    assert_stroke_thread();
    if (mask == nullptr || clip == nullptr)
        return kKlwParamError;
    // In 32 bits: a dab near the edge of the coordinate range must not wrap.
    const int32_t top = int32_t(position.v) - mask->center_row;
    const int32_t left = int32_t(position.h) - mask->center_col;
    const int32_t clipped_top = std::max<int32_t>(top, clip->top);
    const int32_t clipped_left = std::max<int32_t>(left, clip->left);
    // A negative mask height or width counts as 0, which leaves the rectangle empty.
    const int32_t clipped_bottom =
        std::min<int32_t>(top + std::max<int16_t>(int16_t(mask->height), 0), clip->bottom);
    const int32_t clipped_right =
        std::min<int32_t>(left + std::max<int16_t>(int16_t(mask->width), 0), clip->right);
    // With nothing left after clipping, no procedure is called, not even rect_proc.
    if (clipped_top >= clipped_bottom || clipped_left >= clipped_right)
        return kKlwNoError;

    // In the mask's own coordinates: a dab with top 90 under a clip top of 95 starts at mask row
    // 5.
    const OktRect relative{int16_t(clipped_top - top), int16_t(clipped_left - left),
                           int16_t(clipped_bottom - top), int16_t(clipped_right - left)};
    if (rect_proc != nullptr) {
        const OktRect absolute{int16_t(clipped_top), int16_t(clipped_left), int16_t(clipped_bottom),
                               int16_t(clipped_right)};
        rect_proc(&absolute, &relative, OktPoint{int16_t(top), int16_t(left)}, 0, 0, user);
    }
    const int16_t count = int16_t(relative.right - relative.left);
    // `row` counts in the mask; the picture row is top + row. The mask pointer is moved to the
    // first visible column to match `count`.
    for (int16_t row = relative.top; row < relative.bottom; ++row) {
        if (row_begin != nullptr)
            row_begin(row, user);
        if (row_proc != nullptr)
            row_proc(mask->row(row) + relative.left, count, relative.left, row, user);
    }
    return kKlwNoError;
}

// The span may reach past the target, so clipping is left to span_proc.
int32_t klwForDabSpans(FloaterRecord* target, const DabMask* mask, OktPoint position, void* user,
                       KlwDabSpanProc span_proc)
{
    assert_stroke_thread();
    if (target == nullptr || mask == nullptr || span_proc == nullptr)
        return kKlwParamError;
    OktRect span;
    klwMapDabRect(mask, position, &span);
    span_proc(mask, position, &span, target, user);
    return kKlwNoError;
}

// `values` goes on unchecked, so point_proc must cope with null if a caller passes it.
int32_t klwForDabPoints(FloaterRecord* target, FixedPoint point, const void* values,
                        KlwDabPointProc point_proc)
{
    assert_stroke_thread();
    if (target == nullptr || point_proc == nullptr)
        return kKlwParamError;
    point_proc(target, point, values);
    return kKlwNoError;
}
