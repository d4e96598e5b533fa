// The clipboard's state, the scrap calls and Copy.
#include "fileio/clipboard.h"

#include <algorithm>
#include <cstring>

#include "fileio/clipboard_internal.h"
#include "layers/floater_lifecycle.h"
#include "layers/operation_scope.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_scrap.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/row_blenders.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/frame_window.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

using namespace clipboard_detail;

// Keeps one layer as the program's clipboard and matches it against the system scrap. copy_command
// picks the source, empties both clipboards, then builds the new layer either pixel by pixel from
// the selected area or as a duplicate of the whole layer. Functions here that change the scrap
// store its new change count in last_scrap_count afterwards, so check_scrap_changed imports only
// after somebody else's change. The text functions go straight to the scrap and leave
// clipboard_picture alone. The helpers at the end blend the layer over paper, which needs a
// LayerBlender alive around the row calls.
FloaterRecord* clipboard_picture = nullptr;
uint8_t clipboard_is_newer = 0;
// Nothing seen at start: the first check takes what the clipboard holds.
int16_t last_scrap_count = -1;
uint8_t exporting_clipboard = 0;
uint8_t paste_in_place = 0;

namespace {

constexpr uint32_t kScrapText = OktFourCC("TEXT");
constexpr int32_t kScrapTooManyFiles = -42;

// Resets the pointer after freeing, because the menus and Paste test it for null to learn whether
// there is a layer.
void free_clipboard_picture()
{
    if (clipboard_picture == nullptr)
        return;
    (void)free_floater(clipboard_picture);
    clipboard_picture = nullptr;
}

// What one Copy of a selection reads: the source (canvas or floater), the
// rectangle in the source's coordinates and in the canvas's.
struct CopyArea {
    // document supplies the selection mask, resolution and paths even when source is a floater.
    // All pointers are borrowed for the length of one Copy.
    DocumentRecord* document;
    FloaterRecord* source;
    OktRect local;  // the source's coordinates
    OktRect canvas; // the document's coordinates
    bool plain_rect;
    bool from_canvas() const { return source == document; }
    int16_t width() const { return int16_t(local.right - local.left); }
};

// The canvas selection bytes under one row of the area (top bytes of the
// canvas pixels; outside the canvas nothing is selected).
void read_selection_row(const CopyArea& a, int16_t y, uint32_t* out)
{
    // The result of the read below is ignored, so this prefill is what stands for pixels the grid
    // does not deliver.
    std::fill_n(out, a.width(), kTransparent);
    (void)tile_grid_get_row(&a.document->color_plane, int16_t(a.canvas.top + y), a.canvas.left, a.width(),
                            out);
}

bool copy_colour(const CopyArea& a, FloaterRecord* copy, uint32_t* row, uint32_t* mask)
{
    // A canvas source needs no extra mask, since the top bytes of its own pixels already are the
    // selection bytes.
    const bool masked = !a.plain_rect && !a.from_canvas();
    for (int16_t y = 0; y < int16_t(a.local.bottom - a.local.top); ++y) {
        if (!tile_grid_get_row(&a.source->color_plane, int16_t(a.local.top + y), a.local.left, a.width(),
                               row))
            return false;
        if (masked) {
            // The higher of the two transparencies wins: a layer pixel with top byte 0x40 becomes
            // 0xFF where the selection byte is 0xFF, but stays 0x40 where it is 0x10. The colour
            // bits are untouched.
            read_selection_row(a, y, mask);
            for (int16_t x = 0; x < a.width(); ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | std::max(row[x] & kTransparent, mask[x] & kTransparent);
        }
        if (!tile_grid_put_row(&copy->color_plane, y, 0, a.width(), row))
            return false;
    }
    return true;
}

// One of the other planes, outside a plain rectangle mixed toward the plane's
// fill by the selection byte: depth values by d' = (d(0xFFFF - 257s) + 257sf
// + 0x8000) >> 16, any other value replaced where nothing is selected.
void copy_plane(const CopyArea& a, const TileGrid* from, TileGrid* to, bool depth, uint32_t* row,
                uint32_t* mask, bool masked)
{
    // The fill is the value the plane has where nothing was put, so unselected places in the copy
    // look unpainted.
    const uint32_t f = from->fill;
    for (int16_t y = 0; y < int16_t(a.local.bottom - a.local.top); ++y) {
        (void)tile_grid_get_row(const_cast<TileGrid*>(from), int16_t(a.local.top + y), a.local.left,
                                a.width(), row);
        if (masked) {
            read_selection_row(a, y, mask);
            for (int16_t x = 0; x < a.width(); ++x) {
                // Here 0 means fully selected and 255 not selected. With d = 1000 and f = 0, s = 0
                // gives 1000, s = 128 gives 32671768 >> 16 = 498, and s = 255 gives 0. The 64-bit
                // product is needed because d times 65535 can pass 32 bits.
                const uint32_t s = mask[x] >> 24;
                if (depth)
                    row[x] = uint32_t(
                        (uint64_t(row[x]) * (0xFFFFu - 257u * s) + 257u * s * uint64_t(f) + 0x8000u) >> 16);
                else if (s == 255)
                    row[x] = f;
            }
        }
        (void)tile_grid_put_row(to, y, 0, a.width(), row);
    }
}

void copy_other_planes(const CopyArea& a, FloaterRecord* copy, uint32_t* row, uint32_t* mask)
{
    FloaterRecord* s = a.source;
    // Unlike in copy_colour, the mask counts for a canvas source too: the selection sits in the
    // colour plane's top bytes, not in these planes.
    const bool masked = !a.plain_rect;
    const int16_t w = a.width(), h = int16_t(a.local.bottom - a.local.top);
    if (s->third_plane.valid) {
        const bool depth = s->third_plane.element_type == kDepthElementType;
        const bool made = depth ? impasto_depth_plane_init(copy)
                                : tile_grid_init_like(&copy->third_plane, copy, w, h, &s->third_plane);
        // A plane that could not be made is left out without an alert, and the copy goes on
        // without it.
        if (made && copy->third_plane.valid)
            copy_plane(a, &s->third_plane, &copy->third_plane, depth, row, mask, masked);
    }
    // A liquid-ink source's mask plane goes over as it is.
    struct Plane {
        TileGrid* from;
        TileGrid* to;
        bool masked;
    };
    const Plane others[] = {{&s->second_plane, &copy->second_plane, masked && s->type != kFloaterLiquidInk},
                            {&s->fourth_plane, &copy->fourth_plane, masked}};
    for (const Plane& p : others) {
        if (p.from->valid && tile_grid_init_like(p.to, copy, w, h, p.from))
            copy_plane(a, p.from, p.to, false, row, mask, p.masked);
    }
}

// Gives the copy its place and blending attributes. The canvas has no layer attributes worth
// keeping, so its copy gets neutral ones: full opacity, method 0, and a mask in use and not
// inverted, because the selection now lies in the copy's top bytes.
void set_copy_fields(const CopyArea& a, FloaterRecord* copy)
{
    FloaterRecord* s = a.source;
    const bool canvas = a.from_canvas();
    copy->type = s->type;
    // The canvas rectangle, not the local one, so that the copy remembers where it lay in the
    // document for pasting in place.
    copy->bounds = a.canvas;
    copy->h = a.canvas.left;
    copy->v = a.canvas.top;
    copy->mask_in_use = canvas ? 1 : s->mask_in_use;
    copy->mask_inverted = canvas ? 0 : s->mask_inverted;
    copy->depth_method = canvas ? (s->third_plane.valid ? kDepthAdd : kDepthNone) : s->depth_method;
    copy->resolution = a.document->resolution;
    std::copy(std::begin(a.document->unit_codes), std::end(a.document->unit_codes), copy->unit_codes);
    copy->painted_mask = s->painted_mask;
    copy->marquee_traced = a.plain_rect ? 0 : s->marquee_traced;
    copy->opacity = canvas ? 0xFFFF : s->opacity;
    copy->composite_method = canvas ? 0 : s->composite_method;
    if (a.plain_rect)
        return;
    copy_selection_paths(&a.document->paths, &copy->paths);
    // The paths are in document coordinates, so they move by minus the area's corner to start at
    // the copy's own corner. The factor 0x10000 makes 16.16 fixed point: left 35 becomes -2293760.
    FixedPoint offset;
    offset.Set(-int32_t(a.canvas.left) * 0x10000, -int32_t(a.canvas.top) * 0x10000);
    apply_path_transforms(&copy->paths, offset);
}

// Steps 4 to 7: the selected pixels of an image-like source into a new layer.
FloaterRecord* copy_selection(const CopyArea& a)
{
    // One allocation serves both buffers: the first width pixels are the colour row, the next
    // width the mask row.
    RowBuffer<uint32_t> rows(2 * int32_t(a.width()));
    if (!rows) {
        (void)alert_message(kAlertClipboardOutOfMemory);
        return nullptr;
    }
    // No water-colour or liquid-ink layer can be made for the copy yet.
    FloaterRecord* copy =
        a.source->type == kFloaterImage
            ? layer_new_image(int16_t(a.local.bottom - a.local.top), a.width(), kTransparent)
            : nullptr;
    if (copy == nullptr) {
        (void)alert_message(kAlertClipboardLayerNotMade);
        return nullptr;
    }
    // The copy belongs to this function until it is returned, so a failed row must free it.
    if (!copy_colour(a, copy, rows.get(), rows.get() + a.width())) {
        (void)free_floater(copy);
        (void)alert_message(kAlertClipboardOutOfMemory);
        return nullptr;
    }
    copy_other_planes(a, copy, rows.get(), rows.get() + a.width());
    set_copy_fields(a, copy);
    return copy;
}

FloaterRecord* copy_whole_layer(FloaterRecord* source)
{
    FloaterRecord* copy = duplicate_floater(source, nullptr);
    // A null result after the user's own abort is not an error and gets no alert.
    if (copy == nullptr && !user_abort_requested())
        (void)alert_message(kAlertClipboardOutOfMemory);
    return copy;
}

} // namespace

// Returns true only when a new layer is in clipboard_picture. cut_command relies on this before it
// removes anything, and it pauses recording so that the token recorded here does not appear beside
// its own.
bool copy_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
    const bool selection = doc_has_selection(document, nullptr);
    FloaterRecord* current = document->current_floater;
    FloaterRecord* source = selection ? (on_floater && current != nullptr ? current : document) : current;
    // Leaving here, before the scrap is emptied, keeps the old clipboard when there is nothing to
    // copy.
    if (source == nullptr)
        return false;
    zero_scrap();
    // The old layer goes before the new one is built, so the two are not held in memory together.
    // Any failure after this point leaves the clipboard empty.
    free_clipboard_picture();
    FloaterRecord* copy = nullptr;
    // A selection on another kind of layer, such as a shape, cannot be cut out by pixels, so that
    // layer is copied whole.
    if (selection && pixel_layer_kind(source)) {
        CopyArea a{document,
                   source,
                   source == document ? document->operation_rect : source->operation_rect,
                   {},
                   rect_only != 0};
        // A floater at h 30, v 20 with a local rectangle at left 5, top 10 gives a canvas
        // rectangle at left 35, top 30.
        a.canvas = a.local;
        OktOffsetRect(&a.canvas, source->h, source->v);
        if (OktEmptyRect(&a.local))
            return false;
        copy = copy_selection(a);
    } else {
        copy = copy_whole_layer(source);
    }
    if (copy == nullptr)
        return false;
    clipboard_picture = copy;
    clipboard_is_newer = 1;
    // Taken after zero_scrap, so that this program's own emptying is not mistaken for a change by
    // another one.
    last_scrap_count = OktInfoScrap()->change_count;
    record_token(kTokenCopy);
    return true;
}

