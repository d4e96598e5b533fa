/*
 * Turns lists of path records into one flat block of 32-bit words and back, in the host's byte
 * order or big-endian. Writing takes two passes: the taken paths are flattened and collected,
 * their total size is computed, then the records are laid down, each parent ahead of its children.
 * Reading rebuilds the tree by following offsets, testing each against the block before using it.
 * The last group of functions works on the flat block itself, to find its bounds, its crossings
 * with a scan line, or to move its points, and also accepts a bare array of points with no type
 * word.
 */
#include "shapes/paths/path_resource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <smmintrin.h>
#include <vector>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_resource_internal.h"
#include "shapes/paths/path_walk_internal.h"
#include "toolkit/int_rect.h"

// Memory order is written by plain memcpy and big-endian by an unconditional swap; both hold only
// on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the memory form is little-endian words");

namespace {

// One word of a record carries the flags in its high bits and the number of children in its low
// 16, so a new flag must stay above bit 15.
constexpr uint32_t kInverted = 1u << 31, kHasName = 1u << 30, kOpen = 1u << 29, kGroup = 1u << 28;
constexpr uint32_t kChildMask = 0xFFFF;

struct FlagBit {
    uint32_t stored;
    uint16_t path;
};
// Bits that map one to one onto path->flags, used by both writer and reader. Name, open and group
// are missing here because they come from other fields of the record.
constexpr FlagBit kFlagBits[] = {
    {1u << 27, kPathBezierClosed}, {1u << 26, kPathControlPoints}, {1u << 25, kPathActive},
    {1u << 24, kPathTransient},    {1u << 23, kPathWinding},       {1u << 22, kPathExcluded},
    {1u << 21, kPathCarried},      {kInverted, kPathInverted},
};

// A group counts even without points of its own, since it carries children. The size pass and the
// write pass must both use this test, or the offsets would not match the block.
bool written(const PathRecord* path)
{
    return path->group || !path_is_empty(path);
}

size_t name_size(const PathRecord* path)
{
    const size_t length = std::min<size_t>(path->name[0], kPathNameMax);
    // Room for the count byte plus the text, rounded up to whole words: length 3 gives 4 bytes,
    // length 5 gives 8. An empty name takes no room and leaves its flag unset.
    return length == 0 ? 0 : (length + 4) & ~size_t(3);
}

bool stores_points(const PathRecord* path, bool skip)
{
    if (path->group || path->point_count <= 0 || !path_points(path))
        return false;
    // Points are left out only when control points are there to rebuild them from; read_record
    // does that when it finds a point count of 0.
    return !(skip && path->control_count > 0 && path_control_points(path));
}

size_t control_count_of(const PathRecord* path)
{
    return path->control_count > 0 && path_control_points(path) ? size_t(path->control_count) : 0;
}

size_t record_size(PathRecord* path, bool skip)
{
    size_t children = 0, size = 0;
    for_each_path_node(&path->children, [&](PathRecord* child) {
        if (written(child)) {
            ++children;
            size += record_size(child, skip);
        }
    });
    // The 28 bytes are three words before the child offsets and four after. A childless path with
    // a 5-letter name, no control points and 4 points takes 28 + 8 + 40 = 76 bytes, the 40 being 4
    // points and the closing one.
    size += 28 + 4 * children + name_size(path) + kPathControlPointBytes * control_count_of(path);
    if (stores_points(path, skip))
        size += 8 * (size_t(path->point_count) + 1);
    return size;
}

// Places words at byte offsets in a buffer the caller has already sized; nothing here checks the
// range, so resource_size must have counted every byte.
class ByteWriter {
  public:
    ByteWriter(uint8_t* out, PathByteOrder order) : out_(out), order_(order) {}
    void word(size_t at, uint32_t v)
    {
        if (order_ == PathByteOrder::BigEndian)
            v = __builtin_bswap32(v);
        // memcpy avoids any demand on the alignment of the buffer.
        std::memcpy(out_ + at, &v, 4);
    }
    // `count` words from `at`, each as word() writes it.
    void words(size_t at, const uint32_t* from, size_t count)
    {
        if (order_ == PathByteOrder::Memory) {
            std::memcpy(out_ + at, from, 4 * count);
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = __builtin_bswap32(from[i]);
            std::memcpy(out_ + at + 4 * i, &v, 4);
        }
    }
    // The counted name padded to `size`, in the order the form keeps names.
    void name(size_t at, const uint8_t* counted, size_t size)
    {
        // Clearing first makes the padding after the text zero, so equal paths give equal bytes.
        std::memset(out_ + at, 0, size);
        std::memcpy(out_ + at, counted, std::min<size_t>(size_t(counted[0]) + 1, size));
        // The count is stored cut to the limit that name_size used, so it agrees with the text
        // kept.
        out_[at] = uint8_t(std::min<int>(counted[0], kPathNameMax));
        // In memory order the count 3 and "abc" are stored as c, b, a, 3. Swapping that word for
        // the file form then gives 3, a, b, c, which is natural reading order.
        if (order_ == PathByteOrder::Memory)
            for (size_t g = 0; g < size; g += 4)
                std::reverse(out_ + at + g, out_ + at + g + 4);
    }

