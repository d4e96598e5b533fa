/*
 * Builds slider objects from stored bytes and drives them with typed text, arrow keys, mouse
 * clicks and changes of size, place and owner. Each slider joins a track control to an edit box
 * that shows its value, and the tests check that the two stay in step with the object's own
 * rectangles and value. Typed text is taken over only when the value is read while the box is
 * active, so the tests set focus and activation in that order before reading. Commands are caught
 * by a recorder, which shows how often one was sent and with what value. Tests that lend the
 * slider to another owner or link it into a state undo that before they end.
 */
#include "palettes/slider_object.h"

#include "palettes/floating_palette.h"

#include <gtest/gtest.h>

#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"
#include "platform/okt_theme.h"
#include "shell/dialog_slider.h"
#include "tests/palettes/slider_text_fixture.h"

namespace slider_text_test {
namespace {

// The defaults are a value of 0.5 in a range from 0 to 1, with 16 fraction bits. The step 0x28F is
// 655 / 65536, just under 0.01. Tests change single fields and leave the rest.
struct SliderFields {
    OktFixed value = 0x8000;
    OktFixed minimum = 0;
    OktFixed maximum = 0x10000;
    OktFixed step = 0x28F;
    int16_t kind = 3;
    uint8_t disabled = 0;
    const char* command = kCommand;
};

// Bounds {10, 60, 22, 200}: the control's frame is {11, 61, 21, 199}, 10
// high, so its track runs from 72 to 188, 116 pixels. The value box is
// {9, 210, 21, 248}.
constexpr OktRect kBounds{10, 60, 22, 200};
constexpr OktRect kDrawRect{9, 0, 23, 250};
// One pixel less at top and bottom than the box the built slider reports, because building it
// grows the box to rows 8 to 22.
constexpr OktRect kValueBox{9, 210, 21, 248};

StoredHeader slider_header(uint32_t flags = kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays)
{
    StoredHeader h;
    h.id = 7;
    h.type = kSliderObject;
    h.flags = flags;
    h.bounds = kBounds;
    h.draw_rect = kDrawRect;
    h.extra_hit_rect = kValueBox;
    h.name = "Size";
    return h;
}

// The payload with every kept field holding a value of its own, so that a
// field read or written out of place shows.
StoredBytes slider_payload(const SliderFields& f, uint8_t reserved = 0)
{
    // The value takes bytes 0 to 3, the disabled flag is byte 8 and the reserved byte is byte 9.
    // The numbers end at byte 30, and three strings of 64 bytes bring the total to 222.
    StoredBytes p;
    p.s32(f.value).s16(-1).u8(0x12).u8(0x34).u8(f.disabled).u8(reserved);
    p.s32(f.minimum).s32(f.maximum).s32(f.step);
    p.s16(-1).s16(9).s16(f.kind).s16(0x5678);
    p.counted("Label", 64).counted(f.command, 64).counted("", 64);
    return p;
}

class Slider : public PaletteWindowTest {
  protected:
    // Builds a slider on the fixture's palette. The default flags are those of slider_header; the
    // resizing test passes others so that the right edge follows.
    std::unique_ptr<slider_object>
    make(const SliderFields& f, uint32_t flags = kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays)
    {
        return build<slider_object>(joined(stored_header(slider_header(flags)), slider_payload(f)),
                                    &palette_);
    }
    // Puts a typed text into the value box as the user leaves it.
    static void type_into(slider_object& slider, const char* text)
    {
        // Focus, text and activation are all needed: text set in a box that is not active is shown
        // but not applied. A failed assertion here ends only this helper, and the calling test
        // goes on.
        set_focused_edit_text(&slider);
        OktEditRecord* record = slider.edit_record();
        ASSERT_NE(record, nullptr);
        OktTESetText(text, int32_t(std::strlen(text)), record);
        OktTEActivate(record);
    }
};

TEST_F(Slider, WritesItsPayloadBackFieldByField)
{
    const StoredBytes header = stored_header(slider_header());
    const StoredBytes payload = slider_payload(SliderFields{}, 0x77);
    const auto slider = build<slider_object>(joined(header, payload), &palette_);
    EXPECT_EQ(slider->PayloadSize(), 222u);
    const std::vector<uint8_t> out = written(*slider);
    ASSERT_EQ(out.size(), 76u + 222u);
    // The reserved byte 9 is written as 0.
    std::vector<uint8_t> want = payload.bytes;
    // The input holds 0x77 there, so a slider that copied the byte through would fail the
    // comparison.
    want[9] = 0;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 76, out.end()), want);
    // Only the first 20 header bytes are compared; building the slider changes its draw rectangle
    // and value box, which are stored in the header too.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20),
              std::vector<uint8_t>(header.bytes.begin(), header.bytes.begin() + 20));
}

