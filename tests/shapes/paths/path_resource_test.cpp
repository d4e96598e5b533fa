// The 'QWKT' path resource: the documented bytes of a group with a hole,
// name sizes, the memory and file forms read back alike, curve paths stored
// without their points, older short records and bare point arrays, and
// damaged resources refused with the list left empty.
#include "shapes/paths/path_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_record.h"
#include "tests/shapes/paths/path_test_support.h"
#include "toolkit/int_rect.h"

namespace path_resource_test {
namespace {

using path_test::fx;
using path_test::PathList;

// Packs words into bytes, highest byte first, whatever the machine's own order, so 0x51574B54
// becomes 51 57 4B 54. The shift has to be signed: it runs 24, 16, 8, 0 and ends the loop by
// reaching -8.
std::vector<uint8_t> be(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(w >> shift));
    return out;
}

// Writes the list with flag mask 0 and hands back the bytes. A failed write is recorded with
// EXPECT_TRUE because the ASSERT macros return without a value and can't be used in a function
// that returns one; the caller then goes on with whatever bytes there are.
std::vector<uint8_t> file_form(CircularList* list)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(write_path_list_file_form(list, 0, &bytes));
    return bytes;
}

TEST(PathResource, AnEmptyListIsEightBytes)
{
    PathList list;
    // The record is linked into the list yet must not be counted: the expected second word is 0
    // and no offset word follows it.
    list.add(new_path_record()); // neither points nor control points: left out
    EXPECT_EQ(file_form(&list.head), be({0x51574B54, 0}));
    OktHandle block = write_path_list_resource(&list.head, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OktGetHandleSize(block), 8);
    OktDisposeHandle(block);
}

// Fixes the stored layout byte for byte. A record starts with its point word, the offset of its
// points, and a word with flags in the high half and the child count in the low half. The child
// offsets come next, then four more words ending in the control point count. A record without
// children thus takes 28 bytes, and 4 more for each child. Offsets count from the start of the
// resource, and a parent is written before its children.
TEST(PathResource, GoldenBytesOfAGroupWithAHole)
{
    PathList list;
    PathRecord* group = new_path_record();
    group->group = 1;
    group->open = 1;
    PathRecord* outer = path_test::square(0, 0, 4, 4, kPathActive | kPathWinding);
    // The literal is split because a hex escape takes in as many hex digits as follow it: in one
    // piece, the a and b would become part of the number instead of the name's letters.
    set_path_name(outer, reinterpret_cast<const uint8_t*>("\x02"
                                                          "ab"));
    outer->feather_radius = fx(2);
    path_test::add_child(outer, path_test::polygon({{1, 1}, {1, 2}, {2, 2}}, kPathActive));
    path_test::add_child(group, outer);
    list.add(group);
    // The offsets can be checked by adding up. The group at 12 takes 28 + 4 bytes, which puts the
    // outer path at 44. That record ends at 76, its name fills 76 to 80, and five points of 8
    // bytes end at 120, where the hole starts. The point word counts the closing copy, so a
    // four-sided path stores 5 and the triangle 4.
    const std::vector<uint8_t> expected = be({
        0x51574B54,
        1,
        12, // header
        0,
        44,
        0x30000001,
        44,
        0,
        65535,
        0,
        0, // group at 12: open, group,
           // one child at 44
        5,
        80,
        0x42800001,
        120,
        0,
        65535,
        0x20000,
        0,          // outer at 44: name, active,
                    // winding
        0x02616200, // "ab" as a counted string
        0,
        0,
        0x40000,
        0,
        0x40000,
        0x40000,
        0,
        0x40000,
        0,
        0, // its points
        4,
        148,
        0x02000000,
        0,
        65535,
        0,
        0, // hole at 120: active
        0x10000,
        0x10000,
        0x10000,
        0x20000,
        0x20000,
        0x20000,
        0x10000,
        0x10000,
    });
    EXPECT_EQ(file_form(&list.head), expected);

    PathList back;
    ASSERT_TRUE(read_path_list_file_form(&back.head, expected, false));
    ASSERT_EQ(back.count(), 1);
    PathRecord* g = back.first();
    EXPECT_TRUE(g->group);
    EXPECT_TRUE(g->open);
    PathRecord* o = as_path(g->children.next);
    EXPECT_EQ(o->flags, kPathActive | kPathWinding);
    EXPECT_EQ(o->feather_radius, fx(2));
    EXPECT_EQ(o->name[0], 2);
    EXPECT_EQ(o->name[1], 'a');
    EXPECT_EQ(path_test::points_of(o), path_test::points_of(outer));
    EXPECT_EQ(list_count(&o->children), 1);
    // Writing the list just read must give the same bytes, which also covers fields not compared
    // one by one above, such as the hole's points and the offsets.
    EXPECT_EQ(file_form(&back.head), expected);
}

