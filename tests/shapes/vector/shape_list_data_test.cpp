// Shape list blobs: the documented sizes (a 4-point shape takes 312 bytes,
// its blob 314), link texts stored with their pad byte, a written blob read
// back into equal records (children in order, the origin from the frame),
// and damaged blobs refused with the shapes read before kept.
#include "shapes/vector/shape_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/circular_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixture works with two lists: made_ holds the shapes a test builds, and read_ receives what
// the reader makes from a blob. The usual path is rectangle(), add(), blob(), read(), then
// expect_same() between the two. TearDown frees whatever the lists still hold.
class ShapeList : public testing::Test {
  protected:
    void SetUp() override
    {
        // The heads must be initialised before add(), free_all() or the reader follows their
        // links.
        list_init(&read_);
        list_init(&made_);
        // The alert log outlives a single test, so it is cleared on both sides. Otherwise the
        // checks for an empty log or exactly one alert could see entries left by another test.
        clear_alert_log();
    }
    void TearDown() override
    {
        free_all(&read_);
        free_all(&made_);
        clear_alert_log();
    }
    static void free_all(CircularList* list)
    {
        // The first node is fetched anew on each pass, because the node just handled is gone. It
        // has to be unlinked before it is freed, or the list would keep links into released
        // memory.
        while (!list_is_empty(list)) {
            CircularList* node = list->next;
            list_unlink(node);
            free_shape_floater(as_shape(node));
        }
    }
    // The links sit in the CircularList base of the record, so two downcasts lead back to the
    // shape. Pass list nodes and never the list head, which has no ShapeRecord around it.
    static ShapeRecord* as_shape(CircularList* node)
    {
        return static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(node));
    }
    // A rectangle shape of four points over (x0, y0, x1, y1) with distinct
    // attributes, and a link text when one is given.
    static ShapeRecord* rectangle(int16_t x0, int16_t y0, const char* link = nullptr)
    {
        ShapeRecord* s = alloc_shape_record();
        EXPECT_EQ(alloc_shape_points(s, 4), 0);
        rectangle_points(shape_points(s), x0 << 16, y0 << 16, (x0 + 30) << 16, (y0 + 20) << 16);
        // The bounds are whole units in the order top, left, bottom, right, while extent below is
        // 16.16 in the order left, top, right, bottom. For (10, 20) the bounds are {20, 10, 40,
        // 40}.
        s->bounds = OktRect{y0, x0, int16_t(y0 + 20), int16_t(x0 + 30)};
        s->h = 0; // the reader takes the origin from the frame
        s->depth = 1;
        s->selected = 1;
        s->flags = kFloaterFillOn | kFloaterStrokeOn | (3u << 20);
        // The name is length-prefixed: byte 0 holds 5 and the characters follow without a
        // terminator.
        s->name[0] = 5;
        std::memcpy(s->name + 1, "Box 1", 5);
        s->shape_kind = kShapeKindRectangle;
        s->stroke_ends = 0x12;
        s->style_extra = 0x34;
        s->fill_color = 0x00112233;
        s->stroke_color = 0x00445566;
        s->stroke_width = 0x00028000;
        s->miter_limit = 0x00070000;
        s->flatness = 2;
        s->extent = IntRect{x0 << 16, y0 << 16, (x0 + 30) << 16, (y0 + 20) << 16};
        s->fill_opacity = 0x8000;
        s->stroke_opacity = 0xFFFF;
        // One point differs from the others in its flags, so a reader that lost or mixed up point
        // flags would fail the byte comparison in expect_same().
        shape_points(s)[1].flags |= kShapePointSelected;
        if (link != nullptr) {
            // The link text is length-prefixed too, so the text may have at most 255 characters
            // and must fit in kFloaterTextBytes together with its length byte.
            s->link_text = reinterpret_cast<uint8_t*>(OktNewPtrClear(kFloaterTextBytes));
            s->link_text[0] = uint8_t(std::strlen(link));
            std::memcpy(s->link_text + 1, link, s->link_text[0]);
        }
        return s;
    }
    ShapeRecord* add(ShapeRecord* shape, CircularList* list = nullptr)
    {
        CircularList* into = list != nullptr ? list : &made_;
        // In a circular list the head's previous node is the last one, so inserting after it
        // appends. This keeps the list in the order of the add() calls, also for a child list
        // passed as the second argument.
        list_insert_after(into->previous, shape);
        return shape;
    }
    // Writes count shapes starting at the first one in made_. The count covers top-level shapes
    // only, since children are written inside their parent's entry, and it must not exceed what
    // made_ holds.
    Bytes blob(int16_t count)
    {
        Bytes bytes(shape_list_data_size(as_shape(made_.next), count));
        const uint8_t* end = write_shape_list_data(bytes.data(), as_shape(made_.next), count);
        // The buffer is allocated from the computed size, so the writer has to stop exactly at its
        // end. This check ties the size calculation to the writer in every test that builds a
        // blob.
        EXPECT_EQ(end, bytes.data() + bytes.size());
        return bytes;
    }
    // On entry remaining holds the blob's full length, and the reader lowers it by what it
    // consumes. The result points just past the consumed bytes, or is null when the blob is
    // refused.
    const uint8_t* read(const Bytes& bytes, size_t* remaining)
    {
        *remaining = bytes.size();
        return read_shape_list_data(bytes.data(), remaining, &read_, nullptr);
    }
    // The arguments are not interchangeable: a is the record read back and b the one built. The
    // built record has h set to 0, so the origin of a is compared with the frame of b.
    static void expect_same(const ShapeRecord& a, const ShapeRecord& b)
    {
        EXPECT_EQ(a.bounds, b.bounds);
        EXPECT_EQ(a.h, b.bounds.left);
        EXPECT_EQ(a.v, b.bounds.top);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(0, std::memcmp(a.name, b.name, sizeof a.name));
        EXPECT_EQ(a.selected, b.selected);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_EQ(a.shape_kind, b.shape_kind);
        EXPECT_EQ(a.stroke_ends, b.stroke_ends);
        EXPECT_EQ(a.style_extra, b.style_extra);
        EXPECT_EQ(a.fill_color, b.fill_color);
        EXPECT_EQ(a.stroke_color, b.stroke_color);
        EXPECT_EQ(a.stroke_width, b.stroke_width);
        EXPECT_EQ(a.miter_limit, b.miter_limit);
        EXPECT_EQ(a.flatness, b.flatness);
        EXPECT_EQ(a.extent.left, b.extent.left);
        EXPECT_EQ(a.extent.bottom, b.extent.bottom);
        EXPECT_EQ(a.fill_opacity, b.fill_opacity);
        EXPECT_EQ(a.stroke_opacity, b.stroke_opacity);
        // This has to stop the comparison on a mismatch, because the memcmp below takes its length
        // from a and would run past a shorter point array in b.
        ASSERT_EQ(a.point_count, b.point_count);
        EXPECT_EQ(0, std::memcmp(shape_points(&a), shape_points(&b), shape_points_bytes(a.point_count)));
        const bool a_link = a.link_text != nullptr, b_link = b.link_text != nullptr;
        ASSERT_EQ(a_link, b_link);
        if (a_link) {
            // Only the length byte and the text are compared. What lies behind them in the buffer
            // is not part of the link text.
            EXPECT_EQ(0, std::memcmp(a.link_text, b.link_text, size_t(a.link_text[0]) + 1));
        }
        // Equal counts let the loop below test only x for the end of its list, as y then reaches
        // its own head at the same step. Nested children are compared by recursion.
        ASSERT_EQ(list_count(&a.floaters), list_count(&b.floaters));
        for (const CircularList *x = a.floaters.next, *y = b.floaters.next; x != &a.floaters;
             x = x->next, y = y->next)
            expect_same(*static_cast<const ShapeRecord*>(static_cast<const FloaterRecord*>(x)),
                        *static_cast<const ShapeRecord*>(static_cast<const FloaterRecord*>(y)));
    }

    CircularList made_;
    CircularList read_;
};

