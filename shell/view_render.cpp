// shell/view_render.cpp: the render state, the band buffer and the band loop
// that copies each composited band into the document window.
#include "shell/view_render.h"
#include "materials/pattern_library.h"

#include <algorithm>

#include "layers/mask_records.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/dialog_pixmaps.h"
#include "shell/document_window.h"
#include "shell/frontview_services.h"
#include "shell/grid.h"
#include "shell/guides.h"
#include "shell/main_event_loop.h"
#include "shell/render_services.h"
#include "shell/toolbox.h"
#include "shell/view_render_internal.h"
#include "shell/window_overlays.h"

// Draws a document into its window in horizontal bands, because the shared pixel buffer may be
// smaller than the view. render_document_view settles the area and the optional passes, then for
// each band composes the picture, adds impasto lighting or tracing paper and the grid, and copies
// the result to the window. Overlays, guides and the clone marker follow once the bands are done.
// The buffer, its pixmap and the visible region are created on first use, kept in these globals
// and overwritten by later calls, so a render must not start inside another.
uint32_t* g_view_band_buffer = nullptr;
int32_t g_view_band_capacity = 0;
OktPixMap* g_view_band_pixmap = nullptr;
OktRegion* g_view_visible_rgn = nullptr;
CompositeRows g_composite_rows;
OktPoint g_floater_drag_offset;

// With 262144 pixels of capacity, an 800 x 600 area gets 327 rows, or 163 when shared. A 400 x 300
// area keeps all 300 rows even when shared, since 655 rows would fit and two copies need 600. The
// result is 0 when not even one row fits, and the width must not be 0.
int32_t view_band_height(int32_t width, int32_t height, int32_t capacity, bool shared)
{
    int32_t band = width * height <= capacity ? height : capacity / width;
    if (shared && (band != height || capacity / width <= 2 * height))
        band >>= 1;
    return band;
}

bool alloc_render_rows(int32_t width)
{
    if (g_composite_rows.block != nullptr && g_composite_rows.width >= width)
        return true;
    OktDisposePtr(g_composite_rows.block);
    // Cleared before the new allocation, so a failure leaves no pointer to the freed block.
    // Earlier row contents are not carried over.
    g_composite_rows = {};
    if (width <= 0)
        return false;
    // Four rows of four-byte pixels make 16 bytes per column, so a width of 480 takes 7680 bytes.
    auto* block = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(16) * width));
    if (block == nullptr)
        return false;
    g_composite_rows.block = block;
    g_composite_rows.width = width;
    return true;
}

