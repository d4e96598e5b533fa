/*
 * Fills a rectangle given in window coordinates in an off-screen map, cut to what the map covers,
 * and builds a solid triangle from shrinking one-pixel lines. The two routines share no state: one
 * writes through a map handle, the other through the current port and its pen.
 */
#include "palettes/palette_drawing.h"

#include <algorithm>

#include "platform/okt_pen.h"

void draw_tab_label(PixelMapHandle map, const OktRect& map_rect, const OktRect& rect, uint32_t color)
{
    const int16_t top = std::max(rect.top, map_rect.top), left = std::max(rect.left, map_rect.left);
    const int16_t bottom = std::min(rect.bottom, map_rect.bottom),
                  right = std::min(rect.right, map_rect.right);
    if (bottom <= top || right <= left)
        return;
    // The map's own pixels count from 0, so with map_rect.top 20 and a clipped top of 25 the fill
    // starts at map row 5.
    const OktRect inside{int16_t(top - map_rect.top), int16_t(left - map_rect.left),
                         int16_t(bottom - map_rect.top), int16_t(right - map_rect.left)};
    pixmap_fill_rect(map, &inside, color);
}

void draw_score_card_entry(const OktRect& rect, int16_t direction)
{
    // Each line starts one pixel further in at both ends than the one before.
    const bool vertical_lines = direction == kScoreCardLeft || direction == kScoreCardRight;
    const int32_t low = vertical_lines ? rect.top : rect.left;
    const int32_t high = vertical_lines ? rect.bottom : rect.right;
    int32_t across = 0, step = 0;
    switch (direction) {
    case kScoreCardLeft:
        across = rect.right - 1, step = -1;
        break;
    case kScoreCardRight:
        across = rect.left, step = 1;
        break;
    case kScoreCardUp:
        across = rect.bottom - 1, step = -1;
        break;
    case kScoreCardDown:
        across = rect.top, step = 1;
        break;
    default:
        return;
    }
    for (int32_t i = 0; low + i <= high - i; ++i, across += step) {
        if (vertical_lines) {
            OktMoveTo(int16_t(across), int16_t(low + i));
            OktLineTo(int16_t(across), int16_t(high - i));
        } else {
            OktMoveTo(int16_t(low + i), int16_t(across));
            OktLineTo(int16_t(high - i), int16_t(across));
        }
    }
}
