// The front document's marquee: retracing it, forgetting it, and the idle
// step's redraw.
#include "layers/selection_marquee.h"

#include "layers/marquee_services.h"
#include "layers/selection_marquee_bitmaps.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

// Keeps the front document's selection outline in step with its mask and animates it over the
// window. update_selection_marquee traces the mask into the document's segment list and sets
// marquee_bounds, clear_marquee undoes that state, and animate_marquee draws the outline through
// two shared bitmaps. While marquee_bitmap_current is 0, the next redraw of a visible selection
// rebuilds those bitmaps before drawing.
int16_t marquee_phase = 0;
uint32_t marquee_last_tick = 0;
uint8_t marquee_bitmap_current = 0;

namespace {

// The brush creator's chrome around its canvas, and the bands of the scroll
// bars and the rulers.
constexpr OktRect kBrushCreatorMargins{34, 380, 34, 9}; // top, left, bottom, right
constexpr int16_t kScrollBarBand = 15;
constexpr int16_t kRulerBand = 15;

// The part of the window's port that shows the picture.
OktRect marquee_clip(const DocumentRecord& document)
{
    // The margins and bands add up: a port of 600 rows by 800 columns with rulers and scroll bars
    // leaves rows 15 to 585 and columns 15 to 785. A small window can leave nothing, which
    // animate_marquee tests for.
    OktRect clip = document.window->portRect;
    if (document.brush_creator_canvas != 0) {
        clip.top = int16_t(clip.top + kBrushCreatorMargins.top);
        clip.left = int16_t(clip.left + kBrushCreatorMargins.left);
        clip.bottom = int16_t(clip.bottom - kBrushCreatorMargins.bottom);
        clip.right = int16_t(clip.right - kBrushCreatorMargins.right);
    }
    if (!document_window_full_screen()) {
        clip.bottom = int16_t(clip.bottom - kScrollBarBand);
        clip.right = int16_t(clip.right - kScrollBarBand);
    }
    if (document.ruler_settings != nullptr && document.ruler_settings->shown != 0) {
        clip.top = int16_t(clip.top + kRulerBand);
        clip.left = int16_t(clip.left + kRulerBand);
    }
    return clip;
}

} // namespace

void update_selection_marquee(const OktRect* rect)
{
    DocumentRecord* document = front_document();
    MarqueePools* pools = marquee_lists(document);
    if (pools == nullptr)
        return;
    clear_outline_list(document, &pools->marquee_outline);
    const OktRect canvas{0, 0, document->height, document->width};
    if (rect != nullptr) {
        // The whole outline was just dropped, so the old bounds are traced again along with the
        // new rectangle; tracing `rect` alone would lose the rest.
        if (OktEmptyRect(&document->marquee_bounds))
            document->marquee_bounds = *rect;
        else
            OktUnionRect(&document->marquee_bounds, rect, &document->marquee_bounds);
        // The traced bounds are not kept: the outline covers what the caller named.
        OktRect area;
        if (OktSectRect(&document->marquee_bounds, &canvas, &area))
            (void)build_marquee_outline(document, &document->color_plane, area, &pools->marquee_outline);
    } else {
        // Cleared first, so that a mask with nothing selected leaves the flag at 0.
        document->marquee_traced = 0;
        document->marquee_bounds =
            build_marquee_outline(document, &document->color_plane, canvas, &pools->marquee_outline);
    }
    if (!OktEmptyRect(&document->marquee_bounds)) {
        document->selection_from_paths = 0;
        document->marquee_traced = 1;
    }
}

void clear_marquee()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (document->window != nullptr &&
        (document->marquee_traced != 0 || document->selection_from_paths != 0)) {
        OktRect shown = picture_rect_to_window_clip(*document, &document->marquee_bounds);
        if (!OktEmptyRect(&shown)) {
            // Grown by a pixel on each side, since the outline's right and bottom edges fall just
            // past the rectangle.
            OktInsetRect(&shown, -1, -1);
            OktSetPort(document->window);
            OktInvalRect(&shown);
        }
    }
    // Must come before the bounds are emptied and the paths cleared, as it is given the bounds and
    // renders the paths.
    render_paths_into_selection(document, &document->marquee_bounds, 0);
    document->selection_from_paths = 0;
    document->marquee_traced = 0;
    document->rect_selection = 0;
    document->marquee_bounds = OktRect{};
    clear_paths(document);
    update_menus();
}

void mark_marquee_erased()
{
    marquee_bitmap_current = 0;
}

void animate_marquee(int16_t step)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const uint32_t now = OktTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 1 is 3 ticks,
    // still too soon.
    if (marquee_last_tick != 0 && now - marquee_last_tick < kMarqueeRedrawTicks)
        return;
    marquee_last_tick = now;
    // Without a window there is nothing to draw into (and no port to clip).
    OktWindowRecord* window = document->window;
    if (window != nullptr) {
        OktSetPort(window);
        const OktRect clip = marquee_clip(*document);
        OktClipRect(&clip);
        if (document->has_selection != 0 && document->marquee_visible != 0 && !OktEmptyRect(&clip)) {
            bool ready = marquee_bitmap_current != 0;
            if (!ready) {
                // A rebuilt bitmap is drawn afresh at the current phase.
                ready = render_marquee_bitmaps(clip);
                // Moving the stripes only flips pixels already on screen, so a new bitmap has to
                // be painted in full; 0 also keeps the phase where it is.
                step = 0;
            }
            if (ready)
                draw_marquee_bands(marquee_band_bitmap(), marquee_outline_bitmap(), OktGetPortPixMap(window),
                                   clip, step);
        }
        OktClipRect(&kOktWideOpenRect);
    }
    // Advanced after drawing, because the step pattern at phase p turns the stripes of phase p
    // into those of p + 1. The mask takes 7 on to 0.
    if (step != 0)
        marquee_phase = int16_t((marquee_phase + 1) & 7);
}
