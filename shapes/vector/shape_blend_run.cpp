// shapes/vector/shape_blend_run.cpp: the blend of the selected layers: which
// selections can be blended, the group of steps made for one pair, and the
// command that makes one group for each neighbouring pair as one undo step.
#include <algorithm>
#include <vector>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shapes/vector/shape_blend.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

struct BlendItem {
    FloaterRecord* layer;
    int16_t depth;
};

// The items a blend takes, topmost first: selected items, and the insides of
// unselected groups that are open in the layers list.
void collect_items(CircularList* head, int16_t depth, std::vector<BlendItem>& items)
{
    if (head->next == nullptr || depth >= kShapeTreeDepth)
        return;
    for (CircularList* node = head->previous; node != head; node = node->previous) {
        auto* layer = static_cast<FloaterRecord*>(node);
        if (layer->selected != 0)
            items.push_back({layer, depth});
        else if (layer->type == kFloaterGroup && layer->expanded != 0)
            collect_items(&layer->floaters, int16_t(depth + 1), items);
    }
}

std::vector<BlendItem> blend_items(DocumentRecord* document)
{
    std::vector<BlendItem> items;
    collect_items(&document->floaters, 0, items);
    return items;
}

int16_t check_items(const std::vector<BlendItem>& items)
{
    if (items.size() < 2)
        return kBlendTooFew;
    const FloaterRecord* first = items.front().layer;
    if (first->type != kFloaterShape && first->type != kFloaterGroup)
        return kBlendMismatch;
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].depth != items[i - 1].depth ||
            !blend_structures_match(items[i - 1].layer, items[i].layer))
            return kBlendMismatch;
    return kBlendPossible;
}

FloaterRecord* out_of_memory(std::initializer_list<FloaterRecord*> made)
{
    for (FloaterRecord* layer : made)
        if (layer != nullptr)
            (void)free_floater(layer);
    (void)alert_message(kAlertOutOfMemory);
    return nullptr;
}

// What reconciling the two shapes' stroke and fill gave whom, to be taken
// back from the originals afterwards (the width, opacity and colour stay).
struct Reconciled {
    ShapeRecord* stroked = nullptr;
    ShapeRecord* filled = nullptr;

    void undo() const
    {
        if (stroked != nullptr)
            stroked->flags &= ~kFloaterStrokeOn;
        if (filled != nullptr)
            filled->flags &= ~kFloaterFillOn;
    }
};

// When exactly one of the shapes has the part (stroke or fill), the other
// gets it too, in the first one's colour, made invisible by `clear`; the
// shape that received it, or null.
template <class Clear>
ShapeRecord* give_missing_part(ShapeRecord* a, ShapeRecord* b, uint32_t flag, uint32_t ShapeRecord::*color,
                               Clear clear)
{
    const bool a_has = (a->flags & flag) != 0, b_has = (b->flags & flag) != 0;
    if (a_has == b_has)
        return nullptr;
    ShapeRecord* from = a_has ? a : b;
    ShapeRecord* to = a_has ? b : a;
    to->flags |= flag;
    clear(*to);
    to->*color = from->*color;
    return to;
}

// A stroke grows from width 0 and a fill fades in from opacity 0 on the
// shape that has none.
Reconciled reconcile(ShapeRecord* a, ShapeRecord* b)
{
    Reconciled given;
    given.stroked = give_missing_part(a, b, kFloaterStrokeOn, &ShapeRecord::stroke_color,
                                      [](ShapeRecord& s) { s.stroke_width = 0; });
    given.filled = give_missing_part(a, b, kFloaterFillOn, &ShapeRecord::fill_color,
                                     [](ShapeRecord& s) { s.fill_opacity = 0; });
    return given;
}

// The steps of S toward T appended to the group; false when a copy failed.
bool make_steps(FloaterRecord* group, FloaterRecord* s, FloaterRecord* t, const BlendSettings& settings)
{
    for (int16_t i = 1; i <= settings.count; ++i) {
        const double d = double(i) / double(settings.count + 1);
        FloaterRecord* step = duplicate_floater(s, nullptr);
        if (step == nullptr)
            return false;
        step->selected = 0;
        step->depth = int16_t(group->depth + 1);
        list_insert_after(group->floaters.previous, step);
        interpolate_shape(step, t, blend_ramp(d, settings), int32_t(65536.0 * d + 0.5), settings.color_space);
    }
    return true;
}

} // namespace

int16_t check_blend_selection()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || count_selected_floaters(document) < 2)
        return kBlendTooFew;
    return check_items(blend_items(document));
}

FloaterRecord* blend_pair(DocumentRecord* document, FloaterRecord* first, FloaterRecord* second,
                          const BlendSettings& settings)
{
    FloaterRecord* s = first;
    FloaterRecord* t = second;
    FloaterRecord* copy_s = nullptr;
    FloaterRecord* copy_t = nullptr;
    if (settings.arc_length != 0) {
        copy_s = duplicate_floater(first, nullptr);
        copy_t = copy_s != nullptr ? duplicate_floater(second, nullptr) : nullptr;
        if (copy_t == nullptr)
            return out_of_memory({copy_s});
        if (settings.align_starts != 0) {
            align_path_starts(copy_s);
            align_path_starts(copy_t);
        }
        match_arc_length(copy_s, copy_t);
        s = copy_s;
        t = copy_t;
    }
    FloaterRecord* group = new_group_floater();
    if (group == nullptr)
        return out_of_memory({copy_s, copy_t});
    ++document->blend_counter;
    name_from_list(group->name, kBlendNameList, kBlendNameItem, document->blend_counter);
    group->depth = first->depth;
    Reconciled given;
    if (s->type == kFloaterShape && t->type == kFloaterShape)
        given = reconcile(static_cast<ShapeRecord*>(s), static_cast<ShapeRecord*>(t));
    const bool made = make_steps(group, s, t, settings);
    if (copy_s == nullptr)
        given.undo();
    if (!made)
        return out_of_memory({group, copy_s, copy_t});
    for (FloaterRecord* copy : {copy_s, copy_t})
        if (copy != nullptr)
            (void)free_floater(copy);
    compute_group_bounds(group);
    return group;
}

void blend_selected_shapes(const BlendSettings& settings)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const std::vector<BlendItem> items = blend_items(document);
    if (items.size() < 2)
        return;
    (void)undo_begin_objects(kLabelBlend);
    for (size_t k = 0; k + 1 < items.size(); ++k) {
        FloaterRecord* upper = items[k].layer;
        picture_invalidate_rect(document, upper->bounds);
        FloaterRecord* group = blend_pair(document, items[k + 1].layer, upper, settings);
        if (group == nullptr)
            break;
        list_insert_after(upper->previous, group);
        for_each_shape_in(&group->floaters, false, [](ShapeRecord* shape) {
            (void)set_shape_tree_orientation(shape, 1);
            return true;
        });
        (void)undo_note_object_added(group, nullptr);
        group->selected = 1;
        OktRect bounds{};
        get_floater_bounds(group, &bounds);
        picture_invalidate_rect(document, bounds);
    }
    picture_invalidate_rect(document, items.back().layer->bounds);
    undo_close_step();
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

void blend()
{
    if (check_blend_selection() != kBlendPossible || !blend_dialog())
        return;
    const BlendSettings& settings = blend_settings();
    blend_selected_shapes(settings);
    record_blend(settings);
}

void bind_blend_commands()
{
    bind_command_routine("blend", [](const CommandCall&) {
        blend();
        return true;
    });
}
