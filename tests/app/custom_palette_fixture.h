// tests/app/custom_palette_fixture.h: the custom palettes as a person
// reaches them: Window > Custom Palettes and the Tear Off Menu dialog.
#pragma once
#include <optional>
#include <set>
#include <string>

#include "tests/app/dialog_fixture.h"

namespace custom_palette_screen {

using dialog_checks::offset;
using program_test::kWindowMenuTitle;
using program_test::wait_until;

// Window > Custom Palettes > Add Command…, and the dialog it opens.
constexpr int kCustomPalettesItem = 27;
const std::set<int> kWindowSeparators{6, 25};
constexpr int kOrganizerItem = 1;
constexpr int kAddCommandItem = 2;
constexpr int16_t kOrganizerDialog = 159;
constexpr int16_t kDoneItem = 1;
constexpr int16_t kTearOffDialog = 526;
constexpr int16_t kAddItem = 1;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kChoiceItem = 5;

class CustomPaletteScreen : public dialog_screen::DialogScreenTest {
  protected:
    // Opens the dialog of an item of Window > Custom Palettes; its
    // content's top-left, or nothing when it never showed.
    std::optional<OktPoint> open_from_menu(int menu_item, int16_t dialog_id)
    {
        shown_ = dialog_id;
        if (!choose_submenu_item(kWindowMenuTitle, kCustomPalettesItem, kWindowSeparators, menu_item))
            return at_ = std::nullopt;
        return at_ = wait_for_dialog(dialog(false, dialog_id));
    }
    std::optional<OktPoint> open_tear_off() { return open_from_menu(kAddCommandItem, kTearOffDialog); }
    OktRect item(int16_t number) const
    {
        return offset(dialog(false, shown_).items[size_t(number - 1)].rect, *at_);
    }
    void click_item(int16_t number)
    {
        const OktRect r = item(number);
        click(frame_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    bool dialog_gone()
    {
        return wait_until([&] { return !find_dialog(shot(), dialog(false, shown_)); }, 5);
    }
    // The dialog's item shows exactly `text`, drawn from its top-left.
    bool item_reads(int16_t number, const std::string& text)
    {
        const dialog_checks::Measuring measuring;
        OktFontInfo font{};
        OktGetFontInfo(&font);
        const OktRect r = item(number);
        return wait_until(
            [&] {
                return shows_exactly(shot(), text, OktPoint{int16_t(r.top + font.ascent), r.left});
            },
            5);
    }

    std::optional<OktPoint> at_;
    int16_t shown_ = kTearOffDialog;
};

} // namespace custom_palette_screen