namespace {

// The one-time band buffer: room made in the tile cache first.
bool ensure_band_buffer()
{
    if (g_view_band_buffer != nullptr)
        return true;
    if (!tile_cache_make_room(kViewBandRoomBytes))
        return false;
    auto* buffer = reinterpret_cast<uint32_t*>(OktNewPtr(4 * kViewBandCapacity));
    OktPixMap* pixmap = new_empty_pixmap32();
    // Both allocations must succeed. Otherwise whichever one was made is released and the globals
    // stay unset, so the next render tries again.
    if (buffer == nullptr || pixmap == nullptr) {
        OktDisposePtr(buffer);
        if (pixmap != nullptr)
            OktDisposePixMap(pixmap);
        return false;
    }
    g_view_band_buffer = buffer;
    g_view_band_capacity = kViewBandCapacity;
    g_view_band_pixmap = pixmap;
    return true;
}

bool ensure_visible_region()
{
    if (g_view_visible_rgn == nullptr)
        g_view_visible_rgn = OktNewRgn();
    return g_view_visible_rgn != nullptr;
}

// Tracing paper blends the clone source in when its mapping is the identity,
// it is another document of this one's size (any size for the brush-creator
// canvas) and not the current pattern.
bool tracing_paper_applies(const DocumentRecord* document)
{
    // Clone type 0 counts as the identity mapping, and type 1 does so while its first offset is
    // zero in both directions.
    const bool plain_clone = current_clone_type == 0 ||
                             (current_clone_type == 1 && clone_offsets[0].h == 0 && clone_offsets[0].v == 0);
    const DocumentRecord* source = clone_source_document();
    if (!plain_clone || tracing_paper_on == 0 || source == nullptr || source == document)
        return false;
    if (document->brush_creator_canvas == 0 &&
        (source->height != document->height || source->width != document->width))
        return false;
    return source != current_pattern_document();
}

// The current floater shows its layer mask as the current channel while the
// mask no longer fits the floater's bounds: only a whole redraw is right.
bool whole_view_needed(DocumentRecord* document)
{
    FloaterRecord* floater = document->current_floater;
    if (floater == nullptr)
        return false;
    auto* mask = applied_layer_mask(floater);
    if (mask == nullptr || !view_render::layer_mask_shown_as_channel(document, floater))
        return false;
    // Once the mask's bounds equal the floater's again, the caller's smaller rectangle is enough.
    return !(mask->GetBounds() == floater->bounds);
}

// The window rectangle to draw, or an empty one.
OktRect window_area(DocumentRecord* document, const OktRect* rect)
{
    // With the perspective grid in use, the requested rectangle is ignored and the whole window
    // rectangle is drawn.
    if (grid_shown != 0 && grid_perspective_mode != 0 && perspective_tool_active != 0)
        return document->window_rect;
    if (rect == nullptr)
        return document->visible_rect;
    const OktRect mapped = picture_rect_to_window_rect(*document, *rect);
    OktRect area;
    if (!OktSectRect(&mapped, &document->visible_rect, &area))
        return OktRect{};
    return area;
}

// Makes the document window current, clipped to the drawing area inside the
// rulers, and copies its visible region; an empty region without a window.
void prepare_window(DocumentRecord* document)
{
    // Emptied first, so a document without a window does not inherit the visible region of the
    // previous render.
    OktSetEmptyRgn(g_view_visible_rgn);
    OktWindowRecord* window = document->window;
    if (window == nullptr)
        return;
    OktSetPort(window);
    OktRect drawing = window->portRect;
    document_view_origin(document, &drawing);
    OktClipRect(&drawing);
    if (window->visRgn != nullptr)
        OktCopyRgn(window->visRgn, g_view_visible_rgn);
    else
        OktRectRgn(g_view_visible_rgn, &window->portRect);
}

// The 28-byte record sent with "New Output Preview".
struct OutputPreviewRecord {
    // Four reserved words take 16 bytes and three four-byte pointers take 12, which makes the 28
    // bytes. The order of the fields is the layout the plug-in receives, so it must not change.
    int32_t reserved[4] = {};
    OktPixMap* pixmap = nullptr;
    uint32_t* pixels = nullptr;
    OktRect* rect = nullptr;
};

void copy_band_to_window(DocumentRecord* document, const OktRect& band_rect, void* output_preview)
{
    // The buffer's first row is the band's top row, so the source rectangle starts at 0. A band
    // covering window rows 327 to 600 is read from buffer rows 0 to 273.
    OktRect relative{0, 0, int16_t(band_rect.bottom - band_rect.top),
                     int16_t(band_rect.right - band_rect.left)};
    // Sent before the copy to the window, with the live band pixels, so changes a plug-in makes to
    // them appear on screen.
    if (output_preview != nullptr) {
        OutputPreviewRecord record;
        record.pixmap = g_view_band_pixmap;
        record.pixels = g_view_band_buffer;
        record.rect = &relative;
        send_plugin_selector(output_preview, "New Output Preview", &record);
    }
    if (document->window == nullptr)
        return;
    OktCopyBits(g_view_band_pixmap, OktGetPortPixMap(document->window), &relative, &band_rect, kOktDitherCopy,
                nullptr);
    // The saved word is the SSE control register the program computes in.
    restore_fpu_control_word();
}

// Finishing a call: the overlays, the guides and the clone-source marker.
void finish_view(DocumentRecord* document, const OktRect& area, bool marker_erased, bool whole)
{
    // The area arrives in picture coordinates and is mapped to the window again here, while a
    // whole redraw covers the full window rectangle.
    draw_view_overlays(document, whole ? document->window_rect : window_area(document, &area));
    if (OktWindowRecord* window = document->window) {
        OktSetPort(window);
        // Widens the clip that prepare_window had narrowed to the area inside the rulers.
        OktClipRect(&window->portRect);
    }
    if (document->guides != nullptr && document->guides->shown != 0)
        draw_guides(document);
    if (marker_erased)
        draw_tracing_paper();
}

} // namespace