  private:
    uint8_t* out_;
    PathByteOrder order_;
};

// Writes the record at r, then its children one after another, and returns the offset just past
// the last of them, where the next sibling starts.
size_t write_record(ByteWriter& w, PathRecord* path, size_t r, bool skip)
{
    std::vector<PathRecord*> children;
    for_each_path_node(&path->children, [&](PathRecord* child) {
        if (written(child))
            children.push_back(child);
    });
    const size_t c = children.size();
    const size_t names = name_size(path);
    const size_t k = control_count_of(path);
    // Written even when no points follow. The reader takes a distance of at least 28 + 4c from r
    // as the sign of a full record, so this must stay past the fixed words.
    const size_t point_offset = r + 28 + 4 * c + names + kPathControlPointBytes * k;
    const bool points = stores_points(path, skip);
    uint32_t flags = uint32_t(c);
    for (const FlagBit& bit : kFlagBits)
        if (path->flags & bit.path)
            flags |= bit.stored;
    if (names)
        flags |= kHasName;
    if (path->open)
        flags |= kOpen;
    if (path->group)
        flags |= kGroup;
    // The stored count includes the closing point, so 4 points are written as 5, and 0 is free to
    // mean that none are stored.
    w.word(r, points ? uint32_t(path->point_count) + 1 : 0);
    w.word(r + 4, uint32_t(point_offset));
    w.word(r + 8, flags);
    w.word(r + 12 + 4 * c, uint32_t(int32_t(path->group_level)));
    w.word(r + 16 + 4 * c, path->opacity);
    w.word(r + 20 + 4 * c, uint32_t(path->feather_radius));
    w.word(r + 24 + 4 * c, uint32_t(k));
    if (names)
        w.name(r + 28 + 4 * c, path->name, names);
    // May be null, but k is 0 in that case and the loop does not run.
    const PathControlPoint* cp = path_control_points(path);
    for (size_t i = 0; i < k; ++i) {
        const size_t at = r + 28 + 4 * c + names + kPathControlPointBytes * i;
        // The flags word must stay first: the reader leaves word 0 of each control point as it is
        // and limits the other six as coordinates.
        const int32_t words[7] = {cp[i].flags,          cp[i].anchor.x,       cp[i].anchor.y,
                                  cp[i].first_handle.x, cp[i].first_handle.y, cp[i].second_handle.x,
                                  cp[i].second_handle.y};
        for (size_t j = 0; j < 7; ++j)
            w.word(at + 4 * j, uint32_t(words[j]));
    }
    size_t end = point_offset;
    if (points) {
        const size_t words = 2 * (size_t(path->point_count) + 1);
        w.words(end, reinterpret_cast<const uint32_t*>(path_points(path)), words);
        end += 4 * words;
    }
    for (size_t i = 0; i < c; ++i) {
        // The child's offset is filled in just before the child is written, because its place
        // depends on the size of all earlier siblings. It is greater than r, as the reader
        // demands.
        w.word(r + 12 + 4 * i, uint32_t(end));
        end = write_record(w, children[i], end, skip);
    }
    return end;
}

// Flattens a curve path before it is written; with mask 0 its flags stay.
void prepare_taken(PathRecord* path, uint16_t mask)
{
    // Paths not flagged as curves, or without control points, keep the points they have.
    if (!(path->flags & kPathControlPoints) || path->control_count <= 0 || !path_control_points(path))
        return;
    const uint16_t flags = path->flags;
    (void)flatten_path_curves(path);
    // The points have just been remade, so the old bounds no longer describe them.
    compute_path_bounds(path);
    if (mask == 0)
        path->flags = flags;
}

} // namespace

