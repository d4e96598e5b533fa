// effects/blur_sharpen.cpp: high pass and sharpen on the step-doubling blur
// (BlurContext::HighPass ... SharpenTransparency in blur_engine.h).
//
// Each copies the rectangle aside, blurs the plane in place with the blur
// family of its form and combines every treated byte o of the copy with its
// blur b back into the plane; untreated bytes are the copy's. Progress runs
// over n + 3 equal stages: the copy, the n whole passes, the last pass and
// the combination.
#include <algorithm>

#include "effects/blur_engine.h"
#include "effects/blur_lines.h"

namespace {

using blur_lines::kColourBytes;
using blur_lines::kTopByte;
constexpr uint32_t kLaneZero = 0x000000FFu;

struct PlaneRows {
    static bool get(FloaterRecord* p, TileGrid* g, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        return blur_get_row(p, g, y, x, n, b);
    }
    static bool put(FloaterRecord* p, TileGrid* g, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        return blur_put_row(p, g, y, x, n, b);
    }
};

struct MaskRows {
    static bool get(FloaterRecord* p, TileGrid* g, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        return blur_get_mask_row(p, g, y, x, n, b);
    }
    static bool put(FloaterRecord* p, TileGrid* g, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        return blur_put_mask_row(p, g, y, x, n, b);
    }
};

// The three forms: the blur family each runs and the rows it reads.
struct ColourForm : PlaneRows {
    bool transparency;
    bool whole(BlurContext& c, int32_t step) const
    {
        return c.ColorPass(step, blur_pass_progress, transparency);
    }
    bool last(BlurContext& c, int32_t step, float weight) const
    {
        return c.ColorPassFraction(step, weight, blur_pass_progress, transparency);
    }
};

struct MaskForm : MaskRows {
    static bool whole(BlurContext& c, int32_t step) { return c.MaskPass(step, blur_pass_progress); }
    static bool last(BlurContext& c, int32_t step, float weight)
    {
        return c.MaskPassFraction(step, weight, blur_pass_progress);
    }
};

struct TransparencyForm : PlaneRows {
    static bool whole(BlurContext& c, int32_t step) { return c.TransparencyPass(step, blur_pass_progress); }
    static bool last(BlurContext& c, int32_t step, float weight)
    {
        return c.TransparencyPassFraction(step, weight, blur_pass_progress);
    }
};

// f(o, b) in each byte of `bytes`; the other bytes those of o.
template <class ByteFn> uint32_t combine_bytes(uint32_t o, uint32_t b, uint32_t bytes, ByteFn f)
{
    uint32_t out = o & ~bytes;
    for (int shift = 0; shift < 32; shift += 8)
        if ((bytes >> shift & 0xFFu) != 0)
            out |= uint32_t(f(int32_t(o >> shift & 0xFFu), int32_t(b >> shift & 0xFFu))) << shift;
    return out;
}

// The common road: copy, blur, combine the bytes of `bytes` by f(o, b).
template <class Form, class ByteFn>
bool blur_and_combine(BlurContext& ctx, const Form& form, FloaterRecord* picture, TileGrid* plane,
                      TileGrid* scratch, TileGrid* copy, const OktRect& rect, float radius, BlurProgress hook,
                      uint32_t bytes, ByteFn f)
{
    if (!ctx.Setup(picture, plane, scratch, rect))
        return false;
    const int32_t height = rect.bottom - rect.top, width = rect.right - rect.left;
    const BlurPlan plan = blur_plan(radius, height, width);
    if (!plan.run)
        return true;
    blur_progress_begin(hook, plan.whole + 3);
    bool ok = true;
    for (int32_t y = 0; y < height; ++y) {
        ok = Form::get(picture, plane, rect.top + y, rect.left, width, ctx.row_buffer) && ok;
        ok = Form::put(picture, copy, rect.top + y, rect.left, width, ctx.row_buffer) && ok;
        blur_pass_progress(float(y) / float(height));
    }
    blur_progress_next_stage();
    if (!ok)
        return false;
    const bool blurred_all = blur_run_passes(
        plan, [&](int32_t step) { return form.whole(ctx, step); },
        [&](int32_t step, float weight) { return form.last(ctx, step, weight); });
    if (!blurred_all)
        return false;
    // The passes may have grown the buffers: they are taken afresh.
    uint32_t* original = ctx.row_buffer;
    uint32_t* blurred = ctx.result_buffer;
    for (int32_t y = 0; y < height; ++y) {
        ok = Form::get(picture, plane, rect.top + y, rect.left, width, blurred) && ok;
        ok = Form::get(picture, copy, rect.top + y, rect.left, width, original) && ok;
        for (int32_t i = 0; i < width; ++i)
            original[i] = combine_bytes(original[i], blurred[i], bytes, f);
        ok = Form::put(picture, plane, rect.top + y, rect.left, width, original) && ok;
        blur_pass_progress(float(y) / float(height));
    }
    return ok;
}

// clamp(o - b + 128): the detail around mid grey.
int32_t high_pass(int32_t o, int32_t b)
{
    return std::clamp(o - b + 128, 0, 255);
}

// o plus its difference from the blur, scaled by highlight where o is the
// brighter and by shadow where it is the darker (16.16, floored).
struct Unsharp {
    int64_t highlight, shadow;
    int32_t operator()(int32_t o, int32_t b) const
    {
        const int64_t d = o - b;
        const int64_t change = (d * (d > 0 ? highlight : shadow)) >> 16;
        return int32_t(std::clamp<int64_t>(o + change, 0, 255));
    }
};

Unsharp unsharp(float highlight, float shadow)
{
    return {blur_lines::weight_16_16(highlight), blur_lines::weight_16_16(shadow)};
}

uint32_t colour_bytes(bool transparency)
{
    return transparency ? ~0u : kColourBytes;
}

} // namespace

