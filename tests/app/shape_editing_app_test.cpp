// Editing shapes through a person's hands, on a new document at 100 %, each
// check worked out from the pointer's path and the keys alone. Shape
// Selection clicks, Shift-clicks and marquees the corners of a rectangle
// shape: the chosen corners show the selected-point mark (red) and the
// others do not; a drag and the arrow keys move the chosen corners, and the
// black fill follows to the box they predict. The shape attributes dialog,
// opened by a double click on the shape's Layers row, turns the fill red and
// the stroke on and blue through the colour picker's typed channels; Cancel
// after a change leaves the screen as it was. Preferences > Shapes… shows
// its page and keeps what OK takes, not what Cancel drops. A pen-drawn shape
// is saved and opens again as it was drawn. Undo and Redo follow each
// change (the arrow keys' nudges ride on the step before them).
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "tests/app/shape_dialog_fixture.h"

namespace layers_list_app::shape_editing {

constexpr uint32_t kPaper = 0xC08040, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

struct Spot {
    int x, y;
};
// A frame pixel's colour as it was read.
using Reader = std::function<uint32_t(int, int)>;
// A box of canvas pixels: left and top inside, right and bottom one past.
struct Box {
    int left, top, right, bottom;
};

class ShapeEditingApp : public ShapeDialogProgram {
  protected:
    int at_x(int x) const { return canvas_->left + x; }
    int at_y(int y) const { return canvas_->top + y; }

    void hold(KeySym symbol, bool down)
    {
        XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // A press at canvas point `from` after the pointer rested there, moved
    // in steps to `to` and released there (a click when they are equal),
    // Shift held throughout when `shift`.
    void press(Spot from, Spot to, bool shift = false)
    {
        move_to(frame_, at_x(from.x), at_y(from.y));
        wait_idle(frame_);
        if (shift)
            hold(XK_Shift_L, true);
        button(true);
        for (int i = 1; i <= 8 && (to.x != from.x || to.y != from.y); ++i) {
            move_to(frame_, at_x(from.x + (to.x - from.x) * i / 8), at_y(from.y + (to.y - from.y) * i / 8));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        button(false);
        if (shift)
            hold(XK_Shift_L, false);
        wait_idle(frame_);
        pause_between_clicks();
    }
    void click_at(Spot s, bool shift = false) { press(s, s, shift); }
    void arrow(KeySym symbol, int times)
    {
        for (int i = 0; i < times; ++i)
            key(frame_, symbol);
        wait_idle(frame_);
    }
    void undo() { command_key(frame_, XK_z); }
    void redo() { command_key(frame_, XK_y); }

    // The frame as it stands, the pointer parked off the canvas.
    Reader parked()
    {
        move_to(frame_, 2, 2);
        return seen();
    }
    // Box `b` filled with `colour`, looked at `inset` pixels in from its
    // edges (the outline and the point marks may lie on them), and the
    // paper 3 pixels out of each side (every third pixel along it).
    bool box_shows(Box b, uint32_t colour, int inset = 3)
    {
        return wait_until(
            [&] {
                const Reader at = parked();
                const auto is = [&](int x, int y, uint32_t want) { return at(at_x(x), at_y(y)) == want; };
                for (int y = b.top + inset; y < b.bottom - inset; ++y)
                    for (int x = b.left + inset; x < b.right - inset; ++x)
                        if (!is(x, y, colour))
                            return false;
                for (int x = b.left + inset; x < b.right - inset; x += 3)
                    if ((b.top >= 3 && !is(x, b.top - 3, kPaper)) || !is(x, b.bottom + 2, kPaper))
                        return false;
                for (int y = b.top + inset; y < b.bottom - inset; y += 3)
                    if (!is(b.left - 3, y, kPaper) || !is(b.right + 2, y, kPaper))
                        return false;
                return true;
            },
            10);
    }
    // A red pixel within 3 pixels of frame pixel (x, y): a selected point's mark.
    static bool red_near(const Reader& at, int x, int y)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (at(x + dx, y + dy) == kRed)
                    return true;
        return false;
    }
    // The corners of `b` marked selected exactly where `selected` says
    // (top-left, top-right, bottom-right, bottom-left).
    bool marks_show(Box b, std::array<bool, 4> selected)
    {
        const Spot corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        return wait_until(
            [&] {
                const Reader at = parked();
                for (int i = 0; i < 4; ++i)
                    if (red_near(at, at_x(corners[i].x), at_y(corners[i].y)) != selected[size_t(i)])
                        return false;
                return true;
            },
            10);
    }
    // The Rectangle tool's drag from (left, top) to (right - 1, bottom - 1):
    // black over the box, a row for it in the list.
    bool rectangle(Box b)
    {
        key(frame_, XK_i);
        wait_idle(frame_);
        press({b.left, b.top}, {b.right - 1, b.bottom - 1});
        return wait_until([&] { return !row_empty(1); }, 10) && box_shows(b, kBlack, 0);
    }
    bool row_empty(int row)
    {
        const Rect r = row_rect(row);
        const Rect inner{r.left + 1, r.top + 2, r.width - 2, r.height - 4};
        return count(inner, [](unsigned long v) { return v == 0xFFFFFF; }) ==
               size_t(inner.width * inner.height);
    }
};

TEST_F(ShapeEditingApp, ShapeSelectionClicksShiftClicksMarqueesDragsAndNudgesPoints)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    const Box drawn{20, 30, 121, 81};
    ASSERT_TRUE(rectangle(drawn)) << "the rectangle is not where it was dragged";

