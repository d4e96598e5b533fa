// Floating palettes: cards made from the panel states and stacked, the size
// box and its strip, card rows stored and placed, a palette hidden with its
// last card, growth up and back down, scrolling, the Window menu texts and
// the standard and compact colour cards.
#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "palettes/palette_arrangement.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_content.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "palettes/scroll_bar_object.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/command_dispatch.h"
#include "tests/palettes/floating_palette_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/temp_folder.h"

namespace floating_palette_test {

using floating_fixture::FloatingPaletteTest;

// The first byte is the length and the characters follow it, so no terminator is needed: the bytes
// 3, 'a', 'b', 'c' give "abc". A length of 0 gives an empty string.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// An alias of the shared fixture under this file's own name, so that its tests are listed as
// FloatingPalette. It adds no state or setup.
class FloatingPalette : public FloatingPaletteTest {};

TEST_F(FloatingPalette, CardsStackInDescriptorOrderAndAMissingStateMakesNone)
{
    // The arguments of `card` are the palette number, open, shown and the menu id, as the stored
    // rows further down confirm. No panel state exists for 99, which stands in the middle to show
    // that a missing one leaves neither a card nor a hole in the stack.
    PaletteRecord* palette = make({card(3, false), card(99, false), card(8, false, true, 37)});
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palette_number, kFirstFloatingPaletteNumber);
    EXPECT_EQ(g_palette_window_table[size_t(kFirstFloatingPaletteNumber)], palette);
    EXPECT_EQ(get_floating_palette_record(99), nullptr);
    score_card_object* papers = get_floating_palette_record(3);
    score_card_object* info = get_floating_palette_record(8);
    ASSERT_NE(papers, nullptr);
    ASSERT_NE(info, nullptr);
    // The list gives the stacking order from the top down, so 8 follows 3 directly although 99 was
    // asked for between them.
    EXPECT_EQ(numbers(palette), (std::vector<int16_t>{3, 8}));
    // Closed cards: 17-pixel strips from the content's top, as wide as it.
    EXPECT_EQ(papers->bounds, (OktRect{1, 1, 18, 201}));
    // The second strip starts where the first ends: 1 + 17 = 18, and 18 + 17 = 35. Rectangles are
    // written top, left, bottom, right.
    EXPECT_EQ(info->bounds, (OktRect{18, 1, 35, 201}));
    EXPECT_EQ(info->menu_id, 37);
    EXPECT_EQ(papers->content_height, 96);
    EXPECT_EQ(palette->palette_flags, kPaletteHoldsCards | kPaletteListScroll);
    // The state's objects moved into the card, owned by the floating palette.
    ASSERT_FALSE(papers->children.list_empty());
    // The list hands out its base link type, so the cast relies on a card's children being palette
    // objects. A child has two links upwards, to the palette that owns it and to the card that
    // contains it, and both must be right after the move.
    auto* child = static_cast<palette_obj*>(papers->children.first());
    EXPECT_EQ(child->owner, palette);
    EXPECT_EQ(child->container, papers);
    // The card was made closed, so its children carry the hidden state until it opens; the next
    // test sees the state go to 0.
    EXPECT_EQ(child->state, score_card_object::kChildHidden);
}

TEST_F(FloatingPalette, OpeningACardMovesTheOnesBelowAndGivesASizeBox)
{
    PaletteRecord* palette = make({card(3, false), card(8, false)});
    score_card_object* papers = get_floating_palette_record(3);
    // No layout call stands between this and the checks, so Open(true) has to restack the cards
    // and update the palette's flags itself. Close(true) below is held to the same.
    papers->Open(true);
    // Card 8 starts below card 3's strip and content: 1 + 17 + 96 = 114. That is also the bottom
    // of card 3's draw rectangle, 18 + 96, so the two touch without overlapping.
    EXPECT_EQ(get_floating_palette_record(8)->bounds.top, 1 + 17 + 96);
    EXPECT_EQ(papers->draw_rect, (OktRect{1, 1, 18 + 96, 201}));
    EXPECT_EQ(palette->palette_flags & (kPaletteResizable | kPaletteLayoutA),
              kPaletteResizable | kPaletteLayoutA);
    auto* child = static_cast<palette_obj*>(papers->children.first());
    // A child's place is relative to the card's content: its top of 4 is added to the strip's
    // bottom at 18, which gives 22.
    EXPECT_EQ(child->bounds.top, 18 + 4) << "below the strip";
    EXPECT_EQ(child->state, 0);
    papers->Close(true);
    // Closing takes the 96 pixels out again, so card 8 returns to 18, right under the first strip,
    // and both flags go with the last open card.
    EXPECT_EQ(get_floating_palette_record(8)->bounds.top, 18);
    EXPECT_EQ(palette->palette_flags & (kPaletteResizable | kPaletteLayoutA), 0u);
}