// Collects the paths to write, in list order. It also changes them: curve paths that are taken get
// new points and bounds.
std::vector<PathRecord*> taken_paths(CircularList* list, uint16_t mask)
{
    std::vector<PathRecord*> taken;
    for_each_path_node(list, [&](PathRecord* path) {
        if (mask != 0 && (path->flags & mask) == 0)
            return;
        // Must come before the test for emptiness, since flattening can be what gives the path its
        // points.
        prepare_taken(path, mask);
        if (written(path))
            taken.push_back(path);
    });
    return taken;
}

namespace {

// The resource's size, or 0 when it would not fit in 32 bits.
size_t resource_size(const std::vector<PathRecord*>& paths, bool skip)
{
    // Type word, path count and one offset per path. An empty list still gives 8 bytes, so a
    // result of 0 can stand for failure alone.
    size_t total = 8 + 4 * paths.size();
    for (PathRecord* path : paths)
        total += record_size(path, skip);
    // The limit is the signed one, because OktNewHandle takes the size as int32_t.
    return total > size_t(INT32_MAX) ? 0 : total;
}

void write_resource(const std::vector<PathRecord*>& paths, bool skip, PathByteOrder order, uint8_t* out)
{
    ByteWriter w(out, order);
    w.word(0, kPathResourceType);
    w.word(4, uint32_t(paths.size()));
    // The first record starts right after the offset table; with one path that is byte 12.
    size_t r = 8 + 4 * paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        w.word(8 + 4 * i, uint32_t(r));
        r = write_record(w, paths[i], r, skip);
    }
}

OktHandle resource_block(const std::vector<PathRecord*>& paths, bool skip)
{
    // A null result covers both a block that is too large and a failed allocation.
    const size_t size = resource_size(paths, skip);
    OktHandle block = size ? OktNewHandle(int32_t(size)) : nullptr;
    if (block)
        write_resource(paths, skip, PathByteOrder::Memory, reinterpret_cast<uint8_t*>(*block));
    return block;
}

} // namespace

// Fills a plain buffer instead of a handle. When it returns false, `out` has not been touched.
bool write_path_records(const std::vector<PathRecord*>& paths, bool skip, PathByteOrder order,
                        std::vector<uint8_t>* out)
{
    const size_t size = resource_size(paths, skip);
    if (size == 0)
        return false;
    out->resize(size);
    write_resource(paths, skip, order, out->data());
    return true;
}

OktHandle write_path_list_resource(CircularList* list, uint16_t mask, bool skip_curve_points)
{
    return resource_block(taken_paths(list, mask), skip_curve_points);
}

OktHandle write_path_resource(PathRecord* path, bool skip_curve_points)
{
    // Mask 0 keeps the caller's flags as they were. Unlike in a list, the path is written even if
    // it turns out to be empty.
    prepare_taken(path, 0);
    return resource_block({path}, skip_curve_points);
}

// ---- reading

