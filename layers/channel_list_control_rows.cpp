// layers/channel_list_control_rows.cpp: drawing a row of the Channels
// palette (eye box, thumbnail, name) and what a click on a row does.
#include "layers/channel_list_control.h"

#include <algorithm>
#include <memory>

#include "layers/channel_list.h"
#include "layers/channel_list_internal.h"
#include "layers/layers_list.h"
#include "layers/layers_list_internal.h"
#include "palettes/context_menu.h"
#include "palettes/thumbnail.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

using namespace channel_list;

namespace {

// Thumbnail sizes above this show pictures of the channels.
constexpr int16_t kLargestIconRowSize = 20;
constexpr uint32_t kRowLineColor = 0x808080;
constexpr uint32_t kBlack = 0x000000;

// Picks the cache call by node kind, since a layer mask and a user mask are fetched by different
// routines. It uses the cache without a null test, so the caller must check
// document->thumbnail_cache first, as DrawRow does.
OktPixMap* thumbnail_of(DocumentRecord* document, const ChannelNode* node, int16_t size)
{
    ThumbnailCache* cache = document->thumbnail_cache;
    switch (node->kind) {
    case kChannelKindComposite:
        return cache->GetDocumentThumbnail(document, size);
    case kChannelKindLayerMask:
        return cache->GetLayerMaskThumbnail(node->mask, size);
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
        return cache->GetUserMaskThumbnail(node->mask, size);
    default:
        return nullptr;
    }
}

void draw_name(const ChannelNode* node, int16_t row, bool selected, const OktRect& rect, int16_t left)
{
    uint8_t name[256];
    // Row 0 takes its name from the string resources, so whatever node->name holds for that row is
    // not shown.
    if (row == 0)
        OktGetIndString(name, kChannelStrings, kCompositeRowName);
    else
        copy_counted_cut(node->name, name, int(sizeof name));
    // Byte 0 of a counted string is its length, so lowering it cuts the name without moving
    // characters: a count of 40 becomes 31, a count of 12 stays.
    name[0] = uint8_t(std::min<int>(name[0], kRowNameChars));
    const OktRect text{rect.top, left, rect.bottom, rect.right};
    if (text.right > text.left)
        CThumbListLumarti::SetRowTextColor(name, selected, text);
}

void show_context_menu(OktWindowRecord* window, ChannelNode* node, OktPoint point, uint32_t ticks,
                       uint16_t modifiers)
{
    // The holder owns the menu until this function returns, so the pointer passed to the call
    // below stays valid for the whole call.
    std::unique_ptr<ListPaletteMenuHolder> holder = new_channel_list_context_menu(node);
    show_list_palette_context_menu_at(holder.get(), window, point, ticks, modifiers, kMaskListMenuKind);
}

// These are the two kinds edit_channel_attributes accepts. The two tests must agree, or a double
// click would call it for a kind it ignores.
bool opens_attributes(uint32_t kind)
{
    return kind == kChannelKindDocumentMask || kind == kChannelKindFloaterMask;
}

} // namespace

void CMaskThumbList::DrawRow(int16_t row, const OktRect& list, OktPort* port)
{
    DocumentRecord* document = front_document();
    const ChannelNode* node = get_channel_by_row(document, row);
    if (node == nullptr)
        return;
    const int16_t h = RowHeight();
    // A row 27 high gives size 21 and gets a thumbnail; at 26 the size is 20, which is not above
    // the limit, and the row has none. Click subtracts the same 6 when it asks for the row's
    // boxes.
    const int16_t size = int16_t(h - 6);
    const OktRect rect = layer_row_rect(list, row, document->channel_list_scroll, h);
    const bool selected = node->selected != 0;
    SetRowBackColor(selected, rect);
    DrawVisibilityBox(port, rect, selected, channel_is_visible(node));
    const bool with_thumbnail = size > kLargestIconRowSize && document->thumbnail_cache != nullptr;
    const ChannelRowBoxes boxes = channel_row_boxes(rect, size, with_thumbnail);
    if (with_thumbnail)
        DrawThumbnail(thumbnail_of(document, node, size), size,
                      OktPoint{boxes.thumbnail.top, boxes.thumbnail.left}, port);
    draw_name(node, row, selected, rect, boxes.name_left);
    // The line runs along the row's own top edge, so it parts the row from the one above and row 0
    // needs none.
    if (row != 0) {
        set_fore_color_rgb(kRowLineColor);
        OktMoveTo(int16_t(list.left - 1), rect.top);
        OktLineTo(int16_t(list.right + 1), rect.top);
    }
    set_fore_color_rgb(kBlack);
}

// Returns false for a click outside the list, without a document, or answered by the context menu.
// Other clicks return true, even on a row that holds no channel.
bool CMaskThumbList::Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
                           uint16_t modifiers)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !OktPtInRect(point, &rect))
        return false;
    const int16_t h = RowHeight();
    const int16_t first = document->channel_list_scroll;
    // With rect.top 100, rows 30 high and 2 rows scrolled away, a click at 165 gives 2 + 65 / 30 =
    // row 4. The point was tested against rect above, so the difference is not negative.
    const auto row = int16_t(first + (point.v - rect.top) / h);
    ChannelNode* node = get_channel_by_row(document, row);
    if (row > kLastClickableChannelRow || node == nullptr) {
        update_menus();
        return true;
    }
    if (is_context_click(modifiers)) {
        show_context_menu(window, node, point, ticks, modifiers);
        return false;
    }
    const ChannelRowBoxes boxes =
        channel_row_boxes(layer_row_rect(rect, row, first, h), int16_t(h - 6), false);
    const bool on_eye = OktPtInRect(point, &boxes.eye);
    const bool twice = IsDoubleClick(point, row, ticks);
    // node->kind is still read after this call, so a click must leave the node itself in place.
    click_channel_in(document, node, on_eye);
    // The dialog rebuilds the list: the node is not read after it, and the
    // list is drawn from the new nodes.
    if (!on_eye && twice && opens_attributes(node->kind))
        edit_channel_attributes(node);
    Draw(window, rect);
    invalidate_document_window(document);
    update_menus();
    return true;
}
