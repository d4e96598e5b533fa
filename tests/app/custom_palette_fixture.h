// tests/app/custom_palette_fixture.h: the custom palettes as a person
// reaches them: Window > Custom Palettes, the Tear Off Menu dialog, and the
// buttons it makes, found on the screen by their label's glyphs.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace custom_palette_screen {

namespace fs = std::filesystem;
using dialog_checks::offset;
using dialog_screen::Shot;
using program_test::kWindowMenuTitle;
using program_test::wait_until;

// Window > Custom Palettes > Add Command…, and the dialog it opens.
constexpr int kCustomPalettesItem = 28;
const std::set<int> kWindowSeparators{6, 26};
constexpr int kOrganizerItem = 1;
constexpr int kAddCommandItem = 2;
constexpr int16_t kOrganizerDialog = 159;
constexpr int16_t kDoneItem = 1;
constexpr int16_t kOrganizerListItem = 4, kRenameItem = 5;
constexpr int16_t kNameDialog = 519;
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

    // Where `text` shows in the system font at one of the sizes a label may
    // take, anywhere in the shot: the top-left of the first place whose
    // pixels are dark wherever the test's own drawing of the text is, and
    // light wherever that drawing left the background. Nothing when it
    // shows nowhere.
    static std::optional<OktPoint> find_text(const Shot& s, const std::string& text)
    {
        for (const int16_t size : {8, 9, 10, 12}) {
            const dialog_checks::Look look{0, size};
            const dialog_checks::Measuring measuring(look);
            OktFontInfo font{};
            OktGetFontInfo(&font);
            const int16_t width = dialog_checks::text_width(text, look);
            const int16_t height = int16_t(font.ascent + font.descent);
            const OktRect area{0, 0, height, width};
            const OktRGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
            OktRGBBackColor(&white);
            OktEraseRect(&area);
            OktRGBForeColor(&black);
            OktMoveTo(0, font.ascent);
            std::vector<uint8_t> counted(1, uint8_t(text.size()));
            counted.insert(counted.end(), text.begin(), text.end());
            OktDrawString(counted.data());
            const dialog_checks::Pixels drawn = dialog_checks::screen_pixels();
            std::vector<std::pair<int, int>> ink, paper;
            for (int v = 0; v < height; ++v)
                for (int h = 0; h < width; ++h) {
                    const uint32_t p = drawn(h, v) & 0xFF;
                    if (p < 0x40)
                        ink.emplace_back(h, v);
                    else if (p == 0xFF)
                        paper.emplace_back(h, v);
                }
            if (ink.empty())
                continue;
            const auto level = [&](int h, int v) { return s.at(h, v) & 0xFF; };
            for (int v = 0; v + height <= s.height; ++v)
                for (int h = 0; h + width <= s.width; ++h) {
                    bool match = true;
                    for (size_t i = 0; i < ink.size() && match; ++i)
                        match = level(h + ink[i].first, v + ink[i].second) < 0x60;
                    for (size_t i = 0; i < paper.size() && match; ++i)
                        match = level(h + paper[i].first, v + paper[i].second) > 0xA0;
                    if (match)
                        return OktPoint{int16_t(v), int16_t(h)};
                }
        }
        return std::nullopt;
    }
    static bool all_desktop(const Shot& s, const palette_app::Box& b)
    {
        for (int v = b.top; v < b.bottom(); ++v)
            for (int h = b.left; h < b.right(); ++h)
                if (s.at(h, v) != palette_app::kDesktop)
                    return false;
        return true;
    }
    // Waits for `text` to show; its top-left, or nothing.
    std::optional<OktPoint> wait_for_text(const std::string& text)
    {
        std::optional<OktPoint> at;
        wait_until([&] { return (at = find_text(shot(), text)).has_value(); }, 10, 200);
        return at;
    }

    std::optional<OktPoint> at_;
    int16_t shown_ = kTearOffDialog;
};

} // namespace custom_palette_screen
