// effects/aperture_filter.h: the elliptical aperture filter behind soften,
// highpass, sharpen and motion blur.
//
// Every output pixel is computed from the mean of the source pixels inside
// an ellipse centred on it: a disc of the radius for soften, highpass and
// sharpen, a thin ellipse along an angle for motion blur. The aperture is cut
// into rows (one per vertical offset); a ring keeps one source row for each,
// and each row's window slides one pixel per output pixel, so that a pixel
// costs one subtraction and one addition per aperture row, not one per
// aperture pixel.
//
// The current channel picks what is filtered: a mask channel's values, a
// layer's transparency, or the colour (soften and motion blur average red,
// green and blue, weighted by opacity on a masked layer; highpass and sharpen
// work on each pixel's lightness in packed HLS). A run either writes the
// target's rows (the caller's undo step open; progress with cancel) or hands
// them to the open preview pane. One run at a time; user-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

// The focus kinds.
enum FocusKind : int16_t {
    kFocusSoften = 0,
    kFocusHighpass = 1,
    kFocusSharpen = 2,
    kFocusMotionBlur = 3,
};

// Progress titles (strings of list 1) by kind.
constexpr int16_t kFocusSoftenTitle = 169;
constexpr int16_t kFocusHighpassTitle = 171;
constexpr int16_t kFocusSharpenTitle = 170;
constexpr int16_t kFocusMotionBlurTitle = 188;

// One row of the aperture: the horizontal offsets `first` .. `first` +
// `width` - 1 from the output pixel, at one vertical offset. `window` is
// the row's first aperture pixel for the current output pixel inside the
// ring row that holds its source line.
struct KernelRow {
    int16_t first = 0;
    const uint32_t* window = nullptr;
    int16_t width = 0;
};

// The shape of an aperture: its rows run from dy_top to dy_bottom (= -dy_top)
// without a gap, `n` pixels in all; the leftmost offset of any row and the
// rightmost.
struct ApertureShape {
    int16_t rows = 0;
    int32_t n = 0;
    int16_t min_first = 0, max_last = 0;
    int16_t dy_top = 0, dy_bottom = 0;
};

// The rows of the ellipse with semi-axis `radius` along `angle` (radians,
// counter-clockwise on the screen) and `radius` x `thinness` across it, into
// `rows` (room for 2 floor(radius) + 1). False when the ellipse degenerates
// (K = 0), a value is not finite, the radius lies outside 0 .. 1000 or the
// thinness outside (0, 1].
bool aperture_build_kernel(float radius, float angle, float thinness, KernelRow* rows, ApertureShape* shape);

// The bytes a run over a rectangle `width` wide with integer radius `r`
// wants free: 8 (2r + 1)(r + 4) + 8 width + 129024.
int64_t aperture_memory_need(int32_t r, int32_t width);

// The conversions a run may apply to rows in place.
using ApertureRowConversion = void (*)(uint32_t* row, int32_t count);
void row_rgb_to_hls(uint32_t* row, int32_t count);
void row_hls_to_rgb(uint32_t* row, int32_t count);
// v x 0x010101 from byte 0 or from the top byte (the result's top byte 0).
void row_low_to_grey(uint32_t* row, int32_t count);
void row_top_to_grey(uint32_t* row, int32_t count);

// What one step does with the sums; chosen by focus_filter_run.
enum class ApertureStep : uint8_t {
    kSoftenLow,
    kHighpassLow,
    kSharpenLow,
    kSoftenTop,
    kHighpassTop,
    kSharpenTop,
    kSoftenRgb,
    kSoftenRgbOpacity,
    kSoftenRgbTransparency,
    kHighpassLightness,
    kSharpenLightness,
};

// The settings of one run.
struct ApertureRun {
    float radius = 0.0f, angle = 0.0f, thinness = 1.0f;
    int32_t highlight = 0, shadow = 0; // sharpen's factors x 256
    ApertureStep step = ApertureStep::kSoftenRgb;
    uint8_t blend_with_selection = 0;
    uint8_t weighted = 0; // the opacity weighting is in use
    uint8_t preview = 0;  // rows to the open preview pane, nothing written
    uint8_t keep_top = 0; // the weighted steps keep the unprocessed top byte
    int16_t progress_title = 0;
    ApertureRowConversion source_conversion = nullptr;
    ApertureRowConversion output_conversion = nullptr;
    ApertureRowConversion preview_conversion = nullptr;
};

// Runs the filter over `rect` (target coordinates) of `target` (the front
// document or one of its layers) as `run` says. False when memory is short
// (alert message 11 shown, nothing changed), the aperture degenerates (no
// message) or the user cancels (the rows written are taken back, the
// caller's step dropped, user_cancelled cleared). Every buffer is freed on
// every way out.
bool aperture_filter(FloaterRecord* target, const OktRect& rect, const ApertureRun& run);

// The focus kinds on the filter: the procedures for the current channel of
// the front document and `kind`; for sharpen `a` is the highlight and `b`
// the shadow (0 .. 1), for motion blur `a` the angle and `b` the thinness;
// soften and highpass ignore them.
bool focus_filter_run(int16_t kind, FloaterRecord* target, const OktRect& rect, float radius, float a,
                      float b, uint8_t blend_with_selection, uint8_t preview);
