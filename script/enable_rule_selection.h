// script/enable_rule_selection.h: what the enable rules need to know about the
// front document's selection and its selected floaters, gathered once.
// User-interface thread; reads only.
#pragma once
#include <cstdint>

#include "layers/layer_rows.h"
#include "raster/picture.h"

// The front document's selection and floaters as the rules read them.
struct EnableSelectionState {
    bool has_selection = false;
    bool rectangular = false;
    bool has_floater = false; // the document has a current floater
    FloaterSelectionSummary floaters;
    // Exactly one image-like floater and nothing else is selected.
    bool one_image_alone() const;
    // Images, groups and shapes together are more than one.
    bool more_than_one() const;
};
EnableSelectionState enable_selection_state(DocumentRecord* document);

// The layer module's rules: the selected-floaters rule (1 when no floater of
// the front document is locked, else 0), whether the current group can be
// collapsed (1 or 0), and the drop-with-mask option.
int16_t selected_floaters_drop_rule();
int16_t current_floater_drop_rule();
bool drop_floater_with_mask_option();
