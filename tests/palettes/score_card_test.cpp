// Palette cards: folding moves the cards below, children follow the card's
// state, a collapsed or hidden card keeps its children out of drawing and
// clicks, and the 44-pixel cell layout.
#include "palettes/score_card_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "shell/label_drawing.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/platform/hands_support.h"

namespace score_card_test {

// A child that counts what reaches it.
class Probe : public palette_obj {
  public:
    Probe(int16_t probe_id, const OktRect& rect)
        : palette_obj(probe_id, kPushBtnObject, kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays,
                      nullptr, nullptr, &rect, nullptr)
    {
    }
    // Returning true reports that something was drawn, which the card passes on as the result of
    // its own Draw. The map is not used, so the tests can pass null.
    bool Draw(PixelMapHandle, const OktRect&, int16_t) override
    {
        ++draws;
        return true;
    }
    bool TrackClick(const OktEventRecord&) override
    {
        ++clicks;
        return true;
    }
    // Only records the call and leaves the state word alone, so the state changes the tests check
    // on a child are not made here.
    void SetVisible(bool visible) override { shown.push_back(visible); }

    int draws = 0;
    int clicks = 0;
    std::vector<bool> shown;
};

// The bounds of a card's strip, 16 high and 200 wide. A card's bounds stay this size when it
// opens; its draw rectangle is what grows.
OktRect strip(int top)
{
    return OktRect{int16_t(top), 0, int16_t(top + score_card_object::kStripHeight), 200};
}

// Makes cards and children for the tests. The cards belong to cards_ and are also entered in the
// palette's list, through which opening or closing one reaches those after it.
class ScoreCard : public AreaWindowTest {
  protected:
    // A card of the palette's list, stored after the ones made before it.
    score_card_object* card(int top, int16_t content_height)
    {
        cards_.push_back(std::make_unique<score_card_object>(int16_t(cards_.size() + 1), 0, &palette_,
                                                             strip(top), Counted("Card"), 0, nullptr));
        score_card_object* made = cards_.back().get();
        // Replaces the content height of 16 that a new card starts with.
        made->content_height = content_height;
        palette_.objects.insert_first(made);
        return made;
    }
    // A child made (as its makers do) collapsed: relative to the content
    // origin, hidden unless it keeps its state word.
    Probe* child(score_card_object* holder, const OktRect& rect, int16_t child_state = 1)
    {
        auto* made = new Probe(int16_t(50 + holder->children.list_empty()), rect);
        // Set before the child is added. 0 is shown, 1 is hidden and kChildKeeps, -1, is left
        // alone by the card. Tests that add to an open card pass 0.
        made->state = child_state;
        made->owner = &palette_;
        holder->AddChild(made);
        return made;
    }

