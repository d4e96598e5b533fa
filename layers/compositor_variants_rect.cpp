// layers/compositor_variants_rect.cpp: whole rectangles composited into a
// caller's buffer, for the clone command and the effect preview.
//
// The effect preview shows an effect's result (laid out like the output)
// in place of its target while the effect's dialog is open: on the canvas,
// over a floater's plane, or as a floater's colours under its own
// transparency.
#include "layers/compositor_variants.h"

#include <algorithm>

#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/front_document.h"

namespace {

using compositor::CompositeForm;
using compositor::PixelRun;

// A caller's buffer of `rows` rows of `width` pixels holding `rect`.
template <class Pixel> struct RectRows {
    Pixel* pixels;
    int32_t width;
    OktRect rect;

    Pixel* row(int32_t y) const { return pixels + int64_t(y - rect.top) * width; }
    int32_t columns() const { return rect.right - rect.left; }
    PixelRun run(int32_t y) const { return PixelRun{y, rect.left, columns()}; }
    // `part` (picture coordinates) moved into the buffer.
    OktRect relative(const OktRect& part) const
    {
        return OktRect{int16_t(part.top - rect.top), int16_t(part.left - rect.left),
                       int16_t(part.bottom - rect.top), int16_t(part.right - rect.left)};
    }
    // The same buffer seen from `part` of its rectangle.
    RectRows sub(const OktRect& part) const
    {
        return RectRows{row(part.top) + (part.left - rect.left), width, part};
    }
};
using RectBuffer = RectRows<uint32_t>;
using EffectRows = RectRows<const uint32_t>;

// The rectangle must fit the caller's rows x width and the compositor's rows.
bool rect_fits(const OktRect& rect, int32_t rows, int32_t width)
{
    return !OktEmptyRect(&rect) && rect.bottom - rect.top <= rows && rect.right - rect.left <= width &&
           rect.right - rect.left <= kCompositeRunMax && init_compositor_buffers();
}

// A shape's fill and stroke, each in one call over the part of the buffer
// the shape covers, and a text floater in one call: always drawn by their
// own code, never from cached layers.
void draw_vector_floater(FloaterRecord* floater, const RectBuffer& buffer)
{
    OktRect part;
    if (!OktSectRect(&buffer.rect, &floater->bounds, &part))
        return;
    OktRect relative = buffer.relative(part);
    const auto rows = int16_t(buffer.rect.bottom - buffer.rect.top);
    if (floater->type == kFloaterText) {
        const float placement[6] = {
            1.0f, 0.0f, 0.0f, 1.0f, float(-buffer.rect.left), float(-buffer.rect.top)};
        composite_text_row(static_cast<TextFloaterRecord*>(floater)->text, placement, buffer.pixels, rows,
                           int16_t(buffer.width), &relative);
        return;
    }
    auto* shape = static_cast<ShapeRecord*>(floater);
    if ((shape->flags & kFloaterFillOn) != 0)
        composite_shape_row(shape, part, 1, buffer.pixels, rows, int16_t(buffer.width), relative, 0, 0, 0);
    if ((shape->flags & kFloaterStrokeOn) != 0)
        composite_shape_row(shape, part, 1, buffer.pixels, rows, int16_t(buffer.width), relative, 1, 0, 0);
}

// A floater as composite_rect draws it over the buffer: pixels row by row
// (layer masks as the form says), shapes and text in one go.
void draw_floater(FloaterRecord* floater, const CompositeForm& form, const RectBuffer& buffer)
{
    if (floater->type == kFloaterShape || floater->type == kFloaterText) {
        draw_vector_floater(floater, buffer);
        return;
    }
    if (!compositor::draws_own_pixels(floater->type))
        return;
    const int32_t first = std::max<int32_t>(buffer.rect.top, floater->bounds.top);
    const int32_t end = std::min<int32_t>(buffer.rect.bottom, floater->bounds.bottom);
    for (int32_t y = first; y < end; ++y)
        compositor::composite_image_run(floater, form, buffer.run(y), buffer.row(y));
}

// Calls `draw` (floater) for each visible floater in stacking order.
template <class Draw> void each_visible_floater(DocumentRecord* document, Draw draw)
{
    if (list_is_empty(&document->floaters))
        return;
    const NestedFloaterWalk nested;
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next())
        if ((floater->flags & kFloaterHidden) == 0)
            draw(floater);
}

