#include "shell/palette_visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"
#include "shell/main_event_loop.h"
#include "shell/monitors.h"
#include "tests/shell/window_object_fixture.h"

namespace {

using window_object_fixture::calls;
using window_object_fixture::name_of;
using window_object_fixture::WindowObjectTest;

void note_show_hide(WindowObject* object, bool show)
{
    calls().push_back((show ? "show " : "hide ") + name_of(object));
    OktShowHide(object->window, show);
}

// A show_hide that, on hiding, brings its window's record to the front of
// the list, as a window that reorders itself when it goes.
void hide_and_move_to_front(WindowObject* object, bool show)
{
    note_show_hide(object, show);
    if (!show)
        window_object_move_to_front(object);
}

class PaletteVisibility : public WindowObjectTest {
  protected:
    FloatingWindowObject* floating(const char* name, bool shown = true)
    {
        auto* object = open<FloatingWindowObject>(name, kWindowKindFloating);
        object->shown = shown ? 1 : 0;
        object->show_hide = note_show_hide;
        return object;
    }
};

// Hiding twice shows again, back to front, exactly the windows that were
// shown, less the one that may not be restored.
TEST_F(PaletteVisibility, HideTwiceRestoresBackToFrontButNotTheUnrestorable)
{
    floating("A");
    floating("B")->restorable = 0;
    floating("C");
    floating("D", false);
    OktHideWindow(window_object_first()->window);
    floating("E");
    const std::vector<std::string> front_to_back = list_order();
    calls().clear();

    toggle_hide_palettes();
    ASSERT_TRUE(palettes_hidden());
    toggle_hide_palettes();
    EXPECT_FALSE(palettes_hidden());

    std::vector<std::string> want;
    for (const std::string& name : front_to_back)
        if (name != "D")
            want.push_back("hide " + name);
    for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it)
        if (*it != "B" && *it != "D")
            want.push_back("show " + *it);
    EXPECT_EQ(calls(), want);
}

// A window that reorders the list while it hides is neither hidden twice
// nor lets another one slip: all of them come back.
TEST_F(PaletteVisibility, AWindowReorderingTheListWhileHidingSkipsNoOther)
{
    FloatingWindowObject* back = floating("Back");
    FloatingWindowObject* middle = floating("Middle");
    floating("Front");
    middle->show_hide = hide_and_move_to_front;
    hide_palettes();
    for (const char* name : {"Back", "Middle", "Front"})
        EXPECT_EQ(std::count(calls().begin(), calls().end(), std::string("hide ") + name), 1) << name;
    calls().clear();
    show_hidden_palettes();
    EXPECT_EQ(calls().size(), 3u);
    EXPECT_TRUE(back->window->visible);
}

// Showing one palette by its own command while all are hidden closes the
// others for good: hidden, unchecked in their menu, not shown later.
TEST_F(PaletteVisibility, ShowingOneWhileHiddenLeavesTheOthersClosedAndUnchecked)
{
    OktMenuHandle menu = OktNewMenu(300, reinterpret_cast<const uint8_t*>("\x06Window"));
    OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x03One"));
    OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x05Other"));
    FloatingWindowObject* one = floating("One");
    FloatingWindowObject* other = floating("Other");
    one->show_hide = other->show_hide = nullptr;
    for (auto [object, item] : {std::pair{one, int16_t(1)}, std::pair{other, int16_t(2)}}) {
        object->menu = menu;
        object->menu_item = item;
        OktCheckMenuItem(menu, item, true);
    }
    hide_palettes();
    ASSERT_TRUE(one->toggle(one));

    EXPECT_FALSE(palettes_hidden());
    EXPECT_TRUE(one->window->visible);
    EXPECT_FALSE(other->window->visible);
    EXPECT_EQ(OktGetItemMark(menu, 2), 0);
    EXPECT_EQ(other->was_shown, 0);
    hide_palettes();
    show_hidden_palettes();
    EXPECT_FALSE(other->window->visible);
}

// ---- Activation

