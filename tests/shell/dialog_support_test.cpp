// The modal-dialog key filter, events of modeless dialogs, list definitions,
// group boxes and the floating-point control word.
#include "shell/dialog_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_lists.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"

namespace dialog_support_test {
namespace {

constexpr int16_t kDialogId = 3110;
// The content is 200 rows high and 400 wide. The item rectangles that follow are local to it, so
// global points are found by adding 60 and 100.
constexpr OktRect kBounds{60, 100, 260, 500}; // global content
constexpr OktRect kOkRect{160, 300, 180, 380};
constexpr OktRect kEditRect{110, 23, 126, 180};
constexpr OktRect kGroupTitleRect{20, 20, 36, 200};

std::vector<OktResItem> support_resources()
{
    using dialog_test::ItemSpec;
    // The order sets the item numbers, counted from 1: OK is 1, Cancel 2, the edit field 3 and the
    // group title 4. The tests use these numbers directly.
    const std::vector<ItemSpec> items = {
        {kOktButtonItem, kOkRect, "OK"},
        {kOktButtonItem, {160, 200, 180, 280}, "Cancel"},
        {kOktEditTextItem, kEditRect, "12"},
        {kOktStaticTextItem | kOktItemDisable, kGroupTitleRect, "Group"},
    };
    return {
        dialog_test::resource("DLOG", kDialogId, dialog_test::dialog_template(kBounds, kDialogId, true)),
        dialog_test::resource("DITL", kDialogId, dialog_test::item_list(items)),
    };
}

// Builds a keyboard event with the key code in the second byte of the message and the character in
// the lowest. Key 0x1A with '7' gives 0x1A37.
OktEventRecord key_event(int16_t what, uint8_t keycode, uint8_t character, uint16_t modifiers = 0)
{
    OktEventRecord e;
    e.what = what;
    e.message = uint32_t(keycode) << 8 | character;
    e.modifiers = modifiers;
    return e;
}

class DialogSupport : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The dialog is opened anew for each test, so changes to its items or texts do not carry
        // over.
        dialog_ = OktGetNewDialog(kDialogId, nullptr, kOktDialogInFront);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override
    {
        // The dialog goes while the base fixture is still set up, and the resource file, a member,
        // outlives both.
        OktDisposeDialog(dialog_);
        WindowTest::TearDown();
    }

