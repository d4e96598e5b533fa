/*
 * Opens dialogs from resources built in memory and drives a CDialogHandler subclass through them
 * with headless mouse and key events. The Binder fixture resets the headless menus and controls,
 * then opens the resources, and closes them before the window fixture goes. A Script holds steps
 * that run while RunModal loops; when the steps run out the dialog is cancelled, so a test needs
 * no closing click. TestBinder answers value requests from a map and logs hits, notes and clicks,
 * which the tests compare with bindings, item rectangles and pixels.
 */
#include "shell/dialog_binder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/menu_state.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/menu_test_support.h"
#include "tests/platform/window_test_support.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace dialog_binder_test {
namespace {

using dialog_test::Bytes;
using dialog_test::ItemSpec;
using dialog_test::resource;
using dialog_test::ResourceFile;
using window_test::Script;

// The dialog most tests open (global content 100..540 x 40..300).
constexpr OktRect kBounds{40, 100, 300, 540};
// Dialog, menu and picture share the number 700 without clashing, because a resource is found by
// its type together with its id.
constexpr int16_t kDialog = 700;
constexpr int16_t kTabDialog = 701;
constexpr int16_t kMenu = 700;
constexpr int16_t kPicture = 700;

// Item numbers are the 1-based positions in the item list built by resources(), so the two must
// change together. Items 1 and 2 are OK and Cancel, and 14 is the "Options" caption that the group
// box picks up.
enum : int16_t {
    kEdit = 3,
    kSlider = 4,
    kSliderText = 5,
    kPictA = 6,
    kPictB = 7,
    kRadioA = 8,
    kRadioB = 9,
    kPopup = 10,
    kPopupLabel = 11,
    kSquarePopup = 12,
    kGroup = 13,
    kNativePopup = 15,
};

// These rectangles are local to the dialog and run top, left, bottom, right: the slider is 200
// wide and 20 high. The item list and the expected results share them.
constexpr OktRect kSliderRect{50, 60, 70, 260};
constexpr OktRect kPopupRect{80, 200, 100, 320};
constexpr OktRect kSquareRect{105, 200, 119, 220};
constexpr OktRect kGroupRect{180, 200, 210, 420};
constexpr OktRect kPictARect{80, 20, 120, 60};

// Builds the menu bytes in order: id, four zero words, enable flags, title, then each item's
// counted text followed by four zero bytes.
Bytes menu_resource(int16_t id, const std::vector<std::string>& items)
{
    Bytes b;
    dialog_test::put16(b, id);
    for (int i = 0; i < 4; ++i)
        dialog_test::put16(b, 0);
    dialog_test::put32(b, -1); // everything enabled
    dialog_test::put_counted(b, "Size");
    for (const std::string& item : items) {
        dialog_test::put_counted(b, item);
        for (int i = 0; i < 4; ++i)
            b.push_back(0);
    }
    // An empty counted string ends the item list; without it a reader would run on past the last
    // item.
    b.push_back(0);
    return b;
}

// The native pop-up list in machine order: a count that claims far more
// entries than the resource holds, then one entry naming item 15 native.
Bytes native_popup_list()
{
    Bytes b(4, 0);
    const int16_t count = 500;
    // The count goes into bytes 2 and 3 in the machine's own order. It says 500 while a single
    // four-byte entry follows, so a reader that trusts the count would leave the 8-byte resource.
    std::memcpy(b.data() + 2, &count, sizeof count);
    b.insert(b.end(), {uint8_t(kNativePopup), 0, 0, 1});
    return b;
}

std::vector<OktResItem> resources()
{
    // The order of the rows gives the items their numbers: the third row is kEdit, the fifteenth
    // kNativePopup. Inserting a row anywhere but at the end shifts the enum's values.
    const std::vector<ItemSpec> items = {
        {kOktButtonItem, {220, 340, 240, 420}, "OK"},
        {kOktButtonItem, {220, 240, 240, 320}, "Cancel"},
        {kOktEditTextItem, {20, 20, 36, 120}, "abc"},
        {kOktUserItem, kSliderRect, ""},
        {kOktEditTextItem, {50, 300, 66, 360}, ""},
        {kOktUserItem, kPictARect, ""},
        {kOktUserItem, {80, 70, 120, 110}, ""},
        {kOktRadioButtonItem, {130, 20, 148, 150}, "A"},
        {kOktRadioButtonItem, {150, 20, 168, 150}, "B"},
        {kOktUserItem, kPopupRect, ""},
        {kOktStaticTextItem, {80, 130, 100, 195}, "Size:"},
        {kOktUserItem, kSquareRect, ""},
        {kOktUserItem, kGroupRect, ""},
        {kOktStaticTextItem, {170, 210, 180, 300}, "Options"},
        {kOktControlItem, {130, 200, 150, 320}, "", 700},
    };
    // Tab pages: strips at 30, 100 and 170, each page an edit text below its
    // strip, and the labels out of the way at the bottom.
    const std::vector<ItemSpec> tab_items = {
        {kOktButtonItem, {260, 340, 280, 420}, "OK"},
        {kOktButtonItem, {260, 240, 280, 320}, "Cancel"},
        {kOktEditTextItem, {60, 20, 76, 120}, "one"},
        {kOktUserItem, {30, 10, 50, 310}, ""},
        {kOktStaticTextItem, {230, 10, 245, 60}, "Brush"},
        {kOktEditTextItem, {130, 20, 146, 120}, "two"},
        {kOktUserItem, {100, 10, 120, 310}, ""},
        {kOktStaticTextItem, {230, 70, 245, 120}, "Paper"},
        {kOktEditTextItem, {200, 20, 216, 120}, "three"},
        {kOktUserItem, {170, 10, 190, 310}, ""},
        {kOktStaticTextItem, {230, 130, 245, 200}, "Canvas"},
    };
    std::vector<OktResItem> out = {
        resource("DLOG", kDialog, dialog_test::dialog_template(kBounds, kDialog, true, "Binder")),
        resource("DITL", kDialog, dialog_test::item_list(items)),
        resource("DLOG", kTabDialog, dialog_test::dialog_template(kBounds, kTabDialog, true, "Tabs")),
        resource("DITL", kTabDialog, dialog_test::item_list(tab_items)),
        resource("MENU", kMenu, menu_resource(kMenu, {"Small", "Medium", "Large"})),
        resource("PICT", kPicture, dialog_test::square_picture({0, 0, 20, 20}, {2, 2, 18, 18})),
        resource("OKTD", kDialog, native_popup_list()),
        resource("CNTL", 700,
                 dialog_test::control_template({0, 0, 20, 120}, 1, kMenu, 0, kOktPopupMenuProc, "")),
    };
    // Tab pictures: edges 4 (selected left), 5 (selected right), 3 and 3
    // (the others), middles 1 wide, all 20 high.
    const int16_t widths[7] = {4, 1, 5, 3, 1, 3, 1};
    // Picture 801 gets widths[0], 802 gets widths[1] and so on up to 807. BinderTabs::kPictures
    // passes the same ids in the same order, and the tab width sums rely on it.
    for (int i = 0; i < 7; ++i)
        out.push_back(resource("PICT", int16_t(801 + i),
                               dialog_test::square_picture({0, 0, 20, widths[i]}, {0, 0, 20, widths[i]})));
    return out;
}

// The first byte is the length, so the text starts at the second byte and needs no terminator.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// A dialog class that answers the binder's questions from maps and records
// what the binder tells it.
class TestBinder : public CDialogHandler {
  public:
    explicit TestBinder(int16_t id = kDialog, OktWindowRecord* companion = nullptr)
        : CDialogHandler(id, companion, &kAt, nullptr)
    {
    }

