// layers/floater_tree.h: the tree of floaters (layers) above a document's
// canvas: the walks that visit it, its queries, the current floater and the
// default names of new floaters.
//
// A document's own child list (`floaters`) holds its top-level floaters; a
// group holds further floaters in its child list. List order is stacking
// order: the node after the head is the backmost (composited first), the node
// before the head the frontmost. An image record (type 0) whose child list is
// not empty is a container too and is descended into like a group; the
// document is such a record.
//
// Everything here belongs to the user-interface thread; nothing is locked and
// nothing allocates.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;

// ---- walks ------------------------------------------------------------------
// Two depth-first walks share one global position. Starting a walk ends the
// one in progress, so code that walks while its caller may be walking (a
// compositor called from a walk, a plug-in update) brackets its own walk with
// floater_walk_save / floater_walk_restore, or with a NestedFloaterWalk.
// The walks follow 16 levels: level 0 and 15 nested containers.

constexpr int16_t kFloaterWalkLevels = 16;

struct FloaterWalkState {
    int16_t depth = 0;                              // index of the current level, 0..15
    CircularList* heads[kFloaterWalkLevels] = {};   // child-list head of each level
    CircularList* cursors[kFloaterWalkLevels] = {}; // next node to look at on each level
    uint8_t level_flags[kFloaterWalkLevels] = {};   // in_collapsed_group saved on descent
    uint8_t in_collapsed_group = 0;                 // the current level is inside a collapsed group
    uint8_t include_groups = 0;                     // groups are returned too
    uint8_t effective_selected = 0;                 // see below
};

// The one walk in progress. `effective_selected` is the selected flag of the
// floater just returned or, inside a collapsed group, that of the outermost
// collapsed group holding it (read by view and text rendering to draw
// outlines); `in_collapsed_group` is read by the layers list.
extern FloaterWalkState g_floater_walk;

// A walk set aside: every field of the walk. (`in_collapsed_group` is kept
// too: the level flag of the current depth is only written when the walk
// descends from that level, so it cannot stand in for the current value.)
struct SavedFloaterWalk {
    int16_t depth = 0;
    CircularList* heads[kFloaterWalkLevels] = {};
    CircularList* cursors[kFloaterWalkLevels] = {};
    uint8_t level_flags[kFloaterWalkLevels] = {};
    uint8_t in_collapsed_group = 0;
    uint8_t include_groups = 0;
    uint8_t effective_selected = 0;
};

// Starts a back-to-front walk (compositing order) of the list and everything
// under it: each container comes before its children (pre-order). Groups are
// returned only with `include_groups` set; image containers always are, with
// their depth field set to their children's level. Leaves get depth level + 1.
void floater_walk_begin(CircularList* head, uint8_t include_groups);
// The next floater of the back-to-front walk, or null at its end (and after
// it). A group at the 16th level ends the walk; an image container there is
// returned with depth 16 and its children are not visited.
FloaterRecord* floater_walk_next();

// Starts a front-to-back walk (hit-testing order) of the list.
void floater_walk_begin_back(CircularList* head, uint8_t include_groups);
// The next floater of the front-to-back walk, or null: children come before
// their image container; a group is returned (before its children) only with
// include_groups set. Leaves keep their depth field.
FloaterRecord* floater_walk_prev();
// The next image floater (type 0) of the front-to-back walk, skipping others.
FloaterRecord* floater_walk_prev_image();

void floater_walk_save(SavedFloaterWalk* saved);
// Puts a saved walk back, exactly as it was saved.
void floater_walk_restore(const SavedFloaterWalk* saved);

// Saves the walk in progress for its lifetime and restores it at the end:
// the bracket of every walk that may run inside another.
class NestedFloaterWalk {
  public:
    NestedFloaterWalk() { floater_walk_save(&saved_); }
    ~NestedFloaterWalk() { floater_walk_restore(&saved_); }
    NestedFloaterWalk(const NestedFloaterWalk&) = delete;
    NestedFloaterWalk& operator=(const NestedFloaterWalk&) = delete;