    // Reads the text as the dialog holds it now. The item's type and rectangle are not wanted, so
    // null is passed for them.
    std::string item_text(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog_, item, nullptr, &handle, nullptr);
        uint8_t text[256];
        OktGetDialogItemText(handle, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    dialog_test::ResourceFile file_{support_resources()};
    OktDialogRecord* dialog_ = nullptr;
};

// ---- The standard filter

struct FilterCase {
    const char* name;
    OktEventRecord event;
    bool handled;
    int16_t item;
};

// A freshly opened dialog answers with item 1 for Return and Enter and item 2 for Escape and
// Command-period. The last five rows pin what must pass through: a repeated Return counts as no
// press, so holding the key down cannot press the button again, and neither does letting it go.
const FilterCase kFilterCases[] = {
    {"return_presses_default", key_event(kOktKeyDown, kOktKeyReturn, kOktCharReturn), true, 1},
    {"enter_presses_default", key_event(kOktKeyDown, 0x4C, kOktCharEnter), true, 1},
    {"escape_cancels", key_event(kOktKeyDown, kOktKeyEscape, kOktCharEscape), true, 2},
    {"command_period_cancels", key_event(kOktKeyDown, 0x2F, '.', kOktCmdKey), true, 2},
    {"other_key_left_to_dialog", key_event(kOktKeyDown, kOktKeyA, 'a'), false, 0},
    {"auto_key_return_ignored", key_event(kOktAutoKey, kOktKeyReturn, kOktCharReturn), false, 0},
    {"key_up_return_ignored", key_event(kOktKeyUp, kOktKeyReturn, kOktCharReturn), false, 0},
    {"mouse_down_ignored", key_event(kOktMouseDown, 0, 0), false, 0},
    {"null_event_ignored", key_event(kOktNullEvent, 0, 0), false, 0},
};

class StandardFilter : public DialogSupport, public testing::WithParamInterface<FilterCase> {};

TEST_P(StandardFilter, TakesOnlyItsKeys)
{
    const FilterCase& c = GetParam();
    // The filter takes a pointer to an event it may change, so it gets a copy and the shared table
    // stays as it is.
    OktEventRecord event = c.event;
    // Starts at 0, which is no item, so an unhandled event must leave it untouched to pass.
    int16_t item = 0;
    EXPECT_EQ(standard_dialog_filter(dialog_, &event, &item), c.handled);
    EXPECT_EQ(item, c.item);
}

INSTANTIATE_TEST_SUITE_P(Events, StandardFilter, testing::ValuesIn(kFilterCases),
                         [](const testing::TestParamInfo<FilterCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(DialogSupport, FilterHonoursTheDialogsOwnItems)
{
    install_standard_dialog_filter();
    // Default and cancel are swapped against the usual 1 and 2, so a filter with fixed item
    // numbers would fail here.
    dialog_->aDefItem = 2;
    dialog_->cancelItem = 1;
    OktEventRecord enter = key_event(kOktKeyDown, 0x4C, kOktCharEnter);
    OktEventRecord escape = key_event(kOktKeyDown, kOktKeyEscape, kOktCharEscape);
    int16_t item = 0;
    EXPECT_TRUE(standard_dialog_filter(dialog_, &enter, &item));
    EXPECT_EQ(item, 2);
    EXPECT_TRUE(standard_dialog_filter(dialog_, &escape, &item));
    EXPECT_EQ(item, 1);
}

// ---- Modeless dialog events

TEST_F(DialogSupport, ClickReleasedInsideHitsTheButton)
{
    // The middle of the OK button in global coordinates: v is 60 + 160 + 10 = 230 and h is 100 +
    // 300 + 40 = 440.
    const OktPoint at{int16_t(kBounds.top + kOkRect.top + 10), int16_t(kBounds.left + kOkRect.left + 40)};
    // Only the release is queued; the press is built by hand below. dialog_select_event follows
    // the button until it comes up and finds the release waiting, inside the item.
    ASSERT_TRUE(OktHeadlessPostMouse(at.h, at.v, 1, false));
    OktEventRecord down;
    down.what = kOktMouseDown;
    down.where = at;
    int16_t item = 0;
    EXPECT_TRUE(dialog_select_event(&down, dialog_, &item));
    EXPECT_EQ(item, 1);
}

TEST_F(DialogSupport, KeysGoToTheActiveEditItem)
{
    // The dialog opens with its edit item active and all its text selected.
    const OktEventRecord seven = key_event(kOktKeyDown, 0x1A, '7');
    // An auto-key event, which must type just as a first key press does.
    const OktEventRecord five = key_event(kOktAutoKey, 0x17, '5');
    int16_t item = 0;
    EXPECT_TRUE(dialog_select_event(&seven, dialog_, &item));
    EXPECT_EQ(item, 3);
    // Reset so that the second call has to report the item itself.
    item = 0;
    EXPECT_TRUE(dialog_select_event(&five, dialog_, &item));
    EXPECT_EQ(item, 3);
    // The 7 replaces the selected "12" and the 5 is added after it.
    EXPECT_EQ(item_text(3), "75");
}

TEST_F(DialogSupport, EventsOfAnotherDialogHitNothingHere)
{
    // A second dialog from the same resource takes the front, and the key belongs to it.
    OktDialogRecord* front = OktGetNewDialog(kDialogId, nullptr, kOktDialogInFront);
    ASSERT_NE(front, nullptr);
    const OktEventRecord key = key_event(kOktKeyDown, 0x1A, '7');
    int16_t item = 0;
    EXPECT_FALSE(dialog_select_event(&key, dialog_, &item));
    EXPECT_EQ(item, 0);
    // The text must be unchanged as well, since a false answer alone would not show that the key
    // was kept out.
    EXPECT_EQ(item_text(3), "12");
    OktDisposeDialog(front);
}

// ---- List definitions

void draw_nothing(int16_t, bool, const OktRect*, OktCell, const uint8_t*, int16_t, OktList*) {}

TEST_F(DialogSupport, ListDefinitionIsTheProgramsCallback)
{
    constexpr int16_t kDefinition = 3111;
    const OktRect view{10, 10, 110, 110};
    const OktRect rows{0, 0, 4, 1};
    // The definition number has no callback yet. After registration the same call has to succeed,
    // so nothing but the callback makes the difference.
    EXPECT_EQ(OktLNew(&view, &rows, OktPoint{16, 0}, kDefinition, dialog_, false, false, false, false),
              nullptr)
        << "an unregistered definition makes no list";
    set_list_definition_proc(kDefinition, draw_nothing);
    OktList* list = OktLNew(&view, &rows, OktPoint{16, 0}, kDefinition, dialog_, false, false, false, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listDefProc, &draw_nothing);
    OktLDispose(list);
    // The registration outlasts the dialog, so it is taken back here, after the list that used it
    // is gone.
    set_list_definition_proc(kDefinition, nullptr);
}

// ---- Group boxes

constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kLight = 0xFFFFFF;

// Counts pure black, the colour of text here, over a half-open rectangle. The frame colours are
// not counted, so text can be looked for on top of an edge.
int count_black(const OktHeadlessPixels& pixels, const OktRect& r)
{
    int black = 0;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            black += pixels.at(h, v) == 0x000000 ? 1 : 0;
    return black;
}

TEST_F(DialogSupport, GroupBoxIsEtched)
{
    // The box runs from (60, 20) to (100, 200), v first. The shadow frame lies one row higher and
    // the light frame one column further right, so each edge is a dark line with a light one
    // beside it. With false no title may appear, which the count at the end confirms.
    draw_dialog_group_box(dialog_, OktPoint{60, 20}, OktPoint{100, 200}, 3, false);
    const OktHeadlessPixels pixels = OktHeadlessWindowPixels(dialog_);
    ASSERT_NE(pixels.pixels, nullptr);
    EXPECT_EQ(pixels.at(100, 59), kShadow); // top edge of (59, 20, 99, 200)
    EXPECT_EQ(pixels.at(100, 60), kLight);  // top edge of (60, 21, 100, 201)
    EXPECT_EQ(pixels.at(20, 80), kShadow);
    EXPECT_EQ(pixels.at(21, 80), kLight);
    EXPECT_EQ(pixels.at(199, 80), kShadow);
    EXPECT_EQ(pixels.at(200, 80), kLight);
    EXPECT_EQ(pixels.at(100, 98), kShadow);
    EXPECT_EQ(pixels.at(100, 99), kLight);
    EXPECT_EQ(count_black(pixels, {40, 20, 100, 201}), 0);
}

// The text may hold at most 255 characters, since its length goes into one byte ahead of it in a
// 256-byte buffer.
void set_item_text(OktDialogRecord* dialog, int16_t item, const std::string& text)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    uint8_t counted[256];
    counted[0] = uint8_t(text.size());
    std::memcpy(counted + 1, text.data(), text.size());
    OktSetDialogItemText(handle, counted);
}

TEST_F(DialogSupport, GroupBoxTitleStraddlesItsTopEdgeAndReplacesALongerOne)
{
    // Item 3 + 1 is the title. A caption too long for the box ends inside it.
    set_item_text(dialog_, 4, std::string(60, 'W'));
    // The call names item 3 and the title is taken from the one after it, item 4.
    draw_dialog_group_box(dialog_, OktPoint{60, 20}, OktPoint{100, 200}, 3, true);
    OktHeadlessPixels pixels = OktHeadlessWindowPixels(dialog_);
    ASSERT_NE(pixels.pixels, nullptr);
    // Columns from 192 on must be free of text, so a caption that is too long ends 8 pixels before
    // the right edge at 200.
    EXPECT_EQ(count_black(pixels, {40, 192, 100, 260}), 0) << "the long caption stays in the box";

    set_item_text(dialog_, 4, "Group");
    draw_dialog_group_box(dialog_, OktPoint{60, 20}, OktPoint{100, 200}, 3, true);
    pixels = OktHeadlessWindowPixels(dialog_);
    OktFontInfo font{};
    OktGetFontInfo(&font);
    // The octal escape takes three digits at most and here is the length byte, 5, as
    // OktStringWidth expects a counted string.
    static const uint8_t kTitle[] = "\005Group";
    const int16_t width = OktStringWidth(kTitle);
    // Its middle on the top edge, 8 pixels in, the frame broken 2 pixels either side.
    const int16_t baseline = int16_t(60 + (font.ascent - font.descent) / 2);
    // Taken from the font's own measures, so the test holds for other fonts. With an ascent of 12
    // and a descent of 3 the baseline is 60 + 4 = 64 and the title covers rows 52 to 66, centred
    // on the edge at row 59.
    const OktRect title{int16_t(baseline - font.ascent), 28, int16_t(baseline + font.descent),
                        int16_t(28 + width)};
    EXPECT_GT(count_black(pixels, title), 10) << "the title on the top edge";
    EXPECT_EQ(count_black(pixels, {40, 20, 100, 27}), 0) << "nothing left of the title";
    // Drawn without clearing the window first, so the box itself has to erase what the
    // 60-character caption left behind.
    EXPECT_EQ(count_black(pixels, {40, int16_t(28 + width + 1), 100, 201}), 0)
        << "nothing right of the title: the longer caption is gone";
    // The title starts at column 28 and the break at 26, so column 25 still shows the line and
    // column 27 does not.
    EXPECT_EQ(pixels.at(25, 59), kShadow) << "the top edge left of the break";
    EXPECT_NE(pixels.at(27, 59), kShadow) << "broken behind the title";
    EXPECT_EQ(pixels.at(28 + width + 3, 59), kShadow) << "the top edge right of the break";
    EXPECT_EQ(pixels.at(20, 80), kShadow) << "the left edge is whole";
    EXPECT_EQ(pixels.at(21, 80), kLight);
}

TEST_F(DialogSupport, GroupBoxLeavesTheItemsInsideIt)
{
    // The edit field (item 3, its frame 3 pixels outside it) inside a box.
    OktDrawDialog(dialog_);
    // The field with its frame covers rows 107 to 128 and columns 20 to 182, well inside the box
    // drawn below from (90, 10) to (140, 250).
    const OktRect field{int16_t(kEditRect.top - 3), int16_t(kEditRect.left - 3),
                        int16_t(kEditRect.bottom + 3), int16_t(kEditRect.right + 3)};
    const auto field_pixels = [&] {
        const OktHeadlessPixels pixels = OktHeadlessWindowPixels(dialog_);
        std::vector<uint32_t> out;
        for (int v = field.top; v < field.bottom; ++v)
            for (int h = field.left; h < field.right; ++h)
                out.push_back(pixels.at(h, v));
        return out;
    };
    const std::vector<uint32_t> before = field_pixels();
    // Without this an empty field would compare equal to itself and prove nothing.
    ASSERT_GT(std::count(before.begin(), before.end(), 0x000000u), 0) << "the field shows its text";
    draw_dialog_group_box(dialog_, OktPoint{90, 10}, OktPoint{140, 250}, 3, true);
    // Drawing the box may touch its edges and title but must not fill its inside, which would wipe
    // out items already drawn.
    EXPECT_EQ(field_pixels(), before);
}

// ---- Floating point

TEST(FloatingPointControlWord, IsReadAndLoaded)
{
    const uint16_t saved = fpu_get_control_word();
    // Bits 10 and 11 of the x87 control word select the rounding, and both set means toward zero.
    const uint16_t toward_zero = uint16_t(saved | 0x0C00);
    fpu_set_control_word(toward_zero);
    EXPECT_EQ(fpu_get_control_word(), toward_zero);
    // Bits 8 and 9 select the precision, and both clear means single. The mask leaves the rest as
    // saved, so rounding returns to its old mode in the same step.
    const uint16_t single_precision = uint16_t((saved & ~0x0300) | 0x0000);
    fpu_set_control_word(single_precision);
    EXPECT_EQ(fpu_get_control_word(), single_precision);
    // The control word affects later x87 arithmetic on this thread, so the value found at the
    // start has to be put back.
    fpu_set_control_word(saved);
    EXPECT_EQ(fpu_get_control_word(), saved);
}

} // namespace
} // namespace dialog_support_test
