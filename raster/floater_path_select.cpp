/*
 * Replays a recorded index path on the floater tree: the front document's selection is cleared,
 * then the toolkit's walk calls back into a small adapter that finds children, expands groups and
 * selects nodes. The current floater has to be cleared before the walk, because the adapter makes
 * a node current only while the front document has none. The channel list and palettes are
 * refreshed last, even when the path fails.
 */
#include "raster/floater_path_select.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/floater_index_path.h"

namespace {

// The floater tree as the index-path walk sees it.
struct FloaterPathTree {
    using Node = FloaterRecord;
    DocumentRecord* front = nullptr;

    int32_t child_count(Node* node) { return int32_t(list_count(&node->floaters)); }
    Node* child_at(Node* node, int32_t position)
    {
        // Position 0 is the link after the head; the list is circular, so position must stay below
        // child_count or the walk comes round to the head.
        CircularList* link = node->floaters.next;
        while (position-- > 0)
            link = link->next;
        return static_cast<Node*>(link);
    }
    bool is_group(Node* node) { return node->type == kFloaterGroup; }
    void expand(Node* node) { node->expanded = 1; }
    void select(Node* node)
    {
        if (front != nullptr && front->current_floater == nullptr) {
            // A floater without a mask leaves the document's masking settings as they were.
            if (node->mask_in_use) {
                front->current_masking_transparency = node->mask_in_use;
                front->current_masking_inverted = node->mask_inverted;
            }
            set_current_floater(front, node);
        }
        node->selected = 1;
    }
    void alert(int16_t message) { alert_message(message); }
};

} // namespace

bool select_floater_by_path(FloaterRecord* container, void*, const char* path)
{
    FloaterPathTree tree{front_document()};
    return walk_floater_index_path(tree, container, path);
}

bool select_floater_path_front(const char* path)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The old floater's bounds are needed for the redraw, so this precedes clearing the pointer.
    if (document->current_floater != nullptr)
        picture_invalidate_rect(document, document->current_floater->bounds);
    set_current_floater(document, nullptr);
    deselect_all_floaters(document);
    const bool applied = path == nullptr || *path == '\0' || select_floater_by_path(document, nullptr, path);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return applied;
}