// The layer stays owned by the clipboard. The pointer goes stale at the next Copy or clear.
FloaterRecord* copied_floater()
{
    return clipboard_picture;
}

bool clipboard_has_contents()
{
    return clipboard_picture != nullptr;
}

bool clipboard_holds_picture()
{
    return clipboard_picture != nullptr;
}

void zero_scrap()
{
    if (OktZeroScrap() == kScrapTooManyFiles)
        (void)alert_message(kAlertScrapNotEmptied);
}

void clear_clipboard()
{
    zero_scrap();
    // Read after the emptying, which may itself change the count.
    last_scrap_count = OktInfoScrap()->change_count;
    clipboard_is_newer = 0;
    free_clipboard_picture();
}

void check_scrap_changed()
{
    const int16_t count = OktInfoScrap()->change_count;
    if (count == last_scrap_count)
        return;
    import_clipboard();
    // Read again rather than reusing count, so a change made during the import is not taken for a
    // new one. It is stored whatever the import did, so one change is tried once.
    last_scrap_count = OktInfoScrap()->change_count;
}

int32_t scrap_has_text()
{
    int32_t offset = 0;
    const int32_t size = OktGetScrap(nullptr, kScrapText, &offset);
    // Zero and negative results both mean no text to the caller.
    return size > 0 ? size : 0;
}