namespace {

// Stored coordinates are kept within +-16383 pixels, the largest picture's
// reach, so that differences and sums of two of them stay in 32 bits.
constexpr int32_t kCoordinateReach = 0x3FFF0000;

// Limits a coordinate as a signed number. The widest difference of two kept values is 0x7FFE0000,
// which still fits; without the limit, 0x7FFFFFFF minus a negative value would overflow.
uint32_t kept_coordinate(uint32_t word)
{
    return uint32_t(std::clamp(int32_t(word), -kCoordinateReach, kCoordinateReach));
}

// A view of a block it does not own. The read methods do no range check, so each caller asks
// holds() first.
class ByteReader {
  public:
    ByteReader(const uint8_t* bytes, size_t size, PathByteOrder order)
        : bytes_(bytes), size_(size), order_(order)
    {
    }
    size_t size() const { return size_; }
    // True when [at, at + count) lies inside the block.
    bool holds(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint32_t word(size_t at) const
    {
        uint32_t v;
        std::memcpy(&v, bytes_ + at, 4);
        return order_ == PathByteOrder::BigEndian ? __builtin_bswap32(v) : v;
    }
    // `count` words from `at` into `to`, each as word() reads it.
    void words(size_t at, uint32_t* to, size_t count) const
    {
        std::memcpy(to, bytes_ + at, 4 * count);
        if (order_ == PathByteOrder::BigEndian)
            for (size_t i = 0; i < count; ++i)
                to[i] = __builtin_bswap32(to[i]);
    }
    // `count` points from `at` into `to`, each coordinate read as word()
    // reads it and kept within +-16383 pixels; the bounds of the first
    // `bounded` of them united into `bounds`. One pass, four points at a time.
    void points(size_t at, FixedPoint* to, size_t count, size_t bounded, IntRect* bounds) const
    {
        const uint8_t* from = bytes_ + at;
        // Reverses the bytes inside each 32-bit lane, the vector form of __builtin_bswap32.
        const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        const __m128i low = _mm_set1_epi32(-kCoordinateReach), high = _mm_set1_epi32(kCoordinateReach);
        const bool big = order_ == PathByteOrder::BigEndian;
        // Lanes hold x, y, x, y for two points. They start from the caller's bounds, so the result
        // can only widen them.
        __m128i least = _mm_setr_epi32(bounds->left, bounds->top, bounds->left, bounds->top);
        __m128i most = _mm_setr_epi32(bounds->right, bounds->bottom, bounds->right, bounds->bottom);
        auto pair = [&](size_t i) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8 * i));
            if (big)
                v = _mm_shuffle_epi8(v, swap);
            return _mm_min_epi32(_mm_max_epi32(v, low), high);
        };
        size_t i = 0;
        // Two separate running pairs, one for each load of the loop. Both start from the same
        // bounds, so merging them changes nothing when the loop never runs.
        __m128i least2 = least, most2 = most;
        // Runs on `bounded`, not `count`, so that a point outside the bounds never enters the
        // vectors. With count 10 and bounded 9 it handles points 0 to 7 and leaves 8 and 9 to the
        // loop below.
        for (; i + 4 <= bounded; i += 4) {
            const __m128i v = pair(i), u = pair(i + 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 2), u);
            least = _mm_min_epi32(least, v);
            most = _mm_max_epi32(most, v);
            least2 = _mm_min_epi32(least2, u);
            most2 = _mm_max_epi32(most2, u);
        }
        least = _mm_min_epi32(least, least2);
        most = _mm_max_epi32(most, most2);
        // Folds the two points' halves together.
        least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
        most = _mm_max_epi32(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(1, 0, 3, 2)));
        IntRect r{_mm_cvtsi128_si32(least), _mm_extract_epi32(least, 1), _mm_cvtsi128_si32(most),
                  _mm_extract_epi32(most, 1)};
        // Takes the leftovers one by one, including the points past `bounded`, which are stored
        // but do not widen the rectangle.
        for (; i < count; ++i) {
            const FixedPoint p{int32_t(kept_coordinate(word(at + 8 * i))),
                               int32_t(kept_coordinate(word(at + 8 * i + 4)))};
            to[i] = p;
            if (i < bounded)
                r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
                     std::max(r.bottom, p.y)};
        }
        *bounds = r;
    }
    // The counted name at `at` (within `size` bytes), in natural order.
    void name(size_t at, size_t size, uint8_t out[kPathNameMax + 2]) const
    {
        uint8_t group[4];
        size_t copied = 0;
        // Stops at the limit even if `size` is larger, so a long stored count cannot run past
        // `out`. At most kPathNameMax + 1 bytes are written.
        for (size_t g = 0; g < size && copied < kPathNameMax + 1; g += 4) {
            std::memcpy(group, bytes_ + at + g, 4);
            if (order_ == PathByteOrder::Memory)
                std::reverse(group, group + 4);
            for (size_t j = 0; j < 4 && copied < kPathNameMax + 1; ++j)
                out[copied++] = group[j];
        }
    }

  private:
    const uint8_t* bytes_;
    size_t size_;
    PathByteOrder order_;
};