TEST_F(FloatingPalette, OneFixedSizeOpenCardLeavesNoSizeBox)
{
    struct Case {
        int16_t number;
        uint32_t size_box;
    } cases[] = {{8, 0}, {9, kPaletteResizable}};
    // Card 8 is of the kind that keeps its size and card 9 of the kind that stretches, as the
    // PaletteKinds test at the end has them. With nothing to stretch, a size box would have no
    // work, so one open card 8 gives none.
    for (const Case& c : cases) {
        PaletteRecord* palette = make({card(c.number, true)});
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->palette_flags & kPaletteResizable, c.size_box) << c.number;
        // The two flags are separate: kPaletteLayoutA follows from a card being open, whether or
        // not the size box is there too.
        EXPECT_NE(palette->palette_flags & kPaletteLayoutA, 0u) << "the strip stays";
        // The palette goes before the next pass, so the second case is judged without the first
        // one's palette and card around.
        dispose_floating_palette(palette);
    }
}

TEST_F(FloatingPalette, StoredRowsPlaceTheCardsBackInAnotherPalette)
{
    // The two cards differ in open, shown and menu id, so a field stored from the wrong card or
    // mixed up with its neighbour shows in the checks.
    PaletteRecord* first = make({card(3, true, true, 18), card(8, false, false)});
    PaletteCardRow rows[kMaxPaletteCardRows];
    // The answer counts the cards stored and leaves out the ending row, which is written after
    // them with palette number 0.
    ASSERT_EQ(store_palette_cards(first, rows, kMaxPaletteCardRows), 2u);
    const PaletteCardRow papers = rows[0], info = rows[1];
    EXPECT_EQ(papers.palette_number, 3);
    EXPECT_EQ(papers.open, 1);
    EXPECT_EQ(papers.shown, 1);
    EXPECT_EQ(papers.menu_id, 18);
    EXPECT_EQ(papers.content_height, 96);
    EXPECT_EQ(info.palette_number, 8);
    EXPECT_EQ(info.open, 0);
    EXPECT_EQ(info.shown, 0);
    EXPECT_EQ(rows[2].palette_number, 0) << "the ending row";

    PaletteRecord* second = new_floating_palette(OktPoint{50, 300}, OktPoint{150, 517});
    ASSERT_NE(second, nullptr);
    // The rows are turned round on purpose: the new order 8, 3 can then come from nowhere but the
    // rows. The count of 3 passed below takes in the ending row.
    const PaletteCardRow reversed[] = {info, papers, PaletteCardRow{}};
    place_palette_cards(second, reversed, 3);
    EXPECT_EQ(numbers(second), (std::vector<int16_t>{8, 3}));
    // Placing moves the existing cards and makes no copies, so the palette they came from is left
    // empty.
    EXPECT_TRUE(numbers(first).empty());
    EXPECT_EQ(get_floating_palette_record(3)->owner, second);
    EXPECT_NE(second->palette_flags & kPaletteLayoutA, 0u) << "a shown open card";
    PaletteCardRow again[kMaxPaletteCardRows];
    // Storing a second time closes the circle: the order is the new one, while open, menu id 18
    // and height 96 have come through the move unchanged.
    ASSERT_EQ(store_palette_cards(second, again, kMaxPaletteCardRows), 2u);
    EXPECT_EQ(again[0].palette_number, 8);
    EXPECT_EQ(again[1].palette_number, 3);
    EXPECT_EQ(again[1].open, 1);
    EXPECT_EQ(again[1].menu_id, 18);
    EXPECT_EQ(again[1].content_height, 96);
    // The answer is false for a palette without cards, which a caller can use to tell that there
    // was nothing to lay out.
    EXPECT_FALSE(layout_floating_palette(first, true, false)) << "no card left";
}

