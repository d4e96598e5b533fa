// script/enable_rule_selection.cpp: the selection summary of the enable rules.
#include "script/enable_rule_selection.h"

#include "layers/floater_creation.h"
#include "layers/group_collapse.h"
#include "layers/selection_state.h"

// Collects the selection flags and floater counts that the enable rules query, and turns the layer
// module's answers into 1 or 0.
bool EnableSelectionState::one_image_alone() const
{
    return floaters.images == 1 && floaters.groups == 0 && floaters.shapes == 0 && !floaters.any_plugin;
}

bool EnableSelectionState::more_than_one() const
{
    // A plug-in flag adds nothing to this sum; one image and one shape make 2, so the answer is
    // true.
    return floaters.images + floaters.groups + floaters.shapes > 1;
}

EnableSelectionState enable_selection_state(DocumentRecord* document)
{
    EnableSelectionState state;
    uint8_t is_rect = 0;
    state.has_selection = doc_has_selection(document, &is_rect);
    state.rectangular = is_rect != 0;
    state.has_floater = doc_has_current_floater(document);
    // The summary call takes no document, so it runs only once a current floater is known;
    // otherwise the counts stay as default-constructed.
    if (state.has_floater)
        (void)summarize_selected_floaters(&state.floaters);
    return state;
}

int16_t selected_floaters_drop_rule()
{
    return check_selected_floaters_rule() ? 1 : 0;
}

int16_t current_floater_drop_rule()
{
    return current_group_collapsible() ? 1 : 0;
}

bool drop_floater_with_mask_option()
{
    return drop_with_mask != 0;
}