    // Mouse downs that belong neither to the dialog nor to the companion are counted here.
    // Returning 0 lets the modal loop go on.
    int16_t HandleEvent(const OktEventRecord& event) override
    {
        other_mouse_downs += event.what == kOktMouseDown;
        // Updates of other windows: none here, but an unanswered one would repeat.
        if (event.what == kOktUpdateEvt)
            if (OktWindowRecord* w = OktWindowFromHWND(OktNativeHandle(event.message))) {
                // The begin and end pair marks the window as updated, which is what stops the
                // event from being sent again.
                OktBeginUpdate(w);
                OktEndUpdate(w);
            }
        return 0;
    }
    void ClickInPreview(const OktEventRecord&, OktPoint local) override { preview_clicks.push_back(local); }
    void IdleInPreview(const OktEventRecord&, OktPoint) override { ++preview_idles; }
    // The call is counted even when the answer is false. With a false answer the loop must keep
    // running, which AcceptRefusingKeepsTheDialog depends on.
    bool Accept() override
    {
        ++accepts;
        return accept_answer;
    }
    void Cancel() override { ++cancels; }
    // The hit is logged before anything acts on it. A pop-up is opened here only if a test has set
    // its pointer, and the base call at the end does the real work for sliders, radio groups and
    // tabs.
    int16_t HandleItemHit(int16_t item, const OktEventRecord& event) override
    {
        hits.push_back(item);
        if (item == kPopup && popup)
            popup_item_click(&popup->binding);
        if (item == kSquarePopup && square_popup)
            popup_item_click(&square_popup->binding);
        return CDialogHandler::HandleItemHit(item, event);
    }
    void Notify(uint32_t code, int16_t item, void* object) override { notes.push_back({code, item, object}); }
    // Stores the value and counts the call, so a test can tell a value set again from one left
    // alone.
    bool SetValue(int16_t item, float value) override
    {
        values[item] = value;
        ++sets;
        return true;
    }
    // operator[] creates a missing entry as 0, so a slider whose value a test did not preset
    // starts from 0.
    float GetValue(int16_t item) override { return values[item]; }

    struct Note {
        uint32_t code;
        int16_t item;
        void* object;
    };
    // Points list v before h, hence top before left.
    static constexpr OktPoint kAt{kBounds.top, kBounds.left};
    int accepts = 0;
    int cancels = 0;
    int preview_idles = 0;
    int other_mouse_downs = 0;
    std::vector<OktPoint> preview_clicks;
    int sets = 0;
    bool accept_answer = true;
    std::vector<int16_t> hits;
    std::vector<Note> notes;
    std::map<int16_t, float> values;
    // Both pointers are borrowed from the test's own entries. While one is null, a hit on its item
    // is only logged and passed on to the base.
    PopupEntry* popup = nullptr;
    PopupEntry* square_popup = nullptr;
};

class Binder : public window_test::WindowTest {
  protected:
    // The decimal character is a global that follows the locale; it is saved and fixed to a point
    // so that texts such as "50.0" compare the same everywhere.
    void SetUp() override
    {
        WindowTest::SetUp();
        OktHeadlessResetMenus();
        OktHeadlessResetControls();
        saved_decimal_ = g_decimalChar;
        g_decimalChar = '.';
        file_ = std::make_unique<ResourceFile>(resources());
    }
    void TearDown() override
    {
        file_.reset();
        g_decimalChar = saved_decimal_;
        OktHeadlessResetMenus();
        WindowTest::TearDown();
    }

    // Takes h before v but builds a point, which holds v first: global(380, 230) is v 270, h 480,
    // the middle of the OK button.
    static OktPoint global(int16_t h, int16_t v)
    {
        return OktPoint{int16_t(kBounds.top + v), int16_t(kBounds.left + h)};
    }
    // Posts the press and the release together, so one script step is a complete keystroke.
    static void key(uint8_t keycode, uint8_t character)
    {
        OktHeadlessPostKey(keycode, character, 0, true);
        OktHeadlessPostKey(keycode, character, 0, false);
    }
    static void press(OktPoint at, bool down) { OktHeadlessPostMouse(at.h, at.v, 1, down); }
    static void click(OktPoint at)
    {
        press(at, true);
        press(at, false);
    }
    static std::string item_text(CDialogHandler& binder, int16_t item)
    {
        // 256 bytes hold the longest counted string: one length byte and 255 characters.
        uint8_t text[256];
        binder.GetItemText(item, text);
        return text_of(text);
    }
    // The time is given by the caller in ticks, which lets the double-click test choose the gaps
    // exactly without waiting.
    static OktEventRecord event_at(int16_t what, OktPoint where, uint32_t when)
    {
        OktEventRecord e;
        e.what = what;
        e.where = where;
        e.when = when;
        return e;
    }

