// Switching, folding and lighting a loaded palette's states, and the
// Controls bar layout.
#include "palettes/palette_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_windows.h"
#include "tests/palettes/palette_load_fixture.h"

namespace palette_load_states_test {
namespace {

using palette_load_fixture::Header;
using palette_load_fixture::PaletteLoadTest;
using palette_load_fixture::put_header;
using palette_load_fixture::put_state;
using palette_load_fixture::State;
using palette_load_fixture::Stream;

// Remembers what it was told to be; sizes itself to `fit` when asked.
class RecordingObject : public palette_obj {
  public:
    // Gives all objects the same id, 1, and the divider type, which carries no payload, so the
    // null payload pointer is valid. Tests therefore tell objects apart by pointer and not by id.
    RecordingObject(PaletteRecord* owner, PaletteStateRecord* state, OktRect rect, uint32_t object_flags = 0)
        : palette_obj(1, kVerticalDividerObject, object_flags, owner, state, &rect, nullptr)
    {
    }
    // Only logs the call and leaves the base class out of it, so a test can check how often and in
    // what order a state switch shows and hides its objects.
    void SetVisible(bool v) override { visible.push_back(v); }
    // Keeps the left edges and moves both right edges, so bounds and draw_rect agree on the width:
    // left 100 with fit_width 20 gives right 120. A fit_width of 0 leaves both rectangles alone.
    void FitToContent() override
    {
        if (fit_width > 0) {
            bounds.right = int16_t(bounds.left + fit_width);
            draw_rect.right = int16_t(draw_rect.left + fit_width);
        }
    }
    // One entry for each SetVisible call, oldest first; empty means the object was neither shown
    // nor hidden.
    std::vector<bool> visible;
    int16_t fit_width = 0;
};

// The defaulted comparison lets EXPECT_EQ compare width and height in one check.
struct Size {
    int width, height;
    friend bool operator==(const Size&, const Size&) = default;
};

Size window_size(const PaletteRecord* p)
{
    return {p->window->portRect.right - p->window->portRect.left,
            p->window->portRect.bottom - p->window->portRect.top};
}

// Index 0 is the state stored first in the stream, so in a TwoStates palette [0] is state 1 and
// [1] is state 2.
std::vector<PaletteStateRecord*> states_of(PaletteRecord* p)
{
    std::vector<PaletteStateRecord*> out;
    for_each_in_added_order<PaletteStateRecord>(p->states, [&](PaletteStateRecord* s) { out.push_back(s); });
    return out;
}

class PaletteStates : public PaletteLoadTest {
  protected:
    // A palette 100 x 50 (closed 20 high) with states 1 (80 x 40, closed 0)
    // and 2 (120 x 30, closed 10), each holding one recording object.
    PaletteRecord* TwoStates()
    {
        Stream s;
        Header h;
        // Has to equal the number of put_state calls below, because the reader refuses a stream
        // that holds fewer states than its header counts.
        h.states = 2;
        h.closed_height = 20;
        put_header(s, h);
        State a;
        a.number = 1;
        a.width = 80;
        a.height = 40;
        put_state(s, a);
        State b;
        b.number = 2;
        b.width = 120;
        b.closed_height = 10;
        b.height = 30;
        put_state(s, b);
        PaletteRecord* p = Load(s);
        // ASSERT_NE needs a function returning void, so a failed load is passed on as null and
        // each test asserts on it.
        if (p == nullptr)
            return nullptr;
        for (PaletteStateRecord* st : states_of(p)) {
            // The recording objects are added after loading because the reader's factory makes
            // only its own object types from a stream.
            auto* object = new RecordingObject(p, st, {0, 0, 5, 5});
            st->objects.insert_first(object);
            objects_.push_back(object);
        }
        return p;
    }
    // Runs parallel to states_of(p): objects_[0] sits in state 1 and objects_[1] in state 2. The
    // vector holds plain pointers and deletes nothing.
    std::vector<RecordingObject*> objects_;
};

TEST_F(PaletteStates, SwitchingHidesTheOldStateAndShowsTheNewOneAtItsSize)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    set_palette_state(p, 1, false);
    EXPECT_EQ(p->current_state, 1);
    EXPECT_EQ(window_size(p), (Size{80, 40}));
    set_palette_state(p, 2, false);
    // The first switch showed this object and the second hid it. The logs are read before the
    // switch to 0 so that they cover these two switches alone.
    EXPECT_EQ(objects_[0]->visible, (std::vector<bool>{true, false}));
    EXPECT_EQ(objects_[1]->visible, (std::vector<bool>{true}));
    EXPECT_EQ(p->current_state_record, states_of(p)[1]);
    EXPECT_EQ(window_size(p), (Size{120, 30}));
    // State 0 means no state: the record pointer becomes null and the window returns to the
    // palette's own 100 x 50.
    set_palette_state(p, 0, false);
    EXPECT_EQ(p->current_state_record, nullptr);
    EXPECT_EQ(window_size(p), (Size{100, 50}));
}

TEST_F(PaletteStates, AnUnknownNumberChangesNothing)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    set_palette_state(p, 1, false);
    // The palette has only states 1 and 2. The number has to be looked up before anything is
    // hidden, otherwise object 0 would log a false here and the palette would be left with no
    // state showing.
    set_palette_state(p, 9, true);
    EXPECT_EQ(p->current_state, 1);
    EXPECT_EQ(objects_[0]->visible, (std::vector<bool>{true}));
    EXPECT_EQ(window_size(p), (Size{80, 40}));
}

