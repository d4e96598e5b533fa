// Making the drop shadow layer and grouping it with its layer, as one undo
// step of the layer tree.
#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/selection_state.h"
#include "media/drop_shadow.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Builds a blurred black copy of a layer's shape and groups it behind the layer. drop_shadow_apply
// opens the undo step for a top-level call and sends a group to apply_to_group, which calls back
// into it for each member, or a layer to apply_to_layer, which converts it to an image if needed
// and goes on to drop_shadow_make. There the shadow is drawn, blurred and placed before the layer
// tree is touched, so a failure up to that point has only the loose shadow to free.
constexpr uint32_t kShadowFill = 0xFF000000u;
constexpr size_t kShadowNameMax = 31;

OktRect united(const OktRect& a, const OktRect& b)
{
    return OktRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                   std::max(a.right, b.right)};
}

void set_counted_name(FloaterRecord* floater, const uint8_t* text, size_t length)
{
    // The first byte holds the length and the text follows it, so a cut at 31 keeps the whole name
    // within 32 bytes.
    length = std::min(length, kShadowNameMax);
    floater->name[0] = uint8_t(length);
    std::memcpy(floater->name + 1, text, length);
}

// The group's name: the format of string 1/258 with its first "%s"
// replaced by the layer's name (the text is never used as a format).
void name_shadow_group(FloaterRecord* group, const FloaterRecord* layer)
{
    uint8_t pattern[256];
    OktGetIndString(pattern, kGeneralMessagesList, kStringDropShadowGroupName);
    const std::string format(reinterpret_cast<const char*>(pattern + 1), pattern[0]);
    const std::string name(reinterpret_cast<const char*>(layer->name + 1),
                           std::min<size_t>(layer->name[0], 31));
    std::string text = format;
    // A format "A %s B" and the name "Sky" give "A Sky B". Without a "%s" the format is used as it
    // stands, and set_counted_name cuts a long result.
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        text = format.substr(0, at) + name + format.substr(at + 2);
    set_counted_name(group, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void name_shadow_layer(FloaterRecord* shadow)
{
    uint8_t name[256];
    OktGetIndString(name, kGeneralMessagesList, kStringDropShadowLayerName);
    set_counted_name(shadow, name + 1, name[0]);
}

// Copies the layer into the shadow at (-top, -left): with the layer's
// masking on only each pixel's transparency stays (black), otherwise every
// pixel is opaque black, so the whole rectangle casts the shadow.
bool copy_silhouette(FloaterRecord* layer, FloaterRecord* shadow, const OktRect& kernel)
{
    std::vector<uint32_t> row(size_t(layer->width));
    const bool masking = layer->mask_in_use != 0;
    for (int16_t y = 0; y < layer->height; ++y) {
        if (!tile_grid_get_row(&layer->color_plane, y, 0, layer->width, row.data()))
            return false;
        // The top byte is transparency, with 0 for opaque: 0x40FF8020 becomes 0x40000000 with
        // masking on and 0 with it off.
        for (uint32_t& pixel : row)
            pixel = masking ? (pixel & 0xFF000000u) : 0u;
        // With a kernel top of -10, row 0 lands in row 10. The border around the copy keeps its
        // transparent fill and gives the blur room to spread.
        if (!tile_grid_put_row(&shadow->color_plane, int16_t(y - kernel.top), int16_t(-kernel.left),
                               layer->width, row.data()))
            return false;
    }
    return true;
}

// The shadow laid out beside the layer: offset by the settings and by the
// kernel's reach, its bounds the layer's so moved and grown by the blur.
void place_shadow(FloaterRecord* shadow, const FloaterRecord* layer, const OktRect& kernel,
                  const DropShadowSettings& settings)
{
    // The kernel's reach cancels the shift made by copy_silhouette. With h 100, an x offset of 5
    // and a kernel left of -10 the shadow starts at 95, and the layer's column 0, stored in column
    // 10, appears at 105, which is 100 plus the offset.
    shadow->h = int16_t(layer->h + settings.x_offset + kernel.left);
    shadow->v = int16_t(layer->v + settings.y_offset + kernel.top);
    shadow->content_h = layer->content_h;
    shadow->content_v = layer->content_v;
    const OktRect& b = layer->bounds;
    shadow->bounds = OktRect{int16_t(b.top + settings.y_offset + kernel.top),
                             int16_t(b.left + settings.x_offset + kernel.left),
                             int16_t(b.bottom + settings.y_offset + kernel.bottom),
                             int16_t(b.right + settings.x_offset + kernel.right)};
    // The shadow's shape exists only in its transparency bytes, so masking is on here even when
    // the layer's own is off.
    shadow->mask_in_use = 1;
    shadow->mask_inverted = 0;
    shadow->opacity = settings.opacity;
    shadow->depth = layer->depth;
    shadow->expanded = layer->expanded;
    shadow->composite_method = layer->composite_method;
    shadow->depth_method = layer->depth_method;
    name_shadow_layer(shadow);
}

// The group takes the layer's place; the shadow goes first in its members
// (drawn behind) and the layer after it. Each link change is noted for undo.
void link_group(FloaterRecord* group, FloaterRecord* layer, FloaterRecord* shadow)
{
    // The group goes in while the layer is still linked, because the layer marks the place in the
    // list.
    list_insert_after(layer, group);
    (void)undo_note_object_added(group, nullptr);
    (void)undo_note_object_changed(layer);
    list_unlink(layer);
    // Both go in right after the list head, so the one inserted last comes first: the layer, then
    // the shadow ahead of it.
    list_insert_after(&group->floaters, layer);
    list_insert_after(&group->floaters, shadow);
    (void)undo_note_object_added(shadow, nullptr);
    // The group inherits the layer's old depth before the layer moves one level down; swapping
    // these lines would put the group a level too deep.
    group->depth = layer->depth;
    layer->depth = int16_t(layer->depth + 1);
    shadow->depth = layer->depth;
}

// Collapse: the group rendered into one image layer in its place.
FloaterRecord* collapse_shadow_group(DocumentRecord* document, FloaterRecord* group)
{
    FloaterRecord* merged = render_group_to_picture(group);
    if (merged == nullptr)
        return nullptr;
    std::memcpy(merged->name, group->name, sizeof merged->name);
    list_insert_after(group, merged);
    // If either note fails, undo does not hold the group, and this function has to unlink and free
    // it. If both succeed, the group is not freed here.
    const bool kept = undo_note_object_added(merged, nullptr) && undo_note_object_deleted(group, nullptr);
    const bool was_current = document->current_floater == group;
    if (!kept)
        list_unlink(group);
    // The current layer moves to the merged one before the group can be freed, so the document is
    // not left pointing at a freed record.
    if (was_current)
        set_current_floater(document, merged);
    if (!kept)
        (void)free_floater(group);
    return merged;
}

void refresh_after_shadow(DocumentRecord* document, const OktRect& area)
{
    picture_invalidate_rect(document, area);
    document->changed = 1;
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

// A member (at any depth, groups looked into) that must be converted to an
// image layer before it can cast a shadow.
bool members_need_conversion(const FloaterRecord* group)
{
    // The list is circular with its head inside the group, so the walk ends on coming back to the
    // head. An empty group needs no conversion.
    for (const CircularList* node = group->floaters.next; node != &group->floaters; node = node->next) {
        const auto* member = static_cast<const FloaterRecord*>(node);
        if (member->type == kFloaterGroup
                ? members_need_conversion(member)
                : member->type != kFloaterImage || floater_has_pending_transform(member))
            return true;
    }
    return false;
}

bool apply_to_group(DocumentRecord* document, FloaterRecord* group, bool top_level)
{
    // Asked once for the whole tree before anything changes. Nested groups arrive with top_level
    // false and skip it, since members_need_conversion has already looked into them.
    if (top_level && members_need_conversion(group) && !group_collapse_allowed(group))
        return false;
    // The members are copied out first because drop_shadow_make moves each layer into a new group.
    // A walk along the live links would follow the moved layer into that group's list and never
    // get back to this head.
    std::vector<FloaterRecord*> members;
    for (CircularList* node = group->floaters.next; node != &group->floaters; node = node->next)
        members.push_back(static_cast<FloaterRecord*>(node));
    for (FloaterRecord* member : members)
        if (!drop_shadow_apply(member, false))
            return false;
    // Nested groups have updated their own bounds by now, so the sizes build up from the inside
    // out.
    compute_group_bounds(group);
    if (document->current_floater == group)
        picture_invalidate_rect(document, group->bounds);
    update_edit_menu();
    return true;
}

bool apply_to_layer(FloaterRecord* layer, bool top_level)
{
    if (layer->type != kFloaterImage || floater_has_pending_transform(layer)) {
        // Only a top-level call goes through the confirming version; members are converted
        // directly, as the check in apply_to_group came first.
        const bool converted = top_level ? confirm_commit_layer(layer) : commit_layers_to_image(layer);
        if (!converted)
            return false;
        if (DocumentRecord* document = front_document())
            set_current_floater(document, layer);
    }
    const bool made = drop_shadow_make(layer);
    update_edit_menu();
    return made;
}

} // namespace

bool drop_shadow_make(FloaterRecord* layer)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || layer == nullptr || layer->type != kFloaterImage)
        return false;
    const DropShadowSettings& settings = drop_shadow_settings();
    OktRect kernel{};
    (void)drop_shadow_kernel(settings.radius, settings.angle, settings.thinness, &kernel);
    const int32_t height = layer->height + (kernel.bottom - kernel.top);
    const int32_t width = layer->width + (kernel.right - kernel.left);
    // Sizes are summed in 32 bits and checked before the casts to 16 bits: a width of 32760 with a
    // kernel from -10 to 10 needs 32780 and is refused. An empty kernel adds nothing.
    if (height > INT16_MAX || width > INT16_MAX) {
        alert_message(kAlertDropShadowMemory);
        return false;
    }
    FloaterRecord* shadow = layer_new_image(int16_t(height), int16_t(width), kShadowFill);
    if (shadow == nullptr) {
        alert_message(kAlertDropShadowGroup);
        return false;
    }
    if (!copy_silhouette(layer, shadow, kernel) ||
        !drop_shadow_render(shadow, OktRect{0, 0, int16_t(height), int16_t(width)}, settings.radius,
                            settings.angle, settings.thinness)) {
        (void)free_floater(shadow);
        return false;
    }
    place_shadow(shadow, layer, kernel, settings);
    FloaterRecord* group = new_group_floater();
    if (group == nullptr) {
        (void)free_floater(shadow);
        alert_message(kAlertDropShadowGroup);
        return false;
    }
    name_shadow_group(group, layer);
    group->selected = layer->selected;
    // Read before linking, so that the group can take over as current layer only where the layer
    // itself was current.
    const bool was_current = document->current_floater == layer;
    const OktRect before = layer->bounds;
    link_group(group, layer, shadow);
    compute_group_bounds(group);
    if (was_current)
        set_current_floater(document, group);
    // The group's bounds are taken before collapsing, because collapse_shadow_group may free the
    // group.
    OktRect area = united(before, group->bounds);
    if (settings.collapse != 0) {
        FloaterRecord* merged = collapse_shadow_group(document, group);
        // A failed collapse still counts as success: the layer and its shadow stay grouped, and
        // the user is told.
        if (merged == nullptr)
            alert_message(kAlertDropShadowGroup);
        else
            area = united(area, merged->bounds);
    }
    refresh_after_shadow(document, area);
    return true;
}

