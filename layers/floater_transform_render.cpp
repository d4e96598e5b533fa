// layers/floater_transform_render.cpp: making transformed floaters and
// rendering their pixels from the untouched source through the transform.
#include <algorithm>
#include <limits>
#include <new>

#include "brush/stroke_driver_services.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/image_pyramid.h"
#include "media/impasto_settings.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/front_document.h"
#include "toolkit/counted_string.h"

namespace {

// The counter that numbers the outline paths' names.
int32_t g_outline_path_counter = 0;

// When the cursor cannot be had, the present one simply stays.
void show_transform_cursor(int16_t id)
{
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

// The backward map in 64 bits (the walk's start point of a row).
void map_point_inverse_wide(const FloaterTransform& t, int64_t x, int64_t y, int64_t* out_x, int64_t* out_y)
{
    // Works in 64 bits, so a row that starts far from the destination point does not wrap as it
    // would in map_point_inverse.
    const int64_t dx = x - t.dest_x, dy = y - t.dest_y;
    const auto mul = [](int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; };
    *out_x = mul(t.backwards_xy, dy) + mul(t.backwards_xx, dx) + t.source_x;
    *out_y = mul(t.backwards_yy, dy) + mul(t.backwards_yx, dx) + t.source_y;
}

// The integer rectangle of `source`'s bounds through `transform`, when its
// layer (the rectangle grown by the 50-pixel margin, and united with the
// document's) can be addressed in 16 bits.
bool transformed_rect(const OktRect& source, const FloaterTransform& transform, OktRect* out)
{
    // A rectangle that does not fit 16 bits by itself is turned down before its margins are looked
    // at.
    OktRect r;
    if (!transform_integer_rect(transform_rect_bounds(source, transform), &r))
        return false;
    const int32_t margin = kLayerMargin;
    // The layer starts no further right or down than the document's origin, less the margin:
    // r.left = 200 gives -50, and r.left = -300 gives -350.
    const int32_t left = std::min<int32_t>(r.left, 0) - margin, top = std::min<int32_t>(r.top, 0) - margin;
    const int32_t right = int32_t(r.right) + margin, bottom = int32_t(r.bottom) + margin;
    constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
    if (left < std::numeric_limits<int16_t>::min() || top < std::numeric_limits<int16_t>::min() ||
        right > kMax || bottom > kMax)
        return false;
    // The layer spans the document too; its tiles must be countable in 16 bits.
    const DocumentRecord* document = front_document();
    const int32_t doc_right = document != nullptr ? document->bounds.right + margin : right;
    const int32_t doc_bottom = document != nullptr ? document->bounds.bottom + margin : bottom;
    // The edges can fit while the span does not: r from -20000 to 20000 gives -20050 and 20050,
    // but a width of 40100. One tile side is held back from the limit.
    if (std::max(right, doc_right) - left > kMax - kTileSide ||
        std::max(bottom, doc_bottom) - top > kMax - kTileSide)
        return false;
    *out = r;
    return true;
}

// A fresh transparent layer for `rect` in the front document, or null.
FloaterRecord* new_layer_for(const OktRect& rect)
{
    return layer_new_for_rect(front_document(), rect, 0xFF000000);
}

// Gives the new layer's origin and bounds to `floater` for rectangle `r`.
void place_on_rect(FloaterRecord* floater, const OktRect& r)
{
    // The origin is chosen so that the content offset falls on the rectangle's corner: with r.left
    // = 100 and content_h = 50, h is 50 and document column 100 is layer column 50.
    floater->h = int16_t(r.left - floater->content_h);
    floater->v = int16_t(r.top - floater->content_v);
    floater->bounds = r;
}

// Depth is resampled only when both the floater and its source pass this test.
bool has_depth_plane(const FloaterRecord* floater)
{
    return floater->third_plane.valid != 0;
}

// The source's own paths carried through the floater's transform into its
// coordinates (less its origin), their bounds recomputed.
void map_outline_paths(FloaterRecord* floater)
{
    // Works on the floater's own copies of the paths, which rebuild_transform_outline has just
    // made, so the source's paths keep their points.
    const FixedPoint origin{int32_t(floater->h) << 16, int32_t(floater->v) << 16};
    const FloaterTransform& transform = floater->transform;
    CircularList* head = &floater->paths;
    for (CircularList* node = head->next; node != head; node = node->next) {
        PathRecord* path = as_path(node);
        walk_path_points(path, [&](FixedPoint& point) {
            int32_t x = 0, y = 0;
            map_point_affine(transform, point.x, point.y, &x, &y);
            point = FixedPoint{x - origin.x, y - origin.y};
        });
        // The stored bounds still describe the points before mapping and have to be worked out
        // again.
        compute_path_bounds(path);
    }
}

// Links a new active, selected path of the five points (the last repeating
// the first) named `name` into the floater's list; nothing without memory.
void link_outline_path(FloaterRecord* floater, const FixedPoint points[5], const uint8_t* name)
{
    PathRecord* path = new_path_record();
    if (!path)
        return;
    path->points = OktNewHandle(5 * int32_t(sizeof(FixedPoint)));
    if (!path->points) {
        // The record is not in a list yet, so it is freed here or it would leak.
        free_path(path);
        return;
    }
    std::copy(points, points + 5, reinterpret_cast<FixedPoint*>(*path->points));
    // Five points are stored but four are counted: the closing one repeats the first.
    path->point_count = 4;
    path->flags = kOutlinePathFlags;
    compute_path_bounds(path);
    set_path_name(path, name);
    // Inserting after the head's predecessor appends the path at the end of the list.
    list_insert_after(floater->paths.previous, path);
}

} // namespace

FloaterRecord* transform_level_zero_source(const FloaterRecord* floater)
{
    if (floater == nullptr)
        return nullptr;
    // A pyramid without levels gives null, which callers treat as having no source. For the other
    // kinds transform_source is returned as it stands, null included.
    if (floater->transform_kind == kTransformPyramid)
        return floater->transform_pyramid != nullptr && floater->transform_pyramid->count > 0
                   ? floater->transform_pyramid->levels[0]
                   : nullptr;
    return floater->transform_source;
}

// ---- making -------------------------------------------------------------------------

FloaterRecord* new_transformed_floater(FloaterRecord* source, ImagePyramid* pyramid,
                                       const FloaterTransform& transform, uint8_t retain, uint8_t use_pyramid)
{
    // The source decides the rectangle when there is one; level 0 of the pyramid stands in only
    // without it.
    const FloaterRecord* rect_source = source;
    if (rect_source == nullptr && pyramid != nullptr && pyramid->count > 0)
        rect_source = pyramid->levels[0];
    if (rect_source == nullptr)
        return nullptr;
    OktRect r;
    // Tested before anything is allocated, so a map that cannot be represented leaves nothing to
    // undo.
    if (!transformed_rect(rect_source->bounds, transform, &r))
        return nullptr;
    FloaterRecord* floater = new_layer_for(r);
    if (floater == nullptr)
        return nullptr;
    place_on_rect(floater, r);
    floater->transform = transform;
    if (use_pyramid && source != nullptr) {
        // The pyramid becomes the source's holder.
        ImagePyramid* built = build_image_pyramid(source);
        if (built == nullptr) {
            // The new floater is linked nowhere yet, so nobody else would free it.
            free_floater(floater);
            return nullptr;
        }
        floater->transform_kind = kTransformPyramid;
        floater->transform_pyramid = built;
        floater->transform_source = nullptr;
    } else {
        // Given both, the kind is the pyramid, yet the source is stored and retained as well;
        // release_transform_source gives back both.
        floater->transform_kind = pyramid != nullptr ? kTransformPyramid : kTransformSource;
        floater->transform_source = source;
        floater->transform_pyramid = pyramid;
        if (pyramid != nullptr)
            retain_image_pyramid(pyramid);
        if (source != nullptr) {
            retain_transform_source(source);
            // The transformed floater shows the source's layer mask; it is
            // the source's to free (release_transform_source lets go of it).
            floater->layer_mask = source->layer_mask;
            // The depth plane has to exist before the resampling below, which skips depth when the
            // floater has none.
            if (has_depth_plane(source))
                impasto_depth_plane_init(floater);
        }
    }
    // These fields are set before the two calls below because both read them: the resampling takes
    // the interpolation, the outline takes the retain flag.
    floater->transform_retain_mask = retain;
    floater->transform_mark = 1;
    floater->transform_interpolation = kTransformNearest;
    floater->mask_in_use = 1;
    (void)resample_transformed_floater(floater);
    rebuild_transform_outline(floater);
    return floater;
}

void release_transform_source(FloaterRecord* floater)
{
    if (floater == nullptr)
        return;
    // The pointers are taken aside and cleared first, so the floater no longer refers to a source
    // that the release may free.
    FloaterRecord* source = floater->transform_source;
    ImagePyramid* pyramid = floater->transform_pyramid;
    floater->transform_kind = kTransformNone;
    floater->transform_source = nullptr;
    floater->transform_pyramid = nullptr;
    if (source != nullptr) {
        // Compared before the source is let go, since its last holder frees it. Without this step
        // the floater would keep a pointer to a mask that is the source's to free.
        if (floater->layer_mask == source->layer_mask)
            floater->layer_mask = nullptr;
        // One holder fewer; the last frees it (free_floater counts the uses).
        free_floater(source);
    }
    release_image_pyramid(pyramid);
}

// ---- rendering ----------------------------------------------------------------------

bool render_pending_transform(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    const FloaterRecord* source = transform_level_zero_source(floater);
    if (source == nullptr)
        return false;
    OktRect r;
    // The new planes are made in a separate layer first. If that fails, the floater has not been
    // touched and goes on showing its old pixels.
    FloaterRecord* fresh =
        transformed_rect(source->bounds, floater->transform, &r) ? new_layer_for(r) : nullptr;
    if (fresh == nullptr) {
        OktSysBeep(1);
        return false;
    }
    floater->height = fresh->height;
    floater->width = fresh->width;
    // Given only to a floater that already has depth, so that the third planes can be swapped like
    // the colour planes.
    if (has_depth_plane(floater))
        impasto_depth_plane_init(fresh);
    // Planes are swapped instead of the whole record being replaced, so the floater keeps its
    // place in the list, its name and its settings, and pointers to it stay valid.
    std::swap(floater->color_plane, fresh->color_plane);
    // Each grid refers to its owning floater, so after the swap both have to be told of their new
    // one.
    tile_grid_set_owner(&floater->color_plane, floater);
    tile_grid_set_owner(&fresh->color_plane, fresh);
    if (has_depth_plane(fresh)) {
        std::swap(floater->third_plane, fresh->third_plane);
        tile_grid_set_owner(&floater->third_plane, floater);
        tile_grid_set_owner(&fresh->third_plane, fresh);
    }
    // Copied before the fresh layer is released; place_on_rect below works out the origin from
    // these offsets.
    floater->content_h = fresh->content_h;
    floater->content_v = fresh->content_v;
    // After the swap the fresh layer holds the old planes, and they go with it.
    release_floater(fresh);
    place_on_rect(floater, r);
    // Comes after place_on_rect, because the resampling walks the floater's new bounds and writes
    // relative to its new origin.
    const bool done = resample_transformed_floater(floater);
    rebuild_transform_outline(floater);
    return done;
}

bool resample_transformed_floater(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    FloaterRecord* q = nullptr;
    // A working copy: its entries may be scaled to a pyramid level while the floater's stored
    // transform stays at full size.
    FloaterTransform w = floater->transform;
    if (floater->transform_kind == kTransformPyramid) {
        ImagePyramid* pyramid = floater->transform_pyramid;
        if (pyramid == nullptr || pyramid->count <= 0)
            return false;
        const int16_t level = choose_pyramid_level(floater->transform,
                                                   std::min<int16_t>(pyramid->count, kPyramidMaxLevels), &w);
        // The source point in the level's own pixels.
        w.source_x >>= level;
        // A source point at 200.0 on level 0 lies at 100.0 on level 1. The destination point is in
        // document coordinates and needs no shift.
        w.source_y >>= level;
        // A level may not be in memory yet: it is loaded on demand when the pyramid has a file
        // behind it, and otherwise the resampling gives up.
        if (pyramid->levels[level] == nullptr &&
            !(pyramid->file_backed && load_pyramid_level(pyramid, level)))
            return false;
        q = pyramid->levels[level];
    } else {
        q = floater->transform_source;
    }
    if (q == nullptr)
        return false;
    const int16_t interpolation = floater->transform_interpolation;
    if (interpolation != kTransformNearest && interpolation != kTransformBilinear)
        return true; // nothing is written: the fresh planes stay transparent
    const OktRect b = floater->bounds;
    const int32_t width = b.right - b.left;
    // An empty rectangle has nothing to draw and counts as success.
    if (width <= 0 || b.bottom <= b.top)
        return true;
    show_transform_cursor(kOktWatchCursor);
    // One row of pixels, used for colour and then again for depth.
    auto* row = static_cast<uint32_t*>(static_cast<void*>(OktNewPtr(width * int32_t(sizeof(uint32_t)))));
    if (row == nullptr) {
        show_transform_cursor(kOktArrowCursor);
        return false;
    }
    const bool depth = has_depth_plane(floater) && has_depth_plane(q);
    // Bilinear sampling starts each row half a pixel further on in both directions;
    // nearest-neighbour adds nothing.
    const int64_t half = interpolation == kTransformBilinear ? 0x8000 : 0;
    for (int32_t y = b.top; y < b.bottom; ++y) {
        int64_t u = 0, v = 0;
        // Each row's start is mapped afresh, so rounding does not build up from row to row. Along
        // the row the sampler steps by the first backward column: a floater at half size, read
        // from its full-size source, has backwards_xx = 2.0 and moves two source pixels per output
        // pixel.
        map_point_inverse_wide(w, int64_t(b.left) << 16, int64_t(y) << 16, &u, &v);
        // Taking off q's origin turns the document position into a position in q's own layer, as
        // the next lines do for the floater being written.
        u += half - (int64_t(q->h) << 16);
        v += half - (int64_t(q->v) << 16);
        const auto layer_y = int16_t(y - floater->v), layer_x = int16_t(b.left - floater->h);
        // When the sampler reports false the row is not stored, and the plane keeps what it had
        // there.
        if (sample_affine_row(q, kPlaneColor, u, v, w.backwards_xx, w.backwards_yx, width, interpolation,
                              row))
            (void)tile_grid_put_row(&floater->color_plane, layer_y, layer_x, int16_t(width), row);
        // Runs after the colour row has been stored, because it overwrites the same buffer.
        if (depth && sample_affine_row(q, kPlaneThird, u, v, w.backwards_xx, w.backwards_yx, width,
                                       interpolation, row))
            (void)tile_grid_put_row(&floater->third_plane, layer_y, layer_x, int16_t(width), row);
    }
    OktDisposePtr(reinterpret_cast<char*>(row));
    show_transform_cursor(kOktArrowCursor);
    return true;
}

// ---- outline ------------------------------------------------------------------------

bool transform_outline_points(const FloaterRecord* floater, FixedPoint points[5])
{
    if (floater == nullptr)
        return false;
    const FloaterRecord* source = transform_level_zero_source(floater);
    if (source == nullptr)
        return false;
    // The pyramid's level 0 is its source at full size.
    const int32_t h = source->height, w = source->width;
    // The corners go round in order and the first is repeated, so the five points make a closed
    // outline.
    const int32_t corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        int32_t x = 0, y = 0;
        map_point_affine(floater->transform, corners[i][0] << 16, corners[i][1] << 16, &x, &y);
        points[i] = FixedPoint{x - (int32_t(floater->selection_rect.left) << 16),
                               y - (int32_t(floater->selection_rect.top) << 16)};
    }
    return true;
}

