/*
 * Steps through a tree of floaters held in nested circular lists, handing back one record per call
 * without recursion. A begin call resets the shared state g_floater_walk; next or prev calls then
 * move the cursor of the current level, going down into containers and back up when a cursor
 * reaches its list's head. Since the state is global, a walk started inside another must be
 * bracketed by save and restore. The ancestor queries read the cursors as a backward walk leaves
 * them, so they belong between prev calls.
 */
#include "layers/floater_tree.h"

#include "layers/floater_tree_internal.h"
#include "raster/picture.h"

FloaterWalkState g_floater_walk;

namespace {

constexpr int16_t kDeepestLevel = kFloaterWalkLevels - 1;

FloaterRecord* walk_floater(CircularList* node)
{
    return static_cast<FloaterRecord*>(node);
}

// The container whose child list is `level`: the node its parent level's
// cursor has just passed (forward: the cursor's previous; backward: its next).
FloaterRecord* forward_level_owner(const FloaterWalkState& walk, int16_t level)
{
    // Relies on the cursor having moved on before the descent: linking a node between the
    // container and that cursor during the walk would make this name the wrong owner.
    return walk_floater(walk.cursors[level - 1]->previous);
}

FloaterRecord* backward_level_owner(const FloaterWalkState& walk, int16_t level)
{
    return walk_floater(walk.cursors[level - 1]->next);
}

// Step 1 of both walks: the selected flag of the node under the cursor
// becomes the effective one, unless inside a collapsed group (the group's
// value holds) or inside an image container (the container's value holds).
void note_effective_selected(FloaterWalkState& walk, FloaterRecord* level_owner)
{
    if (walk.in_collapsed_group)
        return;
    if (level_owner != nullptr && level_owner->type == kFloaterImage)
        return;
    CircularList* node = walk.cursors[walk.depth];
    // At the end of a list the cursor is on the head, a bare link with no selected flag of its
    // own, so the last value stays.
    if (node != walk.heads[walk.depth])
        walk.effective_selected = walk_floater(node)->selected;
}

// Opens the container's child list as the next level, `first` its first cursor.
void walk_descend(FloaterWalkState& walk, FloaterRecord* container, CircularList* first)
{
    // The flag is kept under the parent's level for walk_ascend to bring back. Once set it carries
    // down, so an expanded group within a collapsed one still counts as inside.
    walk.level_flags[walk.depth] = walk.in_collapsed_group;
    ++walk.depth;
    walk.heads[walk.depth] = &container->floaters;
    walk.cursors[walk.depth] = first;
    walk.in_collapsed_group = uint8_t(walk.in_collapsed_group || floater_is_collapsed_group(container));
}

void walk_ascend(FloaterWalkState& walk)
{
    // The parent's cursor was moved past the container before the descent, so the walk resumes at
    // the container's neighbour.
    --walk.depth;
    walk.in_collapsed_group = walk.level_flags[walk.depth];
}

void walk_end(FloaterWalkState& walk)
{
    // With the cursor parked on the top head, further calls keep returning null until a new begin
    // or a restore.
    walk.depth = 0;
    walk.cursors[0] = walk.heads[0];
}

void start_walk(CircularList* head, CircularList* first, uint8_t include_groups)
{
    g_floater_walk = FloaterWalkState{};
    g_floater_walk.heads[0] = head;
    g_floater_walk.cursors[0] = first;
    g_floater_walk.include_groups = include_groups;
}

} // namespace

bool floater_is_container(const FloaterRecord* floater)
{
    // An empty group counts too: the walk enters it, meets the head at once and comes back up.
    if (floater->type == kFloaterGroup)
        return true;
    // A record made outside the picture constructors may leave its child list zeroed.
    return floater->type == kFloaterImage && floater->floaters.next != nullptr &&
           !list_is_empty(&floater->floaters);
}

bool floater_is_collapsed_group(const FloaterRecord* floater)
{
    return floater->type == kFloaterGroup && !floater->expanded;
}

void floater_walk_begin(CircularList* head, uint8_t include_groups)
{
    start_walk(head, head->next, include_groups);
}

// Containers come before their children. With groups included, a list A, G(B, C), D gives A, G, B,
// C, D; without them, A, B, C, D.
FloaterRecord* floater_walk_next()
{
    FloaterWalkState& walk = g_floater_walk;
    if (walk.heads[0] == nullptr)
        return nullptr;
    for (;;) {
        note_effective_selected(walk, walk.depth > 0 ? forward_level_owner(walk, walk.depth) : nullptr);
        CircularList* node = walk.cursors[walk.depth];
        if (node == walk.heads[walk.depth]) {
            if (walk.depth == 0)
                return nullptr;
            walk_ascend(walk);
            continue;
        }
        // Moving on before returning lets the caller unlink a returned leaf without losing the
        // walk's place.
        walk.cursors[walk.depth] = node->next;
        FloaterRecord* floater = walk_floater(node);
        if (!floater_is_container(floater)) {
            // Depth counts from 1: a top-level leaf gets 1, a leaf directly in a top-level group
            // gets 2.
            floater->depth = int16_t(walk.depth + 1);
            return floater;
        }
        if (walk.depth == kDeepestLevel) {
            // No level is left for the children: a group ends the whole walk, while an image is
            // handed back with its children skipped.
            if (floater->type == kFloaterGroup) {
                walk_end(walk);
                return nullptr;
            }
            floater->depth = kFloaterWalkLevels;
            return floater;
        }
        walk_descend(walk, floater, floater->floaters.next);
        if (walk.include_groups || floater->type == kFloaterImage) {
            // The descent has already added one, so a top-level group gets 1, like a leaf beside
            // it.
            floater->depth = walk.depth;
            return floater;
        }
    }
}

