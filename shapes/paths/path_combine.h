// shapes/paths/path_combine.h: the boolean combination of two paths with
// their holes, by tracing the outlines between their crossings.
//
// Every outline of both paths is first given its natural direction (outer
// outlines 0, holes 1, islands 0 ...), so that the region a path covers lies
// on the left of its outlines; the kind then reverses one, both or neither
// of the paths, turning the left side of the reversed ones into their
// outside. The traced result is always the outline of the union of the two
// left sides, which makes the four kinds:
//   0  both reversed   the intersection of the two paths
//   1  second reversed what the second path covers outside the first
//   2  first reversed  what the first path covers outside the second
//   3  neither         the union
// The reversals are undone before the call returns. Contacts where one
// outline only touches or runs along the other are resolved as though the
// second path's left side were drawn in by a hair, so that they make no
// crossing; outlines without crossings are kept or dropped by which side of
// the other path they lie on. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/circular_list.h"

struct PathRecord;

// One crossing of an outline with the other path's outline, kept in the
// crossings list of the outline (a path or one of its holes) during a
// combination. Kind bit 0: the outline leaves the crossing into the other
// path's left side; bit 1: it arrives from there. A true crossing is 1 or 2;
// traces start at the crossings it leaves outwards.
struct CrossingNode : CircularList {
    int32_t x = 0, y = 0; // 16.16 picture position
    int32_t t = 0;        // 16.16 position along the edge, 0 to 1
    int16_t edge = 0;     // the edge from point `edge` to point `edge + 1`
    PathRecord* path = nullptr;
    int16_t kind = 0;
    uint8_t visited = 0;
    CrossingNode* partner = nullptr; // the same crossing on the other outline
};

// Combines two plain paths (groups are refused) by `kind` 0 to 3 and appends
// the result paths, each with its holes, to `result_list`; `touched` tells
// whether their outlines crossed. The paths come back as they were given.
// False, with nothing appended, when a path is a group, an outline cannot be
// traced, or memory runs out (alert 11).
[[nodiscard]] bool combine_two_paths(int16_t kind, PathRecord* first, PathRecord* second,
                                     CircularList* result_list, bool* touched);

// Combines `other` with every active path of `list`, appending active result
// paths to `result_list`. Kind 1 adds: the active paths are united with one
// another through `other`, and the paths `other` does not touch are kept as
// they are. Kind 2 subtracts `other` from every active path. Both paths of a
// pair are oriented to 0 first. False, with `result_list` left empty, when a
// pair fails or the kind is neither.
[[nodiscard]] bool combine_active_paths(CircularList* list, PathRecord* other, int16_t kind,
                                        CircularList* result_list);