// The record's `count` stored points (the last one closing the path), and
// the bounds of the others united into `bounds`.
OktHandle read_points(const ByteReader& in, size_t at, uint32_t count, IntRect* bounds)
{
    // read_record has limited count to 1..32767, so neither the product nor count - 1 can wrap.
    OktHandle block = OktNewHandle(int32_t(count * 8));
    if (!block)
        return nullptr;
    in.points(at, reinterpret_cast<FixedPoint*>(*block), count, count - 1, bounds);
    return block;
}

// The bounds compute_path_bounds gives, from the bounds of the points read
// and the children's bounds (made as they were read).
void set_read_bounds(PathRecord* path, const IntRect& points)
{
    // Needs the children already linked and their bounds set, so it runs last in read_record.
    path->bounds.SetEmpty();
    if (!path->group && path->point_count > 0 && path_points(path))
        path->bounds = points;
    if (path->control_count > 0 && path_control_points(path)) {
        IntRect control;
        control_point_bounds(path, &control);
        path->bounds.Union(control);
    }
    for_each_path_node(&path->children, [&](PathRecord* child) { path->bounds.Union(child->bounds); });
}

// Builds one path and, by recursion, its children, or returns null if anything is damaged or
// memory runs out. `name` serves only a short record and is not passed down to children.
PathRecord* read_record(const ByteReader& in, size_t r, const uint8_t* name, bool select, int depth)
{
    // The three fixed words must be inside the block before the child count can be read from them.
    if (depth > kPathResourceMaxDepth || r % 4 != 0 || !in.holds(r, 12))
        return nullptr;
    const uint32_t w = in.word(r);
    const uint32_t point_offset = in.word(r + 4);
    const uint32_t flags = in.word(r + 8);
    const size_t c = flags & kChildMask;
    // The limit keeps w - 1 within the 16-bit point_count.
    if (!in.holds(r + 12, 4 * c) || w > 32767)
        return nullptr;
    // Short records leave out the four words after the child offsets, along with name and control
    // points. For a childless record at byte 12, a point offset of 40 or more means full and 24
    // means short. Testing against r first keeps the subtraction from wrapping.
    const bool full = point_offset >= r && point_offset - r >= 28 + 4 * c;
    if (full && !in.holds(r + 12 + 4 * c, 16))
        return nullptr;
    if (w > 0 && !in.holds(point_offset, 8 * size_t(w)))
        return nullptr;
    PathRecord* path = new_path_record();
    if (!path)
        return nullptr;
    bool flattened = false; // the points were made from the control points
    // Failures after this point must leave through here, so that the half-built record is
    // released.
    auto fail = [&]() -> PathRecord* {
        free_path(path);
        return nullptr;
    };
    for (const FlagBit& bit : kFlagBits)
        if (flags & bit.stored)
            path->flags |= bit.path;
    path->open = (flags & kOpen) ? 1 : 0;
    path->group = (flags & kGroup) ? 1 : 0;
    IntRect point_bounds;
    point_bounds.SetEmpty();
    if (w > 0) {
        path->points = read_points(in, point_offset, w, &point_bounds);
        if (!path->points)
            return fail();
        // The closing point is in the block of points but is not counted.
        path->point_count = int16_t(w - 1);
    } else {
        path->points = OktNewHandle(4);
        if (!path->points)
            return fail();
    }
    if (full) {
        const size_t base = r + 12 + 4 * c;
        path->group_level = int16_t(int32_t(in.word(base)));
        path->opacity = uint16_t(in.word(base + 4));
        path->feather_radius = int32_t(in.word(base + 8));
        const uint32_t k = in.word(base + 12);
        size_t at = base + 16;
        if (flags & kHasName) {
            if (!in.holds(at, 4))
                return fail();
            // One byte more than in.name can fill, so a zero follows even the longest name.
            uint8_t counted[kPathNameMax + 2] = {};
            // The first word is read alone to learn the length, and only then is the full size
            // checked and the name read again.
            in.name(at, 4, counted);
            const size_t size = (size_t(counted[0]) + 4) & ~size_t(3);
            if (!in.holds(at, size))
                return fail();
            in.name(at, size, counted);
            set_path_name(path, counted);
            at += size;
        }
        // Same reason as for the points: control_count has 16 bits.
        if (k > 32767 || !in.holds(at, kPathControlPointBytes * size_t(k)))
            return fail();
        if (k > 0) {
            path->control_points = OktNewHandle(int32_t(k) * kPathControlPointBytes);
            if (!path->control_points)
                return fail();
            auto* cp = reinterpret_cast<uint32_t*>(*path->control_points);
            in.words(at, cp, 7 * size_t(k));
            for (size_t i = 0; i < k; ++i)
                for (size_t j = 1; j < 7; ++j) // the flags word stays as stored
                    cp[7 * i + j] = kept_coordinate(cp[7 * i + j]);
            path->control_count = int16_t(k);
            // No points were stored, so they are made from the control points, and the empty block
            // allocated above is released first.
            if (w == 0) {
                OktDisposeHandle(path->points);
                path->points = nullptr;
                (void)flatten_path_curves(path);
                flattened = true;
            }
        }
    } else if (name && name[0] > 0) {
        set_path_name(path, name);
    }
    for (size_t i = 0; i < c; ++i) {
        const uint32_t child_offset = in.word(r + 12 + 4 * i);
        if (child_offset <= r)
            return fail(); // a child lies after its parent: no cycle can form
        PathRecord* child = read_record(in, child_offset, nullptr, select, depth + 1);
        if (!child)
            return fail();
        // Inserting after the last node appends, which keeps the children in stored order.
        list_insert_after(path->children.previous, child);
    }
    if (select) {
        // Clearing kPathControlPoints means that a later write does not flatten this path again
        // and keeps its points. The control points themselves stay attached.
        path->flags &= uint16_t(~(kPathTransient | kPathActive | kPathControlPoints | kPathSelected));
        path->flags |= kPathActive | kPathSelected;
    }
    // Points made by flattening never went through in.points, so point_bounds is still empty and
    // the bounds must be computed from scratch.
    if (flattened)
        compute_path_bounds(path);
    else
        set_read_bounds(path, point_bounds);
    return path;
}