// The impasto stage of every row of the buffer.
void light_rows(DocumentRecord* document, const RectBuffer& buffer, compositor::DepthLineBuilder build,
                const FloaterRecord* key)
{
    if (!compositor::impasto_lit(document))
        return;
    for (int32_t y = buffer.rect.top; y < buffer.rect.bottom; ++y)
        compositor::light_composited_run(document, key, build, buffer.run(y), buffer.row(y));
}

// ---- The effect preview

// The preview being composited, for its depth lines (the compositor is not
// re-entrant: one at a time).
struct PreviewContext {
    const EffectPreview* effect;
    OktRect rect;
    int32_t width;
};
const PreviewContext* g_preview = nullptr;

// The effect pixel at picture (y, x), which must lie in the preview's rectangle.
uint32_t effect_pixel(const PreviewContext& preview, int32_t y, int32_t x)
{
    return preview.effect->pixels[int64_t(y - preview.rect.top) * preview.width + (x - preview.rect.left)];
}

// The target's depth coverage takes the effect's transparency where the
// effect has a pixel.
void effect_transparency(const compositor::DepthCoverage& coverage, const PixelRun& run,
                         const compositor::FloaterRun& part, uint32_t* pixels)
{
    const auto& preview = *static_cast<const PreviewContext*>(coverage.context);
    const bool row = run.axis == compositor::RunAxis::kRow;
    for (int32_t i = 0; i < part.length; ++i) {
        const int32_t y = row ? run.y : run.y + part.offset + i;
        const int32_t x = row ? run.x + part.offset + i : run.x;
        if (y < preview.rect.top || y >= preview.rect.bottom || x < preview.rect.left ||
            x >= preview.rect.right)
            continue;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (effect_pixel(preview, y, x) & 0xFF000000u);
    }
}

compositor::DepthCoverage coverage_of(const PreviewContext& preview)
{
    // Without the layer flag the effect works on no floater.
    const FloaterRecord* target = preview.effect->layer != 0 ? preview.effect->target : nullptr;
    return compositor::DepthCoverage{target, &effect_transparency, &preview};
}

void preview_depth_line(DocumentRecord* document, const FloaterRecord*, const PixelRun& line, uint32_t* out)
{
    const compositor::DepthCoverage coverage = coverage_of(*g_preview);
    compositor::composite_depth_run(document, nullptr, line, out, &coverage);
}

// Fills what lies outside the picture and gives the part inside (false: none).
bool fill_outside_picture(const DocumentRecord* document, const RectBuffer& buffer, OktRect* inside)
{
    const OktRect picture{0, 0, document->height, document->width};
    const bool any = OktSectRect(&buffer.rect, &picture, inside);
    for (int32_t y = buffer.rect.top; y < buffer.rect.bottom; ++y) {
        uint32_t* row = buffer.row(y);
        if (!any || y < inside->top || y >= inside->bottom) {
            std::fill_n(row, buffer.columns(), kOutsidePicturePixel);
            continue;
        }
        std::fill_n(row, inside->left - buffer.rect.left, kOutsidePicturePixel);
        std::fill(row + (inside->right - buffer.rect.left), row + buffer.columns(), kOutsidePicturePixel);
    }
    return any;
}

// The effect's pixels over `part`, through the target's blender, each taking
// the transparency byte of `own` (the target's row) when `own` is given.
void blend_effect(FloaterRecord* target, const RectBuffer& out, const EffectRows& effect, const OktRect& part,
                  bool own_transparency)
{
    uint32_t* row = g_compositor_buffers.row_b();
    uint32_t* own = g_compositor_buffers.row_a();
    const int32_t length = part.right - part.left;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        const uint32_t* source = effect.row(y) + (part.left - effect.rect.left);
        std::copy_n(source, length, row);
        if (own_transparency) {
            compositor::read_plane_run(&target->color_plane, y - target->v, part.left - target->h, length,
                                       own);
            for (int32_t i = 0; i < length; ++i)
                row[i] = (row[i] & 0x00FFFFFFu) | (own[i] & 0xFF000000u);
        }
        select_row_blender(target);
        g_row_blender(out.row(y) + (part.left - out.rect.left), row, int16_t(length));
    }
}

