// tests/shapes/paths/path_test_support.h: paths built from pixel polygons for
// the path tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "shapes/paths/path_record.h"

namespace path_test {

// 16.16 from a pixel value.
constexpr int32_t fx(double pixels)
{
    return int32_t(pixels * 65536.0);
}

// A closed path through the pixel points (the closing copy added), with
// `flags`; owned by the caller (free_path).
inline PathRecord* polygon(std::initializer_list<std::pair<double, double>> points,
                           uint16_t flags = kPathActive)
{
    PathRecord* path = new_path_record();
    EXPECT_NE(path, nullptr);
    const int n = int(points.size());
    path->points = OktNewHandle((n + 1) * 8);
    auto* p = reinterpret_cast<FixedPoint*>(*path->points);
    int i = 0;
    for (const auto& [x, y] : points)
        p[i++] = FixedPoint{fx(x), fx(y)};
    p[n] = p[0];
    path->point_count = int16_t(n);
    path->flags = flags;
    compute_path_bounds(path);
    return path;
}

// An axis-aligned square from (x0, y0) to (x1, y1), clockwise on the screen.
inline PathRecord* square(double x0, double y0, double x1, double y1, uint16_t flags = kPathActive)
{
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, flags);
}

inline void add_child(PathRecord* parent, PathRecord* child)
{
    list_insert_after(parent->children.previous, child);
    compute_path_bounds(parent);
}

inline std::vector<FixedPoint> points_of(const PathRecord* path)
{
    // A group has no points of its own, only the short block it is given.
    const FixedPoint* p = path->group ? nullptr : path_points(path);
    return p ? std::vector<FixedPoint>(p, p + path->point_count + 1) : std::vector<FixedPoint>{};
}

// A list head that frees its paths when it goes.
struct PathList {
    CircularList head;
    PathList() { list_init(&head); }
    ~PathList() { free_path_list(&head); }
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
    void add(PathRecord* path) { list_insert_after(head.previous, path); }
    int count() const { return list_count(&head); }
    PathRecord* first() { return as_path(head.next); }
    PathRecord* at(int index)
    {
        CircularList* node = head.next;
        while (index-- > 0)
            node = node->next;
        return as_path(node);
    }
};

} // namespace path_test
