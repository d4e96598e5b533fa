// tests/app/floating_palette_fixture.h: where the first floating palette of a
// first run stands (the Colors, Swatches and Color Info cards, the panels of
// the standard layout's first group that the program has; with the Colors
// and Swatches cards hidden, Color Info heads it; the Layers card's palette stands below
// it), worked out from the Tools
// palette's place and the look of a palette window.
#pragma once
#include "tests/app/palette_fixture.h"

namespace floating_app {

using palette_app::Box;

// A floating palette is 200 pixels of cards, 1 each side and the 15-pixel
// scroll column; a closed card takes 17 pixels plus 1 above and below.
constexpr int kFloatingWidth = 1 + 200 + 1 + 15;
constexpr int kClosedHeight = 1 + 17 + 1;
constexpr int kColorInfoHeight = 74;
// Palettes without a saved place stand in a column below the Tools palette,
// 4 pixels apart, their frames right-aligned with its frame.
constexpr int kFloatingTop = palette_app::kTools.top + palette_app::kTools.height +
                             palette_app::kFrameBottom + palette_app::kGap + palette_app::kTitle;
constexpr int kFloatingLeft = palette_app::kTools.left + palette_app::kTools.width - kFloatingWidth;
constexpr Box kColorInfo{kFloatingLeft, kFloatingTop, kFloatingWidth, kClosedHeight};
// The palette with the card open: its strip, its content and the size-box strip.
constexpr Box kColorInfoOpen{kFloatingLeft, kFloatingTop, kFloatingWidth, 1 + 17 + kColorInfoHeight + 15};
// The card's disclosure triangle, its title text and the drag part of its strip.
inline const Box kDisclosure = kColorInfo.local(3, 6, 15, 15);
inline const Box kTitleText = kColorInfo.local(4, 17, 15, 60);
inline const Box kStripMiddle = kColorInfo.local(2, 120, 16, 150);
// What the open card's content covers below the strip and the closed frame.
inline const Box kOpenContent = kColorInfo.local(24, 10, 18 + kColorInfoHeight, 190);

// The Window menu: its place among the titles, the Colors, Swatches, Color Info,
// Layers and Channels items, its separators.
constexpr size_t kWindowMenu = 9;
constexpr int kColorsItem = 7, kSwatchesItem = 9, kColorInfoItem = 10, kLayersItem = 13, kChannelsItem = 14;
inline const std::set<int> kWindowSeparators{6, 26};

class FloatingProgramTest : public palette_app::PaletteProgramTest {
  protected:
    // Presses at one point, moves in steps to another and lets go there.
    void drag(Window frame, int from_x, int from_y, int to_x, int to_y)
    {
        move_to(frame, from_x, from_y);
        button(true);
        for (int i = 1; i <= 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            move_to(frame, from_x + (to_x - from_x) * i / 8, from_y + (to_y - from_y) * i / 8);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
    }
};

} // namespace floating_app