// The effect's pixels copied over `part`.
void copy_effect(const RectBuffer& out, const EffectRows& effect, const OktRect& part)
{
    for (int32_t y = part.top; y < part.bottom; ++y)
        std::copy_n(effect.row(y) + (part.left - effect.rect.left), part.right - part.left,
                    out.row(y) + (part.left - out.rect.left));
}

bool shows_effect_as_is(const FloaterRecord* target)
{
    const ChannelNode* channel = get_current_channel(front_document());
    return target->show_mask != 0 || (channel != nullptr && channel->kind == 1);
}

void draw_effect_target(FloaterRecord* target, const EffectPreview& preview, const RectBuffer& out,
                        const EffectRows& effect)
{
    const bool plane_wise = preview.layer != 0 && compositor::draws_own_pixels(target->type);
    const OktRect area = plane_wise ? OktRect{target->v, target->h, int16_t(target->v + target->height),
                                              int16_t(target->h + target->width)}
                                    : target->bounds;
    OktRect part;
    if (!OktSectRect(&out.rect, &area, &part))
        return;
    if (plane_wise)
        blend_effect(target, out, effect, part, false);
    else if (shows_effect_as_is(target))
        copy_effect(out, effect, part);
    else
        blend_effect(target, out, effect, part, true);
}

} // namespace

bool composite_rect(DocumentRecord* document, uint32_t* buffer, int32_t rows, int32_t width,
                    const OktRect& rect)
{
    if (buffer == nullptr || !rect_fits(rect, rows, width))
        return false;
    const RectBuffer out{buffer, width, rect};
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        compositor::read_plane_run(&document->color_plane, out.run(y), out.row(y));
    const CompositeForm form{nullptr, true, 0};
    each_visible_floater(document, [&](FloaterRecord* floater) {
        draw_floater(compositor::floater_to_draw(floater), form, out);
    });
    light_rows(document, out, &compositor::combined_depth_line, nullptr);
    return true;
}

bool composite_rect_with_effect(DocumentRecord* document, uint32_t* out, int32_t rows, int32_t width,
                                const OktRect& rect, const EffectPreview& effect)
{
    if (out == nullptr || effect.pixels == nullptr || !rect_fits(rect, rows, width))
        return false;
    const RectBuffer whole{out, width, rect};
    OktRect inside;
    if (!fill_outside_picture(document, whole, &inside))
        return true;
    const RectBuffer buffer = whole.sub(inside);
    const EffectRows result = EffectRows{effect.pixels, width, rect}.sub(inside);
    if (effect.target == document)
        copy_effect(buffer, result, inside);
    else
        for (int32_t y = inside.top; y < inside.bottom; ++y)
            compositor::read_plane_run(&document->color_plane, buffer.run(y), buffer.row(y));
    const CompositeForm form{nullptr, false, 0};
    each_visible_floater(document, [&](FloaterRecord* floater) {
        if (floater == effect.target)
            draw_effect_target(floater, effect, buffer, result);
        else
            draw_floater(floater, form, buffer);
    });
    // The depth lines read the effect's result: nothing built before is theirs.
    compositor::empty_depth_cache();
    const PreviewContext preview{&effect, rect, width};
    g_preview = &preview;
    light_rows(document, buffer, &preview_depth_line, effect.target);
    g_preview = nullptr;
    compositor::empty_depth_cache();
    return true;
}

void composite_depth_rect_row(DocumentRecord* document, const OktRect& rect, int32_t width, int32_t row,
                              const EffectPreview& effect, uint32_t* out)
{
    if (row < 0 || row >= rect.bottom - rect.top || rect.right - rect.left > kCompositeRunMax ||
        effect.pixels == nullptr || !init_compositor_buffers())
        return;
    const PreviewContext preview{&effect, rect, width};
    const compositor::DepthCoverage coverage = coverage_of(preview);
    compositor::composite_depth_run(
        document, nullptr, PixelRun{rect.top + row, rect.left, rect.right - rect.left}, out, &coverage);
}
