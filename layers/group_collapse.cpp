// layers/group_collapse.cpp: collapsing a group into one image floater in
// its place, rendering a group into a new layer, and the collapse command's
// predicates.
#include "layers/group_collapse.h"

#include "brush/stroke_driver_services.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse_internal.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"

namespace {

FloaterRecord* current_floater()
{
    DocumentRecord* document = front_document();
    return document != nullptr ? document->current_floater : nullptr;
}

bool is_group(const FloaterRecord* floater)
{
    return floater != nullptr && floater->type == kFloaterGroup;
}

// True when `test` holds for some floater under `container`, at any depth.
template <class Test> bool any_descendant(const FloaterRecord* container, Test test)
{
    const CircularList* head = &container->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const auto* child = static_cast<const FloaterRecord*>(node);
        if (test(*child) || any_descendant(child, test))
            return true;
    }
    return false;
}

bool has_pending_transform(const FloaterRecord& floater)
{
    return floater.transform_kind != kTransformNone;
}

// The collapse's progress window is up for the whole merge.
class CollapseProgressShown {
  public:
    CollapseProgressShown()
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, kStringCollapseProgress);
        progress_begin(title);
        g_collapse_progress_shown = 1;
    }
    ~CollapseProgressShown()
    {
        g_collapse_progress_shown = 0;
        progress_end();
    }
    CollapseProgressShown(const CollapseProgressShown&) = delete;
    CollapseProgressShown& operator=(const CollapseProgressShown&) = delete;
};

// The merge target for a group, its pieces counted first (the group's
// bounds become its content's); null, with alert 11, when it cannot be made.
FloaterRecord* prepare_target(DocumentRecord* document, FloaterRecord* group, int32_t total)
{
    g_collapse_progress = CollapseProgress{0, total};
    FloaterRecord* target = group_collapse::new_merge_target(document, group);
    if (target == nullptr)
        (void)alert_message(kAlertOutOfMemory);
    return target;
}

// The target takes the group's place as current when it is selected.
void succeed_group(DocumentRecord* document, FloaterRecord* group, FloaterRecord* target)
{
    if (target->selected != 0 && document->current_floater == group)
        set_current_floater(document, target);
}

} // namespace

namespace group_collapse {

FloaterRecord* new_merge_target(DocumentRecord* document, const FloaterRecord* source)
{
    FloaterRecord* target = layer_new_for_rect(document, source->bounds, 0xFF000000);
    if (target == nullptr)
        return nullptr;
    target->h = int16_t(source->bounds.left - target->content_h);
    target->v = int16_t(source->bounds.top - target->content_v);
    target->bounds = source->bounds;
    target->painted_mask = 1;
    target->mask_in_use = 1;
    if (document->third_plane.valid != 0) {
        impasto_depth_plane_init(target);
        target->depth_method = kDepthAdd;
    }
    return target;
}

void finish_merge_target(FloaterRecord* target, const FloaterRecord* source)
{
    target->selected = source->selected;
    target->depth = source->depth;
    target->expanded = source->expanded;
    target->link_text = nullptr;
    target->opacity = 0xFFFF;
    target->feather_on = 0;
    target->feather_amount = 0;
    list_init(&target->paths);
    target->mask_in_use = 1;
    target->mask_inverted = 0;
    const OktRect& bounds = target->bounds;
    target->marked_rect = OktRect{int16_t(bounds.top - target->v), int16_t(bounds.left - target->h),
                                  int16_t(bounds.bottom - target->v), int16_t(bounds.right - target->h)};
}

} // namespace group_collapse

FloaterRecord* group_collapse::collapse_group_noting(FloaterRecord* group, bool noted)
{
    DocumentRecord* document = front_document();
    if (!is_group(group) || document == nullptr)
        return nullptr;
    FloaterRecord* target = prepare_target(document, group, group_prepare_collapse(group));
    if (target == nullptr)
        return nullptr;
    {
        const CollapseProgressShown shown;
        render_group_into_layer(group, target, true, true);
    }
    // The new layer goes where the group stood; the group lives on in the step.
    list_insert_after(group, target);
    const bool kept =
        noted && undo_note_object_added(target, nullptr) && undo_note_object_deleted(group, nullptr);
    // No step keeps the group: it must not stay linked beside its copy.
    if (!kept)
        list_unlink(group);
    finish_merge_target(target, group);
    name_new_floater(target);
    succeed_group(document, group, target);
    if (!kept) {
        if (document->current_floater == group)
            set_current_floater(document, nullptr);
        (void)free_floater(group);
    }
    document->changed = 1;
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    update_dynamic_floaters_above(document, target);
    return target;
}

FloaterRecord* collapse_group(FloaterRecord* group)
{
    return group_collapse::collapse_group_noting(group, true);
}

FloaterRecord* render_group_to_picture(FloaterRecord* group)
{
    DocumentRecord* document = front_document();
    if (!is_group(group) || document == nullptr)
        return nullptr;
    // The pieces are counted for the group's bounds alone: no progress is shown.
    (void)group_prepare_collapse(group);
    FloaterRecord* target = prepare_target(document, group, -1);
    if (target == nullptr)
        return nullptr;
    render_group_into_layer(group, target, true, false);
    group_collapse::finish_merge_target(target, group);
    succeed_group(document, group, target);
    return target;
}

bool group_has_non_image_content(const FloaterRecord* floater)
{
    return floater != nullptr && any_descendant(floater, [](const FloaterRecord& child) {
               return child.type != kFloaterImage || has_pending_transform(child);
           });
}

bool current_group_collapsible()
{
    const FloaterRecord* current = current_floater();
    return is_group(current) && !any_descendant(current, [](const FloaterRecord& child) {
               return child.type == kFloaterWaterColor ||
                      (child.type == kFloaterImage && child.composite_method != 0);
           });
}

FloaterRecord* group_collapse::collapse_current_in_step()
{
    FloaterRecord* current = current_floater();
    if (current == nullptr)
        return nullptr;
    // Without a step of its own (undo off, no record to be had) the
    // collapse notes nothing: the notes would land in an older step.
    const bool opened = undo_begin_objects(kTokenCollapse) != nullptr;
    FloaterRecord* collapsed = group_collapse::collapse_group_noting(current, opened);
    if (opened)
        undo_close_step();
    return collapsed;
}

void collapse_floater_group()
{
    FloaterRecord* current = current_floater();
    if (current == nullptr)
        return;
    if (group_has_non_image_content(current) && !group_collapse_allowed(current))
        return;
    (void)group_collapse::collapse_current_in_step();
    record_collapse_token();
}

void bind_group_collapse_commands()
{
    bind_command_routine("collapse_floater_group", [](const CommandCall&) {
        collapse_floater_group();
        return true;
    });
}
