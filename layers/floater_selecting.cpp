// Selecting floaters: one picked (alone or added with Shift), all cleared,
// and leaving the layer adjuster for the canvas.
#include "layers/floater_picking.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/floater_tree_internal.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// What follows every change of the current floater: the menus, the layers
// list, the channel list and the palettes.
void refresh_after_selection()
{
    update_menus();
    refresh_floater_list_rows();
    rebuild_channel_list();
    refresh_layer_palettes();
}

// Unselected containers and collapsed groups are entered too, since a child carries its own
// selected byte. Only those bytes change here: the document's current floater stays as it was.
void deselect_notifying(DocumentRecord* document, FloaterRecord* container)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        if (floater->selected) {
            floater->selected = 0;
            update_dynamic_floaters_above(document, floater);
        }
        if (floater_is_container(floater))
            deselect_notifying(document, floater);
    }
}

// A container that is not itself a document is taken to belong to the front document, so a group
// from another document must not be passed.
DocumentRecord* document_of_container(FloaterRecord* container)
{
    return container->is_document ? static_cast<DocumentRecord*>(container) : front_document();
}

} // namespace

// Stops at the first selected byte found. It also looks inside collapsed groups, which
// count_selected_floaters does not enter: a selected member there gives true here and a count of
// 0.
bool any_floater_selected(FloaterRecord* container)
{
    if (container == nullptr)
        return false;
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        if (floater->selected || (floater_is_container(floater) && any_floater_selected(floater)))
            return true;
    }
    return false;
}

void deselect_all_floaters_notify(FloaterRecord* container)
{
    if (container != nullptr)
        deselect_notifying(document_of_container(container), container);
}

// Either takes a selected floater out of the selection (extend set) or makes the floater current.
// Both ways end in refresh_after_selection, and a null document or floater changes nothing.
void select_floater(DocumentRecord* document, FloaterRecord* floater, int16_t, int16_t extend, int16_t)
{
    if (document == nullptr || floater == nullptr)
        return;
    if (!any_floater_selected(document) && document->current_floater != nullptr)
        set_current_floater(document, nullptr);
    if (extend != 0 && floater->selected) {
        floater->selected = 0;
        update_dynamic_floaters_above(document, floater);
        OktRect bounds{};
        int16_t count = 0;
        FloaterRecord* first = nullptr;
        // The current floater must not stay on the one just deselected. It passes to the first
        // floater still selected, or to none: with A and B selected, extending on B leaves A
        // current.
        if (!get_selected_floaters(&bounds, &count, &first) || first == nullptr) {
            set_current_floater(document, nullptr);
            refresh_after_selection();
            return;
        }
        set_current_floater(document, first);
    } else {
        // Floaters that are not image-like set both masking fields to 0, so that the values of the
        // floater picked before do not linger.
        const bool image_like = floater_is_image_like(floater);
        document->current_masking_transparency = image_like ? floater->mask_in_use : uint8_t(0);
        document->current_masking_inverted = image_like ? floater->mask_inverted : uint8_t(0);
        // Picking an already selected floater without extend keeps the others: with three
        // selected, picking one of them only changes which is current. Clearing comes before the
        // new floater is made current, so that it cannot undo that step.
        if (extend == 0 && !floater->selected && any_floater_selected(document))
            deselect_all_floaters_notify(document);
        set_current_floater(document, floater);
        update_dynamic_floaters_above(document, floater);
        if (floater->type == kFloaterShape)
            deselect(document);
    }
    // The adjuster's shape controls and the recorded item path belong to
    // the shape code, which makes no shape yet.
    refresh_after_selection();
}

void exit_layer_adjuster(DocumentRecord* document, bool refresh_menus)
{
    if (document == nullptr)
        return;
    deselect_current_floater(document, 1);
    // The flag governs the menus alone; the channel list and the palettes are refreshed in any
    // case.
    if (refresh_menus)
        update_menus();
    rebuild_channel_list();
    refresh_layer_palettes();
}
