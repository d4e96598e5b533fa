// Routing a palette window's mouse: clicks front to back to the clickable
// objects of the shown states, the cursor of the object under the mouse,
// the hot object and the window callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_window_callbacks.h"
#include "platform/okt_cursors.h"
#include "platform/okt_regions.h"
#include "shell/window_object.h"
#include "tests/palettes/palette_host_fixture.h"

namespace palette_host_routing_test {
namespace {

using palette_host_fixture::calls;
using palette_host_fixture::NotingObject;
using Calls = std::vector<std::string>;

OktEventRecord mouse_down(OktPoint local)
{
    OktEventRecord event;
    event.what = kOktMouseDown;
    event.where = local;
    return event;
}

// Window 100 x 200 in state 1 of two. Objects 1, 2 (base) and 3, 4 (state 1)
// cover (0,0)-(50,100); 7 is not clickable, 8 is a hidden card, 5 belongs to
// state 2.
class PaletteRouting : public palette_host_fixture::PaletteHostTest {
  protected:
    void SetUp() override
    {
        PaletteHostTest::SetUp();
        open_window(100, 200);
        one_ = add_state(1);
        PaletteStateRecord* two = add_state(2);
        add(nullptr, 1, kArea);
        add(nullptr, 2, kArea);
        add(nullptr, 7, kArea, 0);
        add(nullptr, 8, kArea)->state = 5;
        add(one_, 3, kArea);
        add(one_, 4, kArea);
        add(two, 5, kArea);
        show_state(one_);
    }
    void TearDown() override
    {
        plugin_dialog_mode = false;
        PaletteHostTest::TearDown();
    }
    NotingObject* object(int16_t object_id)
    {
        for (NotingObject* o : objects_)
            if (o->id == object_id)
                return o;
        return nullptr;
    }

