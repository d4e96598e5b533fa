// effects/aperture_filter_services.h: stand-in for the elliptical aperture
// filter, which is not built yet. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

// Focus kinds of the aperture filter.
constexpr int16_t kFocusSoften = 0;
constexpr int16_t kFocusHighpass = 1;
constexpr int16_t kFocusSharpen = 2;

// Runs the aperture filter of `kind` over `rect` of `target` with `radius`
// (a and b: highlight and shadow for sharpen). Until the filter is built it
// says that it is not available and changes nothing: false.
uint8_t focus_filter_run(int16_t kind, FloaterRecord* target, const OktRect& rect, float radius, float a,
                         float b, uint8_t blend_with_selection, uint8_t preview);