    std::unique_ptr<ResourceFile> file_;
    char saved_decimal_ = 0;
};

// ---- Return, Enter and Escape

struct KeyCase {
    const char* name;
    uint8_t keycode;
    uint8_t character;
    bool return_accepts;
    bool ok_enabled;
    bool item2_disabled;
    bool accept_answer;
    int16_t result;
    int accepts;
    int cancels;
    // Told apart by a second script step: it runs only if the loop survived the key.
    bool closed_at_once; // the loop ended on the key, before the next idle step
};

class BinderKeys : public Binder, public testing::WithParamInterface<KeyCase> {};

TEST_P(BinderKeys, DecideTheDialog)
{
    const KeyCase& c = GetParam();
    TestBinder binder;
    ASSERT_NE(binder.dialog(), nullptr);
    binder.SetReturnAccepts(c.return_accepts);
    // These settings must be made before RunModal, since the key arrives in the loop's first
    // script step.
    binder.accept_answer = c.accept_answer;
    if (!c.ok_enabled)
        binder.DisableOK();
    if (c.item2_disabled)
        binder.DeactivateControl(2);
    bool second_step = false;
    Script script({[&] { key(c.keycode, c.character); }, [&] { second_step = true; }});
    const int16_t result = binder.RunModal(false);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(binder.accepts, c.accepts);
    EXPECT_EQ(binder.cancels, c.cancels);
    EXPECT_EQ(second_step, !c.closed_at_once);
    EXPECT_FALSE(menus_disabled_for_modal()) << "the menu bar is back after the loop";
}

// Rows in which the key does not close the dialog end with one cancel, from the script running
// out. AcceptRefusingKeepsTheDialog therefore shows one accept and one cancel with result 0, while
// EnterWithOKDisabledDoesNothing never reaches Accept and shows only the cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinderKeys,
    testing::Values(
        KeyCase{"ReturnAccepts", kOktKeyReturn, kOktCharReturn, true, true, false, true, 1, 1, 0, true},
        // With the flag cleared Return goes to the items; the idle hook's end cancels.
        KeyCase{"ReturnWithFlagClearedGoesOn", kOktKeyReturn, kOktCharReturn, false, true, false, true, 0, 0,
                1, false},
        KeyCase{"EnterAlwaysAsksForOK", kOktKeyPadEnter, kOktCharEnter, false, true, false, true, 1, 1, 0,
                true},
        KeyCase{"EnterWithOKDisabledDoesNothing", kOktKeyPadEnter, kOktCharEnter, true, false, false, true, 0,
                0, 1, false},
        KeyCase{"AcceptRefusingKeepsTheDialog", kOktKeyPadEnter, kOktCharEnter, true, true, false, false, 0,
                1, 1, false},
        KeyCase{"EscapeCancels", kOktKeyEscape, kOktCharEscape, true, true, false, true, 0, 0, 1, true},
        KeyCase{"EscapeCancelsWithItem2Disabled", kOktKeyEscape, kOktCharEscape, true, true, true, true, 0, 0,
                1, true}),
    [](const testing::TestParamInfo<KeyCase>& case_info) { return std::string(case_info.param.name); });

// With the flag cleared the key is treated like typing: it arrives as a hit on the edit item that
// has the caret, here the first one, and not as an OK.
TEST_F(Binder, ReturnWithTheFlagClearedReachesTheActiveEditItem)
{
    TestBinder binder;
    binder.SetReturnAccepts(false);
    Script script({[&] { key(kOktKeyReturn, kOktCharReturn); }});
    binder.RunModal(false);
    EXPECT_EQ(binder.hits, std::vector<int16_t>{kEdit});
}

// Delete leaves no hit and no change to "abc". Tab skips item 4, which is a user item, and lands
// on item 5, the next edit text.
TEST_F(Binder, DeleteIsDroppedAndTabGoesToTheDialog)
{
    TestBinder binder;
    Script script({[&] { key(kOktKeyDelete, kOktCharDelete); }, [&] { key(kOktKeyTab, kOktCharTab); }});
    binder.RunModal(false);
    EXPECT_EQ(binder.hits, std::vector<int16_t>{kSliderText}) << "Tab moves to the next edit item";
    EXPECT_EQ(item_text(binder, kEdit), "abc");
}

TEST_F(Binder, ClicksOnItemsOneAndTwoAreOKAndCancel)
{
    // The points are the centres of the two buttons: (380, 230) lies in OK's 340 to 420 by 220 to
    // 240, and (280, 230) in Cancel's 240 to 320.
    for (const auto& [at, result] : {std::pair{global(380, 230), 1}, std::pair{global(280, 230), 0}}) {
        TestBinder binder;
        // The capture at = at makes a copy because, before C++20, a lambda may not capture a
        // structured binding directly.
        Script script({[&, at = at] { click(at); }});
        EXPECT_EQ(binder.RunModal(true), result);
        EXPECT_EQ(binder.accepts + binder.cancels, 1);
        EXPECT_TRUE(binder.hits.empty()) << "items 1 and 2 never reach HandleItemHit";
    }
}

TEST_F(Binder, KeyFilterTakesKeysFirst)
{
    struct Filtering : TestBinder {
        // Returning true consumes the key before the loop looks at it; other characters still take
        // the normal path.
        bool KeyFilter(uint8_t c, const OktEventRecord&) override { return c == kOktCharEscape; }
    } binder;
    bool second_step = false;
    Script script({[&] { key(kOktKeyEscape, kOktCharEscape); }, [&] { second_step = true; }});
    binder.RunModal(false);
    EXPECT_TRUE(second_step) << "the filtered Escape did not cancel";
}

TEST_F(Binder, TheMenuBarIsGreyedWhileTheLoopRunsUnlessKept)
{
    // The state is sampled inside a script step because it only holds while the loop runs;
    // RunModal's argument is the flag that keeps the bar usable.
    for (const bool keep : {false, true}) {
        TestBinder binder;
        bool greyed = !keep;
        Script script({[&] { greyed = menus_disabled_for_modal(); }});
        binder.RunModal(keep);
        EXPECT_EQ(greyed, !keep);
    }
}

TEST_F(Binder, WithoutItsDialogNothingIsBoundAndTheLoopDoesNotRun)
{
    struct Missing : TestBinder {
        // No resource has the id 999, so the dialog cannot be created. The binding calls must then
        // do nothing, and RunModal returns 0 without asking Cancel.
        Missing() : TestBinder(999) {}
    } binder;
    EXPECT_EQ(binder.dialog(), nullptr);
    binder.AddRadioButton(kRadioA);
    binder.AddTextItem(kEdit, "text");
    EXPECT_EQ(binder.BindingCount(), 0u);
    EXPECT_EQ(binder.RunModal(false), 0);
    EXPECT_EQ(binder.cancels + binder.accepts, 0);
    EXPECT_FALSE(menus_disabled_for_modal());
}

TEST_F(Binder, TheCompanionWindowGetsClicksAndIdleTimeInItsOwnCoordinates)
{
    // The companion's content starts at v 320, h 20, below the dialog's bottom edge at 300, so the
    // two do not overlap. The click at v 350, h 70 therefore arrives as local v 30, h 50, and the
    // one at v 380, h 600 misses both windows.
    OktWindowRecord* companion = open(OktRect{320, 20, 390, 200});
    settle(window_test::kWhite);
    TestBinder binder(kDialog, companion);
    Script script({[&] { OktHeadlessPostMove(60, 340); },
                   [&] {
                       click(OktPoint{350, 70});
                   },
                   [&] {
                       click(OktPoint{380, 600});
                   }});
    binder.RunModal(true);
    ASSERT_EQ(binder.preview_clicks.size(), 1u);
    EXPECT_EQ(binder.preview_clicks[0], (OktPoint{30, 50}));
    EXPECT_GT(binder.preview_idles, 0) << "null events over the companion's content";
    EXPECT_EQ(binder.other_mouse_downs, 1) << "a click on the desktop goes to HandleEvent";
    EXPECT_TRUE(binder.hits.empty());
}

