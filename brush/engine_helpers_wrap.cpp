// brush/engine_helpers_wrap.cpp: the wrap-around replicas of a position on a
// picture that paints across its edges.
#include "brush/engine_helpers.h"

#include "raster/picture.h"

namespace {

// One replica's offset from the starting position, in multiples of the
// picture's width W, height H and wrap offset f: (w W + a f, h H + b f).
struct ReplicaOffset {
    int8_t w, a, h, b;
};

constexpr int kReplicaCount = 8;

// Per wrap mode (1 plain tiling, 2 rows offset, 3 columns offset), the eight
// replicas in visiting order: around the start, beginning to the right
// (below for columns offset) and turning through the eight neighbours.
constexpr ReplicaOffset kReplicas[3][kReplicaCount] = {
    {{1, 0, 0, 0},
     {1, 0, 1, 0},
     {0, 0, 1, 0},
     {-1, 0, 1, 0},
     {-1, 0, 0, 0},
     {-1, 0, -1, 0},
     {0, 0, -1, 0},
     {1, 0, -1, 0}},
    {{1, 0, 0, 0},
     {1, 1, 1, 0},
     {0, 1, 1, 0},
     {-1, 1, 1, 0},
     {-1, 0, 0, 0},
     {-1, -1, -1, 0},
     {0, -1, -1, 0},
     {1, -1, -1, 0}},
    {{0, 0, 1, 0},
     {1, 0, 1, 1},
     {1, 0, 0, 1},
     {1, 0, -1, 1},
     {0, 0, -1, 0},
     {-1, 0, -1, -1},
     {-1, 0, 0, -1},
     {-1, 0, 1, -1}},
};

float replica_x(const ReplicaOffset& o, float width, float f)
{
    return float(o.w) * width + float(o.a) * f;
}

float replica_y(const ReplicaOffset& o, float height, float f)
{
    return float(o.h) * height + float(o.b) * f;
}

} // namespace

bool wrap_around_point(int16_t* step, float* x, float* y, const FloaterRecord* picture)
{
    if (picture == nullptr || !picture->wrap_on || picture->wrap_kind < 1 || picture->wrap_kind > 3)
        return false;
    if (*step < 0 || *step > kReplicaCount)
        return false;
    const ReplicaOffset* replicas = kReplicas[picture->wrap_kind - 1];
    const float width = picture->width;
    const float height = picture->height;
    const float f = picture->wrap_offset;
    // Each call moves from the previous replica to the next one.
    const ReplicaOffset none{0, 0, 0, 0};
    const ReplicaOffset& previous = *step == 0 ? none : replicas[*step - 1];
    if (*step == kReplicaCount) {
        // All replicas visited: the position goes back to the start and the
        // step past the end, so a further call cannot move it again.
        *x -= replica_x(previous, width, f);
        *y -= replica_y(previous, height, f);
        ++*step;
        return false;
    }
    const ReplicaOffset& next = replicas[*step];
    *x += replica_x(next, width, f) - replica_x(previous, width, f);
    *y += replica_y(next, height, f) - replica_y(previous, height, f);
    ++*step;
    return true;
}
