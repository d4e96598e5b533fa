// layers/layers_list_draw.cpp: where a row's boxes lie and how a row is
// drawn: background, eye box, thumbnail or type picture, layer-mask
// thumbnail, lock and name.
#include "layers/layers_list.h"

#include <algorithm>
#include <iterator>

#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/layers_list_internal.h"
#include "layers/mask_records.h"
#include "palettes/thumbnail.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shell/alpha_blit.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kEyeBoxWidth = 19;
constexpr int16_t kLockBoxSide = 14;
constexpr int16_t kLockBoxInset = 2;
constexpr int16_t kThumbnailTop = 3;
// Leaves 3 pixels after the eye box, which is 19 wide. Deeper rows add to this.
constexpr int16_t kThumbnailIndent = 22;
constexpr int16_t kIconSide = 14;
// Thumbnail sizes above this show pictures of the layers; others their type.
constexpr int16_t kLargestIconRowSize = 20;
constexpr uint32_t kRowLineColor = 0x808080;
constexpr uint32_t kDisabledCrossColor = 0xFF8080;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Puts the pen back to black, so that later drawing doesn't inherit the line's color.
void line(uint32_t color, int16_t h0, int16_t v0, int16_t h1, int16_t v1)
{
    set_fore_color_rgb(color);
    OktMoveTo(h0, v0);
    OktLineTo(h1, v1);
    set_fore_color_rgb(kBlack);
}

void cross(const OktRect& rect)
{
    // Right and bottom lie just outside a rectangle, so the strokes end one pixel short of them to
    // stay inside.
    line(kDisabledCrossColor, rect.left, rect.top, int16_t(rect.right - 1), int16_t(rect.bottom - 1));
    line(kDisabledCrossColor, rect.left, int16_t(rect.bottom - 1), int16_t(rect.right - 1), rect.top);
}

OktRect icon_box_at(OktPoint top_left)
{
    return OktRect{top_left.v, top_left.h, int16_t(top_left.v + kIconSide), int16_t(top_left.h + kIconSide)};
}

// A 14 x 14 box centred in `rect`.
OktRect icon_box_centred(const OktRect& rect)
{
    // A side of 34 leaves (34 - 14) / 2 = 10 pixels before the icon. A side under 14 gives a
    // negative offset, and the icon overhangs evenly.
    const int16_t top = int16_t(rect.top + (rect.bottom - rect.top - kIconSide) / 2);
    const int16_t left = int16_t(rect.left + (rect.right - rect.left - kIconSide) / 2);
    return icon_box_at(OktPoint{top, left});
}

// An id of 0 stands for no picture and draws nothing.
void draw_picture(int16_t id, const OktRect& box, const OktRect& clip, OktPort* port)
{
    if (id != 0)
        draw_pikt_centered(id, &box, &clip, &port);
}

// Built once by DrawRow and shared by the drawing helpers, so that they all work from the same
// boxes, size and selection state.
struct RowContext {
    DocumentRecord* document;
    FloaterRecord* floater;
    OktRect rect;
    LayerRowBoxes boxes;
    int16_t size;
    bool selected;
    OktPort* port;
};

void draw_thumbnail_of(const RowContext& row, const OktPixMap* map, const OktRect& where)
{
    CThumbListLumarti::DrawThumbnail(map, row.size, OktPoint{where.top, where.left}, row.port);
}

// Compares by address. The null test on the mask matters: a channel without a mask would otherwise
// match a floater without one.
bool mask_is_current_channel(DocumentRecord* document, const void* mask)
{
    const ChannelNode* channel = get_current_channel(document);
    return channel != nullptr && mask != nullptr && channel->mask == mask;
}

// The layer mask beside the thumbnail (large rows) or picture 138 (small).
void draw_layer_mask(const RowContext& row)
{
    auto* mask = static_cast<LayerMaskRecord*>(row.floater->layer_mask);
    if (mask == nullptr)
        return;
    const bool current = mask_is_current_channel(row.document, mask);
    if (row.size > kLargestIconRowSize) {
        // The frame shows which of the two is being edited: it goes round the layer's thumbnail,
        // or round the mask's when that mask is the current channel. Each frame lies 2 pixels
        // outside its thumbnail.
        OktRect well = row.boxes.thumbnail;
        OktInsetRect(&well, -2, -2);
        if (!current)
            frame_in(kBlack, well);
        ThumbnailCache* cache = row.document->thumbnail_cache;
        draw_thumbnail_of(row, cache != nullptr ? cache->GetLayerMaskThumbnail(mask, row.size) : nullptr,
                          row.boxes.mask_thumbnail);
        OktRect mask_well = row.boxes.mask_thumbnail;
        OktInsetRect(&mask_well, -2, -2);
        if (current)
            frame_in(kBlack, mask_well);
        if (mask->layer_mask_enabled == 0)
            cross(row.boxes.mask_thumbnail);
        return;
    }
    // Small rows get a 14 x 14 icon at the mask thumbnail's corner and no frame, but a disabled
    // mask is crossed out here too.
    const OktRect box = icon_box_at(OktPoint{row.boxes.mask_thumbnail.top, row.boxes.mask_thumbnail.left});
    draw_picture(kPictLayerMask, box, row.rect, row.port);
    if (mask->layer_mask_enabled == 0)
        cross(box);
}

