// The guides: their sorted lists, the positions a guide keeps, dragging one
// out of a ruler and off the picture, snapping points and rectangles to
// them, the lines and markers they draw, and the 'GUID' payload.
#include "shell/guides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "tests/shell/rulers_fixture.h"

namespace guides_test {
namespace {

std::vector<int32_t> positions(const CircularList& head)
{
    std::vector<int32_t> out;
    if (list_is_empty(&head))
        return out;
    for (const CircularList* node = head.next; node != &head; node = node->next)
        out.push_back(guide_of(node)->position);
    return out;
}

TEST(GuidePositions, KeptFromZeroToTheFullExtent)
{
    struct Case {
        int32_t position;
        bool kept;
    };
    for (const Case c : {Case{0, true}, Case{-1, false}, Case{300 * 65536, true},
                         Case{300 * 65536 + 1, false}, Case{150 * 65536, true}, Case{INT32_MIN, false}}) {
        EXPECT_EQ(guide_position_kept(c.position, 300), c.kept) << c.position;
    }
    // The extent in 16.16 is worked out in 64 bits.
    EXPECT_TRUE(guide_position_kept(32767 * 65536, 32767));
}

TEST_F(RulersTest, GuidesStayInAscendingOrderEqualOnesInInsertionOrder)
{
    Guide* a = add_guide(document_, 30 << 16, true);
    add_guide(document_, 10 << 16, true);
    Guide* b = add_guide(document_, 30 << 16, true);
    add_guide(document_, 20 << 16, false);
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{10 << 16, 30 << 16, 30 << 16}));
    EXPECT_EQ(document_->guides->vertical.previous, &b->links) << "the later of two equal ones goes after";
    EXPECT_EQ(document_->guides->vertical.previous->previous, &a->links);
    EXPECT_EQ(positions(document_->guides->horizontal), (std::vector<int32_t>{20 << 16}));
    EXPECT_EQ(a->color, 0u);
    EXPECT_EQ(a->locked, 0);

    a->position = 5 << 16;
    resort_guide(a, true);
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{5 << 16, 10 << 16, 30 << 16}));
    set_all_guide_colors(0x00FF0000);
    EXPECT_EQ(b->color, 0x00FF0000u);
    delete_all_guides();
    EXPECT_TRUE(list_is_empty(&document_->guides->vertical));
    EXPECT_TRUE(list_is_empty(&document_->guides->horizontal));
}

// ---- dragging out of the rulers

class GuideDrag : public RulersTest {
  protected:
    // A press in a ruler at `at`, moved through `path` and released at its end.
    void drag(OktPoint at, std::vector<OktPoint> path, uint32_t when_offset = 0)
    {
        OktEventRecord down = press(at);
        down.when += when_offset;
        std::vector<std::function<void()>> steps;
        for (const OktPoint p : path)
            steps.push_back([p] { post_move(p); });
        const OktPoint end = path.empty() ? at : path.back();
        steps.push_back([end] { post_release(end); });
        const size_t count = steps.size();
        {
            window_test::Script script(std::move(steps));
            ruler_click(&down);
            // A click that tracks nothing leaves the button to let go of.
            if (window_test::Script::played() < count)
                post_release(end);
        }
        take_input();
    }
    OktRect top() const { return horizontal_ruler_strip(document_->window->portRect); }
};

TEST_F(GuideDrag, DraggingOutOfTheTopRulerAddsAVerticalGuideAndShowsGuides)
{
    ASSERT_EQ(document_->guides->shown, 0);
    // Picture x 0 is at window x 150: dropped at 170, the guide sits at x 20.
    drag(OktPoint{8, 160}, {OktPoint{60, 165}, OktPoint{120, 170}});
    EXPECT_EQ(document_->guides->shown, 1);
    ASSERT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{20 << 16}));
    EXPECT_NE(document_->changed, 0);
    EXPECT_EQ(pixel(170, 200), kBlack) << "its line is drawn";
}

TEST_F(GuideDrag, AGuideDraggedOffThePictureIsDeleted)
{
    // Past the right edge (x 100 at window 250) and before the left (x 0 at 150).
    drag(OktPoint{8, 160}, {OktPoint{100, 251}});
    EXPECT_TRUE(list_is_empty(&document_->guides->vertical));
    drag(OktPoint{8, 160}, {OktPoint{100, 149}});
    EXPECT_TRUE(list_is_empty(&document_->guides->vertical));
    // Exactly on either edge it stays.
    drag(OktPoint{8, 160}, {OktPoint{100, 250}});
    drag(OktPoint{8, 160}, {OktPoint{100, 150}});
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{0, 100 << 16}));
}

