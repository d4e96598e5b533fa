// layers/floater_tree_internal.h: helpers shared by the files of the floater tree.
#pragma once

struct FloaterRecord;

// True for a group, and for an image record whose child list is not empty:
// the records the walks and visits descend into.
bool floater_is_container(const FloaterRecord* floater);
