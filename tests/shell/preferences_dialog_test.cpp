// The preferences hub and its pages, driven by posted clicks and keys on a
// headless screen: what OK on any page stores, what Cancel keeps, the pages
// not in this build, and each page's own checks.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_tracking.h"
#include "platform/okt_controls.h"
#include "platform/okt_headless.h"
#include "raster/undo/undo_record.h"
#include "shell/filecmds_services.h"
#include "shell/general_prefs.h"
#include "shell/general_prefs_page.h"
#include "shell/preferences_dialog.h"
#include "shell/prefs_options.h"
#include "shell/settings_resources.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "tests/platform/menu_test_support.h"
#include "tests/platform/window_test_support.h"

namespace preferences_dialog_test {
namespace {

using window_test::Script;
using Steps = std::vector<std::function<void()>>;

// One in 16.16 fixed point, so 3 * kOne / 2 = 98304 stands for 1.5. Multiplying before dividing
// keeps the half that 3 / 2 would drop in integers.
constexpr int32_t kOne = 0x10000;

// The tracking each test starts from: 50, -1.5, 0.5 and 3 in fixed point. A test that expects
// nothing stored compares the whole record with it, so a change to one field is enough to fail.
const BrushTracking kChosen{50 * kOne, -3 * kOne / 2, kOne / 2, 3 * kOne};

// Returns a copy, so a test can hold the values of one moment and compare them after a later load.
BrushTracking current()
{
    BrushTracking t{0, 0, 0, 0};
    get_brush_tracking(&t);
    return t;
}

int16_t levels_now()
{
    int16_t levels = 0;
    get_undo_levels(&levels);
    return levels;
}

// Each test hands a list of steps to a Script and then calls preferences_dialog(), which returns
// only when the dialog is over. The steps run during that call, so helpers that depend on the
// screen return closures and look at the front window when they run, not when the list is built.
class Preferences : public brush_prefs::BrushPrefsScreen {
  protected:
    void SetUp() override
    {
        // The base set-up comes first, so the tracking set next is the one the test begins with.
        BrushPrefsScreen::SetUp();
        set_brush_tracking(&kChosen);
        // Tests change the shared general preferences in place, so the whole object is copied here
        // and written back in TearDown.
        saved_prefs_ = general_prefs();
        undo_set_levels(kUndoDefaultLevels);
    }
    // Undoes what SetUp and the test changed while the base's set-up still stands, then lets the
    // base clean up.
    void TearDown() override
    {
        general_prefs() = saved_prefs_;
        undo_set_levels(kUndoDefaultLevels);
        BrushPrefsScreen::TearDown();
    }
    // A click in the middle of the first slider's track: it moves the velocity scale.
    static std::function<void()> click_first_slider() { return click_slider(kTrackingItemFirstSlider); }
    // The item number is captured by value because the click is posted later, after this function
    // has returned.
    static std::function<void()> click_item(int16_t item)
    {
        return [item] { window_test::click_dialog_item(item); };
    }
    // Steps that post nothing: a pop-up's menu may wait for input a few
    // times after the click that opened it, and the next step must not come
    // into it.
    static Steps settle()
    {
        // Four empty steps, one for each time the open menu may ask for input before the next
        // click is due.
        return Steps(4, [] {});
    }
    // The steps that choose `page` in the front page's pop-up at
    // `popup_item`, then wait until that page is in front.
    Steps to_page(int16_t page, int16_t popup_item)
    {
        // A click opens the pop-up's menu and leaves it open (wherever the
        // pointer is when it opens), a second click on the page's item
        // chooses it.
        auto target = std::make_shared<OktPoint>();
        // Works out where `page` will be drawn once the menu is open. The menu is laid out at 0,0
        // to find the current item, then moved so that this item lies over the pop-up's corner,
        // but not above the menu bar. With the corner at 100 and the current item 48 down, the
        // menu's top is 52; with the corner at 60 it would be 12, and the menu bar's height is
        // taken if that is larger. The pop-up's value counts from 1, hence the - 1 for the index.
        const auto open = [popup_item, page, target] {
            PopupBinding* binding = front() != nullptr ? dialog_find_popup(front(), popup_item) : nullptr;
            ASSERT_NE(binding, nullptr);
            const OktRect& r = binding->item_rect;
            const OktRect& content = front()->contentRect;
            const OktPoint corner{int16_t(content.top + r.top), int16_t(content.left + r.left)};
            const menu_test::Laid laid = menu_test::lay_out(binding->menu, OktPoint{0, 0});
            const OktRect& shown = laid.items[size_t(*binding->value - 1)];
            const int16_t top = std::max<int16_t>(int16_t(corner.v - shown.top), OktGetMBarHeight());
            *target =
                menu_test::lay_out(binding->menu, OktPoint{top, int16_t(corner.h - shown.left)}).center(page);
            // Press and release are posted together, 4 pixels inside the corner, so the click
            // falls on the pop-up and not on its edge.
            OktHeadlessPostMouse(int16_t(corner.h + 4), int16_t(corner.v + 4), 1, true);
            OktHeadlessPostMouse(int16_t(corner.h + 4), int16_t(corner.v + 4), 1, false);
        };
        // Reads the point that `open` stored. Both closures share it by pointer, since they run
        // after to_page() has returned and the point is unknown until the first one has run.
        const auto choose = [target] {
            OktHeadlessPostMouse(target->h, target->v, 1, true);
            OktHeadlessPostMouse(target->h, target->v, 1, false);
        };
        // The order matters: the second click must find the menu open, and a step after these must
        // find the new page in front, which the last wait ensures.
        return concat({{open},
                       settle(),
                       {choose, Script::until([page] { return front_page() == page; },
                                              "page " + std::to_string(page))}});
    }
    // A click on control `item` of the front page, then a wait until its
    // tracking is over and the page has turned its value.
    static Steps click_control(int16_t item)
    {
        // Filled in when the click step runs, not when the list is built, because earlier steps
        // may have turned the control by then. The wait after it compares with this value, so it
        // works for turning on as well as off.
        auto before = std::make_shared<bool>();
        return {[item, before] {
                    *before = control_on(item);
                    click_item(item)();
                },
                Script::until([item, before] { return control_on(item) != *before; },
                              "control " + std::to_string(item) + " turned")};
    }
    static std::function<void()> type(const std::string& text)
    {
        // Sends a press and a release for each character. The cast keeps a character above 127
        // from becoming negative where char is signed.
        return [text] {
            for (char c : text) {
                OktHeadlessPostKey(0, uint8_t(c), 0, true);
                OktHeadlessPostKey(0, uint8_t(c), 0, false);
            }
        };
    }
    // The page the front dialog is, by its page pop-up; 0 for another window.
    static int16_t front_page()
    {
        // Looks for a page pop-up at each of the four item numbers and returns the value of the
        // first one found, which is the page number. A page with its pop-up at another item would
        // read as 0 and be taken for the note by dismiss_not_available().
        for (int16_t item : std::initializer_list<int16_t>{kGeneralItemPagePopup, kUndoItemPagePopup,
                                                           kOptionsItemPagePopup, kFlagsItemPagePopup})
            if (PopupBinding* binding = front() != nullptr ? dialog_find_popup(front(), item) : nullptr)
                return *binding->value;
        // Also the answer when there is no front window, so callers looking for a note or an alert
        // test front() as well.
        return 0;
    }
    // A step that notes the page in front.
    std::function<void()> note_front()
    {
        return [this] { fronts_.push_back(front_page()); };
    }
    // A step that notes whether the front window is the "not available"
    // note (its text item), then dismisses it.
    Steps dismiss_not_available()
    {
        // Waits for a window that is not a page before reading it; otherwise the text would come
        // from the page still in front. The result is kept in a member because it can be checked
        // only after the dialog returns.
        return {Script::until([] { return front() != nullptr && front_page() == 0; }, "the note"), [this] {
                    not_available_shown_ =
                        item_text(kNoteTextItem).find("is not available") != std::string::npos;
                    press_return()();
                }};
    }
    static Steps concat(std::initializer_list<Steps> parts)
    {
        // Copies the parts in order, since the elements of an initializer list are const and can't
        // be moved from.
        Steps all;
        for (const Steps& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    // The item must be a control: its handle is cast without a check. Any value but 0 counts as
    // on.
    static bool control_on(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        return OktGetControlValue(reinterpret_cast<OktControl*>(handle)) != 0;
    }

    bool not_available_shown_ = false;
    // Pages in the order they were noted. Tests compare the whole list, so a missing or an extra
    // note fails too.
    std::vector<int16_t> fronts_;
    GeneralPrefs saved_prefs_;

  private:
    static constexpr int16_t kNoteTextItem = 2;
};

// The same slider click is ended once with Escape and once with Return, so the key alone makes the
// difference.
TEST_F(Preferences, ConfirmingStoresTheEditedTrackingAndCancellingStoresNothing)
{
    {
        Script script({click_first_slider(), press_escape()});
        EXPECT_EQ(preferences_dialog(2), kPreferencesCancelled);
        EXPECT_EQ(current(), kChosen);
    }
    Script script({click_first_slider(), press_return()});
    EXPECT_EQ(preferences_dialog(2), kPreferencesConfirmed);
    EXPECT_NE(current().velocity_scale, kChosen.velocity_scale);
    EXPECT_EQ(current().pressure_power, kChosen.pressure_power);
    const BrushTracking confirmed = current();
    // Reads the stored values over those in memory; the comparison fails if OK changed only the
    // latter.
    load_brush_tracking();
    EXPECT_EQ(current(), confirmed) << "the confirmed values are the stored ones";
}

// After the note is dismissed, page 2 must be back and still work: the slider click that follows
// is stored by OK.
TEST_F(Preferences, APageNotBuiltIsReportedAndTheChoosingPageComesBack)
{
    constexpr int16_t kMissing = 7;
    Script script(concat(
        {choose_page(kMissing),
         dismiss_not_available(),
         {Script::until([] { return front_page() == 2; }, "page 2"), click_first_slider(), press_return()}}));
    EXPECT_EQ(preferences_dialog(2), kPreferencesConfirmed);
    EXPECT_TRUE(not_available_shown_);
    EXPECT_NE(current().velocity_scale, kChosen.velocity_scale);
    set_brush_tracking(&kChosen);
}

// Here there is no earlier page to go back to, so dismissing the note ends the dialog as
// cancelled.
TEST_F(Preferences, OpeningOnAPageNotBuiltReportsItAndStoresNothing)
{
    Script script(dismiss_not_available());
    EXPECT_EQ(preferences_dialog(7), kPreferencesCancelled);
    EXPECT_TRUE(not_available_shown_);
    EXPECT_EQ(current(), kChosen);
}

// 33 is one over the limit and 32 is the limit itself. Nothing is clicked or deleted between the
// two entries, so the refused text must be replaced by the new typing; added to, it would read
// 3332.
TEST_F(Preferences, UndoLevelsOf33BeepAnd32IsTaken)
{
    const int32_t beeps = OktHeadlessBeepCount();
    Script script({type("33"), press_return(), note_front(), type("32"), press_return()});
    EXPECT_EQ(preferences_dialog(4), kPreferencesConfirmed);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(fronts_, std::vector<int16_t>{kUndoPrefsPage}) << "the page stays open after the beep";
    EXPECT_EQ(levels_now(), 32);
    // Resets the count in memory, so the next check sees what load_undo_prefs() brings in and not
    // what the dialog left.
    undo_set_levels(kUndoDefaultLevels);
    load_undo_prefs();
    EXPECT_EQ(levels_now(), 32) << "the count is stored";
}

// A page change treats a bad number differently from Return: 0 beeps once as well, but the page is
// left, the entry is dropped and the old count stays.
TEST_F(Preferences, AnUndoCountRefusedOnAPageChangeKeepsTheOldCountAndChangesPage)
{
    const int32_t beeps = OktHeadlessBeepCount();
    Script script(concat({{type("0")}, to_page(9, kUndoItemPagePopup), {note_front(), press_return()}}));
    EXPECT_EQ(preferences_dialog(4), kPreferencesConfirmed);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(fronts_, std::vector<int16_t>{kPrefsOptionsPage});
    EXPECT_EQ(levels_now(), kUndoDefaultLevels);
}

// Goes through pages 1, 4 and 9 with one edit on each, and presses Return only on the last.
TEST_F(Preferences, OkOnTheLastPageStoresTheEditsOfEveryPageVisited)
{
    // A click on this item sends the typing to the number field, item 58, where the text is read
    // back below.
    const int16_t zoom_label = 45;
    Script script(concat({{click_item(zoom_label), type("50")},
                          to_page(4, kGeneralItemPagePopup),
                          {type("7")},
                          to_page(9, kUndoItemPagePopup),
                          click_control(kOptionsCheckItems[3]),
                          {press_return()}}));
    EXPECT_EQ(preferences_dialog(1), kPreferencesConfirmed);
    // The field holds a percentage added to one: 50 gives 1 + 50/100 = 1.5, which is 98304.
    EXPECT_EQ(general_prefs().zoom_step, 3 * kOne / 2);
    EXPECT_EQ(levels_now(), 7);
    PrefsOptions options;
    prefs_load_psts(&options);
    // With nothing stored the options start as 1, 1, 1, 0, 0; the click turned the fourth on.
    EXPECT_EQ(options, PrefsOptions({1, 1, 1, 1, 0}));
    // The stored general preferences hold the zoom step too.
    general_prefs().zoom_step = 0;
    ASSERT_TRUE(load_general_prefs());
    EXPECT_EQ(general_prefs().zoom_step, 3 * kOne / 2);

    // Opened again, the pages show what was stored.
    std::string zoom_shown, levels_shown;
    // Reads each field before anything is typed, so the texts are what the page itself filled in.
    Script again(concat({{[&] { zoom_shown = item_text(58); }},
                         to_page(4, kGeneralItemPagePopup),
                         {[&] { levels_shown = item_text(kUndoItemLevels); }, press_escape()}}));
    EXPECT_EQ(preferences_dialog(1), kPreferencesCancelled);
    EXPECT_EQ(zoom_shown, "50");
    EXPECT_EQ(levels_shown, "7");
}

// Visits pages 1, 8, 4, 9 and 2 and edits each, so every one of them has something to discard when
// Escape comes on the last.
TEST_F(Preferences, CancelAfterVisitingPagesKeepsEverySetting)
{
    const GeneralPrefs before = general_prefs();
    Script script(concat({{click_item(45), type("60")},
                          click_control(kGeneralItemFirstCheck),
                          to_page(8, kGeneralItemPagePopup),
                          click_control(kFlagsItemFirstCheck + 2),
                          to_page(4, kFlagsItemPagePopup),
                          {type("9")},
                          to_page(9, kUndoItemPagePopup),
                          click_control(kOptionsItemOption5On),
                          to_page(2, kOptionsItemPagePopup),
                          {click_first_slider(), press_escape()}}));
    EXPECT_EQ(preferences_dialog(1), kPreferencesCancelled);
    EXPECT_EQ(levels_now(), kUndoDefaultLevels);
    EXPECT_EQ(current(), kChosen);
    // Compares the encoded forms, which covers whatever the stored record carries without naming
    // each field.
    uint8_t a[kGeneralPrefsSize], b[kGeneralPrefsSize];
    encode_general_prefs(before, a);
    encode_general_prefs(general_prefs(), b);
    EXPECT_EQ(std::vector<uint8_t>(a, a + kGeneralPrefsSize), std::vector<uint8_t>(b, b + kGeneralPrefsSize));
    EXPECT_TRUE(StoredOf(kPrefsOptionsType).empty()) << "no options were written";
}

// 101 is refused at Return. The second Return dismisses the alert, and page 1 must then be in
// front again, still open for Escape.
TEST_F(Preferences, AGeneralNumberOutOfRangeIsRefusedByItsAlertAndThePageStays)
{
    const int32_t before = general_prefs().zoom_step;
    std::string alert_text;
    Script script({click_item(45), type("101"), press_return(),
                   [&] {
                       // Stays empty if a page is in front, so a missing alert fails the check
                       // after the dialog.
                       alert_text = front() != nullptr && front_page() == 0 ? "alert" : "";
                       press_return()();
                   },
                   note_front(), press_escape()});
    EXPECT_EQ(preferences_dialog(1), kPreferencesCancelled);
    EXPECT_EQ(alert_text, "alert");
    EXPECT_EQ(fronts_, std::vector<int16_t>{kGeneralPrefsPage});
    EXPECT_EQ(general_prefs().zoom_step, before);
}

TEST_F(Preferences, WithoutStoredOptionsTheOptionsPageShowsTheDefaults)
{
    // Four check boxes first, then the On and Off buttons of the fifth option. The defaults 1, 1,
    // 1, 0, 0 thus show as on, on, on, off, with On clear and Off set.
    std::vector<bool> shown;
    Script script({[&] {
                       for (int16_t item : std::initializer_list<int16_t>{
                                kOptionsCheckItems[0], kOptionsCheckItems[1], kOptionsCheckItems[2],
                                kOptionsCheckItems[3], kOptionsItemOption5On, kOptionsItemOption5Off})
                           shown.push_back(control_on(item));
                   },
                   press_escape()});
    EXPECT_EQ(preferences_dialog(9), kPreferencesCancelled);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, true}));
}

TEST_F(Preferences, TheOptionBitsPageTogglesItsBits)
{
    const uint8_t before = general_prefs().option_bits;
    Script script(concat(
        {click_control(kFlagsItemFirstCheck + 2), click_control(kFlagsItemFirstCheck), {press_return()}}));
    EXPECT_EQ(preferences_dialog(8), kPreferencesConfirmed);
    // Exclusive or flips just the two clicked bits, so the expected value holds whatever the bits
    // were at the start, and a change to another bit fails.
    EXPECT_EQ(general_prefs().option_bits, uint8_t(before ^ (kOptionBitFramework | kOptionBit2)));
}

} // namespace
} // namespace preferences_dialog_test