    std::vector<std::unique_ptr<score_card_object>> cards_;
};

TEST_F(ScoreCard, KeepsItsTopAndLeftAndStretchesRight)
{
    score_card_object made(1, 0x12345F7F, &palette_, strip(0), Counted("Card"), 7, nullptr);
    // The bits 0x5100 are cleared from the flags and the others come through, the upper half
    // included.
    EXPECT_EQ(made.flags, 0x12340E7Fu);
    EXPECT_EQ(made.type, kScoreCardObject);
    EXPECT_EQ(made.PayloadSize(), 0u);
    EXPECT_EQ(made.construction_value, 7);
    EXPECT_EQ(made.content_height, 16);
    EXPECT_EQ(made.collapsed, 1);
    EXPECT_EQ(made.shown, 1);
    EXPECT_EQ(made.draw_rect, strip(0));
    made.Resize(30, 12);
    // The width grows by 30 but the strip keeps its height; the 12 goes to the content height
    // instead, 16 + 12 = 28.
    EXPECT_EQ(made.bounds, (OktRect{0, 0, 16, 230}));
    EXPECT_EQ(made.content_height, 28);
}

TEST_F(ScoreCard, ClosingMovesTheFollowingCardsUpByItsContentHeightAndOpeningDown)
{
    score_card_object* a = card(0, 40);
    score_card_object* b = card(16, 25);
    score_card_object* c = card(32, 30);
    a->Open(false);
    // Strip and content together: 16 + 40 = 56. The extra hit rectangle is the content part alone,
    // and both cards below move down by the same 40.
    EXPECT_EQ(a->draw_rect, (OktRect{0, 0, 56, 200}));
    EXPECT_EQ(a->extra_hit_rect, (OktRect{16, 0, 56, 200}));
    EXPECT_EQ(b->bounds, strip(56));
    EXPECT_EQ(c->bounds, strip(72));
    b->Open(false);
    EXPECT_EQ(a->bounds, strip(0)) << "cards before it stay";
    // The card now starts at 56, so its draw rectangle ends at 56 + 16 + 25 = 97, which is where
    // the third card's strip begins.
    EXPECT_EQ(b->draw_rect, (OktRect{56, 0, 97, 200}));
    EXPECT_EQ(c->bounds, strip(97));
    a->Close(false);
    EXPECT_EQ(a->draw_rect, strip(0));
    EXPECT_EQ(a->extra_hit_rect, OktRect{});
    // b moves up by a's 40 and stays open, so its draw rectangle keeps its height of 41 and c
    // follows it to 57.
    EXPECT_EQ(b->bounds, strip(16));
    EXPECT_EQ(b->draw_rect, (OktRect{16, 0, 57, 200}));
    EXPECT_EQ(c->bounds, strip(57));
    // A second move by 40 would put b at -24.
    a->Close(false);
    EXPECT_EQ(b->bounds, strip(16)) << "closing a closed card moves nothing";
}

TEST_F(ScoreCard, ChildrenFollowTheCardExceptOneThatKeepsItsStateWord)
{
    score_card_object* a = card(0, 60);
    Probe* follows = child(a, OktRect{10, 10, 30, 30});
    Probe* keeps = child(a, OktRect{10, 40, 30, 60}, score_card_object::kChildKeeps);
    a->Open(false);
    // While the card is collapsed a child's bounds count from the content origin. Opening adds the
    // strip's bottom, 16, and closing takes it off again, for the child that keeps its state word
    // too.
    EXPECT_EQ(follows->bounds, (OktRect{26, 10, 46, 30})) << "down by the strip's bottom";
    EXPECT_EQ(keeps->bounds, (OktRect{26, 40, 46, 60}));
    EXPECT_EQ(follows->state, 0);
    EXPECT_EQ(keeps->state, -1);
    a->Hide(false);
    EXPECT_EQ(follows->state, 1);
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(a->shown, 0);
    a->Show(false);
    EXPECT_EQ(follows->state, 0);
    a->Close(false);
    EXPECT_EQ(follows->bounds, (OktRect{10, 10, 30, 30}));
    EXPECT_EQ(follows->state, 1);
    // One entry for each of Open, Hide, Show and Close, in that order.
    EXPECT_EQ(follows->shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(keeps->state, -1);
    EXPECT_TRUE(keeps->shown.empty()) << "never told to show or hide";
}

TEST_F(ScoreCard, ChildrenOfACollapsedCardNeitherDrawNorGetClicks)
{
    score_card_object* a = card(0, 60);
    Probe* inside = child(a, OktRect{10, 10, 30, 30});
    const OktRect everything{0, 0, 200, 300};
    for (int16_t pass : {kPassOffscreen, kPassWindow})
        a->Draw(nullptr, everything, pass);
    EXPECT_EQ(inside->draws, 0);
    // Where the child would be once open, and where it is held now.
    EXPECT_FALSE(a->TrackClick(hands::click(global(20, 36))));
    // A collapsed child is held at v 10 to 30, so this click falls on its stored bounds. The one
    // before, at v 36, falls where it will stand once open, v 26 to 46.
    EXPECT_FALSE(a->TrackClick(hands::click(global(20, 20))));
    EXPECT_EQ(inside->clicks, 0);
    // OktPoint is written v first, while global takes h first, so this is the same spot as the
    // click at (20, 36).
    EXPECT_EQ(a->FindObjectAt(OktPoint{36, 20}), nullptr);

    a->Open(false);
    EXPECT_TRUE(a->Draw(nullptr, everything, kPassOffscreen)) << "a child drew";
    EXPECT_EQ(inside->draws, 1);
    EXPECT_TRUE(a->TrackClick(hands::click(global(20, 36))));
    EXPECT_EQ(inside->clicks, 1);
    EXPECT_EQ(a->FindObjectAt(OktPoint{36, 20}), inside);
    EXPECT_EQ(a->FindObjectAt(OktPoint{5, 100}), a) << "the strip is the card's";
}

TEST_F(ScoreCard, AHiddenCardTakesNoClickAndDrawsNothing)
{
    score_card_object* a = card(0, 60);
    Probe* inside = child(a, OktRect{10, 10, 30, 30});
    a->Open(false);
    a->Hide(false);
    EXPECT_FALSE(a->TrackClick(hands::click(global(100, 5))));
    // The card was opened before it was hidden, so this point does lie on the child; hiding alone
    // keeps the click from it.
    EXPECT_FALSE(a->TrackClick(hands::click(global(20, 36))));
    EXPECT_FALSE(a->Draw(nullptr, OktRect{0, 0, 200, 300}, kPassOffscreen));
    EXPECT_EQ(inside->clicks + inside->draws, 0);
}

TEST_F(ScoreCard, LaysChildrenOutCentredInFortyFourPixelCells)
{
    score_card_object* a = card(0, 120);
    a->Open(false);
    // Content from (16, 0) to (136, 200): cells start at (10, 26), and a row
    // ends before 200 - 10.
    Probe* wide = child(a, OktRect{0, 0, 20, 45}, 0);     // two cells: 88
    Probe* narrow = child(a, OktRect{0, 0, 50, 30}, 0);   // one cell, tall
    Probe* wrapped = child(a, OktRect{0, 0, 10, 100}, 0); // three cells: past the edge
    a->LayOut();
    // 45 wide is one more than a cell, so it takes two, and the odd half pixel of (88 - 45) / 2 is
    // dropped: left 10 + 21 = 31, top 26 + 12 = 38.
    EXPECT_EQ(wide->bounds, (OktRect{38, 31, 58, 76}));     // (88 - 45) / 2 = 21, (44 - 20) / 2 = 12
    // At 50 high it is taller than a cell. Its top stays at the row's, 26, and is not centred to
    // 23.
    EXPECT_EQ(narrow->bounds, (OktRect{26, 105, 76, 135})); // 98 + (44 - 30) / 2
    // The cells so far end at 142, and 142 + 132 is past 190, so it wraps. The next row is 44
    // further down, even though the child before it reaches v 76.
    EXPECT_EQ(wrapped->bounds, (OktRect{87, 26, 97, 126})); // next row at 70; (132 - 100) / 2, (44 - 10) / 2
}

TEST_F(ScoreCard, AResizedCardWithTheRelayoutFlagLaysItsChildrenOutAgain)
{
    score_card_object* a = card(0, 60);
    a->Open(false);
    Probe* first = child(a, OktRect{0, 0, 40, 40}, 0);
    Probe* second = child(a, OktRect{0, 0, 40, 40}, 0);
    a->LayOut();
    // 200 wide: cells at 10, 54, 98 and 142 fit before 190 ... until the
    // card narrows by 130 and the second child wraps.
    EXPECT_EQ(second->bounds, (OktRect{28, 56, 68, 96}));
    a->Resize(-130, 0);
    EXPECT_EQ(second->bounds, (OktRect{28, 56, 68, 96})) << "without the flag the children stay";
    a->flags |= kObjCardRelayout;
    // A resize by nothing is enough to lay the children out once the flag is set. The row now ends
    // at 70 - 10 = 60, so the second cell, 54 to 98, no longer fits and goes to v 70.
    a->Resize(0, 0);
    EXPECT_EQ(first->bounds, (OktRect{28, 12, 68, 52}));
    EXPECT_EQ(second->bounds, (OktRect{72, 12, 112, 52})) << "70 wide: one cell a row";
}

TEST_F(ScoreCard, ACollapsedCardLaysItsChildrenOutFromTheContentOrigin)
{
    score_card_object* a = card(40, 120);
    Probe* small = child(a, OktRect{0, 0, 20, 20});
    a->LayOut();
    // The card stands at v 40, but neither that nor its strip enters into a collapsed child's
    // bounds. Opening adds the strip's bottom, 56, later.
    EXPECT_EQ(small->bounds, (OktRect{22, 22, 42, 42})); // 10 + (44 - 20) / 2
}

TEST_F(ScoreCard, TheTriangleOpensOnAReleaseInsideAndTheCloseBoxHides)
{
    score_card_object* a = card(0, 60);
    a->owner = &palette_;
    // Released outside the triangle's area (0 ... 15 by 0 ... 15): nothing.
    OktEventRecord down = hands::press(global(7, 8));
    {
        // The script moves out of the triangle before letting go. The press is still taken, so
        // TrackClick returns true, but the card does not fold and the pressed mark is cleared
        // again.
        window_test::Script script(
            {[&] { OktHeadlessPostMove(global(60, 40).h, global(60, 40).v); },
             [&] { OktHeadlessPostMouse(global(60, 40).h, global(60, 40).v, 1, false); }});
        EXPECT_TRUE(a->TrackClick(down));
    }
    EXPECT_EQ(a->collapsed, 1);
    EXPECT_EQ(a->title_pressed, 0);
    down = hands::press(global(7, 8));
    {
        window_test::Script script({[&] { OktHeadlessPostMouse(global(7, 8).h, global(7, 8).v, 1, false); }});
        EXPECT_TRUE(a->TrackClick(down));
    }
    EXPECT_EQ(a->collapsed, 0);
    EXPECT_EQ(a->draw_rect, (OktRect{0, 0, 76, 200}));
    // The close box: (top + 1, right - 16 - 16, bottom - 1, right - 18).
    EXPECT_TRUE(a->TrackClick(hands::click(global(200 - 25, 8))));
    // The box spans h 168 to 182 and v 1 to 15, so the click at (175, 8) is inside it. After that
    // even the triangle takes no click.
    EXPECT_EQ(a->shown, 0);
    EXPECT_FALSE(a->TrackClick(hands::click(global(7, 8))));
}

TEST_F(ScoreCard, AClickOnTheTitleTextOpensAClosedCardAndClosesAnOpenOne)
{
    // The program has no outline interface font: the title must still be
    // measured as wide as the text the strip shows.
    g_interface_font = nullptr;
    score_card_object* a = card(0, 60);
    a->owner = &palette_;
    const int16_t shown_width = measure_label_text(Counted("Card"), 1).width;
    // The title starts at h 15. A width over 4 puts the click, 2 short of its end, at 18 or more,
    // clear of the triangle's area.
    ASSERT_GT(shown_width, 4);
    const int16_t inside_title = int16_t(15 + shown_width - 2);
    EXPECT_TRUE(a->TrackClick(hands::click(global(inside_title, 8))));
    EXPECT_EQ(a->collapsed, 0) << "a click at " << inside_title << " on a title " << shown_width << " wide";
    EXPECT_TRUE(a->TrackClick(hands::click(global(inside_title, 8))));
    EXPECT_EQ(a->collapsed, 1);
    // Right of the title the strip drags and does not fold.
    EXPECT_TRUE(a->TrackClick(hands::click(global(15 + shown_width + 20, 8))));
    EXPECT_EQ(a->collapsed, 1);
}

TEST_F(ScoreCard, TheStripIsPaintedWithADarkBottomRowAndAFramedCloseBox)
{
    score_card_object* a = card(0, 60);
    draw_window_pass(*a, OktRect{0, 0, 200, 300});
    EXPECT_EQ(local_pixel(100, 15), 0x404040u) << "bottom row in the dark shadow";
    EXPECT_EQ(local_pixel(100, 0), 0xFFFFFFu) << "top row in the button highlight";
    // The close box (3, 171, 13, 182) framed in the dark shadow, an X inside.
    EXPECT_EQ(local_pixel(171, 3), 0x404040u);
    // The right and bottom edges, 182 and 13, lie outside the box, so its last framed pixel is
    // (181, 12).
    EXPECT_EQ(local_pixel(181, 12), 0x404040u);
    EXPECT_EQ(local_pixel(173, 5), 0x404040u) << "the X starts at (left + 2, top + 2)";
    EXPECT_EQ(local_pixel(172, 4), 0xFFFFFFu);
    EXPECT_EQ(local_pixel(100, 16), 0xFFFFFFu) << "nothing below a collapsed strip";

    // Open, a line closes the content area at the draw rect's bottom row.
    a->Open(false);
    draw_window_pass(*a, OktRect{0, 0, 200, 300});
    // The draw rectangle ends at 16 + 60 = 76, so its last row is 75. The rows on either side stay
    // white, which makes the line one pixel thick.
    EXPECT_EQ(local_pixel(100, 75), 0x404040u);
    EXPECT_EQ(local_pixel(100, 74), 0xFFFFFFu);
    EXPECT_EQ(local_pixel(100, 76), 0xFFFFFFu);
}

} // namespace score_card_test
