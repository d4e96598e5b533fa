// shell/view_render_grid.cpp: the grid overlay drawn into a band, plain or in
// perspective, as anti-aliased one-pixel lines.
#include <cmath>
#include <cstdlib>

#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/view_mapping.h"
#include "shell/grid.h"
#include "shell/render_services.h"
#include "shell/toolbox.h"
#include "shell/view_render.h"
#include "toolkit/coverage_raster.h"

namespace {

// Draws segments given in picture coordinates into the band.
class GridPen {
  public:
    // Sets up a 32-bit, top-down map over the caller's band memory, with no copy. The rasterizer
    // is handed pointers to this object's own bounds and map, so a pen has to stay where it was
    // built; the drawing functions take it by reference.
    GridPen(uint32_t* band, const OktRect& band_rect, const ViewTransforms& view)
        : band_rect_(band_rect), view_(view)
    {
        const int32_t width = band_rect.right - band_rect.left;
        const int32_t height = band_rect.bottom - band_rect.top;
        target_.base = band;
        target_.rowBytes = width * 4;
        target_.width = width;
        target_.height = height;
        target_.depth = 32;
        target_.stepDepth = 32;
        target_.bytesPerPixel = 4;
        target_.topDown = 1;
        target_.valid = 1;
        // Called once the size and depth fields above are set.
        target_.Recompute();
        bounds_ = IntRect{0, 0, width, height};
        raster_.bounds = &bounds_;
        raster_.target = &target_;
    }

    // Starts as the plain grid's line colour. The perspective grid changes it between segments and
    // puts it back at its end.
    uint32_t colour = screen_grid_settings.line_color;

    // Maps both ends into the band and draws one anti-aliased line. Two ends that land on the same
    // spot are moved one pixel apart: a segment from (10, 20) to (10, 20) in the band is drawn to
    // (11, 20), which is how the dots of grid kind 4 become visible.
    void segment(double x0, double y0, double x1, double y1)
    {
        const FixedPoint a = to_band(x0, y0);
        const FixedPoint b = to_band(x1, y1);
        float ax = float(a.x) / 65536.0f, ay = float(a.y) / 65536.0f;
        float bx = float(b.x) / 65536.0f, by = float(b.y) / 65536.0f;
        if (ax == bx && ay == by)
            bx += 1.0f;
        raster_.DrawEdge(ax, ay, bx, by, 65536.0f, colour);
    }

  private:
    // A picture point to 16.16 (truncated after adding one half), through the view, relative to the band.
    FixedPoint to_band(double x, double y) const
    {
        FixedPoint p{int32_t(x * 65536.0 + 0.5), int32_t(y * 65536.0 + 0.5)};
        view_.picture_to_window.MapPoint(&p);
        // The band's memory begins at its own top left pixel, so the window position loses the
        // band's origin, shifted to 16.16 like the point.
        p.x -= int32_t(band_rect_.left) << 16;
        p.y -= int32_t(band_rect_.top) << 16;
        return p;
    }

