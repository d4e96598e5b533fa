// Adjust Colors: the settings, the saturation and lightness curves, the row
// kernel and the row engine shared with Adjust Selected Colors.
#include "color/adjust_colors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "color/adjust_colors_internal.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/strength_source.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"
#include "toolkit/user_abort.h"

static_assert(kAdjustUniform == kStrengthUniform && kAdjustPaperGrain == kStrengthPaperGrain &&
              kAdjustImageLuminance == kStrengthImageLuminance &&
              kAdjustCloneLuminance == kStrengthCloneLuminance && kAdjustChannel == kStrengthNothing &&
              kAdjustFirstChannel == kStrengthFirstChannel);

namespace {

constexpr uint32_t kAdjustTopByte = 0xFF000000u;
constexpr OktFixed kAdjustCurveTop = 0xFFF0000; // 4095.0 in 16.16
constexpr int32_t kAdjustLastEntry = kAdjustCurveEntries - 1;

// k / 4095 as a 16.16 number.
constexpr OktFixed adjust_curve_x(int32_t k)
{
    // Multiplying before the shift keeps the fraction. k = 2048 gives 536993792 >> 14 = 32775,
    // about 0.5; at k = 4095 the product is 1073725380, still inside int32_t, and the result is
    // 65534, just short of 1.0.
    return OktFixed((k * 262204) >> 14);
}

// A 16.16 value rounded to a table entry.
uint16_t adjust_round_entry(OktFixed value)
{
    // Adding 0x8000 rounds to the nearest: 2047.5 becomes 2048. The clamp keeps overshoot from the
    // fixed-point steps inside the table.
    return uint16_t(std::clamp<int32_t>((value + 0x8000) >> 16, 0, kAdjustLastEntry));
}

void adjust_identity_curve(uint16_t* curve)
{
    for (int32_t k = 0; k < kAdjustCurveEntries; ++k)
        curve[k] = uint16_t(k);
}

// entry k = 4095 x (k / 4095) ^ e^-v, the ends fixed at 0 and 4095.
void adjust_power_curve(OktFixed v, uint16_t* curve)
{
    // A positive v gives an exponent below 1 and raises the middle entries, a negative v lowers
    // them. With v = ln 2 the exponent is 0.5 and entry 1024, a quarter of the way, becomes about
    // 2048.
    const OktFixed g = fixed_exp(-v);
    curve[0] = 0;
    for (int32_t k = 1; k < kAdjustLastEntry; ++k)
        curve[k] = adjust_round_entry(OktFixMul(kAdjustCurveTop, fixed_pow(adjust_curve_x(k), g)));
    curve[kAdjustLastEntry] = uint16_t(kAdjustLastEntry);
}

OktFixed adjust_clamp_slider(OktFixed v)
{
    return std::clamp(v, -kAdjustSaturationLimit, kAdjustSaturationLimit);
}

// The weight products stay inside 0 .. 65536 x 65536, where this is
// OktFixMul exactly.
inline int32_t adjust_weight_mul(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) * b + 0x8000) >> 16);
}

std::unique_ptr<AdjustCurves>& adjust_curves_slot()
{
    static std::unique_ptr<AdjustCurves> curves;
    return curves;
}

// The buffers of a run, freed on every way out.
struct AdjustRows {
    // The width must be above 0, which adjust_apply_rows ensures by refusing empty rectangles. A
    // failed allocation leaves a null pointer for ok() to find, instead of an exception.
    explicit AdjustRows(int32_t width)
        : kept(new (std::nothrow) uint32_t[size_t(width)]), source(new (std::nothrow) uint8_t[size_t(width)])
    {
    }
    bool ok() const { return kept && source; }
    std::unique_ptr<uint32_t[]> kept; // clone-source pixels
    std::unique_ptr<uint8_t[]> source;
};

