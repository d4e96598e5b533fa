// Where a palette's window goes when it is made.
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"

namespace {

constexpr int16_t kPaletteGap = 4;

// How far the window's frame reaches beyond its content on each side.
struct FrameMargins {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

FrameMargins frame_margins(const OktWindowRecord* window)
{
    OktRect frame{};
    OktGetRegionBounds(window->strucRgn, &frame);
    const OktRect& content = window->contentRect;
    return {int16_t(content.top - frame.top), int16_t(content.left - frame.left),
            int16_t(frame.bottom - content.bottom), int16_t(frame.right - content.right)};
}

} // namespace

OktRect palette_window_rect(const PaletteRecord& palette)
{
    OktRect at{};
    if (!saved_palette_position(palette.palette_number, &at))
        at = {};
    return {at.top, at.left, int16_t(at.top + palette.height), int16_t(at.left + palette.width)};
}

void place_palettes_by_default()
{
    // Documents open at the desktop's top-left: the palettes keep to its
    // right and bottom edges, the Tools palette in the top-right corner, the
    // Brushes palette to its left, the Controls bar along the bottom.
    const PaletteRecord* tools = palette_by_number(1);
    for (PaletteRecord* palette : g_palette_window_table) {
        OktRect saved{};
        if (palette == nullptr || palette->window == nullptr ||
            saved_palette_position(palette->palette_number, &saved))
            continue;
        OktWindowRecord* window = palette->window;
        const FrameMargins m = frame_margins(window);
        const auto top = int16_t(OktGetMBarHeight() + m.top);
        const auto right = int16_t(all_screens_rect.right - m.right);
        const OktRect& content = window->contentRect;
        const auto width = int16_t(content.right - content.left),
                   height = int16_t(content.bottom - content.top);
        int16_t h = int16_t(right - width), v = top;
        switch (palette->palette_number) {
        case kControlsPaletteNumber:
            v = int16_t(all_screens_rect.bottom - m.bottom - height);
            break;
        case 1:
            break;
        case 2:
            if (tools != nullptr && tools->window != nullptr) {
                const OktRect& t = tools->window->contentRect;
                h = int16_t(t.left - frame_margins(tools->window).left - kPaletteGap - m.right - width);
            }
            break;
        default:
            h = int16_t((all_screens_rect.left + all_screens_rect.right - width) / 2);
            v = int16_t((all_screens_rect.top + all_screens_rect.bottom - height) / 2);
            break;
        }
        OktMoveWindow(window, h, v, false);
    }
}