    // A click on the top-left corner chooses it alone; Shift adds the top-right.
    key(frame_, XK_h);
    wait_idle(frame_);
    click_at({drawn.left, drawn.top});
    EXPECT_TRUE(marks_show(drawn, {true, false, false, false})) << "the click did not choose the corner";
    click_at({drawn.right, drawn.top}, true);
    EXPECT_TRUE(marks_show(drawn, {true, true, false, false})) << "Shift-click did not add the corner";

    // The top-right corner pulled 20 up takes the top-left along: the top
    // side rises to y 10.
    press({drawn.right, drawn.top}, {drawn.right, drawn.top - 20});
    const Box raised{20, 10, 121, 81};
    EXPECT_TRUE(box_shows(raised, kBlack)) << "the chosen corners did not move up together";
    EXPECT_TRUE(marks_show(raised, {true, true, false, false})) << "the marks did not follow the corners";
    undo();
    EXPECT_TRUE(box_shows(drawn, kBlack)) << "Undo did not put the top side back";
    redo();
    EXPECT_TRUE(box_shows(raised, kBlack)) << "Redo did not raise the top side again";

    // Four Up arrows: the chosen corners go up one picture pixel each.
    arrow(XK_Up, 4);
    const Box nudged{20, 6, 121, 81};
    EXPECT_TRUE(box_shows(nudged, kBlack)) << "the arrows did not nudge the top side";
    EXPECT_TRUE(marks_show(nudged, {true, true, false, false}));

    // A marquee from beyond the bottom-right to above the top-left chooses
    // all four corners; the bottom-left pulled by (30, 20) moves them all,
    // and three Right arrows three pixels further.
    press({150, 100}, {10, 2});
    EXPECT_TRUE(marks_show(nudged, {true, true, true, true})) << "the marquee did not choose all the corners";
    press({nudged.left, nudged.bottom}, {nudged.left + 30, nudged.bottom + 20});
    const Box moved{50, 26, 151, 101};
    EXPECT_TRUE(box_shows(moved, kBlack)) << "the drag did not move the whole rectangle";
    EXPECT_TRUE(box_shows({20, 6, 45, 22}, kPaper, 0)) << "the old place kept black";
    arrow(XK_Right, 3);
    const Box right{53, 26, 154, 101};
    EXPECT_TRUE(box_shows(right, kBlack)) << "the arrows did not nudge the rectangle";
    EXPECT_TRUE(marks_show(right, {true, true, true, true}));

    // The arrows open no step of their own: each Undo takes back a drag
    // with the nudges made after it, and Redo brings both again.
    undo();
    EXPECT_TRUE(box_shows(nudged, kBlack)) << "Undo did not take the drag and its nudges back";
    undo();
    EXPECT_TRUE(box_shows(drawn, kBlack)) << "Undo did not take the raise and its nudges back";
    redo();
    EXPECT_TRUE(box_shows(nudged, kBlack)) << "Redo did not raise and nudge the top side again";
    redo();
    EXPECT_TRUE(box_shows(right, kBlack)) << "Redo did not move and nudge the rectangle again";
}

// The shape attributes dialog (305) on the rectangle's row: its swatches
// double-clicked open the colour picker, where the typed channels make the
// fill red and the stroke blue; with the stroke switched on OK keeps both
// (the stroke astride the outline), Undo gives the black unstroked rectangle
// back and Redo the red one. Opened again, the fill switched off shows the
// paper at once, and Cancel gives the red back, leaving no step of its own.
class ShapeAttributesEditing : public ShapeEditingApp {
  protected:
    static constexpr int kDialogWidth = kAttributesWidth, kDialogHeight = kAttributesHeight;
    static constexpr int kPickerWidth = 420, kPickerHeight = 240;