// The source a run reads its strengths from; false when it names a channel
// that cannot give one (the run ends).
bool adjust_source_of(int16_t using_source, FloaterRecord* layer, StrengthSource* out)
{
    StrengthSource source;
    source.using_source = adjust_validate_using(using_source);
    source.layer = layer;
    // Validation has replaced a channel that does not exist by kAdjustUniform; what is tested here
    // is whether an existing channel can be used. On false, out is untouched.
    if (source.using_source >= kAdjustFirstChannel) {
        source.channel = strength_source_channel(source.using_source);
        if (!strength_channel_usable(source.channel))
            return false;
    }
    *out = source;
    return true;
}

// What one run's row operation works with.
struct AdjustRowContext {
    const StrengthSource* source;
    int32_t shift;
    const AdjustCurves* curves;
    const AdjustWeightView* weights;
    // This and scratch are null in a preview, where strength_preview_rows hands the strengths to
    // the row function.
    uint8_t* strengths; // a row of the source's bytes
    uint32_t* scratch;  // a row of clone-source pixels
};

void adjust_preview_row(void* context, uint32_t* row, const uint8_t* strengths, int32_t count)
{
    const AdjustRowContext& c = *static_cast<const AdjustRowContext*>(context);
    adjust_row_kernel(row, strengths, count, c.shift, *c.curves, *c.weights);
}

void adjust_row_operation(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x,
                          EffectFrameTarget)
{
    const AdjustRowContext& c = *static_cast<const AdjustRowContext*>(context);
    // The fill receives the row before the kernel overwrites it in place. When it returns false
    // the strengths are not used, and the null source makes the kernel apply full strength.
    const bool varied = strength_source_fill(*c.source, y, x, count, pixels, c.strengths, c.scratch);
    adjust_row_kernel(pixels, varied ? c.strengths : nullptr, count, c.shift, *c.curves, *c.weights);
}

// The rows of `rect` of `layer` through the colour commands' frame: read,
// adjusted, mixed back through the selection, written, with progress; a
// cancel takes the step back.
bool adjust_layer_rows(FloaterRecord* layer, const OktRect& rect, const StrengthSource& source, uint8_t blend,
                       int32_t shift, const AdjustCurves& curves, const AdjustWeightView& weights)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    AdjustRows rows(rect.right - rect.left);
    if (!rows.ok()) {
        alert_message(kAdjustColorsNoMemory);
        return false;
    }
    AdjustRowContext context{&source, shift, &curves, &weights, rows.source.get(), rows.kept.get()};
    EffectFrame frame;
    frame.document = document;
    frame.layer = layer;
    frame.on_floater = layer != document;
    frame.target = EffectFrameTarget::kColor; // the colours change whatever channel is current
    frame.rect = rect;
    frame.blend = blend;
    const EffectFrameResult result =
        effect_frame_rows(frame, &adjust_row_operation, &context, kAdjustColorsProgressTitle);
    // Cleared so that the cancel ends this run only; left set, it would still be there for the
    // next code that tests it.
    if (result == EffectFrameResult::kCancelled)
        user_cancelled = 0;
    return result == EffectFrameResult::kDone;
}

} // namespace

AdjustColorsSettings& adjust_colors_settings()
{
    static AdjustColorsSettings settings;
    return settings;
}

AdjustSelectedColorsSettings& adjust_selected_colors_settings()
{
    static AdjustSelectedColorsSettings settings;
    return settings;
}

// The curve builders read saturation and value from here, and adjust_apply_rows reads hue_shift. A
// new hue therefore counts at the next run, while a new saturation or value needs its curve
// rebuilt first.
AdjustSliderValues& adjust_slider_values()
{
    static AdjustSliderValues values;
    return values;
}

// Must succeed before adjust_apply_rows can run. Calling it again keeps the same memory but sets
// both curves back to identity, so the builders have to run afterwards if the sliders are not at
// 0.
bool adjust_alloc_curves()
{
    std::unique_ptr<AdjustCurves>& slot = adjust_curves_slot();
    if (!slot) {
        slot.reset(new (std::nothrow) AdjustCurves);
        if (!slot)
            return false;
    }
    adjust_identity_curves();
    return true;
}

void adjust_free_curves()
{
    adjust_curves_slot().reset();
}

AdjustCurves* adjust_curves()
{
    return adjust_curves_slot().get();
}