// An empty name takes no bytes. Otherwise the length byte and the letters are padded to a multiple
// of four: 1 + 2 gives 4, 1 + 3 gives 4 with no padding, and 1 + 4 gives 8.
TEST(PathResource, NameSizes)
{
    struct Case {
        const char* name;
        size_t bytes;
    } cases[] = {{"", 0},
                 {"\x02"
                  "ab",
                  4},
                 {"\x03"
                  "abc",
                  4},
                 {"\x04"
                  "abcd",
                  8}};
    for (const Case& c : cases) {
        PathList list;
        PathRecord* path = path_test::square(0, 0, 1, 1);
        set_path_name(path, reinterpret_cast<const uint8_t*>(c.name));
        list.add(path);
        // The sum is tag and count, one record offset, the fixed part of a childless record, the
        // name, and four corners plus the closing copy at 8 bytes a point.
        EXPECT_EQ(file_form(&list.head).size(), 8 + 4 + 28 + c.bytes + 5 * 8) << c.name;
    }
}

TEST(PathResource, MemoryFormRoundTripsAndItsNameSurvivesTheWordTurn)
{
    PathList list;
    PathRecord* path =
        path_test::square(0, 0, 3, 3, kPathActive | kPathInverted | kPathCarried | kPathExcluded);
    set_path_name(path, reinterpret_cast<const uint8_t*>("\x05"
                                                         "Widen"));
    path->group_level = -3;
    path->opacity = 1234;
    list.add(path);
    OktHandle block = write_path_list_resource(&list.head, 0);
    ASSERT_NE(block, nullptr);
    const auto* words = reinterpret_cast<const uint32_t*>(*block);
    EXPECT_EQ(words[0], kPathResourceType);
    PathList back;
    ASSERT_TRUE(read_path_library_item(&back.head, block));
    PathRecord* r = back.first();
    EXPECT_EQ(r->flags, path->flags);
    EXPECT_EQ(r->group_level, -3);
    EXPECT_EQ(r->opacity, 1234);
    // Six bytes are the length byte and five letters. Words are in machine order in this form but
    // a name is a run of bytes, so a reader that mixed up the two orders would return the letters
    // shuffled within their words.
    EXPECT_EQ(std::memcmp(r->name, path->name, 6), 0);
    PathList selected;
    // The third argument asks for the paths to come back selected. The path was written without
    // kPathSelected, so that bit can only come from the reader.
    ASSERT_TRUE(read_path_library_item(&selected.head, block, true));
    EXPECT_EQ(selected.first()->flags & (kPathActive | kPathSelected), kPathActive | kPathSelected);
    OktDisposeHandle(block);
}

