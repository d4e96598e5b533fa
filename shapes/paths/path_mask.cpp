/*
 * Draws polygon paths into the top byte of a tile plane as a selection mask, with 4 by 4
 * sub-samples a pixel. The walk over the paths picks the active ones in polygon form and unites
 * the areas they change. Each goes straight through the scan converter, or, when feathered on a
 * document, through a scratch plane that is softened and then merged. A floater is instead
 * softened once after its paths are drawn. For the front document the marquee bounds and outline
 * are rebuilt from the result.
 */
#include "shapes/paths/path_mask.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/area_filter.h"
#include "layers/mask_generation.h"
#include "layers/selection_marquee.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_walk_internal.h"
#include "shell/front_document.h"

namespace {

constexpr int64_t kMaxPicture = 0x3FFF0000; // 16.16 picture coordinates kept below 16383 pixels
constexpr int kMaxCrossings = 50;
// The top byte is 255 where nothing is selected and 0 where a pixel is fully selected.
constexpr uint32_t kUnselected = 0xFF000000;

// A 16.16 picture coordinate in 16.16 sub-samples (4 a pixel).
int64_t to_sub(int32_t v)
{
    return std::clamp<int64_t>(v, 0, kMaxPicture) * 4;
}

// nearest(4 x v) in whole sub-samples.
int64_t nearest_sub(int32_t v)
{
    // Four times a 16.16 value in whole units is a shift by 14, and 0x2000 is half a unit: 1.5
    // pixels (0x18000) gives 6.
    return (int64_t(v) + 0x2000) >> 14;
}

// `next` serves first the bucket of the edge's starting sub-row, then the active list; an edge is
// in one of them at a time.
struct ActiveEdge {
    ActiveEdge* next = nullptr;
    int64_t first_row = 0; // relative to the scanned range
    int64_t x = 0;         // 16.16 sub-columns
    double step = 0;       // per sub-row, 16.16
    int64_t end_y = 0;     // 16.16 sub-rows
    uint8_t direction = 0; // 0 towards larger y
};

struct Crossing {
    int64_t x;
    uint8_t direction;
};

struct ScanRange {
    int64_t first_row = 0, end_row = 0; // sub-rows [first, end)
    int32_t first_column = 0, columns = 0;
};

// The pixel writer of one path: reads a row of the plane once, changes the
// top bytes the counters cover, writes it back and grows the changed rect.
class MaskRowWriter {
  public:
    MaskRowWriter(TileGrid* plane, int16_t width, int16_t height, bool inverted, OktRect* changed, bool* any)
        : plane_(plane), width_(width), height_(height), inverted_(inverted), changed_(changed), any_(any)
    {
    }

    void Write(int32_t y, int32_t first_column, const uint16_t* counters, int32_t columns,
               std::vector<uint32_t>& row)
    {
        if (y < 0 || y >= height_)
            return;
        // Finds the outermost covered pixels, so that an untouched row costs no tile access.
        int32_t lo = -1, hi = -1;
        for (int32_t i = 0; i < columns; ++i)
            if (counters[i]) {
                if (lo < 0)
                    lo = i;
                hi = i;
            }
        if (lo < 0)
            return;
        const int32_t x0 = first_column + lo;
        if (x0 >= width_)
            return;
        const int32_t x1 = std::min<int32_t>(first_column + hi + 1, width_);
        const int32_t count = x1 - x0;
        row.resize(size_t(count));
        if (!tile_grid_get_row(plane_, int16_t(y), int16_t(x0), int16_t(count), row.data()))
            return;
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t k = counters[lo + i];
            if (k == 0)
                continue;
            const uint32_t t = row[size_t(i)] >> 24;
            row[size_t(i)] = (row[size_t(i)] & 0x00FFFFFF) | (covered(t, k) << 24);
        }
        (void)tile_grid_put_row(plane_, int16_t(y), int16_t(x0), int16_t(count), row.data());
        const OktRect run{int16_t(y), int16_t(x0), int16_t(y + 1), int16_t(x1)};
        if (!*any_) {
            *changed_ = run;
            *any_ = true;
        } else {
            changed_->top = std::min(changed_->top, run.top);
            changed_->left = std::min(changed_->left, run.left);
            changed_->bottom = std::max(changed_->bottom, run.bottom);
            changed_->right = std::max(changed_->right, run.right);
        }
    }