TEST_F(PaletteVisibility, SuspendUnhighlightsTheWindowsAndResumeHighlightsThem)
{
    FloatingWindowObject* palette = floating("Palette");
    FloatingWindowObject* hidden = floating("Hidden");
    OktHideWindow(hidden->window);
    WindowObject* document = open<DocumentWindowObject>("Doc", kWindowKindDocument);
    OktHiliteWindow(palette->window, true);
    OktHiliteWindow(document->window, true);

    // After the quit sequence has shut down, nothing changes.
    shutdown_done = 1;
    app_in_front = 1;
    app_suspend();
    EXPECT_EQ(app_in_front, 1);
    EXPECT_TRUE(palette->window->hilited);
    EXPECT_TRUE(document->window->hilited);

    shutdown_done = 0;
    app_suspend();
    EXPECT_EQ(app_in_front, 0);
    EXPECT_FALSE(palette->window->hilited);
    EXPECT_FALSE(document->window->hilited);
    EXPECT_FALSE(hidden->window->hilited);

    app_resume(0);
    EXPECT_EQ(app_in_front, 1);
    EXPECT_TRUE(palette->window->hilited);
    EXPECT_FALSE(hidden->window->hilited);
}

// ---- Placing palettes

constexpr OktRect kClient{20, 0, 400, 640};

class PalettePlacement : public WindowObjectTest {
  protected:
    void TearDown() override
    {
        g_palette_window_table.clear();
        palettes_.clear();
        monitor_rects = saved_monitors_;
        monitor_count = saved_count_;
        WindowObjectTest::TearDown();
    }
    // Palette `number` with a plain window whose content is `width` x `height`
    // at (left, top).
    PaletteRecord* palette(size_t number, int16_t left, int16_t top, int16_t width, int16_t height)
    {
        auto record = std::make_unique<PaletteRecord>();
        record->palette_number = int16_t(number);
        const OktRect content{top, left, int16_t(top + height), int16_t(left + width)};
        record->window = OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x01P"), true,
                                       kOktFloatingProc, kOktInFront, false, 0);
        if (g_palette_window_table.size() <= number)
            g_palette_window_table.resize(number + 1, nullptr);
        g_palette_window_table[number] = record.get();
        palettes_.push_back(std::move(record));
        return palettes_.back().get();
    }
    static OktRect structure(const PaletteRecord* p)
    {
        OktRect r{};
        OktGetRegionBounds(p->window->strucRgn, &r);
        return r;
    }
    static OktPoint top_left(const OktRect& r) { return OktPoint{r.top, r.left}; }

    std::vector<std::unique_ptr<PaletteRecord>> palettes_;
    OktRect* saved_monitors_ = monitor_rects;
    int16_t saved_count_ = monitor_count;
};

// Without palettes 1 to 3 the ordinary palettes stand in columns from the
// client's right edge, the first 39 pixels below its top, each 1 pixel
// below the one before; one that would pass the bottom starts a column left
// of the widest of the column before.
TEST_F(PalettePlacement, WithoutTheFixedPalettesColumnsStart39PixelsBelowTheTop)
{
    PaletteRecord* a = palette(6, 5, 300, 120, 150);
    PaletteRecord* b = palette(7, 5, 300, 180, 150);
    PaletteRecord* c = palette(8, 5, 300, 100, 150);
    arrange_standard_palettes(kClient);

    const int16_t y0 = int16_t(kClient.top + 39);
    const OktRect sa = structure(a), sb = structure(b), sc = structure(c);
    const int16_t wa = int16_t(sa.right - sa.left), wb = int16_t(sb.right - sb.left);
    const int16_t wc = int16_t(sc.right - sc.left), ha = int16_t(sa.bottom - sa.top);
    EXPECT_EQ(top_left(sa), (OktPoint{y0, int16_t(kClient.right - wa - 1)}));
    EXPECT_EQ(top_left(sb), (OktPoint{int16_t(y0 + ha + 1), int16_t(kClient.right - wb - 1)}));
    // The third passes the bottom (59 + 2 x 153 + 153 > 400): a new column.
    EXPECT_EQ(top_left(sc), (OktPoint{y0, int16_t(kClient.right + 1 - std::max(wa, wb) - wc - 1)}));
}

