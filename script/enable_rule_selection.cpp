// script/enable_rule_selection.cpp: the selection summary of the enable rules.
#include "script/enable_rule_selection.h"

#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

struct SummaryCount {
    SelectedFloaterSummary summary;
    int32_t seen = 0, plugins = 0, images_only = 0, locked = 0;
};

void count_selected_floater(FloaterRecord* floater, SummaryCount& count)
{
    SelectedFloaterSummary& s = count.summary;
    ++count.seen;
    if (floater->flags & kFloaterLocked)
        ++count.locked;
    if (floater_is_image_like(floater))
        ++s.images;
    switch (floater->type) {
    case kFloaterImage:
        ++count.images_only;
        break;
    case kFloaterGroup:
        ++s.groups;
        if (floater->expanded)
            s.expanded_group = true;
        break;
    case kFloaterShape:
        ++s.shapes;
        break;
    case kFloaterPlugin:
        ++count.plugins;
        break;
    default:
        break;
    }
}

// The rows of the layers list: every floater, and the children of every
// container but a collapsed group.
void count_selected_rows(CircularList* head, SummaryCount& count)
{
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        if (floater->selected)
            count_selected_floater(floater, count);
        if (floater->type != kFloaterGroup || floater->expanded)
            count_selected_rows(&floater->floaters, count);
    }
}

} // namespace

SelectedFloaterSummary summarize_selected_floaters()
{
    SummaryCount count;
    if (DocumentRecord* front = front_document())
        count_selected_rows(&front->floaters, count);
    SelectedFloaterSummary& s = count.summary;
    if (count.seen == 0)
        return s;
    s.has_shape = s.shapes > 0;
    s.has_image = count.images_only > 0;
    s.has_plugin = count.plugins > 0;
    s.all_shapes = s.shapes == count.seen;
    s.all_images = count.images_only == count.seen;
    s.all_plugins = count.plugins == count.seen;
    s.all_changeable = count.locked == 0;
    return s;
}

bool EnableSelectionState::one_image_alone() const
{
    return floaters.images == 1 && floaters.groups == 0 && floaters.shapes == 0 && !floaters.has_plugin;
}

bool EnableSelectionState::more_than_one() const
{
    return floaters.images + floaters.groups + floaters.shapes > 1;
}

EnableSelectionState enable_selection_state(DocumentRecord* document)
{
    EnableSelectionState state;
    uint8_t is_rect = 0;
    state.has_selection = doc_has_selection(document, &is_rect);
    state.rectangular = is_rect != 0;
    state.has_floater = doc_has_current_floater(document);
    if (state.has_floater)
        state.floaters = summarize_selected_floaters();
    return state;
}
