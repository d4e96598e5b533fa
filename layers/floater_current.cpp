// The current floater of a document and the selected flags of the tree.
#include "layers/floater_tree.h"

#include "layers/floater_tree_internal.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shell/front_document.h"

// Sets a document's current floater and clears selected flags through its tree, mirroring the
// front document's current floater in this global.
FloaterRecord* g_front_current_floater = nullptr;

void set_current_floater(DocumentRecord* document, FloaterRecord* floater)
{
    document->current_floater = floater;
    set_picture_changed(&document->changed, &kPictureChanged);
    // The new floater gains its flag, but the old one keeps its own; deselecting that is up to the
    // caller.
    if (floater != nullptr) {
        floater->selected = 1;
        document->selected = 0;
    } else {
        document->selected = 1;
        document->floating_source_cleared = 0;
        document->floating_selection = 0;
    }
    if (document == g_front_document)
        g_front_current_floater = floater;
}

// Clears flags only: current_floater stays set, so callers must reset it separately.
void deselect_all_floaters(FloaterRecord* container)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->previous; node != head; node = node->previous) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        floater->selected = 0;
        if (floater_is_container(floater))
            deselect_all_floaters(floater);
    }
}