bool is_path_resource(const ByteReader& in)
{
    // Also proves that the count word at byte 4 can be read, which the callers rely on.
    return in.holds(0, 8) && in.word(0) == kPathResourceType;
}

} // namespace

// Expects an initialised list. A wrong type word leaves the list alone, but damage found later
// frees all of it, including paths it held before the call.
bool read_path_records(CircularList* list, const uint8_t* bytes, size_t size, PathByteOrder order,
                       bool select, const uint8_t* name)
{
    const ByteReader in(bytes, size, order);
    if (!is_path_resource(in))
        return false;
    const size_t n = in.word(4) & 0xFFFF;
    if (!in.holds(8, 4 * n)) {
        free_path_list(list);
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        PathRecord* path = read_record(in, in.word(8 + 4 * i), name, select, 0);
        if (!path) {
            free_path_list(list);
            return false;
        }
        list_insert_after(list->previous, path);
    }
    return true;
}

bool read_path_list_bytes(CircularList* list, const uint8_t* bytes, size_t size, bool select,
                          const uint8_t* name)
{
    if (list_is_empty(list))
        list_init(list);
    // Tested here as well as in read_path_records, so that the beep sounds for a block of another
    // type and not for a damaged one.
    if (!is_path_resource(ByteReader(bytes, size, PathByteOrder::Memory))) {
        OktSysBeep(1);
        return false;
    }
    return read_path_records(list, bytes, size, PathByteOrder::Memory, select, name);
}

bool read_path_library_item(CircularList* list, OktHandle resource, bool select, const uint8_t* name)
{
    // A null or emptied handle becomes size 0, which then fails the type test like any foreign
    // block.
    const size_t size = resource && *resource ? size_t(OktGetHandleSize(resource)) : 0;
    return read_path_list_bytes(list, size ? reinterpret_cast<const uint8_t*>(*resource) : nullptr, size,
                                select, name);
}

PathRecord* read_single_path_resource(OktHandle resource)
{
    const size_t size = resource && *resource ? size_t(OktGetHandleSize(resource)) : 0;
    const ByteReader in(size ? reinterpret_cast<const uint8_t*>(*resource) : nullptr, size,
                        PathByteOrder::Memory);
    // The whole count word is compared, and its offset entry must be present before word(8) is
    // read.
    if (!is_path_resource(in) || in.word(4) != 1 || !in.holds(8, 4)) {
        OktSysBeep(1);
        return nullptr;
    }
    return read_record(in, in.word(8), nullptr, false, 0);
}

// ---- walks over the flat form

