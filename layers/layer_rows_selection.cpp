// layers/layer_rows_selection.cpp: what the rows say about the selected
// floaters: their count and bounds, the summary the menu rules read, the
// lock rule and the floater a drag acts on.
#include "layers/layer_rows.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_groups.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// Gathers facts about the selection by walking the front document's floaters and adding up results
// in a context struct, which is copied out after the walk. The count, bounds and first floater
// come from the expanded walk, while the summary, the lock rule and the drag target use the full
// walk. A selected floater inside a collapsed group therefore appears in the summary but not in
// get_selected_floaters.
void unite_visual_bounds(OktRect* bounds, bool first, DocumentRecord* document, FloaterRecord* floater)
{
    OktRect visual{};
    get_floater_visual_bounds(document, floater, &visual);
    // The first rectangle is copied, so the zeroed starting rectangle never becomes part of the
    // union.
    if (first) {
        *bounds = visual;
        return;
    }
    OktUnionRect(bounds, &visual, bounds);
}

struct SelectedRows {
    DocumentRecord* document;
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    OktRect bounds{};
};

int16_t note_selected_row(FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void* context)
{
    auto* rows = static_cast<SelectedRows*>(context);
    if (floater->selected == 0)
        return 1;
    unite_visual_bounds(&rows->bounds, rows->count == 0, rows->document, floater);
    // The count is tested before it is raised, here and for the bounds above, so both treat the
    // same floater as the first.
    if (rows->count++ == 0)
        rows->first = floater;
    return 1;
}

// `seen` counts selected floaters of every type. The counters in `out` cannot stand in for it,
// since a text floater raises none of them.
struct Summary {
    DocumentRecord* document;
    FloaterSelectionSummary out;
    int32_t seen = 0;
};

// Judges a group by its contents, whether or not the members are selected themselves. A selected
// group of two unselected shapes gives groups 1 and shapes 0, yet any_shape is true.
void summarize_group(FloaterSelectionSummary& s, const FloaterRecord* group)
{
    ++s.groups;
    const bool shape = group_contains_shape(group);
    const bool image = group_contains_image_floater(group);
    const bool plugin = group_contains_plugin_floater(group);
    // The second condition makes a group without any shape clear all_shapes, whatever the
    // only-shapes test answers for it. The image and plugin lines work the same way.
    s.all_shapes = s.all_shapes && group_contains_only_shapes(group) && shape;
    s.all_images = s.all_images && group_contains_only_image_floaters(group) && image;
    s.all_plugins = s.all_plugins && group_contains_only_plugin_floaters(group) && plugin;
    s.any_shape = s.any_shape || shape;
    s.any_image = s.any_image || image;
    s.any_plugin = s.any_plugin || plugin;
    // Covers locks on the members; the group's own lock flag is tested in note_summary_row.
    if (group_contains_locked_floater(group))
        s.none_locked = false;
    if (group->expanded != 0)
        s.any_expanded = true;
}

// Each type clears the all_ flags it contradicts. One shape and one image give shapes 1 and images
// 1, all three all_ flags false, and any_shape and any_image true.
void summarize_one(FloaterSelectionSummary& s, const FloaterRecord* floater)
{
    switch (floater->type) {
    case kFloaterGroup:
        summarize_group(s, floater);
        return;
    case kFloaterShape:
        ++s.shapes;
        if (!list_is_empty(&floater->floaters))
            ++s.compound_shapes;
        s.all_images = s.all_plugins = false;
        s.any_shape = true;
        return;
    case kFloaterPlugin:
        s.all_images = s.all_shapes = false;
        s.any_plugin = true;
        return;
    // Text raises no counter and leaves the all_ and any_ flags as the other selected floaters set
    // them.
    case kFloaterText:
        return;
    // Takes every type not named above, among them image, water-colour and liquid-ink floaters.
    default:
        ++s.images;
        s.all_shapes = s.all_plugins = false;
        s.any_image = true;
        return;
    }
}

int16_t note_summary_row(FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void* context)
{
    auto* summary = static_cast<Summary*>(context);
    if (floater->selected == 0)
        return 1;
    FloaterSelectionSummary& s = summary->out;
    if ((floater->flags & kFloaterLocked) != 0)
        s.none_locked = false;
    summarize_one(s, floater);
    unite_visual_bounds(&s.bounds, summary->seen++ == 0, summary->document, floater);
    return 1;
}

} // namespace

bool get_selected_floaters(OktRect* bounds, int16_t* count, FloaterRecord** first)
{
    *count = 0;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    SelectedRows rows{document};
    LayerRowWalk walk;
    walk_layer_rows_expanded(walk, document, note_selected_row, &rows, 1);
    *count = rows.count;
    if (rows.count == 0)
        return false;
    *bounds = rows.bounds;
    *first = rows.first;
    return true;
}

// The selection is read from the front document whatever is passed, so `document` has to be the
// front one for `first` to belong to it.
void make_first_selected_floater_current(DocumentRecord* document)
{
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    if (get_selected_floaters(&bounds, &count, &first) && first != nullptr) {
        set_current_floater(document, first);
        refresh_floater_list_rows();
    } else {
        set_current_floater(document, nullptr);
    }
}

bool summarize_selected_floaters(FloaterSelectionSummary* summary)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    Summary s{document, {}};
    LayerRowWalk walk;
    walk_layer_rows_all(walk, document, note_summary_row, &s, 1);
    // Tested on `seen`, so that a selection of text floaters alone still counts as a selection.
    if (s.seen == 0)
        return false;
    *summary = s.out;
    return true;
}

bool check_selected_floaters_rule()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    LayerRowWalk walk;
    walk_layer_rows_all(
        walk, document,
        [](FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void*) -> int16_t {
            // The walk ends at the first lock it meets, on the floater itself or on something it
            // holds.
            const bool locked =
                (floater->flags & kFloaterLocked) != 0 || group_contains_locked_floater(floater);
            return locked ? 0 : 1;
        },
        nullptr, 1);
    // Only a visit returning 0 sets `stopped`, so it doubles as the answer; a document without
    // floaters gives true.
    return walk.stopped == 0;
}

FloaterRecord* drag_target_floater(DocumentRecord* document, FloaterRecord* floater)
{
    if (document == nullptr)
        return nullptr;
    FloaterSelectionSummary summary;
    if (summarize_selected_floaters(&summary) && summary.images == 1 && summary.groups == 0 &&
        summary.shapes == 0 && !summary.any_plugin)
        return floater;
    struct Lowest {
        FloaterRecord* found = nullptr;
        // Starts below row 0, so the first selected floater is taken whatever its row.
        int16_t row = -1;
    } lowest;
    LayerRowWalk walk;
    walk_layer_rows_all(
        walk, document,
        [](FloaterRecord*, FloaterRecord* visited, int16_t, int16_t, void* context) -> int16_t {
            auto* l = static_cast<Lowest*>(context);
            if (visited->selected == 0)
                return 1;
            // The row the list shows it on: a nested walk.
            const int16_t row = row_of_floater(visited);
            // On equal rows the floater visited first is kept. Ties occur because row_of_floater
            // gives every floater inside a collapsed group the same number, the count of shown
            // rows: with 4 shown, the last shown row is 3 and each hidden floater gets 4.
            if (row > l->row) {
                l->row = row;
                l->found = visited;
            }
            return 1;
        },
        &lowest, 1);
    return lowest.found;
}
