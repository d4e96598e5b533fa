// script/enable_rule_selection.h: what the enable rules need to know about the
// front document's selection and its selected floaters, gathered once.
// User-interface thread; reads only.
#pragma once
#include <cstdint>

#include "raster/picture.h"

// The selected floaters of the front document's layer list.
struct SelectedFloaterSummary {
    int32_t images = 0; // image-like: image, water-colour and liquid-ink floaters
    int32_t groups = 0;
    int32_t shapes = 0;
    bool all_shapes = false, all_images = false, all_plugins = false;
    bool has_shape = false, has_image = false, has_plugin = false;
    bool all_changeable = false; // none carries kFloaterLocked
    bool expanded_group = false;
};
// Walks the selected rows of the front document's layers list; all zero without one or
// without a selected floater.
SelectedFloaterSummary summarize_selected_floaters();

// The front document's selection and floaters as the rules read them.
struct EnableSelectionState {
    bool has_selection = false;
    bool rectangular = false;
    bool has_floater = false; // the document has a current floater
    SelectedFloaterSummary floaters;
    // Exactly one image-like floater and nothing else is selected.
    bool one_image_alone() const;
    // Images, groups and shapes together are more than one.
    bool more_than_one() const;
};
EnableSelectionState enable_selection_state(DocumentRecord* document);