namespace {

// Calls visit(points offset, point count) for every record that stores
// points; false when the block is damaged.
template <class Visit> bool walk_stored_points(const ByteReader& in, size_t r, int depth, Visit& visit)
{
    if (depth > kPathResourceMaxDepth || r % 4 != 0 || !in.holds(r, 12))
        return false;
    const uint32_t w = in.word(r), point_offset = in.word(r + 4), flags = in.word(r + 8);
    const size_t c = flags & kChildMask;
    if (!in.holds(r + 12, 4 * c) || w > 32767 || (w > 0 && !in.holds(point_offset, 8 * size_t(w))))
        return false;
    // Records with a count of 0 are visited too; path_resource_bounds depends on that. Parents
    // come before children, so when damage turns up later, the earlier records have already been
    // visited.
    if (!visit(r, point_offset, w))
        return false;
    for (size_t i = 0; i < c; ++i) {
        const uint32_t child = in.word(r + 12 + 4 * i);
        // Offsets must grow with depth, as in read_record, so the walk cannot loop.
        if (child <= r || !walk_stored_points(in, child, depth + 1, visit))
            return false;
    }
    return true;
}

// Call only after is_path_resource, since the count word is read without a check.
template <class Visit> bool walk_resource(const ByteReader& in, Visit& visit)
{
    const size_t n = in.word(4) & 0xFFFF;
    if (!in.holds(8, 4 * n))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!walk_stored_points(in, in.word(8 + 4 * i), 0, visit))
            return false;
    return true;
}

struct Block {
    uint8_t* bytes = nullptr;
    size_t size = 0;
};

Block block_of(OktHandle resource)
{
    if (!resource || !*resource)
        return {};
    return {reinterpret_cast<uint8_t*>(*resource), size_t(OktGetHandleSize(resource))};
}

void extend(IntRect* rect, int32_t x, int32_t y)
{
    rect->left = std::min(rect->left, x);
    rect->top = std::min(rect->top, y);
    rect->right = std::max(rect->right, x);
    rect->bottom = std::max(rect->bottom, y);
}

} // namespace

bool path_resource_bounds(OktHandle resource, IntRect* rect)
{
    const Block b = block_of(resource);
    const ByteReader in(b.bytes, b.size, PathByteOrder::Memory);
    if (!is_path_resource(in)) {
        // Without the type word the block is taken as bare x, y pairs, and at least one is needed
        // to start the rectangle.
        if (b.size < 8)
            return false;
        rect->left = rect->right = int32_t(in.word(0));
        rect->top = rect->bottom = int32_t(in.word(4));
        // Stops at the last whole pair: a block of 20 bytes gives two points and its last 4 bytes
        // are ignored.
        for (size_t at = 8; b.size >= 16 && at + 8 <= b.size; at += 8)
            extend(rect, int32_t(in.word(at)), int32_t(in.word(at + 4)));
        return true;
    }
    // Starts inside out so that the first point sets all four sides. If no point is found, left
    // stays greater than right.
    rect->left = rect->top = 0x7FFFFFFF;
    rect->right = rect->bottom = int32_t(0x80000001);
    auto visit = [&](size_t r, size_t at, uint32_t w) {
        if (w == 0) {
            // Without stored points the record is read in full for a moment, so that curves are
            // flattened and their bounds known. Empty bounds and records that fail to read add
            // nothing.
            PathRecord* path = read_record(in, r, nullptr, false, 0);
            if (path) {
                if (path->bounds.left <= path->bounds.right)
                    rect->Union(path->bounds);
                free_path(path);
            }
            return true;
        }
        for (uint32_t i = 0; i < w; ++i)
            extend(rect, int32_t(in.word(at + 8 * size_t(i))), int32_t(in.word(at + 8 * size_t(i) + 4)));
        return true;
    };
    return walk_resource(in, visit);
}

