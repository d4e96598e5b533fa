// shapes/paths/path_self_intersections.h: the loop removal of widened
// outlines (remove_path_self_intersections of path_widen.h) and the search it
// runs, exposed for the tests.
#pragma once
#include <cstdint>

struct FixedPoint;
struct PathRecord;

// The first crossing, in (i, j) order, of edge i with a later edge j of the
// closed polygon p[0..n] that is not its neighbour: true with X, F (position
// along edge i) and Q (along edge j).
bool find_first_self_crossing(const FixedPoint* p, int n, int* i, int* j, FixedPoint* x, double* f,
                              double* q);
