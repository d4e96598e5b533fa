// The base object as its hosts use it: the stored header's defaults, the
// anchoring of Resize, the extra hit area and the base Redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/okt_regions.h"
#include "tests/palettes/palette_host_fixture.h"

namespace palette_host_anchor_test {
namespace {

using palette_host_fixture::calls;
using Calls = std::vector<std::string>;

// Appends the low 16 bits of v with the high byte first, so 0x0102 becomes the bytes 01 02.
void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// A stored header: id 0x0102, type 23, the flags given, state 3, link key 4,
// bounds (10,20)-(30,40), draw rect (8,18)-(32,44), extra hit rect
// (30,20)-(36,40), aux rect 0, then the name field.
std::vector<uint8_t> stored_header(uint32_t flags, std::vector<uint8_t> name)
{
    std::vector<uint8_t> out;
    put16(out, 0x0102);
    put16(out, 23);
    // The high half goes first, which makes the four flag bytes one big-endian 32-bit value.
    put16(out, int(flags >> 16));
    put16(out, int(flags & 0xFFFF));
    put16(out, 3);
    put16(out, 4);
    // Four rectangles of four values each, in the order top, left, bottom, right.
    for (int v : {10, 20, 30, 40, 8, 18, 32, 44, 30, 20, 36, 40, 0, 0, 0, 0})
        put16(out, v);
    // The name field is always 32 bytes, a length byte and up to 31 characters: {1, 13} is padded
    // with zeros, while a 41-byte name loses its last nine bytes but keeps its length byte of 40.
    // The whole header comes to 12 + 32 + 32 = 76 bytes.
    name.resize(32, 0);
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

// The cursor is the caller's, so a test can look at its offset after the read. It only points into
// bytes, which must outlive the reading.
palette_obj read_object(const std::vector<uint8_t>& bytes, PaletteReadCursor& cursor)
{
    cursor.data = bytes.data();
    cursor.size = bytes.size();
    return palette_obj(cursor);
}

TEST(PaletteStoredHeader, TakesTheFieldsWithTheAnchorDefaultsAndNoCarriageReturnName)
{
    const std::vector<uint8_t> bytes = stored_header(kObjClickable, {1, 13});
    PaletteReadCursor cursor;
    palette_obj object(read_object(bytes, cursor));
    EXPECT_EQ(cursor.offset, kPaletteObjHeaderSize);
    EXPECT_EQ(object.id, 0x0102);
    EXPECT_EQ(object.type, 23);
    // The stored flags hold no anchor bit, so the left and top ones are added and the clickable
    // bit is kept.
    EXPECT_EQ(object.flags, kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays);
    EXPECT_EQ(object.state, 3);
    EXPECT_EQ(object.link_key, 4);
    EXPECT_EQ(object.bounds, (OktRect{10, 20, 30, 40}));
    EXPECT_EQ(object.draw_rect, (OktRect{8, 18, 32, 44}));
    EXPECT_EQ(object.extra_hit_rect, (OktRect{30, 20, 36, 40}));
    EXPECT_EQ(object.name[0], 0) << "a lone carriage return is no name";

    // Set anchors stay as they are; a name of 40 characters is cut to 31.
    std::vector<uint8_t> long_name(41, 'n');
    long_name[0] = 40;
    // Each axis already has an anchor here, so neither default may be added.
    const std::vector<uint8_t> anchored =
        stored_header(kObjAnchorRightFollows | kObjAnchorBottomFollows, long_name);
    PaletteReadCursor second;
    palette_obj other(read_object(anchored, second));
    EXPECT_EQ(other.flags, kObjAnchorRightFollows | kObjAnchorBottomFollows);
    // The length is cut along with the text: left at 40, it would point past the 32-byte field.
    EXPECT_EQ(other.name[0], 31);
    EXPECT_EQ(other.name[31], 'n');
}

// One anchor combination and the rectangles it must lead to. Across, with a growth of 5, the left
// and right edges 20 and 40 stay put when only the left anchor is set, become 20 and 45 when both
// are, and 25 and 45 when only the right one is. Each row sets an anchor on both axes, so the
// defaults added on reading don't alter its flags.
struct AnchorCase {
    const char* name;
    uint32_t flags;
    OktRect bounds, draw_rect; // after growing by 5 across and 7 down
};

// From bounds (10,20)-(30,40) and draw rect (8,18)-(32,44).
const AnchorCase kAnchorCases[] = {
    {"left_and_top_stay_keep", kObjAnchorLeftStays | kObjAnchorTopStays, {10, 20, 30, 40}, {8, 18, 32, 44}},
    {"right_follows_and_left_stays_stretch",
     kObjAnchorRightFollows | kObjAnchorLeftStays | kObjAnchorTopStays,
     {10, 20, 30, 45},
     {8, 18, 32, 49}},
    {"right_follows_alone_moves",
     kObjAnchorRightFollows | kObjAnchorTopStays,
     {10, 25, 30, 45},
     {8, 23, 32, 49}},
    {"bottom_follows_and_top_stays_stretch",
     kObjAnchorLeftStays | kObjAnchorBottomFollows | kObjAnchorTopStays,
     {10, 20, 37, 40},
     {8, 18, 39, 44}},
    {"bottom_follows_alone_moves",
     kObjAnchorLeftStays | kObjAnchorBottomFollows,
     {17, 20, 37, 40},
     {15, 18, 39, 44}},
};

class PaletteAnchor : public testing::TestWithParam<AnchorCase> {};

TEST_P(PaletteAnchor, ResizeFollowsTheHostByTheAnchorBits)
{
    const AnchorCase& c = GetParam();
    const std::vector<uint8_t> bytes = stored_header(c.flags, {0});
    PaletteReadCursor cursor;
    palette_obj object(read_object(bytes, cursor));
    // The first argument is the growth across and the second the growth down; different values
    // expose a mix-up of the axes.
    object.Resize(5, 7);
    EXPECT_EQ(object.bounds, c.bounds);
    EXPECT_EQ(object.draw_rect, c.draw_rect);
    EXPECT_EQ(object.extra_hit_rect, (OktRect{30, 20, 36, 40})) << "the extra hit rect is not anchored";
}

INSTANTIATE_TEST_SUITE_P(Bits, PaletteAnchor, testing::ValuesIn(kAnchorCases),
                         [](const testing::TestParamInfo<AnchorCase>& row) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(row.param.name);
                         });

// The extra hit rect counts only for a class that says it has one.
class ArrowField : public palette_obj {
  public:
    using palette_obj::palette_obj;
    bool HasExtraHitArea() const override { return true; }
};

TEST(PaletteHitTest, TheExtraAreaCountsOnlyWhenTheClassHasOne)
{
    const std::vector<uint8_t> bytes = stored_header(0, {0});
    // Reading moves a cursor to the end of the header, so each object needs its own.
    PaletteReadCursor a, b;
    palette_obj plain(read_object(bytes, a));
    b.data = bytes.data();
    b.size = bytes.size();
    // Built straight from the cursor, because read_object returns a plain palette_obj and the
    // override would be lost.
    ArrowField field(b);
    // Row 33 is below both the bounds, which end at 30, and the draw rect, which ends at 32, so
    // only the extra hit rect can account for a hit.
    const OktPoint in_extra{33, 25};
    EXPECT_FALSE(plain.HitTest(in_extra));
    EXPECT_TRUE(field.HitTest(in_extra));
    EXPECT_TRUE(plain.HitTest({10, 20}));
    // This point is also inside the draw rect and the extra hit rect, so a miss shows that neither
    // counts for a plain object.
    EXPECT_FALSE(plain.HitTest({30, 20})) << "bounds are half-open";
}

// The base Redraw: nothing outside the current state; later invalidates the
// draw rect; now draws the owner's objects over it.
class PaletteRedraw : public palette_host_fixture::PaletteHostTest {};

TEST_F(PaletteRedraw, DrawsNowOrLaterOnlyInTheCurrentState)
{
    open_window(60, 200);
    PaletteStateRecord* one = add_state(1);
    PaletteStateRecord* two = add_state(2);
    show_state(one);
    // Object 1 covers the whole window and notes its draws, so any immediate redraw reaches it and
    // shows up in calls().
    add(one, 1, {0, 0, 60, 200});
    const OktRect rect{10, 20, 30, 40};
    palette_obj shown(7, kRectProgramObject, 0, &palette_, one, &rect, nullptr);
    palette_obj elsewhere(8, kRectProgramObject, 0, &palette_, two, &rect, nullptr);
    OktSetPort(palette_.window);
    // Empties the update region, so that whatever is pending later comes from Redraw. The call
    // names no window, which is why the port is set first.
    OktValidRect(&palette_.window->portRect);
    OktRect pending{};

    // This object belongs to state two while state one is shown, so neither way of redrawing may
    // leave a trace.
    elsewhere.Redraw(false);
    elsewhere.Redraw(true);
    OktGetRegionBounds(palette_.window->updateRgn, &pending);
    EXPECT_EQ(pending, (OktRect{}));
    EXPECT_TRUE(calls().empty());

    // Redrawing later only adds the object's rectangle to the update region; nothing is drawn yet.
    shown.Redraw(false);
    OktGetRegionBounds(palette_.window->updateRgn, &pending);
    EXPECT_EQ(pending, rect);
    EXPECT_TRUE(calls().empty());

    shown.Redraw(true);
    // Both the off-screen pass 2 and the window pass 3 are cut to the 20 by 20 rectangle, although
    // object 1 fills the window.
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 2 (10,20)-(30,40)", "draw 1 pass 3 (10,20)-(30,40)"}));
}

} // namespace
} // namespace palette_host_anchor_test