    static constexpr OktRect kArea{0, 0, 50, 100};
    PaletteStateRecord* one_ = nullptr;
};

struct ClickCase {
    const char* name;
    int16_t taker; // the object that takes the click, 0 for none
    bool taken;
    Calls calls;
};

// The base list before the state's, each from the object stored last.
const ClickCase kClickCases[] = {
    {"none_takes_it", 0, false, {"click 2", "click 1", "click 4", "click 3"}},
    {"top_base_object", 2, true, {"click 2"}},
    {"lower_base_object", 1, true, {"click 2", "click 1"}},
    {"state_object", 4, true, {"click 2", "click 1", "click 4"}},
};

class PaletteClick : public PaletteRouting, public testing::WithParamInterface<ClickCase> {};

TEST_P(PaletteClick, GoesFrontToBackUntilAnObjectTakesIt)
{
    const ClickCase& c = GetParam();
    if (c.taker != 0)
        object(c.taker)->takes_click = true;
    EXPECT_EQ(route_palette_click(&palette_, mouse_down({10, 10}), {10, 10}), c.taken);
    EXPECT_EQ(calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Order, PaletteClick, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(PaletteRouting, AClickOutsideEveryObjectReachesNone)
{
    EXPECT_FALSE(route_palette_click(&palette_, mouse_down({70, 150}), {70, 150}));
    EXPECT_TRUE(calls().empty());
}

// A custom-palette button dragged out of its card deletes itself in its
// TrackClick and says it took the click: the router must not touch it again.
class SelfDeletingObject : public NotingObject {
  public:
    using NotingObject::NotingObject;
    bool TrackClick(const OktEventRecord&) override
    {
        calls().push_back("click and delete " + std::to_string(id));
        unlink();
        delete this;
        return true;
    }
};

TEST_F(PaletteRouting, AnObjectThatTookTheClickIsNeverTouchedAgain)
{
    auto* doomed = new SelfDeletingObject(&palette_, one_, 9, kArea);
    one_->objects.insert_first(doomed);
    object(2)->takes_click = false;
    // Base objects 2 and 1 come first and decline; then 9, stored last in the state.
    EXPECT_TRUE(route_palette_click(&palette_, mouse_down({10, 10}), {10, 10}));
    EXPECT_EQ(calls(), (Calls{"click 2", "click 1", "click and delete 9"}));
    EXPECT_EQ(one_->objects.first(), object(4));
}

// While a plug-in's dialog passes a click on, the Tools palette (number 1)
// offers it only to the program-drawn areas of its current state.
TEST_F(PaletteRouting, InPluginDialogModeToolsClicksReachOnlyProgramAreasOfTheState)
{
    add(nullptr, 10, kArea, kObjClickable, kQuickdrawRectObject);
    add(one_, 11, kArea, kObjClickable, kQuickdrawRectObject);
    plugin_dialog_mode = true;
    palette_.palette_number = 1;
    EXPECT_FALSE(route_palette_click(&palette_, mouse_down({10, 10}), {10, 10}));
    EXPECT_EQ(calls(), (Calls{"click 11"}));

    calls().clear();
    palette_.palette_number = 2;
    EXPECT_FALSE(route_palette_click(&palette_, mouse_down({10, 10}), {10, 10}));
    EXPECT_EQ(calls(), (Calls{"click 10", "click 2", "click 1", "click 11", "click 4", "click 3"}));
}

// The cursor comes from the front object of the list shown now (the state's;
// the base list only without a state record), null where there is none.
TEST_F(PaletteRouting, TheCursorIsTheFrontObjectsOfTheShownList)
{
    static const OktCursor kCursorA{}, kCursorB{};
    object(3)->cursor = &kCursorA;
    object(3)->bounds = {0, 0, 50, 150};
    object(1)->cursor = &kCursorB;
    const OktEventRecord event = mouse_down({10, 10});
    EXPECT_EQ(palette_cursor_at(&palette_, event, {10, 10}), nullptr) << "object 4 is in front and has none";
    EXPECT_EQ(calls(), (Calls{"cursor 4"}));
    calls().clear();
    EXPECT_EQ(palette_cursor_at(&palette_, event, {10, 120}), &kCursorA);
    EXPECT_EQ(palette_cursor_at(&palette_, event, {80, 10}), nullptr);
    EXPECT_EQ(calls(), (Calls{"cursor 3"}));

    calls().clear();
    palette_.current_state = 0;
    palette_.current_state_record = nullptr;
    object(2)->bounds = object(7)->bounds = {60, 0, 70, 10};
    EXPECT_EQ(palette_cursor_at(&palette_, event, {10, 10}), &kCursorB);
    EXPECT_EQ(calls(), (Calls{"cursor 1"})) << "the hidden card 8, in front, is passed over";
}

// The idle pass forgets the hot object once the mouse has left it, and
// leaves its drawing to the next update.
TEST_F(PaletteRouting, TheHoverIdleForgetsTheHotObjectTheMouseLeft)
{
    NotingObject* hot = object(3);
    set_hot_object(hot);
    OktEventRecord idle;
    idle.where = {int16_t(kTop + 20), int16_t(kLeft + 30)};
    palette_hover_idle(&idle);
    EXPECT_EQ(hot_object(), hot);
    EXPECT_TRUE(calls().empty());

    idle.where = {int16_t(kTop + 60), int16_t(kLeft + 30)};
    palette_hover_idle(&idle);
    EXPECT_EQ(hot_object(), nullptr);
    EXPECT_EQ(calls(), (Calls{"redraw 3 later"}));

    set_hot_object(hot);
    OktHideWindow(palette_.window);
    idle.where = {int16_t(kTop + 20), int16_t(kLeft + 30)};
    palette_hover_idle(&idle);
    EXPECT_EQ(hot_object(), nullptr) << "a hidden window shows no hot object";
}

TEST_F(PaletteRouting, ADeletedObjectIsNeitherHotNorFocused)
{
    NotingObject* gone = object(3);
    release(gone);
    set_hot_object(gone);
    set_focused_edit_text(gone);
    gone->unlink();
    delete gone;
    EXPECT_EQ(hot_object(), nullptr);
    EXPECT_EQ(get_focused_edit_text(), nullptr);
}

// The palette-window kind's callbacks reach the palette whose window it is.
TEST_F(PaletteRouting, TheWindowCallbacksReachThePaletteOfTheWindow)
{
    DialogWindowObject window_object;
    window_object_init(&window_object, kWindowKindPalette);
    window_object.window = palette_.window;
    object(4)->takes_click = true;
    OktEventRecord click = mouse_down({10, 10});
    window_object.click(&window_object, &click);
    EXPECT_EQ(calls(), (Calls{"click 2", "click 1", "click 4"}));

    // The update draws over the bounding box of the region being updated.
    OktSetPort(palette_.window);
    OktValidRect(&palette_.window->portRect);
    const OktRect a{5, 10, 15, 20}, b{30, 60, 40, 70};
    OktInvalRect(&a);
    OktInvalRect(&b);
    for (NotingObject* o : objects_)
        o->note_draws = o->id == 1;
    calls().clear();
    OktBeginUpdate(palette_.window);
    OktEventRecord update;
    window_object.update(&window_object, &update);
    OktEndUpdate(palette_.window);
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 2 (5,10)-(40,70)", "draw 1 pass 3 (5,10)-(40,70)"}));

    calls().clear();
    OktEventRecord moved = mouse_down({10, 10});
    moved.what = kOktNullEvent;
    window_object.cursor(&window_object, &moved);
    EXPECT_EQ(calls(), (Calls{"cursor 4"}));

    DialogWindowObject stranger;
    window_object_init(&stranger, kWindowKindPalette);
    calls().clear();
    stranger.click(&stranger, &click);
    EXPECT_TRUE(calls().empty()) << "a window of no palette";
}

} // namespace
} // namespace palette_host_routing_test
