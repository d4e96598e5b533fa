// shell/brush_cursor_overlay.cpp: the brush outline drawn in XOR over the
// front document window while the brush tool is current.
//
// The outline is the current dab at the view's zoom (the brush's outline
// image), turned into its edge pixels when it is large enough to show one.
// XOR makes the erase a second draw at the remembered point; a redraw of
// the window paints over the outline, so it forgets it instead.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/brush_tool.h"
#include "brush/build_state.h"
#include "brush/buildstate_services.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "media/watercolor_layer.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "shell/cursor_feedback.h"
#include "shell/cursor_feedback_internal.h"
#include "shell/cursor_services.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

int16_t brush_cursor_overlay = 0;

namespace {

constexpr uint32_t kOutlineBlack = 0x00000000;
constexpr uint32_t kOutlineWhite = 0x00FFFFFF;
constexpr int16_t kOutlineMinSide = 6;
// The mask byte outside the dab. Any cover counts as inside: the soft
// profiles fall below half cover well within the radius, and an outline
// drawn at half cover would show a brush much smaller than the one painted.
constexpr uint8_t kOutsideMask = 255;

struct OverlayState {
    // The outline's black pixels as a region, so that the XOR touches only
    // them; placed where the outline was last drawn.
    OktRegion* region = nullptr;
    PixelMapHandle region_map = nullptr; // the map it was made from
    OktPoint region_at{};                // its top-left corner (window-local)
    bool offset_valid = false;
    OktFixed offset_h = 0, offset_v = 0; // for oriented dab types
    OktFixed last_h = 0, last_v = 0;     // 16.16 window point drawn at
};

OverlayState& overlay()
{
    static OverlayState state;
    return state;
}

bool oriented_dab(int32_t dab_type)
{
    return dab_type == kDabPaletteKnife || dab_type == kDabLiquidInkPaletteKnife ||
           dab_type == kDabWaterColorPaletteKnife;
}

// Fills `inside` with whether each pixel of the row lies inside the dab
// (any cover); a row outside the preview is all outside.
void inside_row(const uint32_t* row, int32_t width, uint8_t* inside)
{
    if (row == nullptr) {
        std::fill(inside, inside + width, uint8_t(0));
        return;
    }
    for (int32_t x = 0; x < width; ++x)
        inside[x] = (row[x] >> 24) != kOutsideMask ? 1 : 0;
}

// The region of the outline's black pixels, top-left at (0, 0); null when
// it cannot be had (then the whole outline is copied).
OktRegion* outline_region(OverlayState& state, const PixelMapView& view, int16_t width, int16_t height)
{
    if (state.region != nullptr && state.region_map == brush_outline_image.map)
        return state.region;
    if (state.region == nullptr && (state.region = OktNewRgn()) == nullptr)
        return nullptr;
    OktRegion* run = OktNewRgn();
    if (run == nullptr)
        return nullptr;
    OktSetEmptyRgn(state.region);
    for (int16_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(view.base) +
                                                            size_t(y) * size_t(view.rowBytes));
        for (int16_t x = 0; x < width;) {
            if ((row[x] & 0x00FFFFFF) == kOutlineWhite) {
                ++x;
                continue;
            }
            int16_t end = x;
            while (end < width && (row[end] & 0x00FFFFFF) != kOutlineWhite)
                ++end;
            OktSetRectRgn(run, x, y, end, int16_t(y + 1));
            OktUnionRgn(state.region, run, state.region);
            x = end;
        }
    }
    OktDisposeRgn(run);
    state.region_map = brush_outline_image.map;
    state.region_at = OktPoint{};
    return state.region;
}

// XORs the outline centred on the 16.16 window point into the front window,
// clipped to its image area.
void xor_outline(OktFixed h, OktFixed v)
{
    const PixelMapHandle map = brush_outline_image.map;
    DocumentRecord* document = front_document();
    OktWindowRecord* window = front_document_window();
    if (map == nullptr || document == nullptr || window == nullptr)
        return;
    OktRect bounds{};
    pixmap_get_bounds(map, &bounds);
    const int16_t height = int16_t(bounds.bottom - bounds.top), width = int16_t(bounds.right - bounds.left);
    const int16_t left = int16_t(((h + 0x8000) >> 16) - width / 2);
    const int16_t top = int16_t(((v + 0x8000) >> 16) - height / 2);
    const OktRect destination{top, left, int16_t(top + height), int16_t(left + width)};
    OktPixMap* source = pixmap_port_map(map);
    if (source == nullptr)
        return;
    PixelMapView view;
    pixmap_view(map, &view);
    OverlayState& state = overlay();
    OktRegion* region = view.base != nullptr ? outline_region(state, view, width, height) : nullptr;
    if (region != nullptr) {
        OktOffsetRgn(region, int16_t(left - state.region_at.h), int16_t(top - state.region_at.v));
        state.region_at = OktPoint{top, left};
    }
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    OktRect area{};
    document_view_origin(document, &area);
    OktClipRect(&area);
    const OktRect whole{0, 0, height, width};
    OktCopyBits(source, OktGetPortPixMap(window), &whole, &destination, kOktSrcXor, region);
    OktClipRect(&window->portRect);
    OktSetPort(saved);
    pixmap_port_map_free(source, nullptr);
}

