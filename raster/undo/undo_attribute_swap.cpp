// The exchanges of the attribute kinds: a floater's name, link text, place
// and masking (16), its item-masking pair (17), opacity (18), feather (19),
// compositing and depth methods (20), and the attributes of many floaters
// (32). Each exchange is its own inverse.
#include <cstring>
#include <utility>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "raster/picture.h"
#include "raster/undo/undo_attributes_internal.h"
#include "raster/undo/undo_kinds_internal.h"
#include "raster/undo/undo_record.h"
#include "shapes/shapes_services.h"

namespace {

template <class Live, class Kept> void exchange(Live& live, Kept& kept)
{
    const Kept held = kept;
    kept = Kept(live);
    live = Live(held);
}

// The document's masking controls follow its current floater.
void mirror_masking(DocumentRecord* document, const FloaterRecord* floater)
{
    if (document == nullptr || floater == nullptr || document->current_floater != floater)
        return;
    document->current_masking_transparency = floater->mask_in_use;
    document->current_masking_inverted = floater->mask_inverted;
}

void refresh_after(DocumentRecord* document, FloaterRecord* floater)
{
    mirror_masking(document, floater);
    if (document != nullptr)
        for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next)
            if (static_cast<FloaterRecord*>(node)->type == kFloaterGroup)
                compute_group_bounds(static_cast<FloaterRecord*>(node));
    rebuild_channel_list();
    update_ui_for_current_floater(0);
}

// Kind 16: the move is taken back or made again (the kept distance changes
// sign each time), and the name, link text and masking pair are exchanged.
UndoSwapResult swap_layer_attributes(UndoRecord& record)
{
    FloaterRecord* floater = record.neighbour;
    if (floater == nullptr)
        return kUndoSwapDone;
    const int16_t dh = int16_t(-record.saved_width), dv = int16_t(-record.saved_height);
    if ((dh != 0 || dv != 0) && !offset_floater(floater, dh, dv))
        return kUndoSwapFailed;
    record.saved_width = dh;
    record.saved_height = dv;
    if (record.saved_name != nullptr)
        for (int i = 0; i < 32; ++i)
            std::swap(floater->name[i], record.saved_name[i]);
    if (record.saved_link != nullptr) {
        ensure_floater_link_text(floater);
        if (floater->link_text != nullptr)
            std::swap(floater->link_text, record.saved_link);
    }
    exchange(floater->mask_in_use, record.saved_view_2);
    exchange(floater->mask_inverted, record.saved_view_1);
    refresh_after(record.document, floater);
    return kUndoSwapDone;
}

// Kinds 17 to 20: one setting of `neighbour` against the kept value.
UndoSwapResult swap_floater_setting(UndoRecord& record)
{
    FloaterRecord* floater = record.neighbour;
    if (floater == nullptr)
        return kUndoSwapDone;
    switch (record.kind) {
    case UNDO_MASK_VIEW:
        exchange(floater->mask_inverted, record.saved_a);
        exchange(floater->mask_in_use, record.saved_b);
        break;
    case UNDO_OPACITY:
        exchange(floater->opacity, record.saved_a);
        break;
    case UNDO_FEATHER:
        exchange(floater->feather_amount, record.saved_value);
        break;
    case UNDO_METHODS:
        exchange(floater->composite_method, record.saved_a);
        exchange(floater->depth_method, record.saved_b);
        break;
    default:
        return kUndoSwapNothing;
    }
    refresh_after(record.document, floater);
    return kUndoSwapDone;
}

// Kind 32: every noted floater's attributes against its entry.
UndoSwapResult swap_attribute_entries(UndoRecord& record)
{
    CircularList* head = &record.attribute_entries;
    if (head->next == nullptr)
        return kUndoSwapDone;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto& entry = *reinterpret_cast<UndoAttributeEntry*>(node);
        auto& floater = *static_cast<FloaterRecord*>(entry.object);
        visit_floater_attributes(floater, entry, [](auto& live, auto& kept) { exchange(live, kept); });
        if (floater.type == kFloaterShape)
            compute_shape_bounds(static_cast<ShapeRecord*>(&floater));
        mirror_masking(record.document, &floater);
    }
    refresh_after(record.document, nullptr);
    return kUndoSwapDone;
}

} // namespace

UndoSwapResult undo_swap_attributes(UndoRecord& record)
{
    switch (record.kind) {
    case UNDO_LAYER_ATTRIBUTES:
        return swap_layer_attributes(record);
    case UNDO_SHAPE_ATTRIBUTES:
        return swap_attribute_entries(record);
    default:
        return swap_floater_setting(record);
    }
}