// With all three: Controls at the top-left, Brushes at the top-right, Tools
// and the ordinary palettes just below the Controls bar.
TEST_F(PalettePlacement, TheFixedPalettesStandAgainstTheClientArea)
{
    PaletteRecord* tools = palette(1, 300, 300, 60, 200);
    PaletteRecord* brushes = palette(2, 300, 300, 200, 80);
    PaletteRecord* controls = palette(3, 300, 300, 400, 36);
    PaletteRecord* ordinary = palette(6, 5, 5, 120, 100);
    arrange_standard_palettes(kClient);

    const OktRect bar = structure(controls);
    EXPECT_EQ(top_left(bar), top_left(kClient));
    const OktRect sb = structure(brushes);
    EXPECT_EQ(sb.right, kClient.right);
    EXPECT_EQ(sb.top, kClient.top);
    EXPECT_EQ(top_left(structure(tools)), (OktPoint{int16_t(bar.bottom + 1), kClient.left}));
    const OktRect so = structure(ordinary);
    EXPECT_EQ(top_left(so),
              (OktPoint{int16_t(bar.bottom + 1), int16_t(kClient.right - (so.right - so.left) - 1)}));
}

struct StrayCase {
    const char* name;
    OktRect content; // before
    OktPoint want;   // content top-left after
};
// One monitor of 640 x 400; windows of 200 x 151.
const StrayCase kStrayCases[] = {
    {"on_screen_stays", {100, 100, 251, 300}, {100, 100}},
    {"probe_just_inside_stays", {100, 607, 251, 807}, {100, 607}},
    {"probe_off_but_edges_inside_stays", {100, 608, 251, 808}, {100, 608}},
    {"right_of_the_monitor", {100, 700, 251, 900}, {100, 440}},
    {"left_of_the_monitor", {100, -300, 251, -100}, {100, 0}},
    {"below_the_monitor_half_height_up", {500, 100, 651, 300}, {325, 100}},
    {"above_the_monitor", {-200, 100, -49, 300}, {0, 100}},
    {"off_both_ways", {450, 650, 601, 850}, {325, 440}},
};

class StrayPalette : public PalettePlacement, public testing::WithParamInterface<StrayCase> {};

TEST_P(StrayPalette, IsMovedOntoTheFirstMonitorOnlyWhenItsCornerIsOnNone)
{
    const StrayCase& c = GetParam();
    OktRect monitors[1] = {{0, 0, 400, 640}};
    monitor_rects = monitors;
    monitor_count = 1;
    PaletteRecord* p = palette(6, c.content.left, c.content.top, int16_t(c.content.right - c.content.left),
                               int16_t(c.content.bottom - c.content.top));
    keep_palettes_on_screen();
    EXPECT_EQ(top_left(p->window->contentRect), c.want);

    // With no monitor known, nothing moves.
    monitor_count = 0;
    OktMoveWindow(p->window, c.content.left, c.content.top, false);
    keep_palettes_on_screen();
    EXPECT_EQ(top_left(p->window->contentRect), top_left(c.content));
}

INSTANTIATE_TEST_SUITE_P(Cases, StrayPalette, testing::ValuesIn(kStrayCases),
                         [](const testing::TestParamInfo<StrayCase>& row) {
                             return std::string(row.param.name);
                         });

// The refill keeps the count found at start-up and never writes past the
// array, whatever that count says; a monitor gone becomes empty.
TEST_F(PalettePlacement, ADisplayChangeRefillsTheMonitorsWithinTheirArray)
{
    constexpr OktRect kSentinel{1, 2, 3, 4};
    OktRect monitors[kMaxMonitors + 1] = {{0, 0, 10, 10}, {0, 10, 10, 20}, kSentinel};
    monitor_rects = monitors;
    monitor_count = 5;
    display_changed();
    EXPECT_EQ(monitors[kMaxMonitors], kSentinel);
    const OktRect screen = OktScreenBounds();
    EXPECT_EQ(monitors[0], screen);
    EXPECT_EQ(monitors[1], OktRect{});
    EXPECT_EQ(all_screens_rect, screen);
}

} // namespace
