// tests/app/mask_generation_fixture.h: a new document with a dark band
// painted across it, the Select menu's Auto Select and Feather and the
// Effects menu's Super Soften reached as a person reaches them, and their
// dialogs answered.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/layer_drops_fixture.h"

namespace program_test {

// The Select menu (the fifth title): 7 Feather, 9 Auto Select; separators
// at 6, 11 and 16. The Effects menu (the eighth): 8 Blur and Sharpen,
// whose submenu's item 7 is Super Soften; separators at 3 and 11.
constexpr size_t kSelectMenuTitle = 4;
constexpr int kFeatherItem = 7;
constexpr int kAutoSelectItem = 9;
const std::set<int> kSelectSeparators{6, 11, 16};
constexpr size_t kEffectsMenuTitle = 7;
constexpr int kBlurItem = 8;
constexpr int kSuperSoftenItem = 7;
const std::set<int> kEffectsSeparators{3, 11};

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

    // Chooses a command with `choose`, waits for its dialog to come up (the
    // frame's pixels change), types `text` into its selected field when
    // given, and presses Return.
    template <class Choose> bool run_dialog(Choose choose, const std::string& text)
    {
        const Shot before = shot(whole_frame());
        if (!choose() || !wait_until([&] { return shot(whole_frame()) != before; }, 10))
            return false;
        // The dialog drawn whole: the frame still for a moment.
        Shot up = shot(whole_frame());
        const auto still_for_a_moment = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            Shot now = shot(whole_frame());
            const bool same = now == up;
            up = std::move(now);
            return same;
        };
        if (!wait_until(still_for_a_moment, 10))
            return false;
        if (!text.empty())
            type_text(frame_, text);
        key(frame_, XK_Return);
        // Gone again.
        return wait_until([&] { return shot(whole_frame()) != up; }, 10);
    }
};

} // namespace program_test