bool BlurContext::HighPass(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_, TileGrid* copy,
                           const OktRect& rect_, float radius, BlurProgress hook, bool transparency)
{
    return blur_and_combine(*this, ColourForm{{}, transparency}, picture_, plane_, scratch_, copy, rect_,
                            radius, hook, colour_bytes(transparency), high_pass);
}

bool BlurContext::HighPassMask(FloaterRecord* picture_, TileGrid* grid, TileGrid* scratch_, TileGrid* copy,
                               const OktRect& rect_, float radius, BlurProgress hook)
{
    return blur_and_combine(*this, MaskForm{}, picture_, grid, scratch_, copy, rect_, radius, hook, kLaneZero,
                            high_pass);
}

bool BlurContext::HighPassTransparency(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_,
                                       TileGrid* copy, const OktRect& rect_, float radius, BlurProgress hook)
{
    return blur_and_combine(*this, TransparencyForm{}, picture_, plane_, scratch_, copy, rect_, radius, hook,
                            kTopByte, high_pass);
}

bool BlurContext::Sharpen(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_, TileGrid* copy,
                          const OktRect& rect_, float radius, float highlight, float shadow, bool red,
                          bool green, bool blue, BlurProgress hook, bool transparency)
{
    const uint32_t bytes = (red ? 0x00FF0000u : 0u) | (green ? 0x0000FF00u : 0u) | (blue ? 0x000000FFu : 0u) |
                           (transparency ? kTopByte : 0u);
    return blur_and_combine(*this, ColourForm{{}, transparency}, picture_, plane_, scratch_, copy, rect_,
                            radius, hook, bytes, unsharp(highlight, shadow));
}

bool BlurContext::SharpenMask(FloaterRecord* picture_, TileGrid* grid, TileGrid* scratch_, TileGrid* copy,
                              const OktRect& rect_, float radius, float highlight, float shadow,
                              BlurProgress hook)
{
    return blur_and_combine(*this, MaskForm{}, picture_, grid, scratch_, copy, rect_, radius, hook, kLaneZero,
                            unsharp(highlight, shadow));
}

bool BlurContext::SharpenTransparency(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_,
                                      TileGrid* copy, const OktRect& rect_, float radius, float highlight,
                                      float shadow, BlurProgress hook)
{
    return blur_and_combine(*this, TransparencyForm{}, picture_, plane_, scratch_, copy, rect_, radius, hook,
                            kTopByte, unsharp(highlight, shadow));
}
