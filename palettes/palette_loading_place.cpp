// Where a palette's window goes when it is made.
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup_services.h"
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

OktRect palette_window_rect(const PaletteRecord& palette, bool* saved)
{
    OktRect at{};
    *saved = saved_palette_position(palette.palette_number, &at);
    if (!*saved)
        at = {};
    return {at.top, at.left, int16_t(at.top + palette.height), int16_t(at.left + palette.width)};
}

void place_palette_by_default(const PaletteRecord& palette)
{
    OktWindowRecord* window = palette.window;
    const FrameMargins m = frame_margins(window);
    const auto bar_top = int16_t(OktGetMBarHeight() + m.top);
    // Every palette frame is alike, so the Controls bar's frame below the
    // menu bar is as high as this one's margins and the bar make it.
    const auto below_bar = int16_t(bar_top + kControlsBarHeight + m.bottom + kPaletteGap + m.top);
    const auto left = int16_t(all_screens_rect.left + m.left);
    int16_t h = left, v = below_bar;
    switch (palette.palette_number) {
    case kControlsPaletteNumber:
        v = bar_top;
        break;
    case 1:
        break;
    case 2:
        h = int16_t(all_screens_rect.right - m.right - palette.width);
        break;
    default:
        h = int16_t((all_screens_rect.left + all_screens_rect.right - palette.width) / 2);
        break;
    }
    OktMoveWindow(window, h, v, false);
}
