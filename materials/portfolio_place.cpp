// Placing a portfolio item into the front picture, the body that carries an
// item to a collaborator, and the Image List's palette procedures.
#include "materials/portfolio_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "materials/library_body.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/portfolio_library_internal.h"
#include "palettes/floating_palette.h"
#include "palettes/list_buddy.h"
#include "palettes/list_library_services.h"
#include "palettes/palette_obj.h"
#include "palettes/quickdraw_rect_object.h"
#include "palettes/scroll_bar_object.h"
#include "palettes/thumb_list.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/pixmap.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"
#include "toolkit/system_services.h"

namespace {

// Places a library item into the front document as a floater, and encodes such an item as bytes
// for a recording. A placement first records the item's body, then loads and inserts the floater
// with recording suppressed, and writes its own token at the end. The current item's name and
// address live in the shared library state, and the address has meaning only together with that
// name and the open file. The remaining routines reach the Image List through its bound state and
// serve its scroll bar, view mode and preview.
constexpr int16_t kPlacedToolButton = 2;

// Copies a counted string: the first byte is the length, so length + 1 bytes move. memmove keeps
// this correct when both pointers name the same buffer.
void portfolio_place_copy(uint8_t* to, const uint8_t* from)
{
    std::memmove(to, from, size_t(from[0]) + 1);
}

// The payload is x, y and the counted name, in the order the token's reader takes them. The 4 in
// the length stands for the two 16-bit words. The && chain stops at the first write that fails.
void put_portfolio_place(Session* session, int16_t x, int16_t y, const uint8_t* name)
{
    ScriptTokenSink sink(session);
    const auto length = int32_t(kScriptTokenHeaderSize + 4 + counted_string_stored_size(name[0]));
    (void)(sink.header(kPortfolioPlaceToken, 0, length) && sink.word(x) && sink.word(y) &&
           sink.counted(name));
}

// The current item's address, looked up by name when unknown.
bool portfolio_item_address(const uint8_t* name, RecordAddress* address)
{
    PortfolioFile* file = g_portfolio_library.file;
    // Without an open library there is nothing to search, even if the caller already holds an
    // address.
    if (file == nullptr)
        return false;
    // A known block is accepted without checking it against the name, so the caller must reset the
    // address whenever the name changes.
    if (address->block != -1)
        return true;
    return find_library_item_address(file, name, address);
}

// Null when no Image List is bound or its buddy is of another class, so callers test the result
// before use.
CListBuddy* portfolio_list_buddy()
{
    auto* area = static_cast<quickdraw_rect_object*>(find_bound_object_kind20(kStateImageList));
    return area != nullptr ? dynamic_cast<CListBuddy*>(area->buddy) : nullptr;
}

// Limits the request to the rows that can stand first. With 20 rows and 6 visible the maximum is
// 14, so a request for 17 becomes 14; when everything fits, the maximum is 0.
void portfolio_list_set_first(int32_t first)
{
    CListBuddy* list = portfolio_list_buddy();
    if (list == nullptr)
        return;
    int16_t first_row = 0, rows = 0, visible_first = 0, visible = 0;
    list->GetGeometry(&first_row, &rows, &visible_first, &visible);
    const int32_t maximum = std::max<int32_t>(0, rows - visible);
    first = std::clamp<int32_t>(first, 0, maximum);
    // An unchanged position returns before the redraw.
    if (first == visible_first)
        return;
    list->SetFirstVisibleRow(int16_t(first));
    redraw_state_objects(kStateImageList, true);
}

int32_t portfolio_list_first()
{
    CListBuddy* list = portfolio_list_buddy();
    return list != nullptr ? list->first_visible_row : 0;
}

// The scroll bar's tracking callback: adds the step for the pressed part to the first visible row.
// The sum may run past either end, because portfolio_list_set_first clamps it.
void portfolio_list_scroll_action(OktControl*, int16_t part)
{
    CListBuddy* list = portfolio_list_buddy();
    if (list == nullptr)
        return;
    int16_t first_row = 0, rows = 0, visible_first = 0, visible = 0;
    list->GetGeometry(&first_row, &rows, &visible_first, &visible);
    const int16_t maximum = int16_t(std::max<int32_t>(0, rows - visible));
    const int16_t page = portfolio_list_page_step(int16_t(visible * list->columns), maximum);
    portfolio_list_set_first(visible_first + list_scroll_step(part, page));
}

} // namespace

// ---- The body