// With the skip argument set, the points are left out and the control points alone are stored; the
// reader has to rebuild the polygon from them. Both sides must flatten the curve alike, or a path
// would change shape by being saved.
TEST(PathResource, ACurvePathWrittenWithSkipRebuildsTheSamePoints)
{
    PathList list;
    PathRecord* path = new_path_record();
    path->flags = kPathActive | kPathControlPoints | kPathBezierClosed;
    path->control_points = OktNewHandleClear(3 * kPathControlPointBytes);
    path->control_count = 3;
    PathControlPoint* c = path_control_points(path);
    c[0] = PathControlPoint{0x10000, {0, 0}, {fx(5), 0}, {fx(10), fx(5)}};
    c[1] = PathControlPoint{0x10000, {fx(10), fx(10)}, {fx(5), fx(10)}, {0, fx(5)}};
    c[2] = PathControlPoint{0x10000, {0, fx(10)}, {0, fx(10)}, {0, 0}};
    list.add(path);
    OktHandle block = write_path_list_resource(&list.head, 0, true);
    ASSERT_NE(block, nullptr);
    const auto* words = reinterpret_cast<const uint32_t*>(*block);
    // Word 3 is byte 12, where the single record starts. Having no children, it keeps its control
    // point count in its seventh word, which is index 3 + 6.
    EXPECT_EQ(words[3], 0u) << "point word";
    EXPECT_EQ(words[3 + 6], 3u) << "control point count";
    EXPECT_EQ(path->flags, kPathActive | kPathControlPoints | kPathBezierClosed) << "mask 0 keeps the flags";
    PathList back;
    ASSERT_TRUE(read_path_library_item(&back.head, block));
    // The test gave this path control points only, so the points counted here were made while
    // writing. More than three shows that the curves were flattened, not just their three anchors
    // joined.
    EXPECT_GT(path->point_count, 3);
    EXPECT_EQ(path_test::points_of(back.first()), path_test::points_of(path));
    OktDisposeHandle(block);
}

TEST(PathResource, AShortRecordTakesTheResourceName)
{
    // The record at 12 has its points at 24, which leaves room for three words: point word, point
    // offset and flags. There is no opacity, name or control point count to read, so opacity must
    // come out as full, 65535, and the name from the argument of the call.
    const std::vector<uint8_t> bytes =
        be({0x51574B54, 1, 12, 4, 24, 0x02000000, 0, 0, 0x10000, 0, 0x10000, 0x10000, 0, 0});
    OktHandle block = OktNewHandle(int32_t(bytes.size()));
    // The memory form is the words in machine order.
    for (size_t i = 0; i < bytes.size() / 4; ++i)
        reinterpret_cast<uint32_t*>(*block)[i] = uint32_t(bytes[4 * i]) << 24 |
                                                 uint32_t(bytes[4 * i + 1]) << 16 |
                                                 uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    PathList list;
    ASSERT_TRUE(read_path_library_item(&list.head, block, false,
                                       reinterpret_cast<const uint8_t*>("\x03"
                                                                        "Lib")));
    EXPECT_EQ(list.first()->point_count, 3);
    EXPECT_EQ(list.first()->name[0], 3);
    EXPECT_EQ(list.first()->opacity, 65535);
    OktDisposeHandle(block);
}

TEST(PathResource, BareArraysHaveBoundsAndCrossingsButAreNotLibraryItems)
{
    // Eight bytes are one x and y pair with no tag in front. Its bounds shrink to that point, and
    // with no edge there is nothing for a scan line to cross, even at the point's own y.
    OktHandle one = OktNewHandle(8);
    reinterpret_cast<int32_t*>(*one)[0] = fx(3);
    reinterpret_cast<int32_t*>(*one)[1] = fx(4);
    IntRect rect;
    ASSERT_TRUE(path_resource_bounds(one, &rect));
    EXPECT_EQ(rect.left, fx(3));
    EXPECT_EQ(rect.bottom, fx(4));
    int32_t xs[kPathResourceMaxCrossings];
    EXPECT_EQ(path_resource_crossings(one, xs, fx(4)), 0);
    PathList list;
    EXPECT_FALSE(read_path_library_item(&list.head, one));
    OktDisposeHandle(one);

    PathList paths;
    paths.add(path_test::square(0, 0, 4, 4));
    OktHandle block = write_path_list_resource(&paths.head, 0);
    EXPECT_EQ(path_resource_crossings(block, xs, fx(2)), 2);
    // The block is changed in place. Scaling by 2.0 comes before the move by one pixel, so the
    // sides at 0 and 4 land on 1 and 9; moving first would give 2 and 10.
    transform_path_resource(block, 0x20000, 0, 0, fx(1), fx(1));
    ASSERT_TRUE(path_resource_bounds(block, &rect));
    EXPECT_EQ(rect.left, fx(1));
    EXPECT_EQ(rect.right, fx(9));
    OktDisposeHandle(block);
}