TEST_F(FloatingPalette, RowsAreBoundedAndOnlyNameCardsThatMayExist)
{
    PaletteRecord* palette = make({card(3, false), card(8, false)});
    PaletteCardRow one[2];
    // Two cards meet an array of two rows. One row is reserved for the ending, so 2 - 1 = 1 card
    // is stored and the second is left out rather than the ending.
    EXPECT_EQ(store_palette_cards(palette, one, 2), 1u) << "room for the ending row kept";
    EXPECT_EQ(one[1].palette_number, 0);
    PaletteRecord* other = new_floating_palette(OktPoint{50, 300}, OktPoint{150, 517});
    // No card was made here for 1000, -3 or 40. Each of these rows has to be skipped without
    // stopping the walk, since the row that does count, for card 8, comes last.
    const PaletteCardRow rows[] = {
        {1000, 1, 1, -1, 0}, {-3, 1, 1, -1, 0}, {40, 1, 1, -1, 0}, {8, 0, 1, -1, 0}};
    place_palette_cards(other, rows, 4); // no ending row: the bound stops it
    EXPECT_EQ(numbers(other), (std::vector<int16_t>{8}));
    // Card 3 is named by no row, so it stays where it was while card 8 leaves it.
    EXPECT_EQ(numbers(palette), (std::vector<int16_t>{3}));
}

TEST_F(FloatingPalette, HidingTheLastShownCardHidesTheWindowAndTheMenuTextFollows)
{
    PaletteRecord* palette = make({card(8, false)});
    uint8_t text[256];
    ASSERT_TRUE(palette->window->visible);
    // Menu item 127 belongs to card 8. Its verb follows the card's state, so the text is asked for
    // again after the toggle instead of being kept.
    palette_menu_item_text(127, text);
    EXPECT_EQ(text_of(text), "Hide Color Info");
    toggle_floating_palette(8);
    // Card 8 is the palette's one card, so with it hidden no shown card is left and the window
    // goes too. The card itself still exists, with `shown` at 0.
    EXPECT_FALSE(palette->window->visible);
    EXPECT_EQ(get_floating_palette_record(8)->shown, 0);
    palette_menu_item_text(127, text);
    EXPECT_EQ(text_of(text), "Show Color Info");
    toggle_floating_palette(8);
    EXPECT_TRUE(palette->window->visible);
    // The card was made closed, yet it comes back open: showing a card through the toggle also
    // unfolds it.
    EXPECT_EQ(get_floating_palette_record(8)->collapsed, 0) << "shown open";
    palette_menu_item_text(123, text);
    // The buffer still held "Show Color Info" from the call before, so a length of 0 proves that
    // the text is emptied for an item outside the range and not just left alone.
    EXPECT_EQ(text[0], 0) << "outside the palette items";
    palette_menu_item_text(134, text);
    // No card 3 was made in this test, so the name in the text cannot come from a card; a missing
    // card reads like a hidden one.
    EXPECT_EQ(text_of(text), "Show Papers") << "no such card";
}

TEST_F(FloatingPalette, APaletteGrownUpwardsMovesBackDownWhenItShrinks)
{
    // The returned palette is not needed. It is made so that card 3 exists, and the rows below
    // move that card into the low palette.
    make({card(3, false)});
    // A palette whose bottom is 20 pixels above the screen's.
    const int16_t bottom = int16_t(window_test::kScreen.v - 20);
    // The content is 40 pixels high, while the open card needs 17 + 96 = 113. At least 73 more are
    // wanted and 20 at most are free below, so the palette has to grow upwards as well.
    PaletteRecord* low = new_floating_palette(OktPoint{int16_t(bottom - 40), 200}, OktPoint{bottom, 417});
    const PaletteCardRow rows[] = {{3, 1, 1, -1, 0}, {}};
    place_palette_cards(low, rows, 2);
    layout_floating_palette(low, false, true);
    // Taken after the layout and before the fit, so it records the place that the palette must
    // return to at the end.
    const OktRect before = global_content(low);
    fit_floating_palette_height(low, nullptr, false);
    const OktRect grown = global_content(low);
    OktRect frame{};
    OktGetRegionBounds(low->window->strucRgn, &frame);
    EXPECT_EQ(frame.bottom, window_test::kScreen.v) << "down to the screen's bottom first, frame and all";
    EXPECT_LT(grown.top, before.top) << "then up";
    // The flag remembers that the palette went up to find room. Without such a mark, a later
    // shrink could not tell this palette from one the user had put there.
    EXPECT_NE(low->palette_flags & kPaletteMovedUp, 0u);
    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(low, &minimum, &total, &offset, &visible);
    // The range counts the cards' strips and contents less one pixel: 17 + 96 - 1 = 112. With
    // `visible` equal to it there is nothing to scroll.
    EXPECT_EQ(total, 17 + 96 - 1);
    EXPECT_EQ(visible, total) << "every card shows";
    // Close(false) is followed by a layout and a fit made by hand, in that order: the fit has to
    // work from the closed card's height, 17 in place of 113.
    get_floating_palette_record(3)->Close(false);
    layout_floating_palette(low, false, false);
    fit_floating_palette_height(low, nullptr, false);
    EXPECT_EQ(global_content(low).top, before.top) << "back by the amount it went up";
    // The flag is cleared together with the move back, so a further fit has no upward move left to
    // undo.
    EXPECT_EQ(low->palette_flags & kPaletteMovedUp, 0u);
}

