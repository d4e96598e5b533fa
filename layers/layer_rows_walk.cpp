// layers/layer_rows_walk.cpp: the row walks and the queries that find a row,
// a floater or a container through them.
#include "layers/layer_rows.h"

#include "layers/layers_list.h"
#include "palettes/thumb_list.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

// One recursive walk over the circular child lists numbers the floaters, and the public walks
// differ only in which groups it enters. Queries stop it by returning 0 from their visit, then
// read the answer from the walk state or their own context. The scrolling functions turn the
// resulting row numbers into the list's first visible row. Every walk also writes the depth of the
// floaters it visits, even when it is only counting.
int16_t g_layer_list_height = 0;

namespace {

enum class Descent : uint8_t { Expanded, All };

// The expanded byte matters only for groups. An image floater with children is entered in both
// modes, and other types never are, so the child shapes of a compound shape get no rows.
bool walk_descends(const FloaterRecord* floater, Descent descent)
{
    if (floater->type == kFloaterGroup)
        return descent == Descent::All || floater->expanded != 0;
    return floater->type == kFloaterImage && !list_is_empty(&floater->floaters);
}

// The counter runs on through the recursion. With A in front, then an expanded group G holding x
// in front of y, then B, the rows are A 0, G 1, x 2, y 3 and B 4, and x and y have depth 2. The
// state is not reset here, so a walk that is reused must be reset first, or its old counter and
// `stopped` carry over.
void walk_rows(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit, void* context,
               int16_t depth, Descent descent)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->previous; node != head;) {
        auto* floater = static_cast<FloaterRecord*>(node);
        // Read first: a visit may move the floater to another list.
        CircularList* before = node->previous;
        floater->depth = depth;
        if (visit != nullptr && visit(container, floater, walk.count, depth, context) == 0) {
            // Set only at the level where the visit stopped; the outer levels just unwind, so the
            // innermost container is kept.
            walk.stop_container = container;
            walk.stopped = 1;
            return;
        }
        // Comes after the stop test, so a stopped walk's counter is the row of the floater it
        // stopped at.
        ++walk.count;
        // Tested after the visit, so a change the visit makes to the expanded byte or the child
        // list decides whether the walk descends.
        if (walk_descends(floater, descent)) {
            walk_rows(walk, floater, visit, context, int16_t(depth + 1), descent);
            if (walk.stopped != 0) {
                // Reached only while unwinding from a descent, so the item stays null when a
                // top-level floater itself stopped the walk. For x in group H inside group G, the
                // container is H and the item G. This relies on the walk having started at depth
                // 1.
                if (depth == 1)
                    walk.stop_item = floater;
                return;
            }
        }
        node = before;
    }
}

// The expanded walk of the front document that stops at `floater`.
LayerRowWalk walk_to_floater(FloaterRecord* floater, bool* found)
{
    LayerRowWalk walk;
    *found = false;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return walk;
    // A null `floater` matches no visited one, so the walk runs to its end and reports not found.
    walk_layer_rows_expanded(
        walk, document,
        [](FloaterRecord*, FloaterRecord* visited, int16_t, int16_t, void* target) -> int16_t {
            return visited == target ? 0 : 1;
        },
        floater, 1);
    *found = walk.stopped != 0;
    return walk;
}

} // namespace

void layer_rows_reset(LayerRowWalk& walk)
{
    walk = LayerRowWalk{};
}

int16_t layer_rows_count(const LayerRowWalk& walk)
{
    return walk.count;
}

void walk_layer_rows_expanded(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit,
                              void* context, int16_t depth)
{
    walk_rows(walk, container, visit, context, depth, Descent::Expanded);
}

void walk_layer_rows_all(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit, void* context,
                         int16_t depth)
{
    walk_rows(walk, container, visit, context, depth, Descent::All);
}

void walk_floaters_all(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit, void* context,
                       int16_t depth)
{
    walk_rows(walk, container, visit, context, depth, Descent::All);
}

void walk_floaters_all_reset(LayerRowWalk& walk)
{
    layer_rows_reset(walk);
}

int16_t walk_floaters_all_count(const LayerRowWalk& walk)
{
    return walk.count;
}