TEST(PathResource, CrossingsStopAtFifty)
{
    PathList list;
    // Thirty separate squares have two upright sides each, so the line at y = 2 meets 60 of them.
    // The reader must stop at the size of the caller's array and report that number, not 60.
    for (int i = 0; i < 30; ++i)
        list.add(path_test::square(i * 3, 0, i * 3 + 1, 4));
    OktHandle block = write_path_list_resource(&list.head, 0);
    int32_t xs[kPathResourceMaxCrossings];
    EXPECT_EQ(path_resource_crossings(block, xs, fx(2)), kPathResourceMaxCrossings);
    OktDisposeHandle(block);
}

TEST(PathResource, StoredCoordinatesAreKeptWithinThePicturesReach)
{
    // One record holds a control point of seven words at byte 40 and four points at byte 68, the
    // last repeating the first. Coordinates at both ends of the 32-bit range must come back as
    // plus or minus 0x3FFF0000, or 16383 pixels, while the control point's flag word must pass
    // unchanged.
    const std::vector<uint8_t> bytes =
        be({0x51574B54, 1,       12,         4,          68, 0x06000000, 0,          65535, 0,
            1,          0x10000, 0x7FFFFFFF, 0x80000000, 0,  0,          0,          0, // one control point
            0x7FFFFFFF, 0,       0x80000000, 0,          0,  0x7FFFFFFF, 0x7FFFFFFF, 0});
    PathList list;
    ASSERT_TRUE(read_path_list_file_form(&list.head, bytes, false));
    const FixedPoint* p = path_points(list.first());
    EXPECT_EQ(p[0].x, 0x3FFF0000);
    EXPECT_EQ(p[1].x, -0x3FFF0000);
    EXPECT_EQ(path_control_points(list.first())[0].flags, 0x10000);
    EXPECT_EQ(path_control_points(list.first())[0].anchor, (FixedPoint{0x3FFF0000, -0x3FFF0000}));
}