  private:
    // Scales what is still unselected by the uncovered share, so overlapping paths add up. With k
    // = 8, e is 127: a byte of 255 becomes 127, and a second such path makes it 63. Inverted, 0
    // becomes 128. k = 16 is handled first because 255 - 256 would wrap.
    uint32_t covered(uint32_t t, uint16_t k) const
    {
        if (k >= 16)
            return inverted_ ? 255 : 0;
        const uint32_t e = 255 - 16u * k;
        return inverted_ ? 255 - ((255 - t) * e + 127) / 255 : (t * e + 127) / 255;
    }

    TileGrid* plane_;
    int16_t width_, height_;
    bool inverted_;
    OktRect* changed_;
    bool* any_;
};

// The edges of a path and its children, in sub-samples.
template <class Visit> void for_each_edge(PathRecord* path, Visit& visit)
{
    // Children's edges join the parent's in one scan, so the fill rule decides what a hole cuts
    // out. The closing point after the last makes i + 1 readable.
    const FixedPoint* p = path_points(path);
    if (!path->group && p && path->point_count > 0)
        for (int i = 0; i < path->point_count; ++i)
            visit(p[i], p[i + 1]);
    for_each_path_node(&path->children, [&](PathRecord* child) { for_each_edge(child, visit); });
}

bool add_edge(const ScanRange& range, FixedPoint a, FixedPoint b, ActiveEdge* edge)
{
    int64_t ax = to_sub(a.x), ay = to_sub(a.y), bx = to_sub(b.x), by = to_sub(b.y);
    if (ay == by)
        return false;
    uint8_t direction = 0;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        direction = 1;
    }
    const int64_t range_top = range.first_row << 16, range_last = (range.end_row - 1) << 16;
    if (ay > range_last || by <= range_top || range.end_row <= range.first_row)
        return false;
    // The first sub-row at or below the upper end: 2.25 gives 3. x is then moved along by the
    // missing 0.75 of a step. Since the upper end is not past the last row, the bucket index stays
    // in range.
    int64_t row = (ay + 0xFFFF) >> 16;
    row = std::max(row, range.first_row);
    const double step = double(bx - ax) / double(by - ay) * 65536.0;
    edge->first_row = row - range.first_row;
    edge->step = step;
    edge->x = ax + int64_t(double((row << 16) - ay) / 65536.0 * step);
    edge->end_y = by;
    edge->direction = direction;
    return true;
}

// Adds one span of sub-columns [x0, x1) to the pixel counters.
void add_span(int64_t x0, int64_t x1, int64_t sub_columns, int32_t first_sub, uint16_t* counters)
{
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, sub_columns);
    x0 = std::max<int64_t>(x0, first_sub);
    // Cuts the span at pixel borders: sub-columns 6 to 13 add 2 to pixel 1, 4 to pixel 2 and 1 to
    // pixel 3. The index works because first_sub is a multiple of 4.
    for (int64_t s = x0; s < x1;) {
        const int64_t pixel_end = std::min(x1, (s & ~int64_t(3)) + 4);
        counters[(s - first_sub) >> 2] = uint16_t(counters[(s - first_sub) >> 2] + (pixel_end - s));
        s = pixel_end;
    }
}

} // namespace