void adjust_saturation_curve(OktFixed v, uint16_t* curve)
{
    v = adjust_clamp_slider(v);
    if (v == 0) {
        adjust_identity_curve(curve);
        return;
    }
    if (v > 0) {
        adjust_power_curve(v, curve);
        return;
    }
    // A straight reduction toward grey, reaching it at the bottom of the range.
    const OktFixed b = OktFixDiv(v + kAdjustSaturationLimit, kAdjustSaturationLimit);
    curve[0] = 0;
    // With v halfway down, b is 0.5 and entry 2048 becomes 1024. At the lower limit b is 0 and the
    // whole curve is 0.
    for (int32_t k = 1; k < kAdjustLastEntry; ++k)
        curve[k] = adjust_round_entry(OktFixMul(OktFixMul(kAdjustCurveTop, adjust_curve_x(k)), b));
    // Worked out from b alone, because adjust_curve_x(4095) falls just short of 1.0. With b = 0.5,
    // 2047.5 rounds to 2048.
    curve[kAdjustLastEntry] = adjust_round_entry(OktFixMul(kAdjustCurveTop, b));
}

// Both directions use the power curve, whose ends stay at 0 and 4095, so black stays black and
// white stays white.
void adjust_lightness_curve(OktFixed v, uint16_t* curve)
{
    v = adjust_clamp_slider(v);
    if (v == 0)
        adjust_identity_curve(curve);
    else
        adjust_power_curve(v, curve);
}

void adjust_build_saturation_curve()
{
    if (AdjustCurves* curves = adjust_curves())
        adjust_saturation_curve(adjust_slider_values().saturation, curves->saturation);
}

void adjust_build_lightness_curve()
{
    if (AdjustCurves* curves = adjust_curves())
        adjust_lightness_curve(adjust_slider_values().value, curves->lightness);
}

void adjust_identity_curves()
{
    if (AdjustCurves* curves = adjust_curves()) {
        adjust_identity_curve(curves->saturation);
        adjust_identity_curve(curves->lightness);
    }
}

// A source that cannot be had turns into kAdjustUniform and no error is raised: a clone source
// without its document, a channel number with no channel, or a code outside the known ones.
int16_t adjust_validate_using(int16_t using_source)
{
    if (using_source >= kAdjustUniform && using_source <= kAdjustImageLuminance)
        return using_source;
    if (using_source == kAdjustCloneLuminance)
        return clone_source_document() != nullptr ? using_source : kAdjustUniform;
    if (using_source >= kAdjustFirstChannel && strength_source_channel(using_source) != nullptr)
        return using_source;
    return kAdjustUniform;
}

int32_t adjust_hue_shift_step(OktFixed hue_shift)
{
    // 65536 is a full turn, and adjust_chunk's mask with 0xFFFF would make it 0; 65535 keeps the
    // hue step at 4095. Negative shifts pass through and wrap in the mask: -16384 becomes 49152,
    // three quarters of a turn.
    return std::min<int32_t>(hue_shift, 65535);
}