// The blob is laid out as count 2, header 108, points 200, link text size 2 and child count 2,
// which gives 314. The entry without the leading count is 312, so its header starts at offset 2
// and its points at 110.
TEST_F(ShapeList, AFourPointShapeTakes312BytesAndItsBlob314)
{
    ShapeRecord* shape = add(rectangle(10, 20));
    EXPECT_EQ(shape_entry_body_size(shape) + 2, 312u);
    const Bytes bytes = blob(1);
    ASSERT_EQ(bytes.size(), 314u);
    EXPECT_EQ(load_be16(bytes.data()), 1);               // the count
    EXPECT_EQ(load_be16(bytes.data() + 2), 108);         // the header size
    EXPECT_EQ(load_be16(bytes.data() + 2 + 86), 4);      // the point count
    EXPECT_EQ(load_be32(bytes.data() + 110), 0x110000u); // the first point's flags
    EXPECT_EQ(load_be32(bytes.data() + 114), 10u << 16); // its anchor x
    EXPECT_EQ(load_be16(bytes.data() + 310), 0);         // no link text
    EXPECT_EQ(load_be16(bytes.data() + 312), 0);         // an empty child list
}

TEST_F(ShapeList, LinkTextsKeepTheirSizeAndPadToEven)
{
    struct Case {
        const char* text;
        uint16_t size;
        size_t stored;
    };
    // The size counts the length byte but not the pad: "hello" gives 1 + 5 = 6 and needs none,
    // while "four" gives 1 + 4 = 5 and occupies 6 bytes.
    for (const Case c : {Case{"hello", 6, 6}, Case{"four", 5, 6}}) {
        free_all(&made_);
        add(rectangle(0, 0, c.text));
        const Bytes bytes = blob(1);
        // This is offset 310, the link text's size word, behind the count, the header and the
        // points. The length byte follows at 312 and the characters at 313.
        const size_t at = 2 + 108 + 200;
        EXPECT_EQ(load_be16(bytes.data() + at), c.size) << c.text;
        EXPECT_EQ(bytes.size(), 314 + c.stored) << c.text;
        EXPECT_EQ(bytes[at + 2], std::strlen(c.text));
        EXPECT_EQ(0, std::memcmp(&bytes[at + 3], c.text, std::strlen(c.text)));
        if (c.size % 2 != 0) {
            EXPECT_EQ(bytes[at + 2 + c.size], 0);
        }
    }
}