int16_t count_layer_rows(DocumentRecord* document)
{
    if (document == nullptr)
        return 0;
    LayerRowWalk walk;
    // Nothing can stop a walk without a visit, so the counter ends at the full number of shown
    // floaters.
    walk_layer_rows_expanded(walk, document, nullptr, nullptr, 1);
    return walk.count;
}

FloaterRecord* floater_at_row(int16_t row)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    struct Find {
        int16_t row;
        FloaterRecord* found = nullptr;
    } find{row};
    LayerRowWalk walk;
    walk_layer_rows_expanded(
        walk, document,
        [](FloaterRecord*, FloaterRecord* floater, int16_t at, int16_t, void* context) -> int16_t {
            auto* f = static_cast<Find*>(context);
            if (at != f->row)
                return 1;
            f->found = floater;
            return 0;
        },
        &find, 1);
    // A negative row matches nothing either and also gives the document, so a caller that needs a
    // real floater must compare the result with the document.
    return find.found != nullptr ? find.found : document;
}

// `found` is not needed: an unfinished search leaves the counter at the number of floater rows,
// which is the canvas row's number.
int16_t row_of_floater(FloaterRecord* floater)
{
    bool found = false;
    const LayerRowWalk walk = walk_to_floater(floater, &found);
    return walk.count;
}

// For a top-level floater this is the document itself, the container the walk starts from.
FloaterRecord* container_of_floater(FloaterRecord* floater)
{
    bool found = false;
    const LayerRowWalk walk = walk_to_floater(floater, &found);
    return found ? walk.stop_container : nullptr;
}

FloaterRecord* find_top_level_group_of(FloaterRecord* floater)
{
    bool found = false;
    const LayerRowWalk walk = walk_to_floater(floater, &found);
    return found ? walk.stop_item : nullptr;
}

// Uses the expanded walk, so a matching floater inside a collapsed group is not found.
FloaterRecord* find_first_wet_layer(DocumentRecord* document, int16_t type)
{
    if (document == nullptr || (type != kFloaterWaterColor && type != kFloaterLiquidInk))
        return nullptr;
    struct Find {
        int16_t type;
        FloaterRecord* found = nullptr;
    } find{type};
    LayerRowWalk walk;
    walk_layer_rows_expanded(
        walk, document,
        [](FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void* context) -> int16_t {
            auto* f = static_cast<Find*>(context);
            if (floater->type != f->type)
                return 1;
            f->found = floater;
            return 0;
        },
        &find, 1);
    return find.found;
}

int16_t layer_list_visible_rows()
{
    // Rounds down, so a partly visible last row is not counted: height 200 with thumbnail size 20
    // gives 200 / 26 = 7 rows.
    return int16_t(g_layer_list_height / layer_row_height(get_thumb_list_settings().LayerThumbSize()));
}

// A row out of view is centred where the ends of the list allow it. With 5 visible of 20 rows, row
// 10 gives 8 (rows 8 to 12), row 1 gives 0 and row 19 gives 15, which puts the last row at the
// bottom.
int16_t layer_list_first_row_for(int16_t row, int16_t first, int16_t visible, int16_t total)
{
    if (row >= first && row < first + visible)
        return first;
    const int16_t half = int16_t(visible / 2);
    int32_t wanted = row - half;
    if (row < half)
        wanted = 0;
    else if (row > half - visible + total)
        wanted = total - visible;
    // With fewer rows than the window holds, total - visible is negative, for example 3 - 5 = -2,
    // and becomes 0.
    return int16_t(wanted < 0 ? 0 : wanted);
}

bool scroll_layers_list_to_current()
{
    DocumentRecord* document = front_document();
    const int16_t visible = layer_list_visible_rows();
    // The list height is 0 until the list is laid out, so no scroll position is computed before
    // then.
    if (document == nullptr || visible <= 0)
        return false;
    const int16_t rows = count_layer_rows(document);
    // The canvas row when the canvas is current.
    const int16_t row =
        document->current_floater != nullptr ? row_of_floater(document->current_floater) : rows;
    // A current floater inside a collapsed group has the canvas row's number, so the list scrolls
    // to the canvas row for it.
    const int16_t first =
        layer_list_first_row_for(row, document->layers_list_first_row, visible, int16_t(rows + 1));
    if (first == document->layers_list_first_row)
        return false;
    // Only the position is stored and nothing is drawn here; true tells the caller that it
    // changed.
    document->layers_list_first_row = first;
    return true;
}