void floater_walk_begin_back(CircularList* head, uint8_t include_groups)
{
    start_walk(head, head->previous, include_groups);
}

// Not a plain mirror of the forward walk: groups come before their children, image containers
// after. A, G(B, C), D gives D, G, C, B, A with groups included; were G an image container, D, C,
// B, G, A.
FloaterRecord* floater_walk_prev()
{
    FloaterWalkState& walk = g_floater_walk;
    if (walk.heads[0] == nullptr)
        return nullptr;
    for (;;) {
        // Looked up before any ascent, because walk_ascend changes the depth that finds it.
        FloaterRecord* owner = walk.depth > 0 ? backward_level_owner(walk, walk.depth) : nullptr;
        note_effective_selected(walk, owner);
        CircularList* node = walk.cursors[walk.depth];
        if (node == walk.heads[walk.depth]) {
            if (walk.depth == 0)
                return nullptr;
            walk_ascend(walk);
            if (owner->type == kFloaterImage) {
                owner->depth = int16_t(walk.depth + 1);
                return owner;
            }
            continue;
        }
        FloaterRecord* floater = walk_floater(node);
        if (!floater_is_container(floater)) {
            walk.cursors[walk.depth] = node->previous;
            return floater;
        }
        if (walk.depth == kDeepestLevel) {
            walk.cursors[walk.depth] = node->previous;
            if (floater->type == kFloaterGroup) {
                walk_end(walk);
                return nullptr;
            }
            floater->depth = kFloaterWalkLevels;
            return floater;
        }
        // The cursor moves past the container before its children are walked,
        // so the level below finds its owner as the node after that cursor.
        walk.cursors[walk.depth] = node->previous;
        walk_descend(walk, floater, floater->floaters.previous);
        if (walk.include_groups && floater->type == kFloaterGroup) {
            floater->depth = walk.depth;
            return floater;
        }
    }
}

FloaterRecord* floater_walk_prev_image()
{
    for (;;) {
        FloaterRecord* floater = floater_walk_prev();
        if (floater == nullptr || floater->type == kFloaterImage)
            return floater;
    }
}

void floater_walk_save(SavedFloaterWalk* saved)
{
    // Cursors and heads are saved as pointers, so the nodes they name must stay in place until the
    // restore.
    const FloaterWalkState& walk = g_floater_walk;
    saved->depth = walk.depth;
    for (int16_t level = 0; level < kFloaterWalkLevels; ++level) {
        saved->heads[level] = walk.heads[level];
        saved->cursors[level] = walk.cursors[level];
        saved->level_flags[level] = walk.level_flags[level];
    }
    saved->in_collapsed_group = walk.in_collapsed_group;
    saved->include_groups = walk.include_groups;
    saved->effective_selected = walk.effective_selected;
}

void floater_walk_restore(const SavedFloaterWalk* saved)
{
    FloaterWalkState& walk = g_floater_walk;
    walk.depth = saved->depth;
    for (int16_t level = 0; level < kFloaterWalkLevels; ++level) {
        walk.heads[level] = saved->heads[level];
        walk.cursors[level] = saved->cursors[level];
        walk.level_flags[level] = saved->level_flags[level];
    }
    walk.include_groups = saved->include_groups;
    walk.effective_selected = saved->effective_selected;
    walk.in_collapsed_group = saved->in_collapsed_group;
}

FloaterRecord* floater_walk_top_ancestor(FloaterRecord* floater)
{
    const FloaterWalkState& walk = g_floater_walk;
    // The argument matters only at the top level; deeper down the answer comes from the level 0
    // cursor, so pass the record prev has just returned.
    return walk.depth == 0 ? floater : backward_level_owner(walk, 1);
}

FloaterRecord* floater_walk_list_item(FloaterRecord* floater)
{
    const FloaterWalkState& walk = g_floater_walk;
    // Searched from the outermost level inward: with a collapsed group inside another collapsed
    // group, the outer one is the row the list shows.
    for (int16_t level = 1; level <= walk.depth; ++level) {
        FloaterRecord* ancestor = backward_level_owner(walk, level);
        if (floater_is_collapsed_group(ancestor))
            return ancestor;
    }
    return floater;
}