// ---- Sliders

TEST_F(Binder, APercentSliderShowsHalfAsFiftyAndTakesTypedPercentages)
{
    TestBinder binder;
    binder.values[kSlider] = 0.5f;
    SliderBinding slider;
    // With a maximum of 1 the field shows percentages, so 0.5 reads 50.0. The bound variable holds
    // the value in 16.16 fixed point: 0.5 is 0x8000, and the thumb stands at 83, half of the
    // 166-pixel track.
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 1.0, nullptr, 0.01);
    EXPECT_EQ(item_text(binder, kSliderText), "50.0");
    EXPECT_EQ(slider.value, 0x8000);
    EXPECT_EQ(slider.slider->position, 83);

    // The literal is split because a hex escape takes every hex digit that follows; in one piece,
    // \x0225 would be read as a single escape. The first byte is the length.
    const uint8_t typed[] = "\x02"
                            "25";
    binder.SetItemText(kSliderText, typed);
    binder.CommitSliderText(kSliderText, true);
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.25f);
    EXPECT_EQ(slider.value, 0x4000);
    EXPECT_EQ(item_text(binder, kSliderText), "25.0");

    const uint8_t no_digit[] = "\x02"
                               ".5";
    // A refused text must not reach SetValue, but the rewrite still happens and puts the last good
    // value back into the field.
    binder.SetItemText(kSliderText, no_digit);
    binder.CommitSliderText(kSliderText, true);
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.25f) << ".5 has no digit before the point";
    EXPECT_EQ(item_text(binder, kSliderText), "25.0");

    // Drawing the slider places its thumb from the variable.
    slider.value = 0x10000;
    binder.DrawUserItem(kSlider);
    EXPECT_EQ(slider.slider->position, slider.slider->length);
}

TEST_F(Binder, CommittedTextIsHeldToTheRange)
{
    TestBinder binder;
    binder.values[kSlider] = 50.0f;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 10.0, 100.0, "Amount", 1.0);
    EXPECT_EQ(item_text(binder, kSliderText), "50.0") << "a maximum of 10 or more is not a percentage";
    const uint8_t typed[] = "\x03"
                            "250";
    binder.SetItemText(kSliderText, typed);
    // The value is cut from 250 to the maximum of 100 and the thumb goes to the end, but with
    // false as the second argument the typed text stays.
    binder.CommitSliderText(kSliderText, false);
    EXPECT_FLOAT_EQ(binder.values[kSlider], 100.0f);
    EXPECT_EQ(item_text(binder, kSliderText), "250") << "no rewrite asked";
    EXPECT_EQ(slider.slider->position, slider.slider->length);
    const int sets = binder.sets;
    // The field still reads 250, which is cut to 100 again and matches the stored value. SetValue
    // is skipped, yet the field is rewritten.
    binder.CommitSliderText(kSliderText, true);
    EXPECT_EQ(binder.sets, sets) << "a value equal to GetValue is not set again";
    EXPECT_EQ(item_text(binder, kSliderText), "100.0");
}

TEST_F(Binder, AddSliderEnlargesTheItemByTheLabel)
{
    TestBinder binder;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 100.0, "Amount", 1.0);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // Text is measured in the current port, so the dialog has to be current for the width to match
    // its font. The earlier port is put back afterwards.
    OktSetPort(binder.dialog());
    const int16_t label = OktStringWidth(Counted("Amount"));
    OktSetPort(saved);
    const OktRect box = binder.GetItemRect(kSlider);
    // The item was {50, 60, 70, 260}. It grows by 2 at the top and 2 at the right for the slider's
    // frame, and to the left by the width of the label.
    EXPECT_EQ(box, (OktRect{48, int16_t(60 - label), 70, 262}));
    ASSERT_NE(binder.FindBinding(kSliderText), nullptr);
    EXPECT_EQ(binder.FindBinding(kSliderText)->kind, kBindSliderText);
    // The number field's binding points to the same slider record, which is how text committed in
    // item 5 finds the value of item 4.
    EXPECT_EQ(binder.FindBinding(kSliderText)->object, &slider);
}

TEST_F(Binder, TypingInTheNumberFieldUpdatesTheValueLive)
{
    TestBinder binder;
    binder.values[kSlider] = 0.5f;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 1.0, nullptr, 0.01);
    // The click lies inside the number field, which covers 300 to 360 by 50 to 66. The digits come
    // in separate steps, so the value passes through 7 percent before it reaches 75 percent,
    // 0xC000 in fixed point.
    Script script({[&] { click(global(330, 58)); },
                   [&] {
                       // The click put the caret in the field; select all and type over it.
                       binder.SelectItemText(kSliderText);
                       key(kOktKey7, '7');
                   },
                   [&] { key(kOktKey5, '5'); }});
    binder.RunModal(true);
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.75f);
    EXPECT_EQ(slider.value, 0xC000);
}

TEST_F(Binder, MovingOnFromTheNumberFieldCommitsAndRewritesIt)
{
    TestBinder binder;
    binder.values[kSlider] = 0.5f;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 1.0, nullptr, 0.01);
    const OktPoint field = global(330, 58);
    // The first hit makes the field the focused item. A commit happens only when a hit arrives for
    // a different item, so the second hit on the field changes nothing and the one on the radio
    // button stores 0.30. The blanks around the 30 are dropped.
    binder.HandleItemHit(kSliderText, event_at(kOktMouseDown, field, 1));
    binder.SetItemText(kSliderText, Counted(" 30 "));
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.5f) << "a click in the field commits nothing";
    binder.HandleItemHit(kSliderText, event_at(kOktMouseDown, field, 2));
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.5f) << "the field is still the focused item";
    binder.HandleItemHit(kRadioA, event_at(kOktMouseDown, global(40, 139), 3));
    EXPECT_FLOAT_EQ(binder.values[kSlider], 0.30f);
    EXPECT_EQ(item_text(binder, kSliderText), "30.0");
}