  private:
    SavedFloaterWalk saved_;
};

// During a front-to-back walk only (the ancestors are read as the node after
// each level's cursor): the top-level floater above the current position, or
// `floater` itself at depth 0.
FloaterRecord* floater_walk_top_ancestor(FloaterRecord* floater);
// During a front-to-back walk only: the outermost collapsed group among the
// current ancestors (searched from level 0 down), else `floater`.
FloaterRecord* floater_walk_list_item(FloaterRecord* floater);

// ---- tree queries -----------------------------------------------------------

// The container (document, group or image container) whose child list holds
// `floater`: `container` itself when the floater is at its top level; null
// when the floater is not under it.
FloaterRecord* find_floater_parent(FloaterRecord* container, FloaterRecord* floater);
// The top-level floater of the document that holds `floater` (itself at top
// level); null when absent.
FloaterRecord* find_top_level_floater(DocumentRecord* document, FloaterRecord* floater);
// Recomputes a group's or image container's bounds (compute_group_bounds) or
// a shape's (through the shapes code), then copies the bounds to *out.
// `floater` must not be null.
void get_floater_bounds(FloaterRecord* floater, OktRect* out);
// A container's bounds become the union of its children's (containers among
// them recomputed first); a group's origin moves to the new top-left. Does
// nothing for a document or a container without children.
void compute_group_bounds(FloaterRecord* container);

// ---- selected floaters and visits ---------------------------------------------
// A visit reads the next node before calling `fn`, so `fn` may unlink or free
// the floater it is given (but no other node of the same list).

using FloaterVisitFn = void (*)(FloaterRecord* floater, void* context);

// The number of selected items as the layers list shows them: a collapsed
// group is one item, its children are not counted.
int32_t count_selected_floaters(FloaterRecord* container);
// Calls fn for the selected items of the front document, back to front: a
// selected leaf or collapsed group; a selected image container and then all
// its children. Nothing without a front document.
void for_each_selected_floater(FloaterVisitFn fn, void* context);
// The same operation under its other name.
void apply_to_selected_floaters(FloaterVisitFn fn, void* context);
// Calls fn for every floater under the container but groups (an image
// container comes before its children), back to front.
void for_each_floater_in(FloaterRecord* container, FloaterVisitFn fn, void* context);
// The same with groups too, each before its children.
void for_each_floater(FloaterRecord* container, FloaterVisitFn fn, void* context);

// ---- current floater ----------------------------------------------------------

// The front document's current floater, mirrored by set_current_floater.
extern FloaterRecord* g_front_current_floater;

// Makes `floater` (null: the canvas) the document's current floater and marks
// the document changed. A floater gets its selected flag set and the
// document's cleared; null sets the document's and clears its two
// floating-selection flags. Mirrored into g_front_current_floater when the
// document is the front document.
void set_current_floater(DocumentRecord* document, FloaterRecord* floater);
// Clears the selected flag of every floater under the container.
void deselect_all_floaters(FloaterRecord* container);

// ---- names --------------------------------------------------------------------

// String list 1 items naming new floaters: an image floater, a water-colour
// layer, a liquid-ink layer. Each text holds "%d" where the number goes.
constexpr int16_t kStringImageFloaterName = 239;
constexpr int16_t kStringLiquidInkLayerName = 624;
constexpr int16_t kStringWaterColorLayerName = 631;

// Writes into `out` (a counted string of up to 255 characters) `pattern` (a
// counted string holding "%d") with "%d" replaced by one more than the highest
// number any floater of the document carries between the pattern's prefix
// and suffix (1 when none does, or without a document). Returns -1, `out`
// untouched, when the pattern holds no "%d"; 0 otherwise. The pattern is
// never used as a format: only its first "%d" is replaced.
int16_t make_unique_floater_name(DocumentRecord* document, const uint8_t* pattern, uint8_t* out);
// Names a new image, water-colour or liquid-ink floater uniquely within the
// front document from its string-list pattern; other types, and every floater
// without a front document, keep their name.
void name_new_floater(FloaterRecord* floater);
