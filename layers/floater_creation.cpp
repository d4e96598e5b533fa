// layers/floater_creation.cpp: new empty floaters (New Layer, New
// Watercolor Layer), the drop commands of the Layers menu, deleting the
// current layer item, and the drop-with-mask option.
#include "layers/floater_creation.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/delete_command.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

// Creates empty floaters and carries out the drop, delete and drop-with-mask commands.
// new_floater_command chooses a rectangle; create_floater_for_rect then allocates the layer, puts
// it in the tree within one undo step, records it and selects it. The drop and delete commands
// first check the front document and its current floater or the lock rule, then hand over the work
// and record a script token. bind_floater_creation_commands makes these routines callable by name,
// and every binding returns true whatever the outcome. This byte holds 0 or 1, and toggling goes
// through set_drop_with_mask too.
uint8_t drop_with_mask = 0;

namespace {

constexpr uint32_t kTransparentBlack = 0xFF000000u;
constexpr uint32_t kDryWetPlane = 0xFFFFFFFFu;
constexpr int16_t kWaterColorMethod = 1;
constexpr int16_t kAlertFloaterNotMade = 590;
constexpr int kStateDropWithMask = 45;

// A new layer goes right in front of the current floater, or in front of the
// image container holding it; without one, in front of everything.
void place_new_floater(DocumentRecord* document, FloaterRecord* floater)
{
    FloaterRecord* current = document->current_floater;
    if (current == nullptr) {
        // The list is circular, so the head's previous node is its last one; inserting after it
        // puts the floater at the front of the stack.
        list_insert_after(document->floaters.previous, floater);
        return;
    }
    FloaterRecord* anchor = current;
    FloaterRecord* parent = find_floater_parent(document, current);
    // An image inside an image container yields the container as anchor, so the new layer becomes
    // its neighbour and not its child. Inside a group the anchor stays the current floater, and
    // the new layer joins the group. The document can itself be returned as parent and is ruled
    // out.
    if (parent != nullptr && parent != document && parent->type == kFloaterImage &&
        current->type == kFloaterImage)
        anchor = parent;
    // Deselecting comes after the anchor is worked out, since that starts from the current
    // floater.
    deselect_current_floater(document, 0);
    list_insert_after(anchor, floater);
}

} // namespace

FloaterRecord* create_floater_for_rect(DocumentRecord* document, int16_t left, int16_t top, int16_t width,
                                       int16_t height, bool water_colour)
{
    if (document == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // The order is top, left, bottom, right: left 10, top 20, width 100, height 50 become {20, 10,
    // 70, 110}.
    const OktRect rect{top, left, int16_t(top + height), int16_t(left + width)};
    FloaterRecord* floater = layer_new_for_rect(document, rect, kTransparentBlack);
    if (floater == nullptr)
        return nullptr;
    if (water_colour) {
        // The half-made layer goes before any undo step is opened for it.
        if (!tile_grid_init(&floater->second_plane, floater, floater->width, floater->height, kDryWetPlane,
                            kElementPacked, 1, 0.0, 0.0)) {
            release_floater(floater);
            return nullptr;
        }
        floater->type = kFloaterWaterColor;
        floater->composite_method = kWaterColorMethod;
    }
    (void)undo_begin_objects(kTokenCreateFloater);
    floater->bounds = rect;
    floater->changed = 1;
    floater->depth = 1;
    // The plane's origin is set back by the content offset so that the content starts at the
    // requested corner: left 100 with content_h 4 gives h 96.
    floater->h = int16_t(left - floater->content_h);
    floater->v = int16_t(top - floater->content_v);
    floater->opacity = 0xFFFF;
    floater->mask_in_use = 1;
    name_new_floater(floater);
    // The floater is in the tree before the undo record notes it as added.
    place_new_floater(document, floater);
    (void)undo_note_object_added(floater, nullptr);
    undo_close_step();
    record_create_floater_token(left, top, width, height, water_colour);
    // Selecting comes after the undo step is closed; place_new_floater has already deselected the
    // floater that was current.
    select_floater(document, floater, 1, 0, 1);
    update_dynamic_floaters_above(document, floater);
    update_menus();
    return floater;
}

FloaterRecord* new_floater_command(bool water_colour)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    uint8_t rectangular = 0;
    // Starts as the whole canvas and is replaced only when a usable selection rectangle is found
    // below.
    OktRect rect{0, 0, document->height, document->width};
    // A selection that is not rectangular counts only while a floater is current; its enclosing
    // rectangle is then used.
    const bool has_selection = doc_has_selection(document, &rectangular);
    // An empty rectangle would make no layer: the whole canvas is taken then.
    if (((has_selection && rectangular != 0) || document->current_floater != nullptr) &&
        document->selection_rect.right > document->selection_rect.left &&
        document->selection_rect.bottom > document->selection_rect.top)
        rect = document->selection_rect;
    FloaterRecord* floater =
        create_floater_for_rect(document, rect.left, rect.top, int16_t(rect.right - rect.left),
                                int16_t(rect.bottom - rect.top), water_colour);
    // The alert is raised here and not in create_floater_for_rect, so whoever calls that directly
    // has to deal with null.
    if (floater == nullptr)
        alert_message(kAlertFloaterNotMade);
    return floater;
}