bool portfolio_item_body(const uint8_t* name, std::vector<uint8_t>& body)
{
    PortfolioLibraryState& state = g_portfolio_library;
    // Works on a copy, so looking up another item leaves the shared address alone. The stored
    // address belongs to the current item; for a different name it is dropped and the lookup runs
    // by name.
    RecordAddress address = state.item_address;
    if (!portfolio_same_item(name))
        address = kNoRecordAddress;
    if (!portfolio_item_address(name, &address))
        return false;
    // The load can bring a picture along with the floater. The body doesn't use it, so it is
    // released at once, before any of the early returns.
    const LoadedLibraryItem item = load_library_floater(state.file, address, true, 1, true, nullptr);
    if (item.picture != nullptr)
        picture_release(item.picture);
    FloaterRecord* layer = item.layer;
    if (layer == nullptr)
        return false;
    // A group is refused with an alert. The floater is owned here, so this path has to release it
    // as well.
    if (layer->type == kFloaterGroup) {
        (void)alert_message(kPortfolioGroupBodyMessage);
        release_floater(layer);
        return false;
    }
    PortfolioBodyHead head;
    head.height = layer->height;
    head.width = layer->width;
    head.mask_first = layer->mask_in_use != 0 ? 1 : 0;
    head.mask_second = layer->mask_inverted != 0 ? 1 : 0;
    head.third_switch = layer->background_masking_on != 0 ? 1 : 0;
    head.opacity = layer->opacity;
    head.attributes = layer->flags;
    head.composite_method = layer->composite_method;
    // The head must be in place before the rows, since append_body_rows adds to the end of the
    // vector. The caller may use the body only when the result is true.
    body.resize(kPortfolioBodyHeadBytes);
    encode_portfolio_body_head(head, body.data());
    const bool made = append_body_rows(layer, layer->height, layer->width, body);
    release_floater(layer);
    return made;
}

// Compares the lengths first, then the exact bytes, so case matters. Two empty names count as
// equal.
bool portfolio_same_item(const uint8_t* name)
{
    const uint8_t* current = g_portfolio_library.item_name;
    return current[0] == name[0] && std::memcmp(current + 1, name + 1, name[0]) == 0;
}

bool record_portfolio_item_body(const uint8_t* name)
{
    uint8_t recorded[256] = {};
    // The library goes into the recording under a translated name; the item name is passed on as
    // it stands.
    portfolio_name_for_recording(g_portfolio_library.name, recorded);
    static const LibraryEmbedKind kEmbed{
        kPortfolioQueryKind, kFloaterBodyToken,  kPortfolioTransferAlert, true,
        kItemBytes,          portfolio_item_body};
    // NotNeeded is a success as well: the placement goes on without a body. Cancelled and Failed
    // make place_portfolio_item stop before it touches the document.
    switch (embed_library_item(kEmbed, recorded, name, false)) {
    case LibraryEmbedResult::NotNeeded:
    case LibraryEmbedResult::Recorded:
        return true;
    case LibraryEmbedResult::Cancelled:
    case LibraryEmbedResult::Failed:
        return false;
    }
    return false;
}

// ---- Placing

void mark_placed_paths(CircularList* paths)
{
    if (list_is_empty(paths))
        return;
    // The list is circular and its head is no path, so the walk ends on coming back to the head.
    for (CircularList* node = paths->next; node != paths; node = node->next) {
        PathRecord* path = as_path(node);
        // A group's own flags stay as they are; the recursion reaches the paths inside it. A path
        // that isn't selected is not activated.
        if (path->group)
            mark_placed_paths(&path->children);
        else if (path->flags & kPathSelected)
            path->flags |= kPathActive;
    }
}

// Returns true when a floater went into the document. The address is in and out: an unknown one is
// filled in by the lookup.
bool place_portfolio_item(OktPoint point, const uint8_t* name, RecordAddress* address)
{
    PortfolioLibraryState& state = g_portfolio_library;
    if (state.file == nullptr || name == nullptr || name[0] == 0)
        return false;
    // Has to come before recording is suppressed below, because the body is itself recorded.
    if (!record_portfolio_item_body(name))
        return false;
    const uint8_t was_suppressed = suppress_recording();
    bool placed = false;
    DocumentRecord* document = front_document();
    if (document != nullptr && portfolio_item_address(name, address)) {
        const LoadedLibraryItem item = load_library_floater(state.file, *address, true, 1, true, &point);
        if (item.picture != nullptr)
            picture_release(item.picture);
        FloaterRecord* layer = item.layer;
        if (layer != nullptr) {
            if (layer->type == kFloaterGroup)
                compute_group_bounds(layer);
            document->mask_in_use = 0;
            document->mask_inverted = 0;
            FloaterRecord* current = document->current_floater;
            (void)undo_begin_objects(kPortfolioPlaceUndoStep);
            bool dropped = false;
            if (current != nullptr) {
                FloaterRecord* parent = find_floater_parent(document, current);
                // Nested means that the current image floater sits inside another image floater.
                // The new item is then renamed and dropped into that parent instead of staying a
                // floater of its own.
                const bool nested = parent != nullptr && parent != document &&
                                    parent->type == kFloaterImage && current->type == kFloaterImage;
                if (nested) {
                    OktGetIndString(layer->name, kPortfolioNestedLayerNameList,
                                    kPortfolioNestedLayerNameEntry);
                    // Byte 0 is the length, so lowering it cuts the name: a 40-character string
                    // keeps its first 31.
                    layer->name[0] = std::min<uint8_t>(layer->name[0], 31);
                }
                deselect_current_floater(document, 0);
                // Puts the item right after the current floater in the same list, which gives it
                // the same parent for the drop that follows.
                list_insert_after(current, layer);
                if (nested)
                    dropped = drop_floater_into_parent_layer(document, layer, 0);
            } else {
                // The previous link of the list's head is its last node, so this appends at the
                // end.
                list_insert_after(document->floaters.previous, layer);
            }
            // An item that was dropped into its parent becomes neither the current floater nor an
            // added object in the undo step.
            if (!dropped) {
                set_current_floater(document, layer);
                (void)undo_note_object_added(layer, nullptr);
            }
            undo_close_step();
            (void)set_picture_changed(&document->changed, &kPictureChanged);
            mark_placed_paths(&layer->paths);
            update_dynamic_floaters_above(document, dropped ? current : layer);
            select_tool_by_button(kPlacedToolButton);
            rebuild_channel_list();
            refresh_layer_palettes();
            // The placed item shows at once.
            invalidate_document_windows();
            placed = true;
        }
    }
    // Restores the earlier setting instead of switching recording on, so a caller's own
    // suppression survives. It comes before the place token is written.
    set_recording_suppressed(was_suppressed);
    put_portfolio_place(nullptr, point.h, point.v, name);
    update_menus();
    return placed;
}