// A card opened in the upper of two palettes stacked in a column shows
// whole: the lower palette moves down to make the room, rather than the
// upper one scrolling its cards.
TEST_F(FloatingPalette, OpeningACardAboveAnotherPalettePushesItDown)
{
    // The cards are made in one palette, then moved into the two.
    PaletteRecord* first = make({card(8, false), card(9, false), card(3, false)});
    ASSERT_NE(first, nullptr);
    PaletteRecord* upper = new_floating_palette(OktPoint{100, 200}, OktPoint{137, 417});
    PaletteRecord* lower = new_floating_palette(OktPoint{142, 200}, OktPoint{178, 417});
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    // A row holds the palette number, open, shown, the menu id and the content height. These cards
    // are closed but shown, with no menu id, and the empty row at the end has number 0.
    const PaletteCardRow upper_rows[] = {{8, 0, 1, -1, 0}, {9, 0, 1, -1, 0}, {}};
    const PaletteCardRow lower_rows[] = {{3, 0, 1, -1, 0}, {}};
    place_palette_cards(upper, upper_rows, 3);
    place_palette_cards(lower, lower_rows, 2);
    // By now cards 8, 9 and 3 have all left `first`, so this is called on an empty palette. Called
    // earlier, it would still have had cards to deal with.
    position_floating_palette(first, false, true);
    for (PaletteRecord* p : {upper, lower}) {
        layout_floating_palette(p, true, true);
        fit_floating_palette_height(p, nullptr, false);
    }
    // The lower one stands 4 pixels under the upper one's frame.
    OktRect upper_frame{};
    OktGetRegionBounds(upper->window->strucRgn, &upper_frame);
    const OktRect lower_content = global_content(lower);
    // The window is moved by the corner of its content, but the wanted distance is between frames.
    // The part of the frame above the content is therefore added: with a content top of 142 and a
    // frame top of 130, say, 12 goes on top of the 4 pixels.
    OktMoveWindow(lower->window, lower_content.left,
                  int16_t(upper_frame.bottom + 4 +
                          (lower_content.top -
                           [&] {
                               // The lambda is called on the spot, so the frame's top is read
                               // before the move takes place.
                               OktRect f{};
                               OktGetRegionBounds(lower->window->strucRgn, &f);
                               return f.top;
                           }())),
                  false);
    OktRect lower_frame{};
    OktGetRegionBounds(lower->window->strucRgn, &lower_frame);
    // The gap is measured and not taken to be 4, so the final check compares what stood before the
    // card opened with what stands after it.
    const int16_t gap = int16_t(lower_frame.top - upper_frame.bottom);
    const int16_t lower_top = global_content(lower).top;

    score_card_object* swatches = get_floating_palette_record(9);
    swatches->Open(true);
    layout_floating_palette(upper, false, false);
    // The opened card is passed as the one to bring into view; the fits before it had no such card
    // and passed null.
    fit_floating_palette_height(upper, swatches, false);

    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(upper, &minimum, &total, &offset, &visible);
    EXPECT_EQ(visible, total) << "the opened card shows whole";
    // An offset of 0 rules out the other way to show the card, which is to scroll the ones above
    // it out of sight.
    EXPECT_EQ(offset, 0);
    // Both frames are read again, since the rectangles are copies and the fit has changed the
    // windows' regions.
    OktGetRegionBounds(upper->window->strucRgn, &upper_frame);
    OktGetRegionBounds(lower->window->strucRgn, &lower_frame);
    EXPECT_EQ(lower_frame.top - upper_frame.bottom, gap) << "the lower palette keeps its gap below";
    // The bound is loose because the height of card 9 is not fixed by this test; 50 pixels is
    // enough to tell a real move from a small adjustment.
    EXPECT_GE(global_content(lower).top, lower_top + 50) << "moved down by the card's content and more";
}