bool drop_shadow_apply(FloaterRecord* layer, bool top_level)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || layer == nullptr)
        return false;
    // Member calls get no step of their own, so everything they note falls into the step of the
    // top-level call.
    UndoRecord* step = top_level ? undo_begin_objects(kDropShadowUndoLabel) : nullptr;
    const bool done = layer->type == kFloaterGroup ? apply_to_group(document, layer, top_level)
                                                   : apply_to_layer(layer, top_level);
    if (!top_level)
        return done;
    // The step is closed before it is examined. It is dropped only if it is still the newest
    // record and has no object entries, so a group that failed halfway keeps its step and can be
    // undone.
    undo_close_step();
    // A refusal leaves no empty step behind in the Edit menu.
    if (!done && step != nullptr && undo_newest_record() == step && list_is_empty(&step->object_entries))
        (void)undo_perform(1);
    return done;
}

void create_drop_shadow_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !doc_has_current_floater(document))
        return;
    if (!drop_shadow_dialog())
        return;
    // Recorded only after success, so a cancelled dialog or a refused layer leaves no token in a
    // recording.
    if (drop_shadow_apply(document->current_floater, true))
        record_create_drop_shadow();
}

void bind_drop_shadow_commands()
{
    bind_command_routine("create_drop_shadow_command", [](const CommandCall&) {
        create_drop_shadow_command();
        return true;
    });
}
