// color/adjust_colors_internal.h: what the adjust-colours files share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct AdjustCurves;
struct FloaterRecord;

// The closeness weights of one pixel's hue, saturation and lightness
// (16.16), or all null to adjust every pixel fully.
struct AdjustWeightView {
    const int32_t* hue = nullptr;
    const int32_t* saturation = nullptr;
    const int32_t* lightness = nullptr;
    bool active() const { return hue != nullptr; }
};

// The row kernel: `source` null is uniform.
void adjust_row_kernel(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                       const AdjustCurves& curves, const AdjustWeightView& weights);

// The row engine both commands share.
bool adjust_apply_rows(FloaterRecord* layer, const OktRect& rect, int16_t using_source, uint8_t blend,
                       uint8_t preview, const AdjustWeightView& weights);
