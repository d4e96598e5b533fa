// tests/app/mask_generation_fixture.h: a new document with a dark band
// painted across it, the Select menu's Auto Select and Feather and the
// Effects menu's Super Soften reached as a person reaches them, and their
// dialogs answered.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/dialog_fixture.h"
#include "tests/app/layer_drops_fixture.h"

namespace program_test {

// The Select menu (the fifth title): 7 Feather, 9 Auto Select; separators
// at 6, 11 and 16. The Effects menu (the eighth): 8 Blur and Sharpen,
// whose submenu's item 7 is Super Soften; separators at 3 and 11.
constexpr size_t kSelectMenuTitle = 4;
constexpr int kFeatherItem = 7;
constexpr int kAutoSelectItem = 9;
constexpr int kHideMarqueeItem = 19;
const std::set<int> kSelectSeparators{6, 11, 16};
constexpr size_t kEffectsMenuTitle = 7;
constexpr int kBlurItem = 8;
constexpr int kSuperSoftenItem = 7;
const std::set<int> kEffectsSeparators{3, 11};
// Their dialogs: Super Soften, Auto Select, Feather.
constexpr int16_t kSuperSoftenDialog = 192, kAutoSelectDialog = 118, kFeatherDialog = 191;

class MaskGenerationProgram : public LayerDropsProgram {
  protected:
    // A dark band painted on the canvas across `box` (screen), stroke by stroke.
    bool paint_band(const ScreenRect& box)
    {
        const Shot before = settled();
        for (int y = box.top; y < box.bottom; y += 3)
            drag(box.left, y, box.right, y, 12);
        return wait_until([&] { return dark_in(box) > 0 && settled() != before; }, 10);
    }
    bool undo() { return edit_item(kUndo); }
    bool redo() { return edit_item(kRedo); }

    // Chooses a command with `choose`, waits for its dialog `id` to come up
    // (its frame drawn whole on the screen, found by its size), types `text`
    // into its selected field when given, and presses Return; true once the
    // dialog has gone again.
    template <class Choose> bool run_dialog(Choose choose, int16_t id, const std::string& text)
    {
        const OktPoint size = dialog_size(id);
        if (size.h <= 0 || !choose() || !wait_until([&] { return dialog_shown(size); }, 10))
            return false;
        settled();
        if (!text.empty())
            type_text(frame_, text);
        key(frame_, XK_Return);
        return wait_until([&] { return !dialog_shown(size); }, 10);
    }

  private:
    // The content size of dialog `id` (width in h, height in v), from the
    // resource file the program reads.
    OktPoint dialog_size(int16_t id)
    {
        const int16_t file = OktOpenResFile((resources() + "/LumartiIntl.rsr").c_str(), kOktResReadOnly);
        if (file < 0)
            return OktPoint{};
        const dialog_checks::Dialog dialog = dialog_checks::read_dialog(false, id);
        OktCloseResFile(file);
        return OktPoint{dialog.height(), dialog.width()};
    }
    bool dialog_shown(OktPoint size)
    {
        Shot s = shot(whole_frame());
        const dialog_screen::Shot seen{s.area.width(), s.area.height(), std::move(s.pixels)};
        return dialog_screen::find_dialog_of_size(seen, size.h, size.v).has_value();
    }
};

} // namespace program_test