bool outline_exists()
{
    return brush_outline_image.map != nullptr && brush_outline_image.valid != 0;
}

bool target_is_dry_water_colour()
{
    const FloaterRecord* layer = painted_target_layer();
    return layer != nullptr && layer->type == kFloaterWaterColor && !watercolor_layer_is_wet(layer);
}

} // namespace

void outline_dab_preview(uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Three rows of inside flags, taken before each row is overwritten.
    std::vector<uint8_t> flags(size_t(width) * 3);
    uint8_t* above = flags.data();
    uint8_t* here = above + width;
    uint8_t* below = here + width;
    inside_row(nullptr, width, above);
    inside_row(pixels, width, here);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(row_pixels);
        inside_row(y + 1 < height ? row + row_pixels : nullptr, width, below);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t c = here[x];
            const uint8_t left = x > 0 ? here[x - 1] : 0;
            const uint8_t right = x + 1 < width ? here[x + 1] : 0;
            const bool edge = (c ^ left) | (c ^ right) | (c ^ above[x]) | (c ^ below[x]);
            row[x] = edge ? kOutlineBlack : kOutlineWhite;
        }
        uint8_t* spare = above;
        above = here;
        here = below;
        below = spare;
    }
}

void build_brush_cursor_outline()
{
    OverlayState& state = overlay();
    state.offset_valid = false;
    state.region_map = nullptr;
    render_cursor_dab_image(&brush_outline_image);
    const PixelMapHandle map = brush_outline_image.map;
    if (!outline_exists() || current_variant.dab_type == kDabStaticBristle)
        return;
    PixelMapView view;
    pixmap_view(map, &view);
    OktRect bounds{};
    pixmap_get_bounds(map, &bounds);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (view.base == nullptr || (width <= kOutlineMinSide && height <= kOutlineMinSide))
        return;
    outline_dab_preview(static_cast<uint32_t*>(view.base), width, height, view.rowBytes / 4);
}

bool draw_brush_cursor_overlay(OktPoint point, bool hide)
{
    if (front_document() == nullptr || front_document_window() == nullptr || target_is_dry_water_colour())
        return false;
    OverlayState& state = overlay();
    if (!outline_exists()) {
        // The old outline goes while its pixels are still the ones drawn.
        erase_brush_cursor_overlay();
        build_brush_cursor_outline();
    }
    OktFixed h = OktFixed(point.h) << 16, v = OktFixed(point.v) << 16;
    if (oriented_dab(current_variant.dab_type)) {
        if (!state.offset_valid) {
            OktRect bounds{};
            pixmap_get_bounds(brush_outline_image.map, &bounds);
            const double turn = 2.0 * double(current_variant.base_angle);
            state.offset_h =
                OktFixed(std::lround((bounds.right - bounds.left) * 0.5 * std::cos(turn) * 65536.0));
            state.offset_v =
                OktFixed(std::lround((bounds.bottom - bounds.top) * 0.5 * std::sin(turn) * 65536.0));
            state.offset_valid = true;
        }
        h += state.offset_h;
        v += state.offset_v;
    }
    if (brush_cursor_overlay != 0 && !hide && state.last_h == h && state.last_v == v)
        return true;
    erase_brush_cursor_overlay();
    if (!hide && outline_exists()) {
        xor_outline(h, v);
        state.last_h = h;
        state.last_v = v;
        brush_cursor_overlay = 1;
    }
    return true;
}

void erase_brush_cursor_overlay()
{
    if (brush_cursor_overlay == 0)
        return;
    OverlayState& state = overlay();
    xor_outline(state.last_h, state.last_v);
    brush_cursor_overlay = 0;
}

bool brush_cursor_overlay_shown()
{
    return brush_cursor_overlay != 0;
}

void forget_brush_cursor_overlay()
{
    brush_cursor_overlay = 0;
}

void invalidate_tool_cursor_geometry(DocumentRecord*)
{
    erase_brush_cursor_overlay();
    invalidate_brush_outline();
}

void clear_brush_cursor_if_brush_tool()
{
    if (current_tool != kToolBrush)
        return;
    erase_stroke_marker();
    erase_brush_cursor_overlay();
}