TEST_F(Slider, DrawsTheValueBoxWhiteInTheEditFrame)
{
    const auto slider = make(SliderFields{});
    // With the window red beforehand, a pixel that is still red was not drawn. Column 249 is
    // inside the draw rectangle but right of the value box, so it must stay red.
    paint_red();
    EXPECT_TRUE(slider->Draw(nullptr, window_->portRect, kPassWindow));
    // The grown value box {8, 210, 22, 248}.
    EXPECT_EQ(screen_at(210, 8), uint32_t(kOktThemeShadow));
    EXPECT_EQ(screen_at(247, 21), uint32_t(kOktThemeShadow));
    EXPECT_EQ(screen_at(211, 9), window_test::kWhite);
    EXPECT_EQ(screen_at(249, 15), window_test::kRed);
    // The control's frame {11, 61, 21, 199} is drawn over the red too.
    EXPECT_FALSE(screen_holds(OktRect{12, 62, 20, 198}, window_test::kRed));
}

TEST_F(Slider, TheLabelShowsLeftOfTheTrackOnlyInsideWhatThePaletteShows)
{
    // The label box ends 5 pixels left of the frame (61): x below 56, over
    // the draw rect's rows 8 to 22.
    const OktRect label_area{8, 0, 22, 56};
    const auto slider = make(SliderFields{});
    paint_red();
    EXPECT_TRUE(slider->Draw(nullptr, window_->portRect, kPassWindow));
    EXPECT_TRUE(screen_holds(label_area, 0x000000)) << "the name in black";

    // A palette that shows only its first 20 pixels leaves the label undrawn.
    palette_.width = 20;
    // Painting again wipes the label left by the first draw, which would otherwise be found by the
    // second check.
    paint_red();
    EXPECT_TRUE(slider->Draw(nullptr, window_->portRect, kPassWindow));
    EXPECT_FALSE(screen_holds(label_area, 0x000000));
}

TEST_F(Slider, TheValueBoxGrowsAPixelUpAndDownAndTheDrawRectTakesItsHeight)
{
    const auto slider = make(SliderFields{});
    // The box grows from rows 9 to 21 to rows 8 to 22, and the draw rectangle takes over exactly
    // these rows although it was stored as 9 to 23. Their left and right edges stay as stored.
    EXPECT_EQ(slider->extra_hit_rect, (OktRect{8, 210, 22, 248}));
    EXPECT_EQ(slider->draw_rect, (OktRect{8, 0, 22, 250}));
    EXPECT_TRUE(slider->HasExtraHitArea());
    ASSERT_NE(slider->control(), nullptr);
    // The frame is the bounds drawn in by one pixel on each side. The track starts and ends 11
    // pixels inside it: 138 - 22 = 116.
    EXPECT_EQ(slider->control()->frame, (OktRect{11, 61, 21, 199}));
    EXPECT_EQ(slider->control()->length, 116);
}

struct TypedCase {
    const char* name;
    int16_t kind;
    const char* typed;
    OktFixed maximum;
    OktFixed want;
};

