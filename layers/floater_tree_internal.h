// layers/floater_tree_internal.h: helpers shared by the files of the floater tree.
#pragma once

struct FloaterRecord;

// True for a group, and for an image record whose child list is not empty:
// the records the walks and visits descend into.
bool floater_is_container(const FloaterRecord* floater);
// True for a group whose expanded flag is clear: the layers list shows it as
// one row without its children.
bool floater_is_collapsed_group(const FloaterRecord* floater);