void rasterize_path(FloaterRecord* target, PathRecord* path, TileGrid* scratch, OktRect* out)
{
    *out = OktRect{};
    const int32_t height = target->height, width = target->width;
    if (height <= 0 || width <= 0)
        return;
    const bool winding = (path->flags & kPathWinding) != 0;
    const IntRect& b = path->bounds;
    if (b.right < b.left || b.bottom < b.top)
        return;
    ScanRange range;
    // One pixel of margin is kept on each side, then cut to the picture.
    const int64_t top = std::max<int64_t>(nearest_sub(std::max(b.top, 0)) - 4, 0);
    const int64_t left = std::max<int64_t>(nearest_sub(std::max(b.left, 0)) - 4, 0);
    const int64_t bottom = nearest_sub(int32_t(std::min<int64_t>(b.bottom, kMaxPicture))) + 4;
    const int64_t right = nearest_sub(int32_t(std::min<int64_t>(b.right, kMaxPicture))) + 4;
    range.first_row = top;
    range.end_row = std::min<int64_t>(bottom, 4 * int64_t(height));
    range.first_column = int32_t(left / 4);
    range.columns = int32_t(std::min<int64_t>((right + 3) / 4, width) - range.first_column + 1);
    if (range.end_row <= range.first_row || range.columns <= 0)
        return;

    // The edges are counted before they are built because the buckets point into edge_block, which
    // must not grow afterwards.
    size_t edges = 0;
    auto count = [&](FixedPoint a, FixedPoint c) {
        ActiveEdge probe;
        edges += add_edge(range, a, c, &probe) ? 1 : 0;
    };
    for_each_edge(path, count);
    const size_t needed = (edges + 10) * 32 + 4 * (4 * size_t(height)) + 128000;
    const int64_t free_bytes = OktFreeMem();
    if (int64_t(needed) > free_bytes) {
        const int64_t shortfall = int64_t(needed) - free_bytes;
        // Gives up with an empty result when the tile cache could not cover the shortfall to
        // within 64000 bytes.
        if (tile_cache_spare_bytes() < shortfall - 64000)
            return;
        tile_cache_release(int32_t(std::min<int64_t>(shortfall, INT32_MAX)));
    }

    const size_t rows = size_t(range.end_row - range.first_row);
    std::vector<ActiveEdge> edge_block;
    std::vector<ActiveEdge*> buckets;
    std::vector<uint16_t> counters;
    std::vector<uint32_t> row_buffer;
    try {
        edge_block.resize(edges + 10);
        buckets.assign(rows, nullptr);
        counters.assign(size_t(range.columns), 0);
        row_buffer.reserve(size_t(width));
    } catch (const std::bad_alloc&) {
        return;
    }
    size_t used = 0;
    auto build = [&](FixedPoint a, FixedPoint c) {
        // The ten spare slots keep this reference valid even when all counted edges are in use.
        ActiveEdge& e = edge_block[used];
        if (used < edges && add_edge(range, a, c, &e)) {
            e.next = buckets[size_t(e.first_row)];
            buckets[size_t(e.first_row)] = &e;
            ++used;
        }
    };
    for_each_edge(path, build);

    TileGrid* plane = scratch ? scratch : &target->color_plane;
    bool any = false;
    MaskRowWriter writer(plane, int16_t(width), int16_t(height), (path->flags & kPathInverted) != 0, out,
                         &any);
    const int64_t sub_columns = 4 * int64_t(width);
    const int32_t first_sub = range.first_column * 4;
    ActiveEdge* active = nullptr;
    Crossing crossings[kMaxCrossings];
    bool pending = false;
    for (size_t r = 0; r < rows; ++r) {
        const int64_t sub_row = range.first_row + int64_t(r);
        // The successor is saved first, because `next` is reused to link the edge into the active
        // list.
        for (ActiveEdge* e = buckets[r]; e;) {
            ActiveEdge* next = e->next;
            e->next = active;
            active = e;
            e = next;
        }
        int n = 0;
        for (ActiveEdge** link = &active; *link;) {
            ActiveEdge* e = *link;
            // An edge ends before the sub-row at its lower end, and the edge starting there takes
            // over, so a shared vertex is not crossed twice.
            if (e->end_y <= (sub_row << 16)) {
                *link = e->next;
                continue;
            }
            // Edges beyond the limit give no crossing on this sub-row but stay active and keep
            // stepping, so their x is right further down.
            if (n < kMaxCrossings)
                crossings[n++] = Crossing{(e->x + 0xFFFF) >> 16, e->direction};
            link = &e->next;
        }
        n &= ~1;
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && crossings[j].x < crossings[j - 1].x; --j)
                std::swap(crossings[j], crossings[j - 1]);
        if (winding) {
            int sum = 0;
            int64_t start = 0;
            for (int i = 0; i < n; ++i) {
                // A span runs from where the sum leaves 0 to where it returns. Directions 0, 0, 1,
                // 1 fill from the first crossing to the fourth, while the even-odd rule would
                // leave the middle open.
                if (sum == 0)
                    start = crossings[i].x;
                sum += crossings[i].direction == 0 ? 1 : -1;
                if (sum == 0)
                    add_span(start, crossings[i].x, sub_columns, first_sub, counters.data());
            }
        } else {
            for (int i = 0; i + 1 < n; i += 2)
                add_span(crossings[i].x, crossings[i + 1].x, sub_columns, first_sub, counters.data());
        }
        pending = true;
        // Four sub-rows make a pixel row, so a counter holds at most 16 when it is written and
        // cleared.
        if ((sub_row & 3) == 3) {
            writer.Write(int32_t(sub_row >> 2), range.first_column, counters.data(), range.columns,
                         row_buffer);
            std::fill(counters.begin(), counters.end(), uint16_t(0));
            pending = false;
        }
        for (ActiveEdge* e = active; e; e = e->next)
            e->x = int64_t(double(e->x) + e->step);
    }
    // The range may end inside a pixel, in which case its last row has not been written yet.
    if (pending)
        writer.Write(int32_t((range.end_row - 1) >> 2), range.first_column, counters.data(), range.columns,
                     row_buffer);
    if (!any)
        *out = OktRect{};
}