TEST_F(Binder, ASliderTrackedByTheMouseSetsTheValueAndItsText)
{
    TestBinder binder;
    binder.values[kSlider] = 50.0f;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 100.0, nullptr, 1.0);
    // Track 77..243 (166 pixels): 50 is position 83, the thumb centred on 159.
    ASSERT_EQ(slider.slider->track.left, 77);
    const OktPoint thumb = global(159, 64);
    bool tracking_seen = false;
    Script script({[&] { press(thumb, true); },
                   [&] {
                       // Sampled between press and release, since the flag holds only while the
                       // button is down. The drag is then made in two moves, 20 and 41 pixels from
                       // the start, and the last one counts: 83 + 41 is 124.
                       tracking_seen = binder.SliderTracking();
                       OktHeadlessPostMove(int16_t(thumb.h + 20), thumb.v);
                   },
                   [&] { OktHeadlessPostMove(int16_t(thumb.h + 41), thumb.v); },
                   [&] {
                       press(OktPoint{thumb.v, int16_t(thumb.h + 41)}, false);
                   }});
    binder.RunModal(true);
    EXPECT_TRUE(tracking_seen);
    EXPECT_FALSE(binder.SliderTracking());
    // Position 124: 100 x FixRatio(124, 166) = 4895400 / 65536.
    EXPECT_EQ(slider.value, 4895400);
    EXPECT_FLOAT_EQ(binder.values[kSlider], float(4895400 / 65536.0));
    EXPECT_EQ(item_text(binder, kSliderText), "74.7");
}

struct ParseCase {
    const char* name;
    const char* text;
    bool percent;
    char decimal;
    bool valid;
    double value;
};

class SliderTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SliderTextParse, Reads)
{
    const ParseCase& c = GetParam();
    const char saved = g_decimalChar;
    g_decimalChar = c.decimal;
    uint8_t text[256];
    cstr_to_pstr(c.text, text);
    // No row expects -999, so finding it afterwards proves that a refused text did not write to
    // the output.
    double value = -999.0;
    const bool valid = ParseSliderText(text, c.percent, &value);
    // The global is put back before the first check, so a failing row cannot change how later
    // tests read numbers.
    g_decimalChar = saved;
    EXPECT_EQ(valid, c.valid);
    if (c.valid)
        EXPECT_DOUBLE_EQ(value, c.value);
    else
        EXPECT_EQ(value, -999.0) << "a refused text leaves the value";
}

// A digit is required before the decimal sign but not after it: "3." is 3 while ".5" is refused.
// Blanks and tabs are allowed only around the number. With percent set, 25 reads as 0.25. A point
// is accepted even when the locale uses a comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderTextParse,
    testing::Values(ParseCase{"PercentWhole", "25", true, '.', true, 0.25},
                    ParseCase{"NoDigitBeforeThePoint", ".5", true, '.', false, 0},
                    ParseCase{"BlanksAndTabsAround", " \t-3.5\t ", false, '.', true, -3.5},
                    ParseCase{"PointWithoutDecimals", "3.", false, '.', true, 3.0},
                    ParseCase{"TwoPoints", "3.5.1", false, '.', false, 0},
                    ParseCase{"Empty", "", false, '.', false, 0},
                    ParseCase{"SignOnly", "-", false, '.', false, 0},
                    ParseCase{"LetterAfter", "12a", false, '.', false, 0},
                    ParseCase{"BlankInside", "1 2", false, '.', false, 0},
                    ParseCase{"LocaleComma", "1,5", false, ',', true, 1.5},
                    ParseCase{"DotStillTakenWithComma", "1.5", false, ',', true, 1.5}),
    [](const testing::TestParamInfo<ParseCase>& case_info) { return std::string(case_info.param.name); });

// ---- Picture buttons and radio groups

TEST_F(Binder, HittingAPictureButtonTwiceQuicklySendsDoubleClickAndKeepsTheGroup)
{
    TestBinder binder;
    RadioGroup group(&binder);
    binder.AddPictureButton(kPictA, kPicture);
    binder.AddPictureButton(kPictB, kPicture);
    group.attach(kPictA);
    group.attach(kPictB);
    const OktPoint at = global(30, 90);
    // Makes the other button current first, so that the hit on kPictA is a real change of the
    // group and sends its note.
    binder.HandleItemHit(kPictB, event_at(kOktMouseDown, at, 1000));
    ASSERT_EQ(group.current(), kPictB);
    binder.notes.clear();
    binder.HandleItemHit(kPictA, event_at(kOktMouseDown, at, 1100));
    EXPECT_EQ(group.current(), kPictA);
    ASSERT_EQ(binder.notes.size(), 1u);
    EXPECT_EQ(binder.notes[0].code, kNotifyRadioChanged);
    // The second hit on the same button comes 20 ticks after the first and counts as a double
    // click. It replaces the change note, and the group is passed as the object.
    binder.HandleItemHit(kPictA, event_at(kOktMouseDown, at, 1100 + 20));
    ASSERT_EQ(binder.notes.size(), 2u);
    EXPECT_EQ(binder.notes[1].code, kNotifyDoubleClick);
    EXPECT_EQ(binder.notes[1].item, kPictA);
    EXPECT_EQ(binder.notes[1].object, &group);
    // After a double click a third hit starts over: no second 'dbck'.
    binder.HandleItemHit(kPictB, event_at(kOktMouseDown, at, 1100 + 25));
    // This hit is 31 ticks after the one before it on the same button. The loop below starts at
    // index 2 to skip the two notes already checked.
    binder.HandleItemHit(kPictB, event_at(kOktMouseDown, at, 1100 + 25 + 31));
    EXPECT_EQ(group.current(), kPictB);
    for (size_t i = 2; i < binder.notes.size(); ++i)
        EXPECT_NE(binder.notes[i].code, kNotifyDoubleClick) << "31 ticks is past the double-click time";
}

TEST_F(Binder, TheCurrentPictureButtonIsEdgedInRedTheOthersInWhite)
{
    TestBinder binder;
    RadioGroup group(&binder);
    binder.AddPictureButton(kPictA, kPicture);
    binder.AddPictureButton(kPictB, kPicture);
    group.attach(kPictA);
    group.attach(kPictB);
    group.Select(kPictA);
    binder.DrawUserItem(kPictA);
    binder.DrawUserItem(kPictB);
    // The pixels are read at the item's corner, inside its left edge and at its centre. The second
    // button is 40 pixels square, so an offset of 39 is its last row and column.
    const OktPoint a = global(kPictARect.left, kPictARect.top);
    EXPECT_EQ(window_test::pixel(a.h, a.v), window_test::kRed);
    EXPECT_EQ(window_test::pixel(a.h + 1, a.v + 20), window_test::kRed);
    EXPECT_EQ(window_test::pixel(a.h + 20, a.v + 20), 0x000000u) << "the picture's square";
    const OktPoint b = global(70, 80);
    EXPECT_EQ(window_test::pixel(b.h, b.v), window_test::kWhite);
    EXPECT_EQ(window_test::pixel(b.h + 39, b.v + 39), window_test::kWhite);
}