TEST_F(ShapeList, AWrittenBlobReadsBackEqualWithItsChildrenInOrder)
{
    ShapeRecord* first = add(rectangle(10, 20, "link"));
    add(rectangle(40, 5, "hello"), &first->floaters);
    add(rectangle(60, 7), &first->floaters);
    add(rectangle(1, 2));
    // Four shapes are written but the count is 2, because the two children belong to the first
    // entry.
    const Bytes bytes = blob(2);
    size_t remaining = 0;
    const uint8_t* end = read(bytes, &remaining);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, bytes.data() + bytes.size());
    EXPECT_EQ(remaining, 0u);
    ASSERT_EQ(list_count(&read_), 2);
    expect_same(*as_shape(read_.next), *as_shape(made_.next));
    expect_same(*as_shape(read_.next->next), *as_shape(made_.next->next));
    // The same shapes write the same bytes again.
    std::swap(made_, read_);
    list_init(&read_);
    // The swap exchanged only the heads' own links. The first and last nodes still point at read_,
    // so both are redirected to made_ to close the ring again.
    made_.next->previous = &made_;
    made_.previous->next = &made_;
    EXPECT_EQ(blob(2), bytes);
}

// The count is signed, so 0xFFFF is -1. Neither count is an error: the reader consumes the two
// count bytes, returns a non-null end and leaves the trailing 9 unread.
TEST_F(ShapeList, ACountBelowOneReadsNoShapes)
{
    for (const Bytes& bytes : {Bytes{0, 0, 9}, Bytes{0xFF, 0xFF, 9}}) {
        size_t remaining = 0;
        EXPECT_EQ(read(bytes, &remaining), bytes.data() + 2);
        EXPECT_EQ(remaining, 1u);
        EXPECT_TRUE(list_is_empty(&read_));
    }
}