// The caller owns the returned handle and must dispose of it.
OktHandle get_scrap_text()
{
    int32_t offset = 0;
    const int32_t size = OktGetScrap(nullptr, kScrapText, &offset);
    // INT32_MAX is refused because the room for the terminating zero, size + 1, would overflow.
    if (size <= 0 || size == INT32_MAX)
        return nullptr;
    (void)tile_cache_make_room(size + 1);
    OktHandle text = OktNewHandle(0);
    if (text == nullptr)
        return nullptr;
    const int32_t got = OktGetScrap(text, kScrapText, &offset);
    // Resizes to the bytes really delivered plus the zero: 5 bytes give a 6-byte handle with the
    // zero at index 5. A failed read is clamped to 0 first, so the size stays positive until the
    // check below disposes of the handle.
    OktSetHandleSize(text, (got > 0 ? got : 0) + 1);
    if (got <= 0 || OktMemError() != kOktNoErr) {
        OktDisposeHandle(text);
        return nullptr;
    }
    (*text)[got] = '\0';
    return text;
}

void set_scrap_text(const char* text)
{
    if (exporting_clipboard || text == nullptr)
        return;
    // The previous setting is saved, not assumed, since alerts may already be silent when this is
    // called.
    const uint8_t silenced = g_alertsSilent;
    if (app_activation_in_progress != 0)
        g_alertsSilent = 1;
    (void)OktZeroScrap();
    (void)OktPutScrap(int32_t(std::strlen(text)), kScrapText, text);
    (void)OktUnloadScrap();
    g_alertsSilent = silenced;
    // Without this the next check_scrap_changed would try to import the program's own text.
    last_scrap_count = OktInfoScrap()->change_count;
}