// ---- drops ------------------------------------------------------------------

void drop_floaters_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    (void)drop_current_floater(document);
    record_drop_token();
}

void drop_all_floaters_if_allowed()
{
    DocumentRecord* document = front_document();
    // The rule is checked before the first drop, so a refusal leaves every floater in place.
    if (document == nullptr || !check_selected_floaters_rule())
        return;
    drop_all_floaters(document);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
}

void drop_all_floaters_command()
{
    if (front_document() == nullptr)
        return;
    drop_all_floaters_if_allowed();
    // The token is recorded even when the check refused the drop.
    record_drop_all_token();
}

void record_drop_token()
{
    record_token(kTokenDropCommand);
}

void record_drop_all_token()
{
    record_token(kTokenDropAll);
}

// ---- delete -------------------------------------------------------------------

bool delete_current_layer_item(bool force)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return false;
    FloaterRecord* floater = document->current_floater;
    // Tested before the mask case, so a locked floater keeps its layer mask as well, and force
    // does not override the lock.
    if ((floater->flags & kFloaterLocked) != 0)
        return false;
    if (!force && layer_mask_is_current_channel(floater, document)) {
        // This path returns true without calling record_delete, which belongs to the deletion of
        // the floater below.
        delete_layer_mask();
        return true;
    }
    const bool deleted = edit_delete(document, true, false);
    // Recorded whatever edit_delete returned; only the return value tells whether something was
    // deleted.
    record_delete(true);
    return deleted;
}

void layer_list_delete_item(DocumentRecord* document, FloaterRecord* floater)
{
    // The list's menu acts on the row's layer, which the click made current.
    if (document == nullptr || floater == nullptr || document != front_document() ||
        document->current_floater != floater)
        return;
    (void)delete_current_layer_item(false);
}

// ---- drop with mask ---------------------------------------------------------------

void set_drop_with_mask(bool value)
{
    // The value is settled first, then recorded and shown, so script and check mark both get the
    // new state.
    drop_with_mask = value ? 1 : 0;
    record_param16(kExtParamDropWithMask, drop_with_mask);
    set_state_flag(kStateDropWithMask, drop_with_mask, true);
}

void toggle_drop_with_mask()
{
    set_drop_with_mask(drop_with_mask == 0);
}

// ---- the command table -------------------------------------------------------------

void bind_floater_creation_commands()
{
    bind_command_routine("new_floater_command", [](const CommandCall&) {
        (void)new_floater_command(false);
        return true;
    });
    bind_command_routine("convert_to_default_layer", [](const CommandCall&) {
        convert_to_default_layer();
        return true;
    });
    bind_command_routine("convert_selected_to_floaters", [](const CommandCall&) {
        convert_selected_to_floaters();
        return true;
    });
    bind_command_routine("delete_current_layer_item", [](const CommandCall&) {
        (void)delete_current_layer_item(false);
        return true;
    });
    // Drops without recording a token itself, unlike drop_floaters_command; record_drop_token has
    // a binding of its own.
    bind_command_routine("drop_current_floater", [](const CommandCall&) {
        (void)drop_current_floater(front_document());
        return true;
    });
    bind_command_routine("record_drop_token", [](const CommandCall&) {
        record_drop_token();
        return true;
    });
    bind_command_routine("drop_floaters_command", [](const CommandCall&) {
        drop_floaters_command();
        return true;
    });
    bind_command_routine("drop_all_floaters", [](const CommandCall&) {
        drop_all_floaters_command();
        return true;
    });
    // The only binding here that reads its call: any nonzero value turns the option on.
    bind_command_routine("set_drop_with_mask", [](const CommandCall& call) {
        set_drop_with_mask(call.value != 0);
        return true;
    });
    bind_command_routine("toggle_drop_with_mask", [](const CommandCall&) {
        toggle_drop_with_mask();
        return true;
    });
}
