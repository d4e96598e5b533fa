// Moving the current floater in the stacking order of its list: to the
// front, to the back, or one step past the nearest floater that overlaps it.
#include "layers/floater_arrangement.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

namespace {

// Restacks a floater by relinking it in the circular list of its container, where the first node
// is the back and the last is the front. The move_* commands take the front document's current
// floater, call the matching floater_* function and then record a script token; the floater_*
// functions record none. The work meets in restack, which asks place_for for the node to go after,
// opens an undo step, relinks, and then refreshes the picture and the palette. The place is worked
// out while the floater is still linked, because the search starts from its own neighbours.
enum class RestackStep { kToFront, kToBack, kForwardOne, kBackOne };

// Edges that only touch do not overlap: with a.right and b.left both 10, the test 10 < 10 fails.
bool overlaps(const OktRect& a, const OktRect& b)
{
    return a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom;
}

// The node the floater goes after in its container's list.
CircularList* place_for(FloaterRecord* floater, FloaterRecord* container, RestackStep step)
{
    CircularList* head = &container->floaters;
    switch (step) {
    case RestackStep::kToFront:
        return head->previous;
    case RestackStep::kToBack:
        return head;
    case RestackStep::kForwardOne:
        // With A, B, C, D from back to front and B overlapping only D, the walk skips C and
        // returns D, giving A, C, D, B. When nothing in front overlaps, the floater goes to the
        // very front.
        for (CircularList* node = floater->next; node != head; node = node->next)
            if (overlaps(floater->bounds, static_cast<FloaterRecord*>(node)->bounds))
                return node;
        return head->previous;
    case RestackStep::kBackOne:
        // Here the floater must land behind the node it overlaps, so the result is that node's
        // predecessor, which is the list head when the node is first.
        for (CircularList* node = floater->previous; node != head; node = node->previous)
            if (overlaps(floater->bounds, static_cast<FloaterRecord*>(node)->bounds))
                return node->previous;
        return head;
    }
    return head;
}

void restack(FloaterRecord* floater, RestackStep step, int16_t label)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || floater == nullptr)
        return;
    FloaterRecord* container = container_of_floater(floater);
    if (container == nullptr)
        return;
    CircularList* place = place_for(floater, container, step);
    // Opened before the floater leaves its place; undo puts it back after
    // its old predecessor.
    if (undo_begin(document, UNDO_LAYER_ORDER, label)) {
        UndoRecord* record = undo_record_of(document->undo_list.next);
        record->layer = floater;
        record->neighbour = static_cast<FloaterRecord*>(floater->previous);
    }
    // The place is the floater itself when it is already last and goes to the front, and its
    // predecessor when it is already where it should be. Inserting a node after itself would break
    // the list, so both cases leave the links alone.
    if (place != floater && place != floater->previous) {
        list_unlink(floater);
        list_insert_after(place, floater);
    }
    // Runs after the relinking, so that "above" is judged by the new order.
    update_dynamic_floaters_above(document, floater);
    picture_invalidate_rect(document, floater->bounds);
    refresh_layers_palette();
}

FloaterRecord* front_current_floater()
{
    DocumentRecord* document = front_document();
    return document != nullptr ? document->current_floater : nullptr;
}

} // namespace

void floater_to_front(FloaterRecord* floater)
{
    restack(floater, RestackStep::kToFront, kTokenFloatingFrontBack);
}

void floater_to_back(FloaterRecord* floater)
{
    restack(floater, RestackStep::kToBack, kTokenFloatingFrontBack);
}

void floater_forward_one(FloaterRecord* floater)
{
    restack(floater, RestackStep::kForwardOne, kTokenFloatingForwardBack);
}

void floater_back_one(FloaterRecord* floater)
{
    restack(floater, RestackStep::kBackOne, kTokenFloatingForwardBack);
}

void move_floater_to_front()
{
    if (FloaterRecord* floater = front_current_floater()) {
        floater_to_front(floater);
        record_front_back_token(1);
    }
}

void move_floater_to_back()
{
    if (FloaterRecord* floater = front_current_floater()) {
        floater_to_back(floater);
        record_front_back_token(0);
    }
}

void move_floater_forward_one()
{
    if (FloaterRecord* floater = front_current_floater()) {
        floater_forward_one(floater);
        record_forward_backward_token(1);
    }
}

void move_floater_back_one()
{
    if (FloaterRecord* floater = front_current_floater()) {
        floater_back_one(floater);
        record_forward_backward_token(0);
    }
}