namespace clipboard_detail {

uint32_t new_paper_pixel()
{
    // Clearing the top byte makes the pixel opaque, as 0xFF there means transparent.
    return new_document_settings().paper_color & 0x00FFFFFFu;
}

void show_watch_cursor()
{
    // If the cursor cannot be found, the present one stays.
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

void show_arrow_cursor()
{
    if (const OktCursor* arrow = OktGetCursor(kOktArrowCursor))
        OktSetCursor(arrow);
}

void show_change(DocumentRecord* document)
{
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    redraw_document_fully(document);
}

bool pixel_layer_kind(const FloaterRecord* floater)
{
    return floater->type == kFloaterImage || floater->type == kFloaterWaterColor ||
           floater->type == kFloaterLiquidInk;
}

void blend_over_paper(FloaterRecord* layer, int16_t y, int16_t width, uint32_t paper, uint32_t* out,
                      uint32_t* scratch, bool keep_top)
{
    // A row that cannot be read counts as transparent and so shows plain paper.
    if (!tile_grid_get_row(&layer->color_plane, y, 0, width, scratch))
        std::fill_n(scratch, width, kTransparent);
    // The blender works in place on out, so the paper must be there first.
    std::fill_n(out, width, paper);
    g_row_blender(out, scratch, width);
    // scratch still holds the layer's row after blending, and its top bytes are taken from there.
    // out and scratch must therefore be separate rows.
    if (keep_top) {
        for (int16_t x = 0; x < width; ++x)
            out[x] = (out[x] & 0x00FFFFFFu) | (scratch[x] & kTransparent);
    } else {
        for (int16_t x = 0; x < width; ++x)
            out[x] &= 0x00FFFFFFu;
    }
}

LayerBlender::LayerBlender(FloaterRecord* layer)
    : layer_(layer), outline_(layer->show_mask), method_(layer->composite_method)
{
    layer->show_mask = 0;
    if (layer->type == kFloaterWaterColor)
        layer->composite_method = 1;
    // Must follow the two changes above, as the blender is chosen from the layer's fields.
    select_row_blender(layer);
}

// Puts back the two layer fields but selects no blender again. The layer must outlive this object.
LayerBlender::~LayerBlender()
{
    layer_->show_mask = outline_;
    layer_->composite_method = method_;
}

} // namespace clipboard_detail