    std::optional<OktPoint> open_by_row()
    {
        const std::optional<OktPoint> at = open_attributes_by_row();
        if (at)
            wait_idle(frame_);
        return at;
    }
    // The swatch double-clicked, and the colour picker it opens answered
    // with the typed red, green and blue; false when no picker showed.
    bool pick_colour(OktPoint at, OktRect swatch, std::array<const char*, 3> channels)
    {
        click_item(at, swatch, 2);
        if (!wait_until([&] { return dialog_of(kPickerWidth, kPickerHeight).has_value(); }, 10))
            return false;
        wait_idle(frame_);
        for (size_t i = 0; i < channels.size(); ++i) {
            if (i > 0)
                key(frame_, XK_Tab);
            type_text(frame_, channels[i]);
        }
        key(frame_, XK_Return);
        return wait_until([&] { return !dialog_of(kPickerWidth, kPickerHeight); }, 10);
    }
    // A stroke of width 2 to 5 centred on the outline of box `b`: the two
    // pixels astride each side (their corners aside) are `colour`.
    bool band_shows(Box b, uint32_t colour)
    {
        return wait_until(
            [&] {
                const Reader at = parked();
                const auto is = [&](int x, int y) { return at(at_x(x), at_y(y)) == colour; };
                for (int x = b.left + 3; x < b.right - 3; ++x)
                    if (!is(x, b.top - 1) || !is(x, b.top) || !is(x, b.bottom - 1) || !is(x, b.bottom))
                        return false;
                for (int y = b.top + 3; y < b.bottom - 3; ++y)
                    if (!is(b.left - 1, y) || !is(b.left, y) || !is(b.right - 1, y) || !is(b.right, y))
                        return false;
                return true;
            },
            10);
    }
    // Item rectangle {top, left, bottom, right} of the dialog, clicked in its middle.
    void click_item(OktPoint at, OktRect item, int times = 1)
    {
        click(frame_, at.h + (item.left + item.right) / 2, at.v + (item.top + item.bottom) / 2, times);
        wait_idle(frame_);
    }
};

constexpr OktRect kOk{320, 360, 340, 440}, kCancel{320, 268, 340, 348};
constexpr OktRect kFillSwatch{162, 110, 184, 170}, kFillSwitch{163, 20, 183, 100};
constexpr OktRect kStrokeSwatch{12, 110, 34, 170}, kStrokeSwitch{13, 20, 33, 100};

TEST_F(ShapeAttributesEditing, ARedFillAndBlueStrokeAreKeptByOkAndCancelChangesNothing)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    const Box drawn{40, 40, 141, 101};
    ASSERT_TRUE(rectangle(drawn));

    // The fill red, the stroke switched on and blue (at the width the
    // dialog starts with, 3.0): OK keeps both.
    std::optional<OktPoint> at = open_by_row();
    ASSERT_TRUE(at) << "no shape attributes dialog";
    ASSERT_TRUE(pick_colour(*at, kFillSwatch, {"255", "0", "0"}))
        << "the fill swatch did not open the picker";
    ASSERT_TRUE(pick_colour(*at, kStrokeSwatch, {"0", "0", "255"}))
        << "the stroke swatch did not open the picker";
    click_item(*at, kStrokeSwitch);
    click_item(*at, kOk);
    ASSERT_TRUE(wait_until([&] { return !dialog_of(kDialogWidth, kDialogHeight); }, 10));
    EXPECT_TRUE(box_shows(drawn, kRed)) << "OK did not keep the red fill";
    EXPECT_TRUE(band_shows(drawn, kBlue)) << "OK did not keep the blue stroke";
    undo();
    EXPECT_TRUE(box_shows(drawn, kBlack, 0)) << "Undo did not give the black fill without a stroke back";
    redo();
    EXPECT_TRUE(box_shows(drawn, kRed)) << "Redo did not make the fill red again";
    EXPECT_TRUE(band_shows(drawn, kBlue)) << "Redo did not stroke it again";

    // A change then Cancel: the fill switched off shows the paper at once,
    // and Cancel brings the red back.
    at = open_by_row();
    ASSERT_TRUE(at);
    click_item(*at, kFillSwitch);
    EXPECT_TRUE(box_shows(drawn, kPaper)) << "the fill switch did not take the fill off";
    click_item(*at, kCancel);
    ASSERT_TRUE(wait_until([&] { return !dialog_of(kDialogWidth, kDialogHeight); }, 10));
    EXPECT_TRUE(box_shows(drawn, kRed)) << "Cancel did not bring the red fill back";
    EXPECT_TRUE(band_shows(drawn, kBlue)) << "Cancel lost the stroke";
    undo();
    EXPECT_TRUE(box_shows(drawn, kBlack, 0)) << "Cancel left a step of its own for Undo";
}