void draw_name(const RowContext& row, const uint8_t* name, int16_t left)
{
    // The text ends 2 pixels before the lock box even when no lock is drawn, so locking a layer
    // doesn't shift or shorten its name. A deeply nested row may have no width left and shows no
    // name.
    OktRect text{row.rect.top, left, row.rect.bottom, int16_t(row.boxes.lock.left - 2)};
    if (text.right <= text.left)
        return;
    uint8_t shown[32];
    // The buffer holds a length byte and up to 31 characters; a name of 40 is cut to 31.
    shown[0] = name[0] > 31 ? uint8_t(31) : name[0];
    for (int i = 1; i <= shown[0]; ++i)
        shown[i] = name[i];
    CThumbListLumarti::SetRowTextColor(shown, row.selected, text);
}

void draw_lock(const RowContext& row)
{
    draw_picture(kPictLock, row.boxes.lock, row.rect, row.port);
}

// The name starts 6 pixels after the last thumbnail shown, which is the mask's if the floater has
// one.
int16_t name_left(const RowContext& row)
{
    const OktRect& last = row.floater->layer_mask != nullptr ? row.boxes.mask_thumbnail : row.boxes.thumbnail;
    return int16_t(last.right + 6);
}

// The lock is drawn whatever the flags say, since the canvas row can't be unlocked from the list.
// Small rows show no picture for it.
void draw_canvas_row(const RowContext& row)
{
    ThumbnailCache* cache = row.document->thumbnail_cache;
    if (row.size > kLargestIconRowSize && cache != nullptr)
        draw_thumbnail_of(row, cache->GetLayerThumbnail(row.document, row.size), row.boxes.thumbnail);
    draw_lock(row);
    uint8_t name[256];
    OktGetIndString(name, kLayerListTitles, kCanvasRowName);
    draw_name(row, name, name_left(row));
}

void draw_group_row(const RowContext& row)
{
    // The null map asks for no layer picture; the open or closed group picture is then centred in
    // the box, at every row size.
    draw_thumbnail_of(row, nullptr, row.boxes.thumbnail);
    draw_picture(row.floater->expanded ? kPictOpenGroup : kPictClosedGroup,
                 icon_box_centred(row.boxes.thumbnail), row.rect, row.port);
    if ((row.floater->flags & kFloaterLocked) != 0)
        draw_lock(row);
    draw_name(row, row.floater->name, name_left(row));
}

void draw_floater_row(const RowContext& row, FloaterRecord* container, int16_t watercolor_override)
{
    if (row.size > kLargestIconRowSize) {
        ThumbnailCache* cache = row.document->thumbnail_cache;
        draw_thumbnail_of(row, cache != nullptr ? cache->GetLayerThumbnail(row.floater, row.size) : nullptr,
                          row.boxes.thumbnail);
    } else {
        int16_t picture = layer_row_picture(row.floater, container);
        // The override set by draw_layer_row_thumbnail replaces only the water color picture, and
        // -1 means there is none.
        if (picture == kPictWaterColorFloater && watercolor_override >= 0)
            picture = watercolor_override;
        draw_picture(picture, icon_box_at(OktPoint{row.boxes.thumbnail.top, row.boxes.thumbnail.left}),
                     row.rect, row.port);
    }
    draw_layer_mask(row);
    if ((row.floater->flags & kFloaterLocked) != 0)
        draw_lock(row);
    draw_name(row, row.floater->name, name_left(row));
}

} // namespace

// The one source of box positions for both DrawRow and Click. A change here moves the picture and
// its click target together.
LayerRowBoxes layer_row_boxes(const OktRect& row, int16_t thumb_size, int16_t depth)
{
    const int16_t h = layer_row_height(thumb_size);
    LayerRowBoxes boxes;
    boxes.eye = OktRect{row.top, row.left, row.bottom, int16_t(row.left + kEyeBoxWidth)};
    boxes.lock = OktRect{int16_t(row.bottom - kLockBoxInset - kLockBoxSide),
                         int16_t(row.right - kLockBoxInset - kLockBoxSide),
                         int16_t(row.bottom - kLockBoxInset), int16_t(row.right - kLockBoxInset)};
    // Each level below the first adds the row height plus 2. With a height of 26, depth 1 gives 22
    // and depth 3 gives 22 + 2 * 28 = 78.
    const int16_t indent = int16_t(kThumbnailIndent + (depth > 1 ? (depth - 1) * (h + 2) : 0));
    const int16_t top = int16_t(row.top + kThumbnailTop);
    const int16_t left = int16_t(row.left + indent);
    boxes.thumbnail = OktRect{top, left, int16_t(top + thumb_size), int16_t(left + thumb_size)};
    boxes.mask_thumbnail = boxes.thumbnail;
    // Shifting by the row height, not the thumbnail size, leaves a gap between the two: 6 pixels
    // for size 20 and height 26, enough for both 2-pixel frames.
    OktOffsetRect(&boxes.mask_thumbnail, h, 0);
    return boxes;
}