bool render_document_view(DocumentRecord* document, const OktRect* rect, OktRegion* pending)
{
    if (rect == nullptr)
        tile_grid_check(&document->color_plane);
    // The same call removes the marker and puts it back, so the paths out of this function must
    // make the second call whenever the first was made.
    const bool marker_erased = clone_marker_shown != 0 && clone_source_document() == document;
    if (marker_erased)
        draw_tracing_paper();
    void* output_preview = nullptr;
    if (output_preview_index != 0 && document->output_preview != 0)
        output_preview = nth_output_preview_plugin(output_preview_index, 0);
    const bool tracing = tracing_paper_applies(document);
    // Impasto gives way to tracing paper, as both need the second part of the band buffer.
    const bool impasto = !tracing && document->third_plane.valid != 0 &&
                         document->impasto_settings != nullptr && document->impasto_shown != 0;
    // Must come before picture_area is computed, so that the floater update and the overlays also
    // cover the whole picture.
    if (whole_view_needed(document))
        rect = nullptr;
    const OktRect picture_area = rect != nullptr ? *rect : OktRect{0, 0, document->height, document->width};
    // Plug-in floaters are brought up to date before any band reads them.
    rerender_plugin_floaters(document, picture_area, 0);

    const OktRect area = window_area(document, rect);
    if (OktEmptyRect(&area)) {
        finish_view(document, picture_area, marker_erased, rect == nullptr);
        return false;
    }
    const bool ready = ensure_band_buffer() && ensure_visible_region();
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    const int32_t band_rows =
        ready ? view_band_height(width, height, g_view_band_capacity, impasto || tracing) : 0;
    if (band_rows <= 0) {
        // Nothing is drawn, but the marker erased above must not stay erased.
        if (marker_erased)
            draw_tracing_paper();
        return false;
    }
    // The second buffer starts right after the first band's pixels. For 163 rows of 800 it begins
    // at pixel 130400 and has 131744 left, enough for another full band.
    uint32_t* second = g_view_band_buffer + band_rows * width;
    const int32_t second_pixels = g_view_band_capacity - band_rows * width;
    ViewTransforms unit_view;
    if (impasto)
        view_transform_set(&unit_view, FixedPoint{}, FixedPoint{}, 0x10000, view_render::kUnitRotation);
    pixmap32_attach(g_view_band_pixmap, int16_t(band_rows), int16_t(width), g_view_band_buffer);
    prepare_window(document);

    // Once set, the flag is passed through the remaining bands instead of ending the loop, so
    // their undrawn areas can still be added to the pending region.
    bool interrupted = false;
    for (int32_t top = area.top; top < area.bottom; top += band_rows) {
        // The last band may be shorter: with 600 rows in bands of 327, the second one has 273.
        const OktRect band_rect{int16_t(top), area.left,
                                int16_t(std::min<int32_t>(top + band_rows, area.bottom)), area.right};
        interrupted = compose_view_band(document, g_view_band_buffer, band_rect, document->transforms,
                                        interrupted, pending, document);
        if (impasto)
            interrupted = light_band_impasto(document, g_view_band_buffer, band_rect, second, second_pixels,
                                             unit_view, interrupted, pending);
        if (tracing) {
            // The clone source is drawn through this document's transforms, so its pixels line up
            // with the band they are blended into.
            interrupted = compose_view_band(document, second, band_rect, document->transforms, interrupted,
                                            pending, clone_source_document());
            blend_tracing_paper(g_view_band_buffer, second, (band_rect.bottom - band_rect.top) * width);
        }
        if (grid_shown != 0)
            draw_grid_into_band(document, g_view_band_buffer, band_rect);
        // An interrupted band is incomplete, so the window keeps its old pixels there.
        if (!interrupted)
            copy_band_to_window(document, band_rect, output_preview);
    }
    finish_view(document, picture_area, marker_erased, rect == nullptr);
    return interrupted;
}

uint32_t view_surround_colour(const DocumentRecord* document)
{
    if (document->window == nullptr)
        return 0x00FFFFFF;
    return OktColorToPixel32(document->window->rgbBkColor);
}

// Averages the two images four channels at a time. The mask drops the bit that each shift pushes
// into the neighbouring channel, and two halves add up to at most 254, so nothing carries over.
// 0xFF with 0x80 gives 127 + 64 = 191, and white on white gives 254.
void blend_tracing_paper(uint32_t* band, const uint32_t* clone, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        band[i] = ((band[i] >> 1) & 0x7F7F7F7Fu) + ((clone[i] >> 1) & 0x7F7F7F7Fu);
}

void draw_view_overlays(DocumentRecord* document, const OktRect& area)
{
    // This test comes before both overlay kinds, so it suppresses the shape outlines as well as
    // the window overlays.
    if (document->aux_record != nullptr && document->aux_record->words[2] == 0)
        return;
    draw_window_overlays(document, area);
    // The shape overlay shows while the shape selection tools, or the tools
    // that draw and reshape points, are current.
    if (shape_point_selection_active(0) || point_tool_current())
        draw_shape_outlines(document);
}