// A palette placed where the layout puts it, fitted to its cards before it
// had its place, ends at the window below it in its column, not over it.
TEST_F(FloatingPalette, APaletteReachingOverTheWindowBelowEndsThere)
{
    PaletteRecord* first = make({card(3, true), card(8, false)});
    ASSERT_NE(first, nullptr);
    // Both palettes start at left 200, so they share a column, and the content from 50 to 300 runs
    // across the one from 130 to 170.
    PaletteRecord* tall = new_floating_palette(OktPoint{50, 200}, OktPoint{300, 417});
    PaletteRecord* below = new_floating_palette(OktPoint{130, 200}, OktPoint{170, 417});
    const PaletteCardRow tall_rows[] = {{3, 1, 1, -1, 0}, {}};
    const PaletteCardRow below_rows[] = {{8, 0, 1, -1, 0}, {}};
    place_palette_cards(tall, tall_rows, 2);
    place_palette_cards(below, below_rows, 2);
    position_floating_palette(first, false, true);
    // Only the layout runs here, without a fit, so the overlap is still there for the call under
    // test.
    layout_floating_palette(tall, false, true);
    layout_floating_palette(below, false, true);
    OktRect tall_frame{}, below_frame{};
    OktGetRegionBounds(below->window->strucRgn, &below_frame);
    OktGetRegionBounds(tall->window->strucRgn, &tall_frame);
    // Without an overlap at the start, the check that the frame ends at the lower window would
    // prove nothing, so the test stops here.
    ASSERT_GT(tall_frame.bottom, below_frame.top) << "the fixture overlaps";

    fit_floating_palette_to_room(tall);
    OktGetRegionBounds(tall->window->strucRgn, &tall_frame);
    EXPECT_EQ(tall_frame.bottom, below_frame.top);
    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(tall, &minimum, &total, &offset, &visible);
    // From a content top of 50 to a window at 130 or higher there are at most 80 pixels, and the
    // open card needs 17 + 96 = 113, so part of it has to be reached by scrolling.
    EXPECT_LT(visible, total) << "its card scrolls";
    fit_floating_palette_to_room(below);
    OktRect again{};
    OktGetRegionBounds(below->window->strucRgn, &again);
    EXPECT_EQ(again, below_frame) << "nothing below it: left as it is";
}

// A hidden palette shown from the Window menu shows where it can be seen
// and grow: one that would open under a shown palette or past the screen's
// bottom moves to a free place; one already free stays where it is.
struct HiddenPaletteCase {
    // It becomes the last part of the test's name, so it must be unique among the cases and hold
    // nothing but letters, digits and underscores.
    const char* name;
    int16_t top; // of the hidden palette's content, at left 200
    // Says which half of the checks applies: a new place clear of the shown palette and inside the
    // screen, or the old place kept exactly.
    bool moves;
};

class HiddenPaletteShows : public FloatingPaletteTest,
                           public ::testing::WithParamInterface<HiddenPaletteCase> {};

TEST_P(HiddenPaletteShows, WhereItCanBeSeen)
{
    const HiddenPaletteCase& c = GetParam();
    // Card 3 starts hidden and its row below keeps it so; as the one card of its palette, it keeps
    // that window hidden until the call under test.
    PaletteRecord* first = make({card(8, true), card(3, false, false)});
    ASSERT_NE(first, nullptr);
    PaletteRecord* shown = new_floating_palette(OktPoint{100, 200}, OktPoint{300, 417});
    PaletteRecord* hidden = new_floating_palette(OktPoint{c.top, 200}, OktPoint{int16_t(c.top + 30), 417});
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    const PaletteCardRow shown_rows[] = {{8, 1, 1, -1, 0}, {}};
    // Open and shown are both 0, so the call has two things to change: it must show the card and
    // unfold it.
    const PaletteCardRow hidden_rows[] = {{3, 0, 0, -1, 0}, {}};
    place_palette_cards(shown, shown_rows, 2);
    place_palette_cards(hidden, hidden_rows, 2);
    position_floating_palette(first, false, true);
    layout_floating_palette(shown, true, true);
    layout_floating_palette(hidden, false, false);
    ASSERT_TRUE(shown->window->visible);
    ASSERT_FALSE(hidden->window->visible);
    // The old place is taken while the window is still hidden; in the case that does not move, the
    // top and left must match it.
    const OktRect before = global_content(hidden);

    show_floating_palette(get_floating_palette_record(3), true, true);

    ASSERT_TRUE(hidden->window->visible);
    EXPECT_EQ(get_floating_palette_record(3)->collapsed, 0);
    OktRect frame{}, other{}, both{};
    OktGetRegionBounds(hidden->window->strucRgn, &frame);
    OktGetRegionBounds(shown->window->strucRgn, &other);
    const OktRect after = global_content(hidden);
    if (c.moves) {
        // OktSectRect answers whether the frames overlap. The common part it writes to `both` is
        // not used.
        EXPECT_FALSE(OktSectRect(&frame, &other, &both)) << "clear of the shown palette";
        EXPECT_LE(frame.bottom, window_test::kScreen.v) << "inside the screen";
        int32_t minimum = 0, total = 0, offset = 0, visible = 0;
        floating_palette_scroll_range(hidden, &minimum, &total, &offset, &visible);
        // A free place just big enough for the closed strip would not do: the room has to hold the
        // card as it is once open.
        EXPECT_EQ(visible, total) << "the opened card shows whole";
    } else {
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.left, before.left);
    }
}