TEST_F(PaletteStates, TheCurrentNumberSizesTheWindowAgain)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    set_palette_state(p, 2, false);
    OktSizeWindow(p->window, 300, 200, false);
    // Choosing the state that is already current is not skipped: its objects are hidden and shown
    // again, and the 300 x 200 window goes back to 120 x 30.
    set_palette_state(p, 2, false);
    EXPECT_EQ(window_size(p), (Size{120, 30}));
    EXPECT_EQ(objects_[1]->visible, (std::vector<bool>{true, false, true}));
}

TEST_F(PaletteStates, AClosedStateWithoutAClosedHeightOpensAtItsHeight)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    // The closed marks are set before either switch, since set_palette_state picks the height from
    // them: state 1 has closed height 0 and falls back to 40, while state 2 uses its 10.
    states_of(p)[0]->closed = 1;
    states_of(p)[1]->closed = 1;
    set_palette_state(p, 1, false);
    EXPECT_EQ(window_size(p), (Size{80, 40}));
    set_palette_state(p, 2, false);
    EXPECT_EQ(window_size(p), (Size{120, 10}));
}

struct FoldCase {
    const char* name;
    int16_t closed_width, width, closed_height, height;
    Size folded; // after one toggle; a second toggle opens to width x height
};

// A closed height that is neither 0 nor the open height folds downwards, 50 to 20. If it is 0 or
// equals the height, a closed width folds sideways, 100 to 30. With both closed sizes 0 the window
// stays 100 x 50. No row gives usable values for both directions.
const FoldCase kFolds[] = {
    {"DownToTheClosedHeight", 0, 100, 20, 50, {100, 20}},
    {"SidewaysWhenTheClosedHeightIsTheHeight", 30, 100, 50, 50, {30, 50}},
    {"SidewaysWithoutAClosedHeight", 30, 100, 0, 50, {30, 50}},
    {"NotAtAllWithoutClosedSizes", 0, 100, 0, 50, {100, 50}},
};

// These palettes are loaded without calling put_state, so the toggle works on the palette's own
// sizes and closed mark.
class PaletteFolding : public PaletteLoadTest, public testing::WithParamInterface<FoldCase> {};

TEST_P(PaletteFolding, TogglesBetweenTheClosedAndTheOpenSize)
{
    const FoldCase& c = GetParam();
    Stream s;
    Header h;
    h.closed_width = c.closed_width;
    h.width = c.width;
    h.closed_height = c.closed_height;
    h.height = c.height;
    put_header(s, h);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    toggle_palette_closed_state(p);
    EXPECT_EQ(window_size(p), c.folded);
    toggle_palette_closed_state(p);
    EXPECT_EQ(window_size(p), (Size{c.width, c.height}));
    // Two toggles bring the mark back to 0 in each case, also where the window never changed size.
    EXPECT_EQ(p->closed, 0);
}

// GoogleTest builds test names from these strings, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteFolding, testing::ValuesIn(kFolds),
                         [](const testing::TestParamInfo<FoldCase>& c) { return std::string(c.param.name); });