TEST_F(Binder, RadioButtonsFollowTheirGroup)
{
    TestBinder binder;
    RadioGroup group(&binder);
    binder.AddRadioButton(kRadioA);
    binder.AddRadioButton(kRadioB);
    group.attach(kRadioA);
    group.attach(kRadioB);
    // The item handle of a radio button is its control, so the cast gives access to the value that
    // is drawn: 1 for on, 0 for off.
    const auto value = [&](int16_t item) {
        return OktGetControlValue(reinterpret_cast<OktControl*>(binder.GetItemHandle(item)));
    };
    // The clicks go to A, then B, then B again. The group switches A off when B is chosen, and the
    // third click finds B already current, so only two notes arrive.
    Script script(
        {[&] { click(global(40, 139)); }, [&] { click(global(40, 159)); }, [&] { click(global(40, 159)); }});
    binder.RunModal(true);
    EXPECT_EQ(group.current(), kRadioB);
    EXPECT_EQ(value(kRadioA), 0);
    EXPECT_EQ(value(kRadioB), 1);
    ASSERT_EQ(binder.notes.size(), 2u) << "the repeated click changes nothing";
    EXPECT_EQ(binder.notes[0].item, kRadioA);
    EXPECT_EQ(binder.notes[1].item, kRadioB);
}

// ---- Text items, numbers and group boxes

TEST_F(Binder, TextItemsAndNumbersRoundTrip)
{
    TestBinder binder;
    binder.AddTextItem(kEdit, "hello");
    EXPECT_EQ(item_text(binder, kEdit), "hello");
    EXPECT_STREQ(binder.FindBinding(kEdit)->text, "hello");
    // Covers zero, a sign and the largest 32-bit value. The variable read into starts at 1, which
    // is none of the three, so a read that stored nothing would fail.
    for (const int32_t n : {0, -12, 2147483647}) {
        binder.SetItemLong(kEdit, n);
        int32_t back = 1;
        EXPECT_TRUE(binder.GetItemLong(kEdit, &back, INT32_MIN, INT32_MAX));
        EXPECT_EQ(back, n);
    }
}

TEST_F(Binder, AGroupBoxTakesItsCaptionAndLeavesSight)
{
    TestBinder binder;
    // No caption is passed in: "Options" is the text of item 14, the static text that sits
    // directly above the box.
    binder.AddGroupBox(kGroup);
    const ItemBinding* b = binder.FindBinding(kGroup);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, kBindGroupBox);
    EXPECT_STREQ(b->text, "Options");
    // The item {180, 200, 210, 420} grows by 3 at the top and by 1 at the bottom and right, then
    // moves 2000 down, out of the window. The box itself is drawn by DrawExtras at the unmoved
    // place.
    EXPECT_EQ(binder.GetItemRect(kGroup),
              (OktRect{int16_t(180 - 3 + 2000), 200, int16_t(210 + 1 + 2000), 421}));
}

TEST_F(Binder, DrawExtrasDrawsTheGroupBoxWhereItsItemWas)
{
    TestBinder binder;
    binder.AddGroupBox(kGroup);
    binder.DrawExtras();
    // The box's rectangle is (177, 200, 211, 421): its shadow frame runs one
    // row above, the light frame one pixel right and down.
    const auto at = [](int h, int v) { return window_test::pixel(kBounds.left + h, kBounds.top + v); };
    // Column 410 lies to the right of the caption, which ends by 300, so the pixels read belong to
    // the frame and not to the text.
    EXPECT_EQ(at(410, 176), uint32_t(kOktThemeShadow));
    EXPECT_EQ(at(410, 177), uint32_t(kOktThemeLight));
    EXPECT_EQ(at(410, 190), window_test::kWhite) << "the inside is erased";
}

TEST_F(Binder, EnableOKAndDisableOKSetTheFlagAndItemOne)
{
    TestBinder binder;
    // Checks both sides of the state: the binder's flag, which the Enter key obeys, and the hilite
    // of the button that the user sees.
    auto* ok = reinterpret_cast<OktControl*>(binder.GetItemHandle(1));
    binder.DisableOK();
    EXPECT_FALSE(binder.OKEnabled());
    EXPECT_EQ(ok->hilite, kOktControlInactive);
    binder.EnableOK();
    EXPECT_TRUE(binder.OKEnabled());
    EXPECT_EQ(ok->hilite, kOktControlActive);
}

TEST_F(Binder, ADisabledItemIsNotHitUntilEnabledAgain)
{
    TestBinder binder;
    binder.DisableItem(kRadioA);
    int16_t type = 0;
    OktGetDialogItem(binder.dialog(), kRadioA, &type, nullptr, nullptr);
    // Disabling adds a bit to the item's type and leaves the type itself readable, so code that
    // compares types has to mask the bit out.
    EXPECT_EQ(type, kOktRadioButtonItem | kOktItemDisable);
    // The same point is clicked twice with the enabling step between, so the single logged hit has
    // to be the second click.
    Script script({[&] { click(global(40, 139)); }, [&] { binder.EnableItem(kRadioA); },
                   [&] { click(global(40, 139)); }});
    binder.RunModal(true);
    EXPECT_EQ(binder.hits, std::vector<int16_t>{kRadioA});
}

TEST_F(Binder, MoveItemMovesASlidersRectanglesWithIt)
{
    TestBinder binder;
    SliderBinding slider;
    binder.AddSlider(kSlider, kSliderText, &slider, 0.0, 1.0, nullptr, 0.1);
    const OktRect frame = slider.slider->frame;
    const OktRect thumb = slider.slider->thumb;
    // The arguments are h, then v: 5 right and 7 up. The slider keeps its own frame and thumb
    // rectangles apart from the dialog item, and they must move along or the drawing and the mouse
    // tracking would stay behind.
    binder.MoveItem(kSlider, 5, -7);
    EXPECT_EQ(slider.slider->frame, (OktRect{int16_t(frame.top - 7), int16_t(frame.left + 5),
                                             int16_t(frame.bottom - 7), int16_t(frame.right + 5)}));
    EXPECT_EQ(slider.slider->thumb.left, thumb.left + 5);
}

// ---- Pop-ups

class BinderPopups : public Binder {
  protected:
    int16_t resource_file() const { return OktCurResFile(); }
};