// Percent of kind 7 gives 0.5 x 65536 = 32768, while kind 10 adds one first, 1.5 x 65536 = 98304.
// The maximum is raised where the result would pass 1.0 and be cut off. 7.5 is held to the
// maximum, and text that gives no number leaves the starting value 0x8000.
const TypedCase kTypedCases[] = {
    // 90 x pi / 180 x 65536 + 0.5 = 102944.2.
    {"Kind1Degrees", 1, "90", 4 << 16, 102944},
    {"Kind7Percent", 7, "50", 1 << 16, 32768},
    {"Kind10PercentOverOne", 10, "50", 2 << 16, 98304},
    {"Kind3HeldToTheMaximum", 3, "7.5", 1 << 16, 1 << 16},
    // Not a number, and a logarithm of zero: the value stays.
    {"NotANumberKeepsTheValue", 3, "abc", 1 << 16, 0x8000},
    {"Kind8ZeroKeepsTheValue", 8, "0", 1 << 16, 0x8000},
};

class SliderTyped : public Slider, public testing::WithParamInterface<TypedCase> {};

TEST_P(SliderTyped, TheTypedTextIsAppliedWhenTheValueIsRead)
{
    const TypedCase& c = GetParam();
    SliderFields f;
    f.kind = c.kind;
    f.maximum = c.maximum;
    const auto slider = make(f);
    type_into(*slider, c.typed);
    // Reading the value is what applies the typed text, so this call has to come before the check
    // of Variable, which shows that the result was also stored.
    EXPECT_EQ(slider->GetFixedValue(), c.want);
    EXPECT_EQ(slider->Variable(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderTyped, testing::ValuesIn(kTypedCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Slider, TypedTextWaitsUntilTheValueBoxIsEdited)
{
    const auto slider = make(SliderFields{});
    // The record is never activated and the slider has no focus, so reading the value leaves the
    // text alone.
    OktTESetText("0.25", 4, slider->edit_record()); // not active: only shown
    EXPECT_EQ(slider->GetFixedValue(), 0x8000);
}

struct KeyCase {
    const char* name;
    OktFixed start;
    uint32_t message;
    OktFixed want;
};

// Near an end the step is cut short: 0xFF00 + 0x28F is 65935, above 65536, and 0x100 - 0x28F is
// -399, below 0. Both land exactly on the limit.
const KeyCase kKeyCases[] = {
    {"UpSteps", 0x8000, 0x7E1E, 0x8000 + 0x28F},
    {"DownSteps", 0x8000, 0x7D1F, 0x8000 - 0x28F},
    {"UpAtTheMaximumStays", 0x10000, 0x7E1E, 0x10000},
    {"UpNearTheMaximumStopsThere", 0xFF00, 0x7E1E, 0x10000},
    {"DownAtTheMinimumStays", 0, 0x7D1F, 0},
    {"DownNearTheMinimumStopsThere", 0x100, 0x7D1F, 0},
};

class SliderKeys : public Slider, public testing::WithParamInterface<KeyCase> {};

TEST_P(SliderKeys, ArrowsStepWithinTheRange)
{
    const KeyCase& c = GetParam();
    SliderFields f;
    f.value = c.start;
    const auto slider = make(f);
    set_focused_edit_text(slider.get());
    // The key counts as handled even at a limit where the value cannot change.
    EXPECT_TRUE(slider->HandleKey(key(c.message)));
    EXPECT_EQ(slider->Variable(), c.want);
    // The value box shows the new value, all of it selected.
    const OktEditRecord* record = slider->edit_record();
    EXPECT_GT(record->teLength, 0);
    EXPECT_EQ(record->selStart, 0);
    EXPECT_EQ(record->selEnd, record->teLength);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderKeys, testing::ValuesIn(kKeyCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Slider, KeysReachOnlyTheFocusedSlider)
{
    const auto slider = make(SliderFields{});
    // The same arrow key as in the cases above, but without focus: it is refused and the value
    // stays.
    EXPECT_FALSE(slider->HandleKey(key(0x7E1E)));
    EXPECT_EQ(slider->Variable(), 0x8000);
}

TEST_F(Slider, DraggingTheThumbSendsTheCommandOnceWithTheNewValue)
{
    const auto slider = make(SliderFields{});
    // The thumb is taken a few pixels inside its corner. The drag counts from where it was taken,
    // so that offset does not enter the result.
    const OktRect thumb = slider->control()->thumb;
    const int16_t x = int16_t(thumb.left + 3);
    const int16_t y = int16_t(thumb.top + 2);
    // From position 58 by 29 pixels: 87 of 116 is 0.75.
    EXPECT_TRUE(click(*slider, x, y,
                      {[&] { move_to(int16_t(x + 29), y); }, [&] { release_at(int16_t(x + 29), y); }}));
    // 0.75 x 65536 = 49152. One entry in the record means that moving the mouse sent nothing
    // before the release.
    EXPECT_EQ(sent(), (dispatch_recorder::Calls{std::string(kRoutine) + "(49152)"}));
    EXPECT_FALSE(slider->tracking());
    // Typing now goes to the value box, caret at the start.
    EXPECT_EQ(get_focused_edit_text(), slider.get());
    EXPECT_TRUE(slider->edit_record()->active);
    EXPECT_EQ(slider->edit_record()->selEnd, 0);
}

TEST_F(Slider, AClickInTheValueBoxFocusesItAndSendsNothing)
{
    const auto slider = make(SliderFields{});
    // The point 220, 15 lies in the value box, columns 210 to 248 and rows 8 to 22, to the right
    // of the track.
    EXPECT_TRUE(click(*slider, 220, 15, {[] { release_at(220, 15); }}));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(get_focused_edit_text(), slider.get());
    const OktEditRecord* record = slider->edit_record();
    EXPECT_TRUE(record->active);
    EXPECT_GT(record->teLength, 0) << "the value's text is put into the box";
}

TEST_F(Slider, WithoutADisplayKindAValueBoxClickIsATrackClick)
{
    SliderFields f;
    // With kind -1 the same point as in the test above is treated as part of the track, so a
    // command goes out.
    f.kind = -1;
    const auto slider = make(f);
    EXPECT_TRUE(click(*slider, 220, 15, {[] { release_at(220, 15); }}));
    ASSERT_EQ(sent().size(), 1u);
    // The name of the routine must start the call; the value it carries is left open.
    EXPECT_EQ(sent()[0].rfind(kRoutine, 0), 0u);
    EXPECT_EQ(slider->edit_record()->selEnd, 0) << "the caret at the start, nothing selected";
}

TEST_F(Slider, ADisabledSliderTakesNoClick)
{
    SliderFields f;
    f.disabled = 1;
    const auto slider = make(f);
    // The point is inside the control's frame, close to its middle, so it is the disabled flag
    // that turns the click away.
    EXPECT_FALSE(click(*slider, 129, 18, {[] { release_at(129, 18); }}));
    EXPECT_TRUE(sent().empty());
    // Enabling has to clear the flag in the object and in its control, since each keeps its own.
    slider->SetEnabled(true, false);
    EXPECT_EQ(slider->disabled, 0);
    EXPECT_EQ(slider->control()->disabled, 0);
}

TEST_F(Slider, GrowingWithTheRightEdgeStretchesTheTrackAndMovesTheValueBox)
{
    const auto slider = make(SliderFields{}, kObjClickable | kObjAnchorRightFollows | kObjAnchorLeftStays |
                                                 kObjAnchorTopStays);
    const OktRect view = slider->edit_record()->viewRect;
    // The right edge moves from 200 to 230 and the left stays, so the track gains the full 30
    // pixels. The value box keeps its width and slides from 210 to 240.
    slider->Resize(30, 0);
    EXPECT_EQ(slider->bounds, (OktRect{10, 60, 22, 230}));
    EXPECT_EQ(slider->extra_hit_rect, (OktRect{8, 240, 22, 278}));
    EXPECT_EQ(slider->edit_record()->viewRect.left, view.left + 30);
    EXPECT_EQ(slider->control()->length, 116 + 30);
}

TEST_F(Slider, ALaterRedrawInvalidatesTheDrawRectGrownAtTheTopRightAndBottom)
{
    const auto slider = make(SliderFields{});
    // The update region must be empty at the start, so that what is found later comes from Redraw.
    ASSERT_TRUE(OktEmptyRgn(window_->updateRgn));
    slider->Redraw(false);
    OktRect waiting{};
    OktGetRegionBounds(window_->updateRgn, &waiting);
    // The draw rectangle {8, 0, 22, 250} grown by one pixel at the top, right and bottom; the left
    // edge stays at 0.
    EXPECT_EQ(waiting, (OktRect{7, 0, 23, 251}));
    // Half of it drawn: the next redraw asks for the whole area again.
    OktSetPort(window_);
    const OktRect drawn{7, 0, 23, 125};
    // Validating works on the current port, which is why the window is set just before. It takes
    // the left half out of the update region.
    OktValidRect(&drawn);
    slider->Redraw(false);
    OktSetPort(nullptr);
    OktRegion want;
    const OktRect whole{7, 0, 23, 251};
    OktRectRgn(&want, &whole);
    // Compares whole regions, because bounds alone would not show a gap inside them.
    EXPECT_TRUE(OktEqualRgn(window_->updateRgn, &want));
}

TEST_F(Slider, ANewOwnerGivesTheControlAndTheValueBoxItsWindow)
{
    const auto slider = make(SliderFields{});
    EXPECT_EQ(slider->control()->window, window_);
    OktWindowRecord* other = open(OktRect{200, 100, 300, 500});
    PaletteRecord second;
    second.window = other;
    slider->SetOwner(&second);
    EXPECT_EQ(slider->control()->window, other);
    EXPECT_EQ(slider->edit_record()->inPort, other);
    // The record second goes out of scope before the slider does, so the slider is handed back
    // first.
    slider->SetOwner(&palette_);
}

TEST_F(Slider, MovingTakesTheControlAndTheValueBoxAlong)
{
    const auto slider = make(SliderFields{});
    const OktRect view = slider->edit_record()->viewRect;
    // 5 is across and 7 is down: the frame's top goes from 11 to 18 and its left from 61 to 66.
    slider->MoveRectsBy(5, 7);
    EXPECT_EQ(slider->control()->frame, (OktRect{18, 66, 28, 204}));
    EXPECT_EQ(slider->edit_record()->viewRect, (OktRect{int16_t(view.top + 7), int16_t(view.left + 5),
                                                        int16_t(view.bottom + 7), int16_t(view.right + 5)}));
}

// A palette hosted in another window: its size becomes the host's, every
// object of its states moves by the offset and draws into the host.
TEST_F(Slider, ASwitchingPanelMovesTheObjectsIntoItsHost)
{
    const auto slider = make(SliderFields{});
    PaletteStateRecord state;
    // The panel reaches the slider through these two lists, from the palette to its states and
    // from a state to its objects.
    palette_.states.insert_last(&state);
    state.objects.insert_last(slider.get());
    // 380 - 200 = 180 high and 420 - 100 = 320 wide, the sizes that the palette and its state must
    // take over.
    OktWindowRecord* host = open(OktRect{200, 100, 380, 420});
    set_switching_palette_panel(&palette_, host, OktPoint{7, 5}); // 7 down, 5 right
    EXPECT_EQ(palette_.window, host);
    EXPECT_EQ(palette_.width, 320);
    EXPECT_EQ(palette_.height, 180);
    EXPECT_EQ(state.width, 320);
    EXPECT_EQ(state.height, 180);
    EXPECT_EQ(slider->bounds, (OktRect{17, 65, 29, 205}));
    EXPECT_EQ(slider->control()->frame, (OktRect{18, 66, 28, 204}));
    EXPECT_EQ(slider->control()->window, host);
    EXPECT_EQ(slider->edit_record()->inPort, host);
    // The state is a local that is destroyed before the slider, and the palette outlives both, so
    // the links are undone here. The palette's window is put back before SetOwner, because the
    // slider's control and value box take their window from the owner.
    slider->unlink();
    state.unlink();
    palette_.window = window_;
    slider->SetOwner(&palette_);
}

} // namespace
} // namespace slider_text_test