// The shown palette's card 8 reaches from 100 to about 100 + 17 + 74 = 191, so 120 lies under it
// and 225 below it. Starting 40 pixels above the screen's bottom, the open card 3 with its 17 + 96
// = 113 pixels would run past the edge.
INSTANTIATE_TEST_SUITE_P(FloatingPalette, HiddenPaletteShows,
                         ::testing::Values(HiddenPaletteCase{"UnderAShownPalette", 120, true},
                                           HiddenPaletteCase{"PastTheScreensBottom",
                                                             int16_t(window_test::kScreen.v - 40), true},
                                           HiddenPaletteCase{"InFreeRoom", 225, false}),
                         [](const ::testing::TestParamInfo<HiddenPaletteCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(FloatingPalette, ScrollingMovesTheCardsWithinTheRange)
{
    make({card(3, true), card(8, true)});
    // The content is 60 pixels high and the two open cards need 17 + 96 + 17 + 74 = 204, so they
    // cannot fit and there is a range to scroll.
    PaletteRecord* small = new_floating_palette(OktPoint{50, 300}, OktPoint{110, 517});
    const PaletteCardRow rows[] = {{3, 1, 1, -1, 0}, {8, 1, 1, -1, 0}, {}};
    place_palette_cards(small, rows, 3);
    layout_floating_palette(small, false, false);
    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(small, &minimum, &total, &offset, &visible);
    EXPECT_EQ(total, 17 + 96 + 17 + 74 - 1);
    // Of the 60 pixels, one and the height of the strip at the bottom are not available to the
    // cards.
    EXPECT_EQ(visible, 60 - 1 - kPaletteHScrollHeight);
    scroll_floating_palette(small, 30);
    EXPECT_EQ(floating_palette_scroll_offset(small), 30);
    // Scrolling shifts the cards' own rectangles, so the first top becomes 1 - 30 = -29 and the
    // second stays 17 + 96 below it, at 84.
    EXPECT_EQ(get_floating_palette_record(3)->bounds.top, 1 - 30);
    EXPECT_EQ(get_floating_palette_record(8)->bounds.top, 1 - 30 + 17 + 96);
    // The number is an offset to go to and not a distance. 5000 is held to the last useful offset,
    // total - visible, where the end of the cards meets the end of the room.
    scroll_floating_palette(small, 5000);
    EXPECT_EQ(floating_palette_scroll_offset(small), total - visible);
    // From the far end, -8 leads to 0 and not 8 pixels back, which again shows that the argument
    // is a position, held at the low end too.
    scroll_floating_palette(small, -8);
    EXPECT_EQ(floating_palette_scroll_offset(small), 0);
    EXPECT_EQ(get_floating_palette_record(3)->bounds.top, 1);
}

TEST_F(FloatingPalette, APaletteMadeForAMovedCardHasItsScrollBarInTheColumnRightOfTheCards)
{
    PaletteRecord* first = make({card(3, false), card(8, false)});
    // The new palette is one closed strip high, 67 - 50 = 17, before it takes its card.
    PaletteRecord* fresh = new_floating_palette(OktPoint{50, 300}, OktPoint{67, 517});
    ASSERT_NE(fresh, nullptr);
    score_card_object* moved = get_floating_palette_record(8);
    // The card changes palettes first. Only then is the palette it left settled and the new one
    // refitted, so both work from their final lists of cards.
    adopt_card(fresh, moved, nullptr);
    settle_left_palette(first);
    refit_floating_palette(fresh, moved, true);
    // The palette left behind is checked as well, since losing a card changes its content just as
    // gaining one changes the other's.
    for (PaletteRecord* palette : {first, fresh}) {
        OktRect content{};
        palette_content_rect(palette, &content);
        const scroll_bar_object* bar = palette_scroll_bar(*palette);
        ASSERT_NE(bar, nullptr);
        // The bar has its left edge at the content's right and the content's full height, so it
        // covers no part of a card.
        EXPECT_EQ(bar->bounds, (OktRect{content.top, content.right, content.bottom,
                                        int16_t(content.right + kPaletteVScrollWidth)}))
            << (palette == first ? "the palette left" : "the new palette");
    }
}

TEST_F(FloatingPalette, CompactColorsTwiceIsOnceAndStandardBringsTheNumbersBack)
{
    PaletteRecord* colors = make({card(1, true), card(8, false)});
    PaletteRecord* compact = make({card(7, false, false)});
    // These pointers stay with the card objects, while a lookup by number can find a different
    // object after the switch. That is what the test needs to tell the two apart.
    score_card_object* standard_card = get_floating_palette_record(1);
    score_card_object* compact_card = get_floating_palette_record(7);
    ASSERT_TRUE(use_compact_colors_palette());
    EXPECT_NE(general_prefs().flags & kCompactColorsMode, 0);
    EXPECT_EQ(get_floating_palette_record(1), compact_card);
    // The numbers are exchanged: the compact card now answers to 1 and the standard one to 7, so
    // code that asks for card 1 gets the colours in use.
    EXPECT_EQ(get_floating_palette_record(7), standard_card);
    // The list reads the same as before, because the compact card has taken both the number and
    // the place of the standard one above card 8.
    EXPECT_EQ(numbers(colors), (std::vector<int16_t>{1, 8}));
    EXPECT_EQ(compact_card->owner, colors);
    EXPECT_EQ(compact_card->shown, 1);
    EXPECT_EQ(compact_card->collapsed, 0);
    EXPECT_EQ(standard_card->shown, 0);
    EXPECT_FALSE(compact->window->visible) << "its one card is hidden";

    // A second exchange would bring the standard card back under number 1, so a repeated call must
    // change nothing and answer false.
    EXPECT_FALSE(use_compact_colors_palette());
    EXPECT_EQ(get_floating_palette_record(1), compact_card);

    ASSERT_TRUE(use_standard_colors_palette());
    // Both mode bits must be off, not just the one that the compact palette had set.
    EXPECT_EQ(general_prefs().flags & (kCompactColorsMode | kColorsModeOther), 0);
    EXPECT_EQ(get_floating_palette_record(1), standard_card);
    EXPECT_EQ(get_floating_palette_record(7), compact_card);
    EXPECT_EQ(standard_card->palette_number, 1);
    EXPECT_EQ(compact_card->palette_number, 7);
    EXPECT_EQ(numbers(colors), (std::vector<int16_t>{1, 8}));
    EXPECT_EQ(standard_card->owner, colors);
    // Each card ends in the palette it began in, so going there and back leaves no card in the
    // wrong window.
    EXPECT_EQ(compact_card->owner, compact);
    EXPECT_FALSE(use_standard_colors_palette()) << "already standard";
}

TEST_F(FloatingPalette, TheToggleAndLaunchRowsWorkOnTheirCardsOrSaySoWithoutOne)
{
    PaletteRecord* palette = make({card(8, false), card(3, false, false)});
    // The lookups by name below find a routine only for names that are bound, so this has to come
    // first.
    bind_floating_palette_commands();
    const CommandRoutine toggle = bound_command_routine("toggle_floating_palette");
    const CommandRoutine launch = bound_command_routine("launch_art_material_palette");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(launch, nullptr);
    const CommandRequest request;
    // The row is looked up by its command id and passed on with its own routine text, so the
    // routine learns from the row which card is meant. The lambda returns nothing, as ASSERT_NE
    // requires.
    const auto call = [&](CommandRoutine routine, int id) {
        const CommandTableRow* row = command_table_row(id);
        ASSERT_NE(row, nullptr);
        routine(CommandCall{request, *row, row->routine, 0});
    };
    call(toggle, 639); // "Toggle Color Info": card 8
    EXPECT_EQ(get_floating_palette_record(8)->shown, 0);
    EXPECT_FALSE(palette->window->visible) << "card 3 is hidden too";
    // Card 3 was made hidden and closed, and its window has just gone with card 8. Launching has
    // to put right all three.
    call(launch, 690); // "Launch Papers": card 3, shown and open
    EXPECT_EQ(get_floating_palette_record(3)->shown, 1);
    EXPECT_EQ(get_floating_palette_record(3)->collapsed, 0);
    EXPECT_TRUE(palette->window->visible);
    // The notes are gathered from here on, after the calls that do find their cards, so one text
    // is expected.
    NotAvailableNotes notes;
    call(toggle, 637); // "Toggle Mixer": no card 2
    EXPECT_EQ(NotAvailableNotes::texts(),
              std::vector<std::string>{"This palette is not available in this version."});
    // The bindings outlive the fixture's palettes, so they are taken back before another test
    // runs.
    reset_command_routines();
}

// A layout saved before a standard card existed has no row for it: the
// card is made all the same, in the palette of its standard group's other
// cards, or in a palette of its own when none of them was placed.
TEST_F(FloatingPalette, ACardALayoutSavedBeforeItExistedIsStillMade)
{
    // The saved layout: one palette of the colour card (open) and Color Info.
    PaletteLocations record;
    PaletteLocationEntry entry;
    // The entry describes one floating palette. Its rows after the first two stay as they are
    // made, with number 0, which ends the list.
    entry.palette_number = kFirstFloatingPaletteNumber;
    entry.kind = kFloatingPaletteEntry;
    entry.shown = entry.shown_before_hide = 1;
    entry.rows[0] = {1, 1, 1, 17, 0};
    entry.rows[1] = {8, 0, 1, -1, 0};
    record.entries.push_back(entry);
    // The count in the header is kept by hand and has to agree with the number of entries pushed.
    record.header.count = 1;
    const std::vector<uint8_t> bytes = encode_palette_locations(record);
    TempFolder folder;
    ASSERT_TRUE(folder.made());
    std::vector<uint8_t> empty;
    // An empty model is serialized first so that the path holds a well-formed resource file; a
    // file of no bytes would not be one.
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    const std::string path = folder.path() + "/prefs.rsr";
    ASSERT_TRUE(write_file_bytes(path, empty.data(), empty.size()));
    const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
    ASSERT_GT(file, 0);
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    // A handle points to a pointer, so one dereference gives the block that the encoded bytes are
    // copied into.
    std::memcpy(*h, bytes.data(), bytes.size());
    OktAddResource(h, kPaletteLocationsType, 1, nullptr);
    ASSERT_TRUE(load_saved_palette_locations(1));

    // The order matters: the groups are restored while the saved locations are loaded, the
    // locations are freed next, and the file they came from is closed last.
    restore_palette_groups();
    free_saved_palette_locations();
    OktCloseResFile(file);

    score_card_object* colors = get_floating_palette_record(1);
    score_card_object* swatches = get_floating_palette_record(9);
    score_card_object* papers = get_floating_palette_record(3);
    ASSERT_NE(colors, nullptr);
    ASSERT_NE(swatches, nullptr) << "the Swatches card the old layout did not name";
    ASSERT_NE(papers, nullptr) << "the Papers card of a group the old layout did not name";
    EXPECT_EQ(card_palette(*swatches), card_palette(*colors)) << "beside the colour cards";
    // The cards that the layout names keep their order, and the added card 9 goes after them.
    EXPECT_EQ(numbers(card_palette(*colors)), (std::vector<int16_t>{1, 8, 9}));
    EXPECT_EQ(swatches->shown, 1);
    // The added card is shown but folded, so it takes up just a strip in the palette that the user
    // had arranged.
    EXPECT_EQ(swatches->collapsed, 1);
    EXPECT_NE(card_palette(*papers), card_palette(*colors));
    EXPECT_EQ(papers->shown, 0) << "the art materials start hidden";
}

TEST(PaletteKinds, ListsStretchAndTheRestKeepTheirSize)
{
    // Classes 1 and 2 both stretch and class 3 does not, so the second check follows from the
    // first. Cards 9 and 8 fall on either side, which is what the size box test relies on.
    struct Case {
        int32_t number;
        int kind;
    } cases[] = {{9, 1},  {30, 1}, {31, 1}, {32, 1}, {38, 1}, {40, 1}, {77, 1},
                 {34, 2}, {35, 2}, {1, 3},  {8, 3},  {37, 3}, {39, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(palette_kind_class(c.number), c.kind) << c.number;
        EXPECT_EQ(palette_kind_stretches(c.number), c.kind != 3) << c.number;
    }
}

} // namespace floating_palette_test