void place_portfolio_item_at_global(OktPoint global, const uint8_t* name, int32_t block, int32_t offset)
{
    OktWindowRecord* window = nullptr;
    (void)OktFindWindow(global, &window);
    DocumentRecord* document = window != nullptr ? document_for_window(window) : nullptr;
    // A point outside any document window, or over a document that isn't in front, places nothing.
    if (document == nullptr || document != front_document())
        return;
    OktPoint local = global;
    // The conversion to local coordinates works on the current port, so the window's port must be
    // set first.
    OktSetPort(window);
    OktGlobalToLocal(&local);
    const OktPoint at = view_window_to_picture_point(document->transforms, local);
    PortfolioLibraryState& state = g_portfolio_library;
    // Name and address are stored as a pair before placing. A caller that knows the address spares
    // the lookup; block -1 asks for it.
    portfolio_place_copy(state.item_name, name);
    state.item_address = RecordAddress{block, offset};
    (void)place_portfolio_item(at, state.item_name, &state.item_address);
}

// ---- Palette glue

void refresh_portfolio_list()
{
    CListBuddy* list = portfolio_list_buddy();
    if (list == nullptr)
        return;
    list->Refresh();
    redraw_state_objects(kStateImageList, true);
}

void image_list_mode(int16_t mode)
{
    CListBuddy* list = portfolio_list_buddy();
    if (list != nullptr && list->SetViewMode(mode))
        redraw_state_objects(kStateImageList, true);
}

bool portfolio_list_scroll_click(palette_obj* bar, const OktEventRecord& event)
{
    return track_list_scroll_bar(bar, event, portfolio_list_scroll_action, portfolio_list_set_first,
                                 portfolio_list_first);
}

void portfolio_list_scroll_values(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value,
                                  int16_t* visible)
{
    *minimum = 0;
    *total = 0;
    *value = 0;
    *visible = 0;
    CListBuddy* list = portfolio_list_buddy();
    if (list == nullptr)
        return;
    int16_t first_row = 0;
    // The total is the row count and the value is the first visible row; first_row is not passed
    // on.
    list->GetGeometry(&first_row, total, value, visible);
}

bool draw_current_image(OktWindowRecord* port, const OktRect& rect)
{
    if (port == nullptr)
        return false;
    OktSetPort(port);
    CListBuddy* list = portfolio_list_buddy();
    OktHandle picture = list != nullptr ? list->SelectedPicture() : nullptr;
    OktPixMap* source = picture != nullptr ? pixmap_port_map(picture) : nullptr;
    if (source != nullptr) {
        // QuickDraw's CopyBits tints the copy with the foreground colour, so it is set to black
        // first.
        set_fore_color_rgb(0x000000);
        OktRect from = source->bounds;
        OktCopyBits(source, OktGetPortPixMap(port), &from, &rect, kOktDitherCopy, nullptr);
        pixmap_port_map_free(source, nullptr);
    }
    // The frame is drawn with or without a picture; the result tells whether there was one.
    frame_in(kCurrentImageFrameColor, rect);
    set_fore_color_rgb(0x000000);
    // The map has been freed by now; the pointer is only compared with null.
    return source != nullptr;
}

bool current_floater_bounds_for_library(OktWindowRecord** window, OktRect* rect)
{
    auto* area = static_cast<quickdraw_rect_object*>(find_bound_object_kind20(kStateImageList));
    if (area == nullptr)
        return false;
    OktWindowRecord* owner = area->OwnerWindow();
    if (owner == nullptr)
        return false;
    OktRect clipped{};
    // Fails when no part of the list's area lies inside its window. The outputs are written only
    // on success.
    if (!OktSectRect(&area->bounds, &owner->portRect, &clipped))
        return false;
    *window = owner;
    *rect = clipped;
    return true;
}

void bind_portfolio_library_commands()
{
    bind_command_routine("open_image_library", [](const CommandCall&) {
        open_image_library();
        return true;
    });
    bind_command_routine("image_list_mode", [](const CommandCall& call) {
        image_list_mode(int16_t(call.value));
        return true;
    });
}
