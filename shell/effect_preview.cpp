// shell/effect_preview.cpp: the preview's pixel maps, the window onto the
// source, loading the source, composing the effect's result and drawing it.
#include "shell/effect_preview.h"

#include <algorithm>

#include "color/color_palette_controls.h"
#include "layers/channel_list.h"
#include "layers/compositor_variants.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "platform/okt_colors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/dialog_pixmaps.h"
#include "shell/dialog_placement.h"
#include "shell/effect_preview_internal.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/render_services.h"

namespace {

// A non-null `layer` marks an open preview, and both pixel maps then exist. The routines below
// test `layer` alone before they touch the maps.
EffectPreviewState g_effect_preview;

constexpr OktRGBColor kPreviewBlack{0, 0, 0};
constexpr OktRGBColor kPreviewWhite{0xFFFF, 0xFFFF, 0xFFFF};
// Components are 16 bits wide, so 0x8080 is the byte 0x80 repeated and matches
// kEffectPreviewNoPreviewGrey.
constexpr OktRGBColor kPreviewGrey{0x8080, 0x8080, 0x8080};

int32_t pane_width(const EffectPreviewState& p)
{
    return p.pane.right - p.pane.left;
}

int32_t pane_height(const EffectPreviewState& p)
{
    return p.pane.bottom - p.pane.top;
}

// Pixels of a pane-sized map, counted in 64 bits.
int64_t pane_pixels(const EffectPreviewState& p)
{
    return int64_t(pane_width(p)) * pane_height(p);
}

// Gives null for a null map; fill_white accepts that, but indexing code must have checked for an
// open preview first.
uint32_t* map_pixels(const OktPixMap* map)
{
    return map != nullptr ? static_cast<uint32_t*>(map->baseAddr) : nullptr;
}

// The first offset that centres a pane of `pane` pixels on a source of
// `source` pixels: 0 when the source is the narrower.
int16_t centred_offset(int32_t source, int32_t pane)
{
    // Each half is rounded down on its own: a source of 300 on a pane of 100 gives 150 - 50 = 100,
    // and 101 on 100 gives 0.
    return source < pane ? 0 : int16_t(source / 2 - pane / 2);
}

// The difference of two 16-bit edges can reach 65535, so spare room is worked out in 32 bits and
// limited here before it becomes an offset.
int16_t clamp_to_short(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

void fill_white(uint32_t* from, int64_t count)
{
    // Zero and negative counts write nothing, so callers can pass a computed remainder without
    // testing it.
    if (from != nullptr && count > 0)
        std::fill_n(from, count, kEffectPreviewPad);
}

// Where a mask plane's element (0, 0) lies in picture coordinates, and its size.
struct PreviewMaskPlane {
    MaskRecord* mask = nullptr;
    OktRect bounds{}; // picture coordinates
};

// The front document's current channel when it is a mask channel with values.
bool shown_mask_plane(DocumentRecord* document, PreviewMaskPlane* out)
{
    // `out` is written only on the paths that return true. Bounds are given in picture coordinates
    // for each kind, so the row readers need not know which kind of mask they serve.
    const ChannelNode* node = get_current_channel(document);
    if (node == nullptr || node->mask == nullptr)
        return false;
    auto* mask = static_cast<MaskRecord*>(node->mask);
    switch (ChannelKind(node->kind)) {
    case kChannelKindComposite:
    case kChannelKindUnused:
        return false;
    case kChannelKindDocumentMask:
        *out = PreviewMaskPlane{mask, OktRect{0, 0, document->height, document->width}};
        return true;
    case kChannelKindFloaterMask: {
        // A floater's own mask covers the floater from its origin.
        const FloaterRecord* owner = node->owner != nullptr ? node->owner : document->current_floater;
        if (owner == nullptr)
            return false;
        *out = PreviewMaskPlane{mask, OktRect{owner->v, owner->h, int16_t(owner->v + owner->height),
                                              int16_t(owner->h + owner->width)}};
        return true;
    }
    case kChannelKindLayerMask:
        *out = PreviewMaskPlane{mask, static_cast<LayerMaskRecord*>(node->mask)->GetBounds()};
        return true;
    }
    return false;
}

// The picture row `y`, columns [left, left + count), of the mask written into
// byte `lane` of `row`; the part outside the mask plane is left alone.
void read_mask_row_to_lane(const PreviewMaskPlane& plane, int32_t y, int32_t left, int32_t count,
                           uint32_t* row, int16_t lane)
{
    // Rows above or below the plane leave `row` as it was, which is why callers fill it
    // beforehand.
    if (y < plane.bounds.top || y >= plane.bounds.bottom)
        return;
    const int32_t from = std::max<int32_t>(left, plane.bounds.left);
    const int32_t to = std::min<int32_t>(left + count, plane.bounds.right);
    if (to <= from)
        return;
    // Plane coordinates start at the bounds' corner, while the output starts at `left`. With
    // bounds.left 40, left 30 and count 50, reading begins at plane column 0 and writing at row +
    // 10.
    mask_read_row_to_lane(plane.mask, int16_t(y - plane.bounds.top), int16_t(from - plane.bounds.left),
                          int16_t(to - from), row + (from - left), lane);
}

// The colour row `y`, columns [left, left + count), of a layer's own plane,
// clipped to the layer; the part outside it is left alone.
void read_layer_color_row(FloaterRecord* layer, int32_t y, int32_t left, int32_t count, uint32_t* row)
{
    if (y < 0 || y >= layer->height)
        return;
    // Columns are clipped to the layer and the output pointer moves by the same amount: left -5,
    // count 20 and width 10 read columns 0 to 9 into row + 5.
    const int32_t from = std::max<int32_t>(left, 0);
    const int32_t to = std::min<int32_t>(left + count, layer->width);
    if (to > from)
        tile_grid_get_row(&layer->color_plane, int16_t(y), int16_t(from), int16_t(to - from),
                          row + (from - left));
}

// The visible rectangle moved into picture coordinates.
OktRect in_picture(const EffectPreviewState& p, OktRect rect)
{
    // When the layer is the document itself, its coordinates already are picture coordinates. A
    // floater is shifted by its origin: with h 40, a left edge of 5 becomes 45.
    if (p.layer != front_document())
        OktOffsetRect(&rect, p.layer->h, p.layer->v);
    return rect;
}

// Grey of a shown mask's value: the top byte for lanes other than 0, else the
// lowest byte.
uint32_t mask_grey(uint32_t pixel, int16_t channel)
{
    // The chosen byte is repeated in three lanes: 0x80FFFFFF with channel 3 gives 0x80, then
    // 0x00808080.
    const uint32_t value = channel != 0 ? pixel >> 24 : pixel & 0xFF;
    return value * 0x010101u;
}

// Layer rows into the source map, the rows and columns beyond `visible` white.
void load_layer_rows(const EffectPreviewState& p, const OktRect& visible, uint32_t* pixels)
{
    DocumentRecord* document = front_document();
    // Two coordinate systems are in use below: mask planes and the document are read with `moved`,
    // the layer's own plane with `visible`.
    const OktRect moved = in_picture(p, visible);
    PreviewMaskPlane plane;
    const bool mask_shown = document != nullptr && shown_mask_plane(document, &plane);
    const int32_t width = pane_width(p);
    const int32_t columns = visible.right - visible.left;
    for (int32_t r = 0; r < visible.bottom - visible.top; ++r) {
        uint32_t* row = pixels + int64_t(r) * width;
        // The whole row is made white first because both readers skip whatever lies outside their
        // plane.
        fill_white(row, width);
        if (mask_shown) {
            // Lane 0 shares its word with colour, so the document's colour row is read first and
            // the mask then replaces only the lowest byte. The opposite order would overwrite the
            // mask.
            if (p.channel == 0)
                read_layer_color_row(document, moved.top + r, moved.left, columns, row);
            read_mask_row_to_lane(plane, moved.top + r, moved.left, columns, row, p.channel);
        } else {
            read_layer_color_row(p.layer, visible.top + r, visible.left, columns, row);
        }
    }
    // An inverted rectangle counts as no rows, so the whole map is then filled white.
    const int32_t rows = std::max<int32_t>(visible.bottom - visible.top, 0);
    fill_white(pixels + int64_t(rows) * width, int64_t(pane_height(p) - rows) * width);
}

} // namespace

EffectPreviewState& effect_preview_state()
{
    return g_effect_preview;
}

bool effect_preview_active()
{
    return g_effect_preview.layer != nullptr;
}

bool effect_preview_open(OktDialogRecord* dialog, FloaterRecord* layer, const OktRect& source,
                         const OktRect& pane, uint8_t composite_flags, uint8_t mask_mode)
{
    // A preview left open by its dialog would keep its maps for ever.
    effect_preview_close();
    EffectPreviewState& p = g_effect_preview;
    p.dialog = dialog;
    p.pane = pane;
    p.composite_flags = composite_flags;
    p.mask_mode = mask_mode;
    p.h_offset = centred_offset(source.right - source.left, pane_width(p));
    p.v_offset = centred_offset(source.bottom - source.top, pane_height(p));
    // Cleared on each opening so that permission given by an earlier dialog does not carry over.
    p.color_picking_allowed = 0;
    // Success without a preview: dialog and pane are already recorded, which is what
    // effect_preview_draw needs to paint the grey pane.
    if (layer == nullptr)
        return true;
    if (pane_width(p) <= 0 || pane_height(p) <= 0)
        return false;
    p.display_map = new_pixmap32(int16_t(pane_height(p)), int16_t(pane_width(p)));
    p.source_map = new_pixmap32(int16_t(pane_height(p)), int16_t(pane_width(p)));
    // The maps are needed as a pair. If either is lacking, both pointers are disposed of and
    // cleared, and `layer` is still null, so the preview counts as closed.
    if (p.display_map == nullptr || p.source_map == nullptr) {
        dispose_pixmap(p.display_map);
        dispose_pixmap(p.source_map);
        p.display_map = p.source_map = nullptr;
        return false;
    }
    // Set only once both maps exist, because this field is what declares the preview open.
    p.layer = layer;
    p.source = source;
    p.channel = kEffectPreviewDefaultChannel;
    p.row_length = pane_width(p);
    return true;
}

void effect_preview_open_in_item(OktDialogRecord* dialog, int16_t item,
                                 void (*draw)(OktDialogRecord*, int16_t), FloaterRecord* layer,
                                 const OktRect& source, uint8_t composite_flags, uint8_t mask_mode)
{
    OktRect pane{};
    // The item's rectangle must be read before the item is redefined, as the same rectangle is
    // handed back with the new type and draw routine.
    OktGetDialogItem(dialog, item, nullptr, nullptr, &pane);
    OktSetDialogItem(dialog, item, kOktUserItem, draw, &pane);
    if (!effect_preview_open(dialog, layer, source, pane, composite_flags, mask_mode))
        effect_preview_close();
}

void effect_preview_set_channel(int16_t channel)
{
    // Takes effect at the next load. Opening a preview resets the channel to the default, so a
    // dialog must call this after opening.
    g_effect_preview.channel = channel;
}

OktRect effect_preview_visible_rect()
{
    // Not a pure query: the clamped offsets are written back to the state, so a scroll past the
    // edge is corrected for later calls too.
    EffectPreviewState& p = g_effect_preview;
    OktRect rect = p.source;
    const int32_t source_width = rect.right - rect.left;
    const int32_t source_height = rect.bottom - rect.top;
    if (source_width > pane_width(p))
        rect.right = int16_t(rect.left + pane_width(p));
    if (source_height > pane_height(p))
        rect.bottom = int16_t(rect.top + pane_height(p));
    // Spare room is what the source has beyond the visible part. Source width 300 and pane width
    // 100 leave 200, so an offset of 250 becomes 200; a source of 60 leaves 0 and the offset
    // becomes 0.
    const int32_t spare_h = source_width - (rect.right - rect.left);
    const int32_t spare_v = source_height - (rect.bottom - rect.top);
    if (p.h_offset > spare_h)
        p.h_offset = clamp_to_short(spare_h);
    if (p.v_offset > spare_v)
        p.v_offset = clamp_to_short(spare_v);
    // The lower limit comes after the upper one, so the offset ends at 0 or above even if the
    // spare room were negative.
    p.h_offset = std::max<int16_t>(p.h_offset, 0);
    p.v_offset = std::max<int16_t>(p.v_offset, 0);
    OktOffsetRect(&rect, p.h_offset, p.v_offset);
    return rect;
}

void effect_preview_visible_rect(FloaterRecord** layer, OktRect* rect)
{
    if (layer != nullptr)
        *layer = g_effect_preview.layer;
    if (rect != nullptr)
        *rect = effect_preview_visible_rect();
}

uint32_t* effect_preview_load_source()
{
    EffectPreviewState& p = g_effect_preview;
    if (p.layer == nullptr)
        return nullptr;
    p.row_length = pane_width(p);
    const OktRect visible = effect_preview_visible_rect();
    uint32_t* pixels = map_pixels(p.source_map);
    // Mask mode reads in picture coordinates. Layer rows take the rectangle in layer coordinates
    // and convert it themselves where a mask is shown.
    if (p.mask_mode != 0)
        effect_preview_detail::read_composite_into(in_picture(p, visible), pixels);
    else
        load_layer_rows(p, visible, pixels);
    return pixels;
}

int32_t effect_preview_finish_row(uint32_t* row, int32_t used)
{
    const EffectPreviewState& p = g_effect_preview;
    if (p.layer == nullptr || row == nullptr)
        return p.row_length;
    // Limited to the row, so a wrong count from an effect can neither run past the row's end nor
    // give a negative pad.
    used = std::clamp<int32_t>(used, 0, p.row_length);
    // Runs before the padding and over the used pixels only, so the pad stays plain white whatever
    // the output preview does to colours.
    if (color_preview_on())
        output_preview_pixels(row, used);
    fill_white(row + used, p.row_length - used);
    return p.row_length;
}

void effect_preview_compose(uint32_t* first_unfilled_row, int32_t rows_filled)
{
    const EffectPreviewState& p = g_effect_preview;
    if (p.layer == nullptr)
        return;
    const OktRect visible = in_picture(p, effect_preview_visible_rect());
    uint32_t* source = map_pixels(p.source_map);
    uint32_t* end = source + pane_pixels(p);
    rows_filled = std::clamp<int32_t>(rows_filled, 0, pane_height(p));
    // The pad starts where the effect stopped; a pointer that is not in the
    // source map is taken from the row count instead.
    uint32_t* pad = first_unfilled_row;
    // `end` itself is accepted: it means that every row was filled and leaves nothing to pad.
    if (pad < source || pad > end)
        pad = source + int64_t(rows_filled) * p.row_length;
    // The smaller of two limits, so the fill stays inside the map even if pointer and row count
    // disagree. For a pane of 100 by 80 with 60 rows filled, both limits come to 2000 pixels.
    fill_white(pad, std::min<int64_t>(end - pad, int64_t(pane_height(p) - rows_filled) * p.row_length));
    uint32_t* display = map_pixels(p.display_map);
    DocumentRecord* document = front_document();
    PreviewMaskPlane plane;
    // In these cases the source map already holds the picture to show, so it is copied whole,
    // padding included, and no compositor pass is started.
    if (p.mask_mode != 0 || document == nullptr || shown_mask_plane(document, &plane)) {
        std::copy(source, end, display);
        return;
    }
    // On failure the display map keeps its previous contents, and composite_end is not called
    // because no pass began.
    if (!composite_reset_row_cache())
        return;
    // Beyond a source smaller than the pane the compositor writes nothing.
    effect_preview_detail::pad_outside(visible, display);
    // `visible` is in picture coordinates here, and the processed pixels have the same row length
    // as the display map, so one position serves for both.
    composite_rows_for_effect_preview(document, display, pane_width(p), pane_height(p), visible, source,
                                      p.composite_flags, p.layer);
    composite_end();
}

void effect_preview_show_source()
{
    uint32_t* row = effect_preview_load_source();
    if (row == nullptr)
        return;
    const OktRect visible = effect_preview_visible_rect();
    const int32_t width = visible.right - visible.left;
    int32_t rows = 0;
    // Each step adds the full row length, so after the loop `row` points at the first unfilled
    // row, just what effect_preview_compose expects. In a pane 100 wide, 60 rows bring it to pixel
    // 6000.
    for (; rows < visible.bottom - visible.top; ++rows)
        row += effect_preview_finish_row(row, width);
    effect_preview_compose(row, rows);
}

void effect_preview_draw()
{
    const EffectPreviewState& p = g_effect_preview;
    if (p.dialog == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // Colours and painting apply to the current port, so the dialog's port is selected for the
    // drawing and the caller's is put back at the end.
    OktPort* port = OktGetDialogPort(p.dialog);
    OktSetPort(port);
    if (p.layer == nullptr) {
        OktRGBForeColor(&kPreviewGrey);
        OktPaintRect(&p.pane);
        OktRGBForeColor(&kPreviewBlack);
    } else {
        OktRGBColor fore, back;
        OktGetForeColor(&fore);
        OktGetBackColor(&back);
        // As in QuickDraw, a copy is tinted by the port's foreground and background colours; black
        // on white keeps the pixels' own colours. The dialog's colours are saved above and
        // restored after the copy.
        OktRGBForeColor(&kPreviewBlack);
        OktRGBBackColor(&kPreviewWhite);
        OktCopyBits(p.display_map, OktGetPortPixMap(port), &p.display_map->bounds, &p.pane, kOktDitherCopy,
                    nullptr);
        OktRGBForeColor(&fore);
        OktRGBBackColor(&back);
    }
    OktSetPort(saved);
}

bool effect_preview_pick(OktPoint point, uint32_t* pixel)
{
    const EffectPreviewState& p = g_effect_preview;
    // The containment test also keeps the index below inside the pane-sized map.
    if (p.layer == nullptr || !OktPtInRect(point, &p.pane))
        return false;
    // The point is made relative to the pane's corner. With left 20, top 10 and width 100, the
    // point h 25, v 12 reads pixel 2 * 100 + 5 = 205.
    if (pixel != nullptr)
        *pixel = map_pixels(
            p.display_map)[int64_t(point.v - p.pane.top) * pane_width(p) + (point.h - p.pane.left)];
    return true;
}

void effect_preview_invalidate()
{
    const EffectPreviewState& p = g_effect_preview;
    if (p.layer == nullptr || p.dialog == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The rectangle is in dialog coordinates and OktInvalRect works on the current port, so the
    // dialog's port has to be current first.
    OktSetPort(OktGetDialogPort(p.dialog));
    OktInvalRect(&p.pane);
    OktSetPort(saved);
}

void effect_preview_close()
{
    EffectPreviewState& p = g_effect_preview;
    // With no layer there are no maps to free, so repeated calls do nothing. Dialog and pane are
    // kept either way.
    if (p.layer == nullptr)
        return;
    dispose_pixmap(p.display_map);
    dispose_pixmap(p.source_map);
    p.display_map = p.source_map = nullptr;
    p.layer = nullptr;
}

void composite_rows_for_effect_preview(DocumentRecord* document, uint32_t* out, int32_t width, int32_t height,
                                       const OktRect& rect, const uint32_t* processed, uint8_t flags,
                                       FloaterRecord* layer)
{
    EffectPreview effect;
    effect.pixels = processed;
    // The field names mislead: `layer` in EffectPreview takes the composite flags, and the layer
    // being replaced goes into `target`.
    effect.layer = flags;
    effect.target = layer;
    // Height comes before width in this call, the reverse of this function's own parameters.
    composite_rect_with_effect(document, out, height, width, rect, effect);
}

// ---- what the drag shares

namespace effect_preview_detail {

OktRect visible_in_picture()
{
    // Also clamps the stored scroll offsets, as it goes through effect_preview_visible_rect.
    return in_picture(g_effect_preview, effect_preview_visible_rect());
}

void read_composite_into(const OktRect& rect, uint32_t* pixels)
{
    const EffectPreviewState& p = g_effect_preview;
    const int32_t width = pane_width(p);
    const int32_t rows = std::max<int32_t>(rect.bottom - rect.top, 0);
    const int32_t columns = std::max<int32_t>(rect.right - rect.left, 0);
    // Done before anything can fail, so without a document or a compositor pass the caller gets a
    // white pane and not stale pixels.
    fill_white(pixels, pane_pixels(p));
    DocumentRecord* document = front_document();
    if (document == nullptr || !composite_reset_row_cache())
        return;
    PreviewMaskPlane plane;
    const bool mask_shown = shown_mask_plane(document, &plane);
    for (int32_t r = 0; r < rows && columns > 0; ++r) {
        uint32_t* row = pixels + int64_t(r) * width;
        if (!mask_shown) {
            // Composited rows are complete as read; only mask rows go on to the conversion to grey
            // below.
            read_composited_rows(document, int16_t(rect.top + r), rect.left, int16_t(columns), row);
            continue;
        }
        if (p.channel == 0)
            read_layer_color_row(document, rect.top + r, rect.left, columns, row);
        read_mask_row_to_lane(plane, rect.top + r, rect.left, columns, row, p.channel);
        // Runs over the visible columns only, so the white pad to their right is not converted.
        for (int32_t c = 0; c < columns; ++c)
            row[c] = mask_grey(row[c], p.channel);
    }
    // Closes the pass begun by composite_reset_row_cache; the only return after that call succeeds
    // comes past this point.
    composite_end();
}

void pad_outside(const OktRect& rect, uint32_t* pixels)
{
    const EffectPreviewState& p = g_effect_preview;
    const int32_t width = pane_width(p);
    // Only the rectangle's size matters, not its position, because the visible part sits at the
    // map's top left corner. A size of 60 by 40 in a pane of 100 by 80 pads 40 pixels on each of
    // 40 rows, then 40 whole rows.
    const int32_t rows = std::clamp<int32_t>(rect.bottom - rect.top, 0, pane_height(p));
    const int32_t columns = std::clamp<int32_t>(rect.right - rect.left, 0, width);
    for (int32_t r = 0; r < rows; ++r)
        fill_white(pixels + int64_t(r) * width + columns, width - columns);
    fill_white(pixels + int64_t(rows) * width, int64_t(pane_height(p) - rows) * width);
}

} // namespace effect_preview_detail

// The dialog may fail to open, so the owner must check get() for null before using it.
EffectDialogFrame::EffectDialogFrame(int16_t dialog_id, void (*release)())
    : dialog_(open_dialog(dialog_id, nullptr, kOktDialogInFront)), release_(release)
{
}

EffectDialogFrame::~EffectDialogFrame()
{
    // The preview goes first, while the dialog it refers to still exists. `release` then runs even
    // if the dialog never opened, so it must cope with parts that were not created.
    effect_preview_close();
    if (release_ != nullptr)
        release_();
    if (dialog_ == nullptr)
        return;
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog_);
}