TEST_F(GuideDrag, AGuideIsMovedByItsMarkerAndOffThePicture)
{
    Guide* guide = add_guide(document_, 20 << 16, true);
    document_->guides->shown = 1;
    // The marker box around window x 170 reaches 6 pixels either side.
    drag(OktPoint{8, 175}, {OktPoint{8, 180}, OktPoint{50, 200}});
    EXPECT_EQ(guide->position, 50 << 16);
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{50 << 16}));
    drag(OktPoint{8, 200}, {OktPoint{300, 320}}, 1000); // not a double click
    EXPECT_TRUE(list_is_empty(&document_->guides->vertical));
}

TEST_F(GuideDrag, ALockedGuideStaysAndHiddenGuidesAreNotDraggedOut)
{
    Guide* guide = add_guide(document_, 20 << 16, true);
    guide->locked = 1;
    document_->guides->shown = 1;
    drag(OktPoint{8, 170}, {OktPoint{50, 200}});
    EXPECT_EQ(guide->position, 20 << 16);
    // Guides exist but are hidden: a drag from the ruler adds none.
    document_->guides->shown = 0;
    drag(OktPoint{8, 200}, {OktPoint{50, 220}}, 1000);
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{20 << 16}));
    EXPECT_EQ(document_->guides->shown, 0);
}

TEST_F(GuideDrag, TheLeftRulerMakesHorizontalGuides)
{
    // Picture y 0 is at window y 100.
    drag(OktPoint{130, 8}, {OktPoint{140, 60}});
    EXPECT_EQ(positions(document_->guides->horizontal), (std::vector<int32_t>{40 << 16}));
    EXPECT_TRUE(list_is_empty(&document_->guides->vertical));
}

// ---- drawing

TEST_F(RulersTest, MarkersAndLinesInTheGuidesColour)
{
    Guide* vertical = add_guide(document_, 20 << 16, true);
    vertical->color = 0x00FF0000;
    Guide* horizontal = add_guide(document_, 40 << 16, false);
    horizontal->color = 0x000000FF;
    document_->guides->shown = 1;
    draw_rulers(document_);
    draw_guides(document_);
    const OktRect top = horizontal_ruler_strip(document_->window->portRect);
    const OktRect left = vertical_ruler_strip(document_->window->portRect);
    // The triangle at window x 170 points down to the strip's bottom less 3.
    EXPECT_EQ(pixel(170, int16_t(top.bottom - 6)), 0xFF0000u);
    EXPECT_EQ(pixel(165, int16_t(top.bottom - 6)), kWhite) << "5 pixels aside is outside the triangle";
    EXPECT_EQ(pixel(int16_t(left.right - 6), 140), 0x0000FFu);
    // The lines run over the picture only, down its whole height.
    EXPECT_EQ(pixel(170, 110), 0xFF0000u);
    EXPECT_EQ(pixel(170, 290), 0xFF0000u);
    EXPECT_EQ(pixel(200, 140), 0x0000FFu);
    EXPECT_EQ(pixel(170, 310), kWhite) << "below the picture";
}

TEST_F(RulersTest, MarkersOfCloseGuidesJoinAndColoursKeepTheirOwn)
{
    // Window x 170 and 173: the two triangles overlap; a red one at 190 stands apart.
    add_guide(document_, 20 << 16, true);
    add_guide(document_, 23 << 16, true);
    add_guide(document_, 40 << 16, true)->color = 0x00FF0000;
    document_->guides->shown = 1;
    draw_rulers(document_);
    const int16_t b = horizontal_ruler_strip(document_->window->portRect).bottom;
    for (int16_t h = 166; h <= 177; ++h)
        EXPECT_EQ(pixel(h, int16_t(b - 8)), kBlack) << "the joined top row at " << h;
    EXPECT_EQ(pixel(170, int16_t(b - 4)), kBlack);
    EXPECT_EQ(pixel(173, int16_t(b - 4)), kBlack);
    EXPECT_EQ(pixel(171, int16_t(b - 4)), kWhite) << "between the two points";
    EXPECT_EQ(pixel(190, int16_t(b - 8)), 0xFF0000u);
    EXPECT_EQ(pixel(190, int16_t(b - 4)), 0xFF0000u);
}

// ---- snapping

TEST_F(RulersTest, PointsSnapWithinSixWindowPixels)
{
    add_guide(document_, 20 << 16, true);  // window x 170
    add_guide(document_, 22 << 16, true);  // window x 172: tried only when the first is too far
    add_guide(document_, 40 << 16, false); // window y 140
    struct Case {
        OktPoint in, want; // (v, h)
    };
    for (const Case c :
         {Case{{135, 165}, {140, 170}}, Case{{150, 171}, {150, 170}}, Case{{146, 176}, {146, 172}},
          Case{{134, 164}, {134, 164}}, Case{{200, 179}, {200, 179}}}) {
        const OktPoint out = snap_point_to_guides(c.in);
        EXPECT_EQ(out, c.want) << c.in.h << "," << c.in.v;
    }
}