void merge_feathered_mask(TileGrid* scratch, TileGrid* mask, const OktRect& rect, const PathRecord* path)
{
    const int32_t width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top)
        return;
    const bool inverted = (path->flags & kPathInverted) != 0;
    std::vector<uint32_t> s(static_cast<size_t>(width)), t(static_cast<size_t>(width));
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (!tile_grid_get_row(scratch, int16_t(y), rect.left, int16_t(width), s.data()) ||
            !tile_grid_get_row(mask, int16_t(y), rect.left, int16_t(width), t.data()))
            continue;
        for (int32_t i = 0; i < width; ++i) {
            // The softened shape is applied to the existing mask in proportion: a scratch byte of
            // 127 turns 255 into 127, or, inverted, 0 into 128. 255 in the scratch plane changes
            // nothing.
            const uint32_t sv = s[size_t(i)] >> 24, tv = t[size_t(i)] >> 24;
            uint32_t m = tv;
            if (sv == 0)
                m = inverted ? 255 : 0;
            else if (sv != 255)
                m = inverted ? tv + (255 - tv) * (255 - sv) / 255 : tv - tv * (255 - sv) / 255;
            t[size_t(i)] = (t[size_t(i)] & 0x00FFFFFF) | (m << 24);
        }
        (void)tile_grid_put_row(mask, int16_t(y), rect.left, int16_t(width), t.data());
    }
}