OktRect layer_row_rect(const OktRect& list, int16_t row, int16_t first, int16_t row_height)
{
    // With the list's top at 50, height 26 and first row 3, row 5 runs from 102 to 128.
    OktRect rect{int16_t(list.top + row_height * (row - first)), list.left,
                 int16_t(list.top + row_height * (row - first + 1)), list.right};
    // The first visible row starts a pixel lower, keeping off the list's top line; its bottom edge
    // stays, so the rows after it don't move.
    if (row == first)
        ++rect.top;
    return rect;
}

int16_t layer_row_picture(const FloaterRecord* floater, const FloaterRecord* container)
{
    switch (floater->type) {
    case kFloaterImage:
        // The order sets which picture wins: a transformed floater shows that even when nested,
        // and nesting hides the composite method.
        if (floater->transform_kind != kTransformNone)
            return kPictTransformedFloater;
        if (container != nullptr && container->is_document == 0 && container->type == kFloaterImage)
            return kPictNestedImageFloater;
        return floater->composite_method == 1 ? kPictMethodOneFloater : kPictImageFloater;
    case kFloaterGroup:
        return floater->expanded ? kPictOpenGroup : kPictClosedGroup;
    case kFloaterShape:
        return kPictShapeFloater;
    case kFloaterPlugin:
        return kPictPluginFloater;
    case kFloaterWaterColor:
        return kPictWaterColorFloater;
    case kFloaterLiquidInk:
        return kPictLiquidInkFloater;
    case kFloaterText:
        return kPictTextFloater;
    default:
        return kPictImageFloater;
    }
}

// Gathers the state that RowNeedsDrawing compares. Anything new that alters a row's look has to be
// added here, or a change to it won't cause a redraw.
CFloThumbList::DrawnRow CFloThumbList::shown_by(const FloaterRecord* floater)
{
    DrawnRow shown;
    if (floater == nullptr)
        return shown;
    shown.floater = floater;
    shown.flags = floater->flags;
    shown.depth = floater->depth;
    shown.selected = floater->selected;
    shown.expanded = floater->expanded;
    std::copy(std::begin(floater->name), std::end(floater->name), shown.name);
    return shown;
}

void CFloThumbList::DrawRow(int16_t row, const OktRect& list, OktPort* port)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const int16_t first = FirstVisibleRow();
    const int16_t h = RowHeight();
    const OktRect rect = layer_row_rect(list, row, first, h);
    // Rows outside the list are painted white and not recorded. This clears what a longer list
    // left behind, and it keeps floater_at_row to valid rows.
    if (row < first || row >= RowCount()) {
        paint_in(kWhite, rect);
        set_fore_color_rgb(kBlack);
        return;
    }
    FloaterRecord* floater = floater_at_row(row);
    // Rows can be drawn in any order, so the record grows as far as the row needs before it is
    // written.
    if (size_t(row) >= drawn_rows_.size())
        drawn_rows_.resize(size_t(row) + 1);
    drawn_rows_[size_t(row)] = shown_by(floater);
    FloaterRecord* container = floater->is_document ? nullptr : container_of_floater(floater);
    const int16_t size = int16_t(h - 6);
    RowContext context{
        document, floater,
        rect,     layer_row_boxes(rect, size, floater->is_document ? int16_t(1) : floater->depth),
        size,     floater->selected != 0,
        port};
    // The background goes first because everything after it is painted on top.
    SetRowBackColor(context.selected, rect);
    DrawVisibilityBox(port, rect, context.selected, (floater->flags & kFloaterHidden) == 0);
    // The line marks the top edge of each row but the first visible one, which has no row above
    // it.
    if (row > first)
        line(kRowLineColor, rect.left, rect.top, int16_t(rect.right - 1), rect.top);
    // The canvas test must come before the type tests, as its record stands for the document and
    // not for a layer.
    if (floater->is_document)
        draw_canvas_row(context);
    else if (floater->type == kFloaterGroup)
        draw_group_row(context);
    else
        draw_floater_row(context, container, watercolor_icon_override);
}