// Paths of one to nine points (every remainder of the reader's four-point
// steps), a group with a hole and points past the picture's reach read back,
// in both forms, with the points as written (kept within the reach) and the
// bounds compute_path_bounds gives them.
TEST(PathResource, ReadPointsAndBoundsAreThoseOfTheWrittenPaths)
{
    PathList list;
    for (int n = 1; n <= 9; ++n) {
        PathRecord* path = path_test::square(0, 0, 1, 1);
        // The square only supplies a ready record. Its points are replaced by a block of n + 1,
        // and the last slot gets a value of its own instead of a copy of the first, so a reader
        // that made up the closing point itself would be caught.
        OktDisposeHandle(path->points);
        path->points = OktNewHandle((n + 1) * 8);
        auto* p = reinterpret_cast<FixedPoint*>(*path->points);
        for (int i = 0; i <= n; ++i)
            p[i] = FixedPoint{fx(3 * i - 7.25 * n), fx(50 - i * i + 0.5)};
        p[n / 2].x = n % 2 ? 0x7FFF0000 : -0x7FFF0000; // cut to the reach
        path->point_count = int16_t(n);
        // Needed because the bounds still describe the unit square the record was made from.
        compute_path_bounds(path);
        list.add(path);
    }
    // The group's own square reaches 100 pixels, but its children cover only -20.5 to 30 across
    // and 10 to 60.75 down. The last check of this test expects the children's box, so bounds
    // taken from the group's own points would fail.
    PathRecord* group = path_test::square(0, 0, 100, 100);
    group->group = 1;
    path_test::add_child(group, path_test::square(-20.5, 10, 30, 60.75));
    path_test::add_child(group, path_test::square(0, 20, 10, 30));
    list.add(group);
    OktHandle block = write_path_list_resource(&list.head, 0);
    ASSERT_NE(block, nullptr);
    PathList memory, file;
    ASSERT_TRUE(read_path_library_item(&memory.head, block));
    ASSERT_TRUE(read_path_list_file_form(&file.head, file_form(&list.head), false));
    // Disposed before the comparisons, so the paths read back must hold copies of their points and
    // not refer into the block.
    OktDisposeHandle(block);
    for (PathList* back : {&memory, &file}) {
        ASSERT_EQ(back->count(), list.count());
        for (int i = 0; i < list.count(); ++i) {
            PathRecord* r = back->at(i);
            std::vector<FixedPoint> expected = path_test::points_of(list.at(i));
            // Only x is clamped, as the loop above pushed only x past the reach; the y values stay
            // within a few dozen pixels of zero.
            for (FixedPoint& q : expected)
                q.x = std::clamp(q.x, -0x3FFF0000, 0x3FFF0000);
            if (!r->group) {
                EXPECT_EQ(path_test::points_of(r), expected) << i;
            }
            // The reader's bounds are saved first because compute_path_bounds overwrites them with
            // the value they are compared to.
            const IntRect read = r->bounds;
            compute_path_bounds(r);
            EXPECT_EQ(read, r->bounds) << i;
        }
    }
    EXPECT_EQ(memory.at(9)->bounds, (IntRect{fx(-20.5), 10 * 0x10000, 30 * 0x10000, fx(60.75)}));
}

TEST(PathResource, DamagedResourcesAreRefusedWithTheListEmpty)
{
    PathList good;
    PathRecord* outer = path_test::square(0, 0, 4, 4);
    path_test::add_child(outer, path_test::square(1, 1, 2, 2));
    good.add(outer);
    const std::vector<uint8_t> bytes = file_form(&good.head);
    // Each case replaces one big-endian word of a sound 152-byte resource. The outer record is at
    // 12 and has one child, so its child offset is at 24 and its control point count at 40. The
    // offset 0x7FFFFFF0 is also close enough to the signed limit that adding a record's size to it
    // would overflow, and a child offset of 12 names the parent itself, which would recurse
    // without end if followed.
    struct Case {
        const char* what;
        size_t at;
        uint32_t word;
    } cases[] = {
        {"a count past the block", 4, 1000},        {"a record offset past the block", 8, 0x7FFFFFF0},
        {"a point word past the block", 12, 5000},  {"a child count past the block", 20, 0x00000400},
        {"a child before its parent", 12 + 12, 12}, {"a control point count past the block", 12 + 28, 9},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        for (int k = 0; k < 4; ++k)
            damaged[c.at + size_t(k)] = uint8_t(c.word >> (24 - 8 * k));
        PathList list;
        // A path already in the list makes the count check mean something: a refused read must
        // clear out what was there before, not just add nothing.
        list.add(path_test::square(0, 0, 1, 1));
        EXPECT_FALSE(read_path_list_file_form(&list.head, damaged, false)) << c.what;
        EXPECT_EQ(list.count(), 0) << c.what;
    }
    // Cuts the resource at each word boundary, from no bytes at all to one word short. The last
    // record's points run to the very end, so even the longest of these prefixes lacks data it
    // refers to.
    for (size_t cut = 0; cut < bytes.size(); cut += 4) {
        PathList list;
        EXPECT_FALSE(read_path_list_file_form(&list.head, std::span(bytes.data(), cut), false)) << cut;
    }
}

} // namespace
} // namespace path_resource_test