    OktRect band_rect_;
    // A reference, so the transforms have to outlive the pen.
    const ViewTransforms& view_;
    PixelMapView target_;
    IntRect bounds_;
    CoverageRaster raster_;
};

// Draws the lines or dots that cross area, a rectangle in picture coordinates. Kind 1 draws both
// directions, 2 vertical lines only, 3 horizontal lines only, and 4 a dot at each crossing.
void draw_plain_grid(GridPen& pen, const OktRect& area)
{
    const GridSettings& grid = screen_grid_settings;
    // A spacing that is not a positive number draws no lines that way (the
    // loops below would never end on it).
    const auto usable = [](float spacing, float offset) {
        return std::isfinite(spacing) && spacing > 0.0f && std::isfinite(offset);
    };
    const bool across = usable(grid.spacing_x, grid.offset_x);
    const bool down = usable(grid.spacing_y, grid.offset_y);
    const bool horizontal = (grid.kind == 1 || grid.kind == 3) && down;
    const bool vertical = (grid.kind == 1 || grid.kind == 2) && across;
    // The last line at or before the area's top, so that neighbouring bands continue the same
    // grid. With top 100, offset 5 and spacing 30, floor(95 / 30) = 3 gives 3 * 30 + 5 = 95. An
    // unusable spacing gets 0 here only to avoid the division; no loop then runs that way.
    const float y0 = !down ? 0.0f
                           : std::floor((float(area.top) - grid.offset_y) / grid.spacing_y) * grid.spacing_y +
                                 grid.offset_y;
    const float x0 = !across
                         ? 0.0f
                         : std::floor((float(area.left) - grid.offset_x) / grid.spacing_x) * grid.spacing_x +
                               grid.offset_x;
    if (horizontal)
        for (float y = y0; y < float(area.bottom); y += grid.spacing_y)
            pen.segment(area.left, y, area.right, y);
    if (vertical)
        for (float x = x0; x < float(area.right); x += grid.spacing_x)
            pen.segment(x, area.top, x, area.bottom);
    // Dots need both spacings, while lines need only the one they step by.
    if (grid.kind == 4 && across && down)
        for (float y = y0; y < float(area.bottom); y += grid.spacing_y)
            for (float x = x0; x < float(area.right); x += grid.spacing_x)
                pen.segment(x, y, x, y);
}

// Draws a floor of receding cells and a wall, both converging on point_a. At depth step 0 the
// floor lies at point_b's height and the wall at its column. Points hold v before h.
void draw_perspective_grid(GridPen& pen, DocumentRecord* document)
{
    PerspectiveGrid& grid = perspective_grid;
    const int32_t height = document->height;
    const int32_t width = document->width;
    // A one-time reset: the points go to one quarter and three quarters of the picture. A height
    // of 1000 puts them at rows 250 and 750.
    if (grid.reset_pending != 0) {
        grid.reset_pending = 0;
        grid.point_a = OktPoint{int16_t(height / 4), int16_t(width / 4)};
        grid.point_b = OktPoint{int16_t(3 * (height / 4)), int16_t(3 * (width / 4))};
    }
    const int32_t s = grid.spacing;
    // A preset can hold any spacing; the depth steps below divide by it and
    // by half the picture's width.
    if (s <= 0 || width < 2)
        return;
    const OktPoint a = grid.point_a;
    const OktPoint b = grid.point_b;
    const int32_t n = height / s;
    // The number of depth steps: n = 20 gives 50, n = 8 gives 28. A spacing larger than the height
    // gives 0, and then neither floor nor wall is drawn.
    const int32_t depths = n > 10 ? int32_t(n * 2.5) : int32_t(n * 3.5);
    const int32_t m = 3 * (width / s);
    const int32_t half = width / 2;
    // The perspective divisor. Step 0 gives half, so the nearest row keeps its full size; later
    // steps shrink towards point_a. With width 800 and spacing 50, step 8 gives 400 + 400 = 800,
    // which is halfway to point_a.
    auto depth = [&](int32_t i) { return i * s + half; };
    const uint32_t line_colour = pen.colour;

    // The guides of the active tool: a horizon through point_a across the whole visible window,
    // not just the picture, and a 10-pixel tick on the side away from point_b.
    if (perspective_tool_active != 0) {
        const OktRect visible = view_window_rect_to_picture_rect(document->transforms, document->window_rect);
        pen.colour = grid.horizontal_color;
        pen.segment(visible.left, a.v, visible.right, a.v);
        pen.colour = grid.vertical_color;
        pen.segment(a.h, a.v, a.h, b.v < a.v ? a.v + 10 : a.v - 10);
    }
    if (grid.show_horizontal != 0) {
        pen.colour = grid.horizontal_color;
        // Column j spans one spacing, with column 0 centred on the picture's width. Its right edge
        // is the left edge of column j + 1, so only the first column draws a left edge as well.
        for (int32_t j = -m; j < m; ++j) {
            int32_t first_x1 = 0, first_x2 = 0, first_y = 0, last_x1 = 0, last_x2 = 0, last_y = 0;
            for (int32_t i = 0; i < depths; ++i) {
                const int32_t y = b.v - ((b.v - a.v) * i * s) / depth(i);
                const int32_t x1 = a.h + (half * (j * s + (width - s) / 2 - a.h)) / depth(i);
                const int32_t x2 = a.h + (half * (j * s + (width + s) / 2 - a.h)) / depth(i);
                pen.segment(x1, y, x2, y);
                if (i == 0) {
                    first_x1 = x1, first_x2 = x2, first_y = y;
                }
                last_x1 = x1, last_x2 = x2, last_y = y;
            }
            if (depths <= 0)
                continue;
            // A receding edge is straight on screen, so one segment from the farthest to the
            // nearest step is enough.
            pen.segment(last_x2, last_y, first_x2, first_y);
            if (j == -m)
                pen.segment(last_x1, last_y, first_x1, first_y);
        }
    }
    if (grid.show_vertical != 0) {
        pen.colour = grid.vertical_color;
        // The wall grows from point_b towards point_a's height and past it: downwards when point_b
        // is the higher one, otherwise upwards. At step 0, row k starts at b.v - k * s.
        const int32_t d = b.v < a.v ? -1 : 1;
        for (int32_t k = 0; std::abs(k) < m; k += d) {
            int32_t first_x = 0, last_x = 0;
            double first_ya = 0, first_yb = 0, last_ya = 0, last_yb = 0;
            for (int32_t i = 0; i < depths; ++i) {
                const int32_t x = a.h + (half * (b.h - a.h)) / depth(i);
                // The heights stay real numbers, while the column x is a whole pixel.
                const double ya = a.v - double(half) * (a.v - b.v + k * s) / depth(i);
                const double yb = a.v - double(half) * (a.v - b.v + (k + d) * s) / depth(i);
                pen.segment(x, ya, x, yb);
                if (i == 0) {
                    first_x = x, first_ya = ya, first_yb = yb;
                }
                last_x = x, last_ya = ya, last_yb = yb;
            }
            if (depths <= 0)
                continue;
            pen.segment(last_x, last_yb, first_x, first_yb);
            // Each row draws its far edge, which the next row shares; only row 0 adds the edge it
            // starts from.
            if (k == 0)
                pen.segment(last_x, last_ya, first_x, first_ya);
        }
    }
    pen.colour = line_colour;
}

} // namespace

// Draws over whatever the band already holds. The perspective grid may run past the picture's
// edges, while the plain grid is cut to the picture and draws nothing in a band wholly outside it.
void draw_grid_into_band(DocumentRecord* document, uint32_t* band, const OktRect& band_rect)
{
    GridPen pen(band, band_rect, document->transforms);
    if (grid_perspective_mode != 0) {
        draw_perspective_grid(pen, document);
        return;
    }
    const OktRect mapped = view_window_rect_to_picture_rect(document->transforms, band_rect);
    const OktRect picture{0, 0, document->height, document->width};
    OktRect area;
    if (OktSectRect(&mapped, &picture, &area))
        draw_plain_grid(pen, area);
}