TEST_F(RulersTest, RectanglesSnapByEdgeThenPointerThenFarEdge)
{
    add_guide(document_, 50 << 16, true); // picture x 50
    // A 20-wide rectangle dragged by a point 8 pixels in from its left.
    struct Case {
        const char* name;
        int16_t pointer_x; // picture x
        int16_t want_x;
    };
    const Case cases[] = {
        {"left edge near the guide", 62, 58},        // left at 54: moves to 50 + 8
        {"left edge wins over the pointer", 54, 58}, // left at 46, pointer 4 away too
        {"pointer near the guide", 47, 50},          // left at 39 is 11 away
        {"right edge near the guide", 40, 38},       // right edge at 52: to 50 - 20 + 8
        {"nothing near", 80, 80},
    };
    for (const Case& c : cases) {
        OktPoint w = picture_to_window_point(*document_, OktPoint{60, c.pointer_x});
        snap_rect_to_guides(document_, &w, OktPoint{0, 0}, OktPoint{10, 20}, 8, 0);
        EXPECT_EQ(picture_window_to_picture_point(*document_, w).h, c.want_x) << c.name;
    }
}

// ---- 'GUID'

std::vector<uint8_t> file_bytes(OktHandle handle)
{
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*handle),
                               reinterpret_cast<uint8_t*>(*handle) + OktGetHandleSize(handle));
    payload_to_file_order(kChunkTypeGuides, bytes.data(), int32_t(bytes.size()));
    return bytes;
}

TEST_F(RulersTest, OneGuideIsWrittenBigEndianTwoLittleEndian)
{
    Guide* v = add_guide(document_, 0x00120000, true);
    v->color = 0x00FF8000;
    v->locked = 1;
    OktHandle one = guides_to_handle(document_);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(file_bytes(one), (std::vector<uint8_t>{1, 0x00, 0x12, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x00, 1}));
    OktDisposeHandle(one);

    add_guide(document_, 0x00050000, false);
    OktHandle two = guides_to_handle(document_);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(file_bytes(two), (std::vector<uint8_t>{1, 0x00, 0x00, 0x12, 0x00, 0x00, 0x80, 0xFF, 0x00, 1, //
                                                     0, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0}));
    OktDisposeHandle(two);
}

TEST_F(RulersTest, GuidesRoundTripInOrderLargestFirstOnDisk)
{
    for (int32_t x : {30, 10, 20})
        add_guide(document_, x << 16, true)->color = uint32_t(x);
    add_guide(document_, 7 << 16, false)->locked = 1;
    OktHandle handle = guides_to_handle(document_);
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> bytes = file_bytes(handle);
    ASSERT_EQ(bytes.size(), 40u);
    // Vertical guides from the largest: 30, 20, 10 (even count: little-endian), then the horizontal one.
    EXPECT_EQ(bytes[3], 30);
    EXPECT_EQ(bytes[13], 20);
    EXPECT_EQ(bytes[23], 10);
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes[33], 7);

    delete_document_guides(document_);
    guides_from_handle(document_, handle);
    EXPECT_EQ(positions(document_->guides->vertical), (std::vector<int32_t>{10 << 16, 20 << 16, 30 << 16}));
    EXPECT_EQ(guide_of(document_->guides->vertical.next)->color, 10u);
    ASSERT_EQ(positions(document_->guides->horizontal), (std::vector<int32_t>{7 << 16}));
    EXPECT_EQ(guide_of(document_->guides->horizontal.next)->locked, 1);

    // A remainder shorter than a record is ignored.
    delete_document_guides(document_);
    OktSetHandleSize(handle, 25);
    guides_from_handle(document_, handle);
    EXPECT_EQ(list_count(&document_->guides->vertical), 2);
    OktDisposeHandle(handle);
}

TEST_F(RulersTest, AnEmptyDocumentGivesAnEmptyPayloadAndManyGuidesAreAllWritten)
{
    OktHandle empty = guides_to_handle(document_);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(OktGetHandleSize(empty), 0);
    OktDisposeHandle(empty);
    // More guides than a 16-bit count holds.
    for (int i = 0; i < 65537; ++i)
        add_guide(document_, (65537 - i) * 16, false); // each goes first: no walk
    OktHandle many = guides_to_handle(document_);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(OktGetHandleSize(many), 655370);
    delete_document_guides(document_);
    guides_from_handle(document_, many);
    EXPECT_EQ(list_count(&document_->guides->horizontal), 65537);
    OktDisposeHandle(many);
}

} // namespace
} // namespace guides_test