namespace {

constexpr int32_t kAdjustChunk = 256; // pixels converted to 12-bit HLS at a time

// One chunk of a row; the source and the weights are chosen once per row.
template <bool Varied, bool Weighted>
void adjust_chunk(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                  const AdjustCurves& curves, const AdjustWeightView& weights)
{
    HLS12 hls[kAdjustChunk];
    HLS12 adjusted[kAdjustChunk];
    uint32_t converted[kAdjustChunk];
    rgb_to_hls12_row(row, count, hls);
    // The shift has 65536 steps to a turn and the hue 4096, hence >> 4: 16384 becomes 1024, a
    // quarter turn.
    const uint32_t uniform_hue = (uint32_t(shift) & 0xFFFF) >> 4;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t h = hls[x].hue, s = hls[x].saturation, l = hls[x].lightness;
        if constexpr (!Varied) {
            adjusted[x].hue = int16_t((uint32_t(h) + uniform_hue) & 0xFFF);
            adjusted[x].saturation = int16_t(curves.saturation[s]);
            adjusted[x].lightness = int16_t(curves.lightness[l]);
        } else {
            const int32_t strength = source[x];
            // 257 spreads 0 to 255 over 0 to 65535. The later >> 16 rounds down: at strength 255 a
            // rise of 100 gives 99 and a fall of 100 gives 100, so full strengths can differ by
            // one from the unvaried path.
            const int32_t k = strength * 257;
            const int32_t hs = (strength * shift + 127) / 255;
            adjusted[x].hue = int16_t((uint32_t(h) + (uint32_t(hs) >> 4)) & 0xFFF);
            adjusted[x].saturation = int16_t(s + (((int32_t(curves.saturation[s]) - s) * k) >> 16));
            adjusted[x].lightness = int16_t(l + (((int32_t(curves.lightness[l]) - l) * k) >> 16));
        }
    }
    hls12_to_rgb_row(adjusted, count, converted);
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t pixel = row[x];
        uint32_t out = converted[x];
        if constexpr (Weighted) {
            // The weights are looked up with the colour before the adjustment, so moving a slider
            // does not change which pixels are chosen. The product can reach 65536, which the
            // limit brings down to the 65535 tested below.
            const int32_t m =
                std::min(adjust_weight_mul(adjust_weight_mul(weights.hue[hls[x].hue],
                                                             weights.saturation[hls[x].saturation]),
                                           weights.lightness[hls[x].lightness]),
                         65535);
            // The ends need no mix: weight 0 keeps the colour and full weight
            // gives the adjusted one exactly, and most pixels lie at one end.
            if (m == 0)
                out = pixel & ~kAdjustTopByte;
            else if (m < 65535)
                out = mix_colors_dithered(pixel & ~kAdjustTopByte, out, uint32_t(m));
        }
        // The top byte comes back from the original pixel. The OR is right only while the new
        // colour has a clear top byte, which is why the mix and the weight 0 case mask it off.
        row[x] = out | (pixel & kAdjustTopByte);
    }
}

template <bool Varied, bool Weighted>
void adjust_row_as(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                   const AdjustCurves& curves, const AdjustWeightView& weights)
{
    for (int32_t x = 0; x < count; x += kAdjustChunk)
        adjust_chunk<Varied, Weighted>(row + x, Varied ? source + x : nullptr,
                                       std::min(count - x, kAdjustChunk), shift, curves, weights);
}

} // namespace

// Changes the row in place. A null source means full strength for the whole row. The two choices
// are made once here, so the pixel loops carry no test for them.
void adjust_row_kernel(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                       const AdjustCurves& curves, const AdjustWeightView& weights)
{
    const bool varied = source != nullptr;
    if (weights.active()) {
        if (varied)
            adjust_row_as<true, true>(row, source, count, shift, curves, weights);
        else
            adjust_row_as<false, true>(row, source, count, shift, curves, weights);
    } else if (varied) {
        adjust_row_as<true, false>(row, source, count, shift, curves, weights);
    } else {
        adjust_row_as<false, false>(row, source, count, shift, curves, weights);
    }
}

bool adjust_apply_rows(FloaterRecord* layer, const OktRect& rect, int16_t using_source, uint8_t blend,
                       uint8_t preview, const AdjustWeightView& weights)
{
    const AdjustCurves* curves = adjust_curves();
    if (curves == nullptr) {
        alert_message(kAdjustColorsNoMemory);
        return false;
    }
    StrengthSource source;
    if (!adjust_source_of(using_source, layer, &source))
        return false;
    const int32_t shift = adjust_hue_shift_step(adjust_slider_values().hue_shift);
    // A preview uses neither rect nor blend here, so it branches off before the layer and the
    // rectangle are checked.
    if (preview) {
        AdjustRowContext context{&source, shift, curves, &weights, nullptr, nullptr};
        return strength_preview_rows(source, &adjust_preview_row, &context);
    }
    if (layer == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    return adjust_layer_rows(layer, rect, source, blend, shift, *curves, weights);
}

bool adjust_colors_apply(FloaterRecord* layer, const OktRect& rect, int16_t using_source, uint8_t blend,
                         uint8_t preview)
{
    return adjust_apply_rows(layer, rect, using_source, blend, preview, AdjustWeightView{});
}