void rebuild_transform_outline(FloaterRecord* floater)
{
    if (floater == nullptr)
        return;
    // The list is emptied and set up again before the tests, so an early return leaves a valid
    // list without paths.
    free_path_list(&floater->paths);
    list_init(&floater->paths);
    if (floater->transform_kind == kTransformNone)
        return;
    // With the mask retained, the outline is the source's own paths mapped through the transform.
    // Pyramid transforms, and those that do not retain the mask, get the mapped rectangle further
    // down.
    if (floater->transform_retain_mask && floater->transform_kind == kTransformSource &&
        floater->transform_source != nullptr) {
        if (copy_path_list(&floater->paths, &floater->transform_source->paths))
            map_outline_paths(floater);
        // Returns even when the copying failed; the rectangle does not stand in for the paths.
        return;
    }
    FixedPoint points[5];
    if (!transform_outline_points(floater, points))
        return;
    // Pascal strings: the first byte is the length, so a zeroed buffer is an empty name to start
    // from.
    uint8_t name[256] = {};
    OktGetIndString(name, kOutlinePathNameList, kOutlinePathNameIndex);
    uint8_t number[32] = {};
    OktNumToString(g_outline_path_counter, number);
    pstr_append(name, number);
    // Counts rebuilt rectangles, not floaters, so rendering the same floater again gives its
    // outline a higher number. It moves on even when the path cannot be made.
    ++g_outline_path_counter;
    link_outline_path(floater, points, name);
}
