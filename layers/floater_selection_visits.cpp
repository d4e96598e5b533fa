// Visits of the tree: every floater, the selected ones, and their count.
#include "layers/floater_tree.h"

#include "layers/floater_tree_internal.h"
#include "raster/picture.h"
#include "shell/front_document.h"

namespace {

// Back to front over the container's children; groups are passed to fn only
// with `with_groups`. The next node is read before fn runs.
void visit_all(FloaterRecord* container, bool with_groups, FloaterVisitFn fn, void* context)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head;) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        node = node->next;
        const bool container_child = floater_is_container(floater);
        if (with_groups || floater->type != kFloaterGroup)
            fn(floater, context);
        // The children are read after fn has run on their container, so fn must not free a
        // container it is given.
        if (container_child)
            visit_all(floater, with_groups, fn, context);
    }
}

// Inherited is true below a selected image container, whose children are then visited whatever
// their own bytes say. A collapsed group is visited as one unit. An expanded group is not passed
// to fn even when selected; its members are visited instead by their own bytes.
void visit_selected(FloaterRecord* container, bool inherited, FloaterVisitFn fn, void* context)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head;) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        node = node->next;
        if (!floater_is_container(floater) || floater_is_collapsed_group(floater)) {
            if (floater->selected || inherited)
                fn(floater, context);
        } else if (floater->type == kFloaterImage && floater->selected) {
            fn(floater, context);
            visit_selected(floater, true, fn, context);
        } else {
            visit_selected(floater, inherited, fn, context);
        }
    }
}

} // namespace

// Counts selected bytes, not the visits of for_each_selected_floater. A selected image container
// with two unselected images counts 1 but is visited as 3; a selected expanded group with no
// selected members counts 1 and is visited 0 times.
int32_t count_selected_floaters(FloaterRecord* container)
{
    int32_t count = 0;
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        count += floater->selected ? 1 : 0;
        if (floater_is_container(floater) && !floater_is_collapsed_group(floater))
            count += count_selected_floaters(floater);
    }
    return count;
}

void for_each_selected_floater(FloaterVisitFn fn, void* context)
{
    // Works on the front document, whichever document the caller holds; without one fn is not
    // called.
    if (g_front_document != nullptr)
        visit_selected(g_front_document, false, fn, context);
}

void apply_to_selected_floaters(FloaterVisitFn fn, void* context)
{
    for_each_selected_floater(fn, context);
}

void for_each_floater_in(FloaterRecord* container, FloaterVisitFn fn, void* context)
{
    // Groups are left out but still entered, so their members reach fn.
    visit_all(container, false, fn, context);
}

void for_each_floater(FloaterRecord* container, FloaterVisitFn fn, void* context)
{
    visit_all(container, true, fn, context);
}
