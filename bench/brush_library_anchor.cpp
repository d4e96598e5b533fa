#include "bench/brush_library_anchor.h"

#if defined(LUMARTI_HAVE_BRUSH_LIBRARY)

#include <omp.h>

#include <algorithm>
#include <cmath>

extern "C" {
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
}

namespace brush_anchor {

class Canvas {
  public:
    MyPaintFixedTiledSurface* tiles = nullptr;
    MyPaintSurface* surface = nullptr;
    MyPaintBrush* brush = nullptr;
    MyPaintSurfaceDrawDabFunction draw_dab = nullptr; // the surface's own
    int64_t dabs = 0;
};

namespace {

// The canvas whose dabs are being counted (one at a time, one thread).
Canvas* g_counting = nullptr;

// Dereferences g_counting unchecked, so a painting call must set it before any dab is drawn.
int counting_draw_dab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b,
                      float opaque, float hardness, float alpha_eraser, float aspect_ratio, float angle,
                      float lock_alpha, float colorize)
{
    ++g_counting->dabs;
    return g_counting->draw_dab(self, x, y, radius, r, g, b, opaque, hardness, alpha_eraser, aspect_ratio,
                                angle, lock_alpha, colorize);
}

struct Rgb {
    float r, g, b;
};

// Red is taken from the high byte: 0xFF8000 gives r 1.0, g about 0.502, b 0.
Rgb rgb_of(uint32_t colour)
{
    return {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float(colour & 0xFF) / 255.0f};
}

// The engine takes its colour as hue, saturation and value, each 0..1.
void set_engine_colour(MyPaintBrush* brush, Rgb c)
{
    const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    const float range = high - low;
    // Hue is counted in sixths of the circle and stays 0 for greys, where range would divide by
    // zero. Adding 6 before fmod keeps it from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5,
    // stored as about 0.917.
    float hue = 0.0f;
    if (range > 0.0f) {
        if (high == c.r)
            hue = std::fmod((c.g - c.b) / range + 6.0f, 6.0f);
        else if (high == c.g)
            hue = (c.b - c.r) / range + 2.0f;
        else
            hue = (c.r - c.g) / range + 4.0f;
    }
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, hue / 6.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, high > 0.0f ? range / high : 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, high);
}

} // namespace

bool available()
{
    return true;
}

Canvas* open_canvas(int width, int height)
{
    omp_set_num_threads(1); // one core, as every figure beside it
    auto* canvas = new Canvas;
    canvas->tiles = mypaint_fixed_tiled_surface_new(width, height);
    canvas->brush = mypaint_brush_new();
    if (canvas->tiles == nullptr || canvas->brush == nullptr) {
        close_canvas(canvas);
        return nullptr;
    }
    canvas->surface = mypaint_fixed_tiled_surface_interface(canvas->tiles);
    // The original function must be saved before the slot is overwritten, or the counter would
    // call itself without end.
    canvas->draw_dab = canvas->surface->draw_dab;
    canvas->surface->draw_dab = counting_draw_dab;
    mypaint_brush_from_defaults(canvas->brush);
    return canvas;
}

void close_canvas(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    if (canvas->brush != nullptr)
        mypaint_brush_unref(canvas->brush);
    // The surface is the interface of tiles, so the two share this one release.
    if (canvas->surface != nullptr)
        mypaint_surface_unref(canvas->surface);
    delete canvas;
}

int64_t lay_dabs(Canvas* canvas, const std::vector<PenPoint>& centres, float radius, uint32_t colour,
                 int group)
{
    g_counting = canvas;
    canvas->dabs = 0;
    const Rgb c = rgb_of(colour);
    // Group must be above zero or the loop would not advance. Ten centres in groups of 4 make
    // sections of 4, 4 and 2.
    for (size_t i = 0; i < centres.size(); i += size_t(group)) {
        mypaint_surface_begin_atomic(canvas->surface);
        const size_t end = std::min(centres.size(), i + size_t(group));
        for (size_t j = i; j < end; ++j)
            mypaint_surface_draw_dab(canvas->surface, centres[j].x, centres[j].y, radius, c.r, c.g, c.b, 1.0f,
                                     1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        MyPaintRectangle changed;
        mypaint_surface_end_atomic(canvas->surface, &changed);
    }
    return canvas->dabs;
}

int64_t paint_strokes(Canvas* canvas, const std::vector<std::vector<PenPoint>>& strokes, float radius,
                      uint32_t colour)
{
    MyPaintBrush* brush = canvas->brush;
    // The engine takes the radius as a natural logarithm, so it must be above zero; 32 becomes
    // about 3.47.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(radius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    // Four dabs per radius put them 8 pixels apart at radius 32. The other two rates are zero so
    // that neither the base radius nor elapsed time adds dabs.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 4.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    set_engine_colour(brush, rgb_of(colour));
    g_counting = canvas;
    canvas->dabs = 0;
    constexpr double kPointSeconds = 0.01;
    for (const std::vector<PenPoint>& points : strokes) {
        // Without the reset the engine would carry on from the last stroke's end and join the two.
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        // One atomic section a pen point, as a program refreshes after each motion event.
        for (const PenPoint& p : points) {
            mypaint_surface_begin_atomic(canvas->surface);
            mypaint_brush_stroke_to(brush, canvas->surface, p.x, p.y, 1.0f, 0.0f, 0.0f, kPointSeconds);
            MyPaintRectangle changed;
            mypaint_surface_end_atomic(canvas->surface, &changed);
        }
    }
    return canvas->dabs;
}

// The setting lasts across strokes because paint_strokes does not touch it; lay_dabs bypasses the
// brush and is unaffected.
void set_pigment_mode(Canvas* canvas, float amount)
{
    mypaint_brush_set_base_value(canvas->brush, MYPAINT_BRUSH_SETTING_PAINT_MODE, amount);
}

} // namespace brush_anchor

#else

namespace brush_anchor {

bool available()
{
    return false;
}

// The null canvas is what anchor_missing tests to skip a case.
Canvas* open_canvas(int, int)
{
    return nullptr;
}

void close_canvas(Canvas*) {}

int64_t lay_dabs(Canvas*, const std::vector<PenPoint>&, float, uint32_t, int)
{
    return 0;
}

int64_t paint_strokes(Canvas*, const std::vector<std::vector<PenPoint>>&, float, uint32_t)
{
    return 0;
}

void set_pigment_mode(Canvas*, float) {}

} // namespace brush_anchor

#endif