// A shape drawn with the pen (four corners and the first again) is saved,
// closed and opened again: the same filled shape shows where it was drawn.
TEST_F(ShapeEditingApp, APenDrawnShapeIsSavedAndOpensAgainAsDrawn)
{
    const std::string log = home_.path() + "/program.log";
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(log);
    key(frame_, XK_p);
    wait_idle(frame_);
    for (Spot s : {Spot{40, 40}, Spot{160, 40}, Spot{160, 120}, Spot{40, 120}, Spot{41, 41}})
        click_at(s);
    const Box drawn{40, 40, 160, 120};
    ASSERT_TRUE(box_shows(drawn, kBlack)) << "the pen's shape is not filled where its corners are";

    const std::vector<unsigned long> before = frame_pixels(frame_);
    command_key(frame_, XK_s);
    ASSERT_TRUE(wait_for_change(frame_, before, 20)) << "no Save dialog";
    key(frame_, XK_Return);
    const std::string saved = home_.path() + "/Untitled-1.rif";
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(saved); }, 20))
        << program_test::read_text(log);
    command_key(frame_, XK_w);
    ASSERT_TRUE(wait_until([&] { return row_empty(0); }, 20)) << "the document stayed open";
    ASSERT_TRUE(wait_until([&] { return !find_paper().has_value(); }, 10));

    ASSERT_EQ(wait_exit(start({saved}, home_.path(), home_.path() + "/second.log"), 10), 0)
        << program_test::read_text(home_.path() + "/second.log");
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 20)) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return (canvas_ = find_paper()).has_value(); }, 10));
    EXPECT_TRUE(box_shows(drawn, kBlack)) << "the reopened shape is not where it was drawn";
}

// Preferences > Shapes… shows its page (every text where its resource puts
// it); "Large point marks" switched and OK is kept (the switch shows so when
// the page opens again), switched back and Cancel is not.
class ShapePreferencesApp : public dialog_screen::DialogScreenTest {
  protected:
    static constexpr int16_t kShapesPage = 309;
    static constexpr size_t kFileMenu = 1;
    static constexpr int kPreferencesItem = 20, kShapesItem = 5;
    static constexpr OktRect kLargeMarks{290, 28, 310, 400};
    inline static const std::set<int> kFileSeparators{6, 11, 16, 19, 23};

    std::optional<OktPoint> open_page()
    {
        if (!choose_submenu_item(kFileMenu, kPreferencesItem, kFileSeparators, kShapesItem))
            return std::nullopt;
        return wait_for_dialog(dialog(false, kShapesPage));
    }
    bool gone()
    {
        return wait_until([&] { return !find_dialog(shot(), dialog(false, kShapesPage)); }, 5);
    }
    // The switch's box and the start of its title, as they show.
    std::vector<uint32_t> switch_shown(OktPoint at)
    {
        wait_idle(frame_);
        const dialog_screen::Shot s = shot();
        std::vector<uint32_t> out;
        for (int v = kLargeMarks.top; v < kLargeMarks.bottom; ++v)
            for (int h = kLargeMarks.left; h < kLargeMarks.left + 20; ++h)
                out.push_back(s.at(at.h + h, at.v + v));
        return out;
    }
    void click_switch(OktPoint at)
    {
        click(frame_, at.h + kLargeMarks.left + 6, at.v + (kLargeMarks.top + kLargeMarks.bottom) / 2);
        wait_idle(frame_);
    }
};

TEST_F(ShapePreferencesApp, TheShapesPageShowsAndKeepsWhatOkTakes)
{
    start_program();
    std::optional<OktPoint> at = open_page();
    ASSERT_TRUE(at) << "Shapes… never showed its page";
    expect_none(program_faults(dialog(false, kShapesPage), *at));
    const std::vector<uint32_t> off = switch_shown(*at);
    click_switch(*at);
    const std::vector<uint32_t> on = switch_shown(*at);
    ASSERT_NE(on, off) << "the switch did not change";
    key(frame_, XK_Return);
    ASSERT_TRUE(gone()) << "OK did not close the page";

    at = open_page();
    ASSERT_TRUE(at);
    EXPECT_EQ(switch_shown(*at), on) << "OK did not keep the switch";
    click_switch(*at);
    EXPECT_EQ(switch_shown(*at), off);
    key(frame_, XK_Escape);
    ASSERT_TRUE(gone()) << "Cancel did not close the page";

    at = open_page();
    ASSERT_TRUE(at);
    EXPECT_EQ(switch_shown(*at), on) << "Cancel kept the switch it was given";
    key(frame_, XK_Escape);
    EXPECT_TRUE(gone());
}

} // namespace layers_list_app::shape_editing
