// fileio/printing_placement.cpp: the picture's scale and place on the page.
#include <algorithm>
#include <cmath>

#include "fileio/printing.h"
#include "fileio/printing_internal.h"

namespace {

// Room kept for the marks of the separations, in printer pixels.
int32_t marks_room(int16_t resolution)
{
    // At 300 pixels an inch this is 180.
    return print_round(0.6 * resolution);
}

} // namespace

PrintPlacement place_picture(const PrintPage& page, int32_t width, int32_t height, double resolution,
                             int16_t mode, bool fit)
{
    PrintPlacement p;
    const int32_t page_w = page.page.right - page.page.left;
    const int32_t page_h = page.page.bottom - page.page.top;
    const double hres = std::max<int16_t>(1, page.horizontal_resolution);
    const double vres = std::max<int16_t>(1, page.vertical_resolution);
    const double w_in = page_w / hres, h_in = page_h / vres;
    const double W = std::max<int32_t>(1, width), H = std::max<int32_t>(1, height);
    // For separations the fit leaves 1.5 inches of the width and 2 inches of the height for marks:
    // a page of 8 x 10 inches gives the picture at most 6.5 x 8. Otherwise it takes 99.5 percent
    // of the tighter side.
    if (fit)
        p.s = mode == 3 ? std::min((w_in - 1.5) / W, (h_in - 2.0) / H) : 0.995 * std::min(w_in / W, h_in / H);
    else
        p.s = 1.0 / (resolution > 0 ? resolution : 72.0);
    p.sx = p.s * hres;
    p.sy = p.s * vres;
    p.pw = print_round(W * p.sx);
    p.ph = print_round(H * p.sy);
    p.x0 = (page_w - p.pw) / 2;
    p.y0 = (page_h - p.ph) / 2;
    if (mode == 3) {
        p.x0 = std::max(p.x0, marks_room(page.horizontal_resolution));
        const int32_t inch = print_round(vres);
        // The inch below the picture holds the plate bar and its marks, so the picture moves up if
        // it must.
        if (p.y0 + p.ph + inch > page.page.bottom)
            p.y0 = page.page.bottom - inch - p.ph;
    } else {
        // Overflow is settled bottom first and top last, so a picture taller than the page shows
        // its top. A width of 3000 on a page of 2400 centres at -300 and is moved to page.left +
        // 1.
        if (p.x0 <= 0)
            p.x0 = page.page.left + 1;
        if (p.y0 + p.ph > page.page.bottom)
            p.y0 = page.page.bottom - p.ph;
        if (p.y0 <= 0)
            p.y0 = page.page.top + 1;
    }
    return p;
}

int16_t check_print_fit(const PrintPage& page, const PrintPlacement& p, int16_t mode)
{
    const auto inside = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return left >= page.page.left && top >= page.page.top && right <= page.page.right &&
               bottom <= page.page.bottom;
    };
    const bool picture = inside(p.x0, p.y0, p.x0 + p.pw, p.y0 + p.ph);
    if (mode == 3) {
        const int32_t room_h = marks_room(page.horizontal_resolution);
        const int32_t room_v = marks_room(page.vertical_resolution);
        // Only the room above and to the right is tested, because place_picture has already kept
        // the left margin and the inch below.
        if (inside(p.x0, p.y0 - room_v, p.x0 + p.pw + room_h, p.y0 + p.ph))
            return 0;
        return picture ? 1 : 2;
    }
    return picture ? 0 : 2;
}