namespace {

void unite(OktRect* into, const OktRect& rect, bool* any)
{
    // An empty rectangle is skipped, as its zeros would stretch the union to the picture's corner.
    if (rect.bottom <= rect.top || rect.right <= rect.left)
        return;
    if (!*any) {
        *into = rect;
        *any = true;
        return;
    }
    into->top = std::min(into->top, rect.top);
    into->left = std::min(into->left, rect.left);
    into->bottom = std::max(into->bottom, rect.bottom);
    into->right = std::max(into->right, rect.right);
}

// A path still in control-point form is passed over, since its polygon may be out of date;
// flatten_path_curves clears both of these flags.
bool renders(const PathRecord* path)
{
    return (path->flags & kPathActive) && !(path->flags & (kPathControlPoints | kPathTransient));
}

// Renders one feathered path of a document through a scratch plane.
OktRect render_feathered(DocumentRecord* document, PathRecord* path)
{
    OktRect changed{};
    TileGrid scratch{};
    const TileGrid& model = document->color_plane;
    if (!tile_grid_init(&scratch, document, document->width, document->height, kUnselected,
                        model.element_type, model.in_use, model.range_min, model.range_max))
        return changed;
    // The scratch plane has to receive the plain shape, as inversion is applied by the merge after
    // softening. The flags are therefore restored before merge_feathered_mask reads them.
    const uint16_t flags = path->flags;
    path->flags &= uint16_t(~kPathInverted);
    rasterize_path(document, path, &scratch, &changed);
    path->flags = flags;
    if (changed.bottom > changed.top) {
        // The area filter softens a record's first plane: the scratch plane
        // takes the colour plane's place for the time.
        std::swap(scratch, document->color_plane);
        tile_grid_set_owner(&scratch, document);
        tile_grid_set_owner(&document->color_plane, document);
        // The filter grows `changed` to the area it may have softened.
        (void)area_filter_into_selection(&changed, path->feather_radius, document, 0, 0);
        std::swap(scratch, document->color_plane);
        tile_grid_set_owner(&scratch, document);
        tile_grid_set_owner(&document->color_plane, document);
        merge_feathered_mask(&scratch, &document->color_plane, changed, path);
    }
    tile_grid_free(&scratch);
    return changed;
}

// Recurses through groups only; a plain path's children are drawn with it as holes.
// `document_feather` may be true only for a document, because of the cast, and `last` ends as the
// last path drawn in any group.
void walk_paths(FloaterRecord* target, CircularList* paths, bool document_feather, OktRect* changed,
                bool* any, PathRecord** last)
{
    for_each_path_node(paths, [&](PathRecord* path) {
        if (path->group) {
            walk_paths(target, &path->children, document_feather, changed, any, last);
            return;
        }
        if (!renders(path))
            return;
        OktRect rect{};
        if (document_feather && path->feather_radius != 0)
            rect = render_feathered(static_cast<DocumentRecord*>(target), path);
        else
            rasterize_path(target, path, nullptr, &rect);
        unite(changed, rect, any);
        *last = path;
    });
}

} // namespace

void make_selection_from_paths(FloaterRecord* target, CircularList* paths, OktRect* out)
{
    OktRect changed{};
    bool any = false;
    PathRecord* last = nullptr;
    if (target && target->is_document) {
        auto* document = static_cast<DocumentRecord*>(target);
        const bool front = document == front_document();
        MarqueePools* pools = front ? marquee_lists(document) : nullptr;
        if (pools)
            clear_outline_list(document, &pools->marquee_outline);
        walk_paths(target, paths, true, &changed, &any, &last);
        if (front) {
            // Softening may have grown the area past the picture, so it is clipped. With nothing
            // drawn the bounds stay empty and no outline is built.
            OktRect bounds{};
            const OktRect picture{0, 0, document->height, document->width};
            if (any)
                (void)OktSectRect(&changed, &picture, &bounds);
            document->marquee_bounds = bounds;
            document->selection_from_paths = 1;
            document->marquee_traced = 0;
            if (pools) {
                clear_outline_list(document, &pools->marquee_outline);
                if (bounds.bottom > bounds.top)
                    (void)build_marquee_outline(document, &document->color_plane, bounds,
                                                &pools->marquee_outline);
            }
        }
    } else if (target) {
        walk_paths(target, paths, false, &changed, &any, &last);
        // A floater's mask is softened as a whole, after all its paths, with the radius of the
        // last one drawn; the radii of the others have no effect.
        if (last && last->feather_radius > 0 && any)
            (void)area_filter_into_selection(&changed, last->feather_radius, target, 0, 1);
    }
    *out = changed;
}

// Builds the mask once: the mark is set even when no path was drawn, and a painted mask is left
// alone.
void paths_to_floater_mask(DocumentRecord* document, FloaterRecord* floater)
{
    if (!document || !floater || floater->is_document || list_is_empty(&floater->paths) ||
        floater->mask_built || floater->painted_mask)
        return;
    OktRect changed{};
    make_selection_from_paths(floater, &floater->paths, &changed);
    floater->mask_built = 1;
}