// Fills xs in stored order, not sorted by x. The caller's array needs room for
// kPathResourceMaxCrossings entries; further crossings are dropped.
int16_t path_resource_crossings(OktHandle resource, int32_t* xs, int32_t y)
{
    const Block b = block_of(resource);
    const ByteReader in(b.bytes, b.size, PathByteOrder::Memory);
    int16_t count = 0;
    auto edge = [&](int32_t px, int32_t py, int32_t qx, int32_t qy) {
        const bool p_upper = py < qy || (py == qy && px < qx);
        const int32_t ux = p_upper ? px : qx, uy = p_upper ? py : qy;
        const int32_t lx = p_upper ? qx : px, ly = p_upper ? qy : py;
        // The upper end is excluded and the lower included, so a vertex shared by edges 0 to 10
        // and 10 to 20 counts once at y = 10. Level edges never pass, which also keeps the divisor
        // below above zero.
        if (!(uy < y && y <= ly) || count >= kPathResourceMaxCrossings)
            return;
        // Interpolates along the edge: from (0, 0) to (8, 10) at y = 5 the quotient is 0.5 and x
        // is 4.
        xs[count++] = ux + OktFixMul(OktFixDiv(y - uy, ly - uy), lx - ux);
    };
    auto points_of = [&](size_t at, uint32_t w) {
        // w points make w - 1 edges, and the stored closing point supplies the last one. Writing i
        // + 1 < w also handles w = 0 without wrapping.
        for (uint32_t i = 0; i + 1 < w; ++i) {
            const size_t p = at + 8 * size_t(i);
            edge(int32_t(in.word(p)), int32_t(in.word(p + 4)), int32_t(in.word(p + 8)),
                 int32_t(in.word(p + 12)));
        }
    };
    if (!is_path_resource(in)) {
        if (b.size >= 16)
            points_of(0, uint32_t(std::min<size_t>(b.size / 8, 32767)));
        return count;
    }
    auto visit = [&](size_t, size_t at, uint32_t w) {
        points_of(at, w);
        return true;
    };
    (void)walk_resource(in, visit);
    return count;
}

void transform_path_resource(OktHandle resource, int32_t scale, int32_t x0, int32_t y0, int32_t nx,
                             int32_t ny)
{
    const Block b = block_of(resource);
    const ByteReader in(b.bytes, b.size, PathByteOrder::Memory);
    // Reader and writer share the same bytes, so the points are changed in place. Each word is
    // read before it is overwritten.
    ByteWriter out(b.bytes, PathByteOrder::Memory);
    auto move = [&](size_t at, uint32_t w) {
        for (uint32_t i = 0; i < w; ++i) {
            const size_t p = at + 8 * size_t(i);
            // With scale 2.0, x0 = 10 and nx = 100, a point at x = 15 moves to 110.
            out.word(p, uint32_t(nx + OktFixMul(int32_t(in.word(p)) - x0, scale)));
            out.word(p + 4, uint32_t(ny + OktFixMul(int32_t(in.word(p + 4)) - y0, scale)));
        }
    };
    if (!is_path_resource(in)) {
        move(0, uint32_t(std::min<size_t>(b.size / 8, 32767)));
        return;
    }
    auto visit = [&](size_t, size_t at, uint32_t w) {
        move(at, w);
        return true;
    };
    (void)walk_resource(in, visit);
}

// Reads big-endian bytes into the list, and unlike read_path_list_bytes makes no sound when the
// type is wrong.
bool read_path_list_file_form(CircularList* list, std::span<const uint8_t> bytes, bool select)
{
    if (list_is_empty(list))
        list_init(list);
    return read_path_records(list, bytes.data(), bytes.size(), PathByteOrder::BigEndian, select, nullptr);
}

bool write_path_list_file_form(CircularList* list, uint16_t mask, std::vector<uint8_t>* out)
{
    // Skipping is off, so curve paths store both their points and their control points.
    return write_path_records(taken_paths(list, mask), false, PathByteOrder::BigEndian, out);
}

void read_document_paths(DocumentRecord* document, std::span<const uint8_t> chunk)
{
    // The fields run top, left, bottom, right, hence height before width.
    document->marquee_bounds = OktRect{0, 0, document->height, document->width};
    document->marquee_traced = 1;
    document->selection_from_paths = 0;
    // The length test must come first, as a shorter chunk has no four bytes to compare. A chunk
    // with another tag adds no paths, and the result of reading is ignored, so damaged paths do
    // not stop the document from opening here.
    if (chunk.size() >= 4 && chunk[0] == 'Q' && chunk[1] == 'W' && chunk[2] == 'K' && chunk[3] == 'T')
        (void)read_path_list_file_form(&document->paths, chunk, false);
}