TEST_F(ShapeList, DamagedBlobsAreRefusedAndTheShapesBeforeStay)
{
    add(rectangle(10, 20, "link"));
    add(rectangle(40, 20));
    const Bytes good = blob(2);
    // The second entry starts at 320: the count, the first entry's 312 bytes, and 6 for "link",
    // which is 5 bytes with its length byte plus one pad byte.
    const size_t second = 2 + 312 + 6;
    struct Case {
        const char* name;
        size_t at;
        uint16_t value;
        size_t length;
        int kept;
    };
    // Each case writes one 16-bit value at an offset and cuts the blob to a length; kept is the
    // number of shapes read before the damage. A fifth point cannot fit, since 4 bytes follow the
    // second shape's points. The cut cases rewrite the count with its own value, so the length
    // alone does the damage.
    const Case cases[] = {
        {"version_3", second + 2, 3, good.size(), 1},
        {"header_size_110", second, 110, good.size(), 1},
        {"negative_point_count", second + 86, 0xFFFF, good.size(), 1},
        {"points_past_the_end", second + 86, 5, good.size(), 1},
        {"link_text_past_the_end", 2 + 308, 0x7FFF, good.size(), 0},
        {"count_past_the_entries", 0, 3, good.size(), 2},
        {"cut_in_the_second_header", 0, 2, second + 50, 1},
        {"cut_before_a_child_count", 0, 2, good.size() - 1, 1},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes.resize(c.length);
        if (c.at + 2 <= bytes.size())
            store_be16(bytes.data() + c.at, c.value);
        size_t remaining = 0;
        EXPECT_EQ(read(bytes, &remaining), nullptr) << c.name;
        EXPECT_EQ(list_count(&read_), c.kept) << c.name;
        // The shapes kept from this case must go, or they would be counted in the next one.
        free_all(&read_);
    }
}

TEST_F(ShapeList, ChildrenNestNoDeeperThan32)
{
    // Entry k holds entry k + 1 as its only child.
    const auto nested = [&](int depth) {
        free_all(&made_);
        ShapeRecord* outer = add(rectangle(0, 0));
        for (int i = 0; i < depth; ++i)
            outer = add(rectangle(0, 0), &outer->floaters);
        return blob(1);
    };
    size_t remaining = 0;
    const Bytes deepest = nested(kShapeChildDepthLimit);
    EXPECT_NE(read(deepest, &remaining), nullptr);
    free_all(&read_);
    const Bytes deeper = nested(kShapeChildDepthLimit + 1);
    EXPECT_EQ(read(deeper, &remaining), nullptr);
}

TEST_F(ShapeList, InsertPathDataShowsAlert549ForADamagedBlob)
{
    add(rectangle(10, 20));
    Bytes bytes = blob(1);
    // The handle stays with the test: insert_path_data() reads it twice here without releasing it,
    // and the test disposes of it at the end.
    OktHandle good = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*good, bytes.data(), bytes.size());
    EXPECT_TRUE(insert_path_data(good, &read_, nullptr));
    EXPECT_EQ(list_count(&read_), 1);
    EXPECT_TRUE(alert_log().empty());
    // Offset 4 lies behind the count and the header size, where the first entry keeps its version.
    store_be16(reinterpret_cast<uint8_t*>(*good) + 4, 3); // version 3
    EXPECT_FALSE(insert_path_data(good, &read_, nullptr));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log().back().index, kAlertShapeListDamaged);
    OktDisposeHandle(good);
}

TEST_F(ShapeList, MakeShapeListDataHoldsTheBlob)
{
    add(rectangle(10, 20, "four"));
    const Bytes bytes = blob(1);
    // The handle is newly made and belongs to the caller. Its size must equal the blob exactly,
    // with no slack at the end.
    OktHandle made = make_shape_list_data(as_shape(made_.next), 1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(size_t(OktGetHandleSize(made)), bytes.size());
    EXPECT_EQ(0, std::memcmp(*made, bytes.data(), bytes.size()));
    OktDisposeHandle(made);
}

} // namespace