TEST_F(BinderPopups, AnEntryLoadsItsMenuAndChoosingAnItemStoresIt)
{
    TestBinder binder;
    PopupEntry entry;
    int16_t size = 2;
    // The entry keeps the address of size, so the variable must outlive its use. Its starting
    // value of 2 puts the check mark on the second item.
    binder.InitPopupEntry(&entry, resource_file(), kDialog, kPopup, kPopupLabel, kMenu, nullptr, &size,
                          nullptr, true);
    binder.popup = &entry;
    ASSERT_NE(entry.binding.menu, nullptr);
    EXPECT_EQ(entry.item_count, 3);
    EXPECT_EQ(entry.binding.mode, 0) << "item 10 is not in the native list";
    EXPECT_EQ(OktGetItemMark(entry.binding.menu, 2), kOktCheckMark);
    EXPECT_EQ(window_ref_pointer(binder.dialog()).pointer, static_cast<void*>(&binder))
        << "the binder holds the pointer";

    // The wide item pops its menu up at its top-left with the chosen item there.
    const OktPoint at = global(kPopupRect.left, kPopupRect.top);
    // The menu is laid out once at the origin to learn where its items fall. Moving the origin
    // back by item 2's offset then puts that item exactly over the pop-up, and the drag can aim at
    // the real centre of item 3.
    const menu_test::Laid laid = menu_test::lay_out(entry.binding.menu, OktPoint{0, 0});
    const menu_test::Laid placed = menu_test::lay_out(
        entry.binding.menu, OktPoint{int16_t(at.v - laid.items[1].top), int16_t(at.h - laid.items[1].left)});
    Script script({[&] { press(global(250, 90), true); },
                   [&] { OktHeadlessPostMove(placed.center(3).h, placed.center(3).v); },
                   [&] { press(placed.center(3), false); }});
    binder.RunModal(true);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(OktGetItemMark(entry.binding.menu, 2), kOktNoMark);
    EXPECT_EQ(OktGetItemMark(entry.binding.menu, 3), kOktCheckMark);
}

TEST_F(BinderPopups, ASquareItemOpensToTheRightAndKeepsTheCheckMark)
{
    TestBinder binder;
    PopupEntry entry;
    int16_t size = 1;
    // The -1 stands for no label item. At 20 by 14 the item is almost square, which selects the
    // layout in which the menu opens beside it.
    binder.InitPopupEntry(&entry, resource_file(), kDialog, kSquarePopup, -1, kMenu, nullptr, &size, nullptr,
                          true);
    binder.square_popup = &entry;
    // 20 wide and 14 high: the menu's item 1 goes to the item's top right + 1.
    const OktPoint at = global(int16_t(kSquareRect.right + 1), kSquareRect.top);
    const menu_test::Laid laid = menu_test::lay_out(entry.binding.menu, OktPoint{0, 0});
    const menu_test::Laid placed = menu_test::lay_out(
        entry.binding.menu, OktPoint{int16_t(at.v - laid.items[0].top), int16_t(at.h - laid.items[0].left)});
    Script script({[&] { press(global(210, 110), true); },
                   [&] { OktHeadlessPostMove(placed.center(2).h, placed.center(2).v); },
                   [&] { press(placed.center(2), false); }});
    binder.RunModal(true);
    EXPECT_EQ(size, 2);
    // Choosing item 2 stores 2 in size, but the mark stays where it was set at the start, on item
    // 1.
    EXPECT_EQ(OktGetItemMark(entry.binding.menu, 1), kOktCheckMark) << "square items keep the mark";
    EXPECT_EQ(OktGetItemMark(entry.binding.menu, 2), kOktNoMark);
}

TEST_F(BinderPopups, TheNativeListMarksItsItemsWithinTheResource)
{
    TestBinder binder;
    OktMenuHandle menu = menu_test::make_menu(900, "Own", "One;Two");
    PopupEntry native;
    int16_t value = 2;
    // The test supplies the menu here, so the mode carries the caller's flag as well as the native
    // one. The item is found in the native list although the list's count is far too large.
    binder.InitPopupEntry(&native, resource_file(), kDialog, kNativePopup, -1, 900, menu, &value, nullptr,
                          false);
    EXPECT_EQ(native.binding.mode, kPopupNative | kPopupCallerMenu);
    auto* control = reinterpret_cast<OktControl*>(binder.GetItemHandle(kNativePopup));
    EXPECT_EQ(OktGetControlValue(control), 2);
    // The native item follows its control: a chosen item is stored.
    OktSetControlValue(control, 1);
    EXPECT_TRUE(popup_item_click(&native.binding));
    EXPECT_EQ(value, 1);
    // The entry is reset before its menu is disposed so that it no longer refers to it. The test
    // made this menu, so the test disposes of it.
    binder.ResetPopupEntry(&native);
    EXPECT_EQ(native.binding.menu_id, -1);
    EXPECT_EQ(native.enabled, 0);
    OktDisposeMenu(menu);
}

TEST_F(BinderPopups, ClearingAnEntryEmptiesItsMenu)
{
    TestBinder binder;
    PopupEntry entry;
    int16_t value = 1;
    binder.InitPopupEntry(&entry, resource_file(), kDialog, kPopup, -1, kMenu, nullptr, &value, nullptr,
                          false);
    // Only the items go; the menu handle stays in the entry and can still be asked for its count.
    binder.ClearPopupEntryMenu(&entry);
    EXPECT_EQ(OktCountMenuItems(entry.binding.menu), 0);
    EXPECT_EQ(entry.item_count, 0);
}

TEST_F(BinderPopups, ADrawnItemShowsItsFrameShadowAndChoiceUntilDisabled)
{
    TestBinder binder;
    PopupEntry entry;
    int16_t value = 3;
    binder.InitPopupEntry(&entry, resource_file(), kDialog, kPopup, -1, kMenu, nullptr, &value, nullptr,
                          false);
    const auto at = [](int16_t h, int16_t v) {
        return window_test::pixel(kBounds.left + h, kBounds.top + v);
    };
    // Counts the pixels in the interior that are not white. The margins of 2 and 3 keep the frame
    // and the shadow out, so what is left is the item's text.
    const auto text_pixels = [&] {
        int dark = 0;
        for (int16_t v = int16_t(kPopupRect.top + 2); v < kPopupRect.bottom - 2; ++v)
            for (int16_t h = int16_t(kPopupRect.left + 2); h < kPopupRect.right - 3; ++h)
                dark += at(h, v) != window_test::kWhite;
        return dark;
    };
    binder.DrawUserItem(kPopup); // not the binder's: the pop-up draws through its own procedure
    // Drawing the whole dialog is what reaches the pop-up's own drawing procedure.
    OktDrawDialog(binder.dialog());
    const OktRect& r = kPopupRect;
    EXPECT_EQ(at(r.left, r.top), 0u) << "frame";
    EXPECT_EQ(at(int16_t(r.right - 1), int16_t(r.bottom - 1)), 0u) << "shadow corner";
    EXPECT_EQ(at(int16_t(r.right - 1), int16_t(r.top + 3)), 0u) << "the shadow starts 3 below the top";
    EXPECT_EQ(at(int16_t(r.right - 1), int16_t(r.top + 2)), window_test::kWhite);
    EXPECT_EQ(at(int16_t(r.left + 2), int16_t(r.bottom - 1)), window_test::kWhite)
        << "the shadow starts 3 right of the left";
    EXPECT_GT(text_pixels(), 0) << "the chosen item's text";
    popup_item_disable(&entry.binding);
    EXPECT_EQ(text_pixels(), 0) << "a disabled item shows no text";
    int white_on_frame = 0;
    // The last column is left out because it belongs to the shadow, is white at this height anyway
    // and would make the count positive even for a solid frame.
    for (int16_t h = r.left; h < r.right - 1; ++h)
        white_on_frame += at(h, r.top) == window_test::kWhite;
    EXPECT_GT(white_on_frame, 0) << "a disabled frame is drawn in a grey pattern";
    popup_item_enable(&entry.binding);
    EXPECT_GT(text_pixels(), 0);
}

