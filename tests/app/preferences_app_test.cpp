// The preferences as a person uses them on the X server: General… shows
// every item of its page; the zoom step typed there and the undo levels of
// the page chosen in the page pop-up (33 refused with the page kept open,
// 32 taken) are stored by OK and shown again when the pages reopen; Cancel
// after visiting pages changes nothing. What is stored is read back from the
// preferences file by the test.
#include <set>
#include <string>
#include <vector>

#include "tests/app/dialog_fixture.h"

namespace preferences_app_test {
namespace {

using dialog_screen::Shot;
using program_test::wait_until;

constexpr int16_t kGeneralDialog = 21;
constexpr int16_t kUndoDialog = 56;
constexpr int16_t kZoomLabel = 45, kZoomField = 58, kGeneralPagePopup = 59;
constexpr int16_t kUndoField = 3;
constexpr size_t kFileMenu = 1;
constexpr int kPreferencesItem = 20, kGeneralItem = 1;
const std::set<int> kFileSeparators{6, 11, 16, 19, 23};

class PreferencesApp : public dialog_screen::DialogScreenTest {
  protected:
    OktRect item_rect(int16_t dialog_id, int16_t item, OktPoint at) const
    {
        return dialog_checks::offset(dialog(false, dialog_id).items[size_t(item - 1)].rect, at);
    }
    void click_item(int16_t dialog_id, int16_t item, OktPoint at)
    {
        const OktRect r = item_rect(dialog_id, item, at);
        click(frame_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Chooses `page` in the page pop-up of a page showing page `shown`: the
    // button pressed on the pop-up, which opens its menu with the shown page
    // over it, held down to the page's item and released once it is
    // highlighted.
    bool choose_page(int16_t dialog_id, int16_t popup_item, OktPoint at, int shown, int page)
    {
        const OktRect r = item_rect(dialog_id, popup_item, at);
        const int line = dialog_checks::line_height() + 4;
        const int x = r.left + 3;
        move_to(frame_, r.left + 12, r.top + line / 2);
        button(true);
        const int top = r.top + (page - shown) * line;
        move_to(frame_, r.left + 12, top + line / 2);
        const auto highlighted = [&] {
            const Shot s = shot();
            for (int v = top + 2; v < top + line - 2; ++v)
                if (s.at(x, v) != 0)
                    return false;
            return true;
        };
        const bool lit = wait_until(highlighted, 10);
        button(false);
        // A press the menu took for a click leaves it open, as it does for
        // a person, who then clicks the item.
        if (lit && !wait_until([&] { return !highlighted(); }, 1.5))
            click(frame_, r.left + 12, top + line / 2);
        return lit;
    }
    // A click at the right end of an edit field: the caret goes there and
    // its text shows unselected.
    void click_field_end(int16_t dialog_id, int16_t item, OktPoint at)
    {
        const OktRect r = item_rect(dialog_id, item, at);
        click(frame_, r.right - 2, (r.top + r.bottom) / 2);
    }
    // Whether the edit item shows exactly `text` at the start of its field.
    bool field_reads(int16_t dialog_id, int16_t item, OktPoint at, const std::string& text)
    {
        const OktRect r = item_rect(dialog_id, item, at);
        const dialog_checks::Measuring measuring;
        OktFontInfo f{};
        OktGetFontInfo(&f);
        const OktPoint pen{int16_t(r.top + f.ascent), r.left};
        return wait_until([&] { return shows_exactly(shot(), text, pen, 0); }, 5);
    }
    std::optional<OktPoint> open_general()
    {
        if (!choose_submenu_item(kFileMenu, kPreferencesItem, kFileSeparators, kGeneralItem))
            return std::nullopt;
        return wait_for_dialog(dialog(false, kGeneralDialog));
    }
    bool gone(int16_t dialog_id)
    {
        return wait_until([&] { return !find_dialog(shot(), dialog(false, dialog_id)); }, 5);
    }
    // The zoom step ('PTRP' 2 at offset 644) and the undo levels ('UNPR' 0)
    // the preferences file holds now; 0 for either when it holds none.
    std::pair<uint32_t, int> stored()
    {
        const std::string path = resources() + "/Lumarti8 Prefs.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
        if (file < 0)
            return {0, 0};
        OktUseResFile(file);
        uint32_t zoom = 0;
        int levels = 0;
        if (OktHandle h = OktGet1Resource(OktFourCC("PTRP"), 2); h && OktSizeResource(h) == 674) {
            const auto* p = reinterpret_cast<const uint8_t*>(*h) + 644;
            zoom = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        if (OktHandle h = OktGet1Resource(OktFourCC("UNPR"), 0); h && OktSizeResource(h) >= 1)
            levels = reinterpret_cast<const uint8_t*>(*h)[0];
        OktCloseResFile(file);
        return {zoom, levels};
    }
};

TEST_F(PreferencesApp, ZoomStepAndUndoLevelsAreKeptAndCancelKeepsAll)
{
    start_program();
    const std::optional<OktPoint> general = open_general();
    ASSERT_TRUE(general) << "General… never showed its page";
    expect_none(program_faults(dialog(false, kGeneralDialog), *general));
    EXPECT_TRUE(field_reads(kGeneralDialog, kZoomField, *general, "25")) << "the default zoom step, 1.25";

    // The zoom step: its label selects the field, typing replaces it.
    click_item(kGeneralDialog, kZoomLabel, *general);
    type_text(frame_, "50");
    EXPECT_TRUE(field_reads(kGeneralDialog, kZoomField, *general, "50"));
    ASSERT_TRUE(choose_page(kGeneralDialog, kGeneralPagePopup, *general, 1, 4));
    const std::optional<OktPoint> undo = wait_for_dialog(dialog(false, kUndoDialog));
    ASSERT_TRUE(undo) << "the pop-up did not bring the undo page";
    click_field_end(kUndoDialog, kUndoField, *undo);
    EXPECT_TRUE(field_reads(kUndoDialog, kUndoField, *undo, "5"));
    // 33 is refused: the page stays, its number selected again for typing.
    key(frame_, XK_BackSpace);
    type_text(frame_, "33");
    key(frame_, XK_Return);
    wait_idle(frame_);
    EXPECT_TRUE(find_dialog(shot(), dialog(false, kUndoDialog))) << "33 closed the page";
    type_text(frame_, "32");
    EXPECT_TRUE(field_reads(kUndoDialog, kUndoField, *undo, "32"));
    key(frame_, XK_Return);
    ASSERT_TRUE(gone(kUndoDialog)) << "OK did not close the page";
    EXPECT_TRUE(wait_until(
        [&] {
            return stored() == std::pair<uint32_t, int>{0x18000, 32};
        },
        5))
        << "stored: zoom " << stored().first << ", levels " << stored().second;

    // Opened again, both show what was stored.
    const std::optional<OktPoint> again = open_general();
    ASSERT_TRUE(again);
    EXPECT_TRUE(field_reads(kGeneralDialog, kZoomField, *again, "50"));
    click_item(kGeneralDialog, kZoomLabel, *again);
    type_text(frame_, "70");
    ASSERT_TRUE(choose_page(kGeneralDialog, kGeneralPagePopup, *again, 1, 4));
    const std::optional<OktPoint> undo_again = wait_for_dialog(dialog(false, kUndoDialog));
    ASSERT_TRUE(undo_again);
    click_field_end(kUndoDialog, kUndoField, *undo_again);
    EXPECT_TRUE(field_reads(kUndoDialog, kUndoField, *undo_again, "32"));
    // Cancel after visiting the two pages keeps everything.
    type_text(frame_, "9");
    key(frame_, XK_Escape);
    ASSERT_TRUE(gone(kUndoDialog));
    wait_idle(frame_);
    EXPECT_EQ(stored(), (std::pair<uint32_t, int>{0x18000, 32}));
    const std::optional<OktPoint> third = open_general();
    ASSERT_TRUE(third);
    EXPECT_TRUE(field_reads(kGeneralDialog, kZoomField, *third, "50")) << "Cancel kept the zoom step";
    key(frame_, XK_Escape);
    EXPECT_TRUE(gone(kGeneralDialog));
}

} // namespace
} // namespace preferences_app_test