TEST_F(PaletteStates, AStateFoldsOnlyWhenThePaletteIsFoldable)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    set_palette_state(p, 2, false);
    toggle_palette_closed_state(p);
    EXPECT_EQ(window_size(p), (Size{120, 30}));
    EXPECT_EQ(states_of(p)[1]->closed, 0);
    // The reader leaves palette_flags at 0, so the flag is set by hand. The same toggle now takes
    // state 2 to its own closed height of 10, not the palette's 20, and marks the state closed
    // while the palette's mark stays 0.
    p->palette_flags = kPaletteFoldable;
    toggle_palette_closed_state(p);
    EXPECT_EQ(window_size(p), (Size{120, 10}));
    EXPECT_EQ(states_of(p)[1]->closed, 1);
    EXPECT_EQ(p->closed, 0);
}

TEST_F(PaletteStates, LightsTheObjectsOfOneLinkKey)
{
    PaletteRecord* p = TwoStates();
    ASSERT_NE(p, nullptr);
    PaletteStateRecord* st = states_of(p)[0];
    // Put in the same state as objects_[0], so the link key is the only thing that can separate
    // the two.
    auto* other = new RecordingObject(p, st, {0, 10, 5, 15});
    st->objects.insert_first(other);
    objects_[0]->link_key = 4;
    other->link_key = 5;
    // Neither object has the key -1, so nothing may light up.
    highlight_linked_objects(st, -1, 0, true, false);
    EXPECT_EQ(objects_[0]->flags & kObjHighlighted, 0u);
    highlight_linked_objects(st, 4, 0, true, false);
    EXPECT_NE(objects_[0]->flags & kObjHighlighted, 0u);
    EXPECT_EQ(other->flags & kObjHighlighted, 0u);
    // The fourth argument chooses between lighting and clearing; with false the same key takes the
    // highlight off again.
    highlight_linked_objects(st, 4, 0, false, false);
    EXPECT_EQ(objects_[0]->flags & kObjHighlighted, 0u);
}

TEST_F(PaletteStates, LaysTheControlsBarOutFromSixBySix)
{
    Stream s;
    Header h;
    // layout_controls_palette takes no argument, so it has to find the palette by this number.
    h.number = kControlsPaletteNumber;
    h.states = 1;
    put_header(s, h);
    put_state(s, State{});
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    PaletteStateRecord* st = states_of(p)[0];
    struct Placed {
        int16_t fit_width, height;
        uint32_t flags;
        int16_t want_left, want_top;
    };
    // Lefts: 6; 6 + 20 + 6 = 32; no gap after 0x4000: 32 + 10 = 42; 42 + 30 + 6.
    // Tops: (36 - 10) / 2 = 13; (36 - 36) / 2 = 0; (36 - 34) / 2 = 1; 40
    // high would be -2, which is 0.
    const Placed placed[] = {
        {20, 10, 0, 6, 13},
        {10, 36, kObjNoControlsGap, 32, 0},
        {30, 34, 0, 42, 1},
        {5, 40, 0, 78, 0},
    };
    std::vector<RecordingObject*> made;
    for (const Placed& c : placed) {
        // The rectangle is top, left, bottom, right: each object starts at 300, 100 and is one
        // wide, so both the final place and the width must come from the layout call.
        auto* object = new RecordingObject(p, st, {100, 300, int16_t(100 + c.height), 301}, c.flags);
        object->fit_width = c.fit_width;
        // Added in table order, and the layout runs in that order too: the object made first ends
        // up leftmost.
        st->objects.insert_first(object);
        made.push_back(object);
    }
    layout_controls_palette();
    // The bar's fixed size replaces the sizes loaded with the state, and the closed sizes get the
    // same values as the open ones.
    EXPECT_EQ(st->width, kControlsBarWidth);
    EXPECT_EQ(st->closed_width, kControlsBarWidth);
    EXPECT_EQ(st->height, kControlsBarHeight);
    EXPECT_EQ(st->closed_height, kControlsBarHeight);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->draw_rect.left, placed[i].want_left) << i;
        EXPECT_EQ(made[i]->draw_rect.top, placed[i].want_top) << i;
        // Moving an object must keep its fitted width, so right edges have to shift together with
        // left ones.
        EXPECT_EQ(made[i]->bounds.right - made[i]->bounds.left, placed[i].fit_width) << i;
    }
}

} // namespace
} // namespace palette_load_states_test