TEST_F(BinderPopups, TheBinderFreesTheMenusItsEntriesLoaded)
{
    // Declared outside the block so that the handle can still be checked after the binder has been
    // destroyed.
    OktMenuHandle loaded = nullptr;
    {
        TestBinder binder;
        PopupEntry entry;
        int16_t value = 1;
        binder.InitPopupEntry(&entry, resource_file(), kDialog, kPopup, -1, kMenu, nullptr, &value, nullptr,
                              false);
        loaded = entry.binding.menu;
        ASSERT_EQ(OktCountMenuItems(loaded), 3);
        EXPECT_EQ(dialog_find_popup(binder.dialog(), kPopup), nullptr)
            << "the binder holds the reference pointer";
        // The dialog has a single reference pointer. While the binder holds it, the search by
        // dialog finds no pop-up; handing it back makes the entry visible again, and claiming it
        // returns to the binder's normal state before the destructor runs.
        binder.RestoreRefCon();
        EXPECT_EQ(dialog_find_popup(binder.dialog(), kPopup), &entry.binding);
        binder.ClaimRefCon();
    }
    EXPECT_EQ(OktCountMenuItems(loaded), 0) << "a disposed menu is no live menu";
}

// ---- Tab panes

class BinderTabs : public Binder {
  protected:
    // The order matters: left edge, middle and right edge of the selected tab come first, then the
    // pieces of the others.
    static constexpr int16_t kPictures[7] = {801, 802, 803, 804, 805, 806, 807};
    static int16_t label_width(TestBinder& binder, const char* text)
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(binder.dialog());
        const int16_t w = OktStringWidth(Counted(text));
        OktSetPort(saved);
        return w;
    }
};

TEST_F(BinderTabs, PagesLieOnTheFirstAndOnlyTheCurrentShows)
{
    TestBinder binder(kTabDialog);
    TabPane pane(&binder);
    pane.SetTabPictures(kPictures);
    // The arguments are the page's first item and its strip; the label is the item after the
    // strip. The first page added becomes current, and a page is known by its strip's number, here
    // 4.
    pane.AddTab(3, 4);
    pane.AddTab(6, 7);
    pane.AddTab(9, 10);
    EXPECT_EQ(pane.current(), 4);
    EXPECT_EQ(pane.strip_height(), 20);
    EXPECT_EQ(binder.GetItemRect(3), (OktRect{60, 20, 76, 120}));
    // Page two moved onto page one (70 up) and hidden (16384 right).
    EXPECT_EQ(binder.GetItemRect(6),
              (OktRect{60, int16_t(20 + kOktHideItemOffset), 76, int16_t(120 + kOktHideItemOffset)}));
    // The third strip was at 170 and moves up by 140, so the three strips share the same height.
    EXPECT_EQ(binder.GetItemRect(10).top, 30);
    EXPECT_GE(binder.GetItemRect(5).left, kOktHiddenItemLeft) << "labels are hidden";
    uint8_t label[256];
    std::memcpy(label, pane.tab(1).label, sizeof label);
    EXPECT_EQ(text_of(label), "Paper");

    // A click in the strip inside the second tab selects its page.
    const int32_t h = pane.tab(1).left + 2;
    // The strip starts at h 10, which is added to the tab's own offset, and v 35 lies inside the
    // strip's rows 30 to 49. The hit goes to item 4, the strip that is showing.
    binder.HandleItemHit(4, event_at(kOktMouseDown, global(int16_t(10 + h), 35), 1));
    EXPECT_EQ(pane.current(), 7);
    EXPECT_GE(binder.GetItemRect(3).left, kOktHiddenItemLeft);
    EXPECT_EQ(binder.GetItemRect(6), (OktRect{60, 20, 76, 120}));
    ASSERT_FALSE(binder.notes.empty());
    EXPECT_EQ(binder.notes.back().code, kNotifyTabChanged);
    EXPECT_EQ(binder.notes.back().item, 7);
    EXPECT_EQ(binder.notes.back().object, &pane);

    // Below the strip's 20 pixels nothing is selected.
    binder.HandleItemHit(7, event_at(kOktMouseDown, global(15, 30 + 20), 2));
    EXPECT_EQ(pane.current(), 7);
}

TEST_F(BinderTabs, SpareWidthIsSharedWithTheRemainderToTheLaterTabs)
{
    TestBinder binder(kTabDialog);
    TabPane pane(&binder);
    pane.SetTabPictures(kPictures);
    pane.AddTab(3, 4);
    pane.AddTab(6, 7);
    pane.AddTab(9, 10);
    const int32_t labels[3] = {label_width(binder, "Brush"), label_width(binder, "Paper"),
                               label_width(binder, "Canvas")};
    // The first tab is current: its edges are 4 + 5, the others' 3 + 3.
    const int32_t edges[3] = {9, 6, 6};
    // The natural width is the three labels plus 9 for the current tab's edges and 6 for each of
    // the other two.
    const int32_t natural = labels[0] + labels[1] + labels[2] + 9 + 2 * 6;
    struct Case {
        int32_t extra;
        int32_t shares[3];
    };
    // Spare width is divided by three: 30 gives 10 each, while 31 leaves one pixel over, which
    // goes to the last tab. With nothing to spare the tabs keep their natural widths.
    for (const Case& c : {Case{30, {10, 10, 10}}, Case{31, {10, 10, 11}}, Case{0, {0, 0, 0}}}) {
        SCOPED_TRACE(c.extra);
        pane.Layout(natural + c.extra);
        int32_t left = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            // Each tab has to start where the one before it ended, so the running sum checks that
            // there are no gaps or overlaps.
            EXPECT_EQ(pane.tab(i).left, left);
            EXPECT_EQ(pane.tab(i).width, labels[i] + edges[i] + c.shares[i]);
            left += pane.tab(i).width;
        }
        EXPECT_EQ(left, natural + c.extra) << "the tabs fill the pane";
    }
}

} // namespace
} // namespace dialog_binder_test
