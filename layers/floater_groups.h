// layers/floater_groups.h: what a group holds. Each predicate takes a floater
// (null: false) and is false for anything but a group. The "only" predicates
// look at every descendant and hold for an empty group; the "contains"
// searches go through the children in order and, meeting a child group,
// continue inside it alone (the children after it are not looked at).
#pragma once

struct FloaterRecord;

bool group_contains_only_image_floaters(const FloaterRecord* floater);
bool group_contains_only_shapes(const FloaterRecord* floater);
bool group_contains_only_plugin_floaters(const FloaterRecord* floater);
bool group_contains_image_floater(const FloaterRecord* floater);
bool group_contains_shape(const FloaterRecord* floater);
bool group_contains_plugin_floater(const FloaterRecord* floater);
// A non-group descendant carrying kFloaterLocked is met.
bool group_contains_locked_floater(const FloaterRecord* floater);
