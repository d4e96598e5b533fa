// tests/app/rulers_fixture.h: a program with one document on a known paper,
// and where its picture stands on the screen, for the rulers, guides, grid
// and Info tests.
#pragma once
#include <cstdint>

#include "tests/app/layer_drops_fixture.h"

namespace program_test {

// The paper of the tests' documents.
constexpr uint32_t kRulersPaper = 0xF0E0C0;

// The submenus are chosen as the layer-drop tests choose theirs.
class RulersFixture : public LayerDropsProgram {
  protected:
    // The picture's top-left on the screen: the first paper pixels across
    // the middle of the content and down its middle.
    bool find_picture(const Shot& s, int* left, int* top) const
    {
        const int cy = (content_.top + content_.bottom) / 2, cx = (content_.left + content_.right) / 2;
        *left = -1;
        *top = -1;
        for (int x = content_.left; x < content_.right && *left < 0; ++x)
            if (s.at(x, cy) == kRulersPaper)
                *left = x;
        for (int y = content_.top; y < content_.bottom && *top < 0; ++y)
            if (s.at(cx, y) == kRulersPaper)
                *top = y;
        return *left >= 0 && *top >= 0;
    }

    // The whole frame once the window has settled.
    Shot frame_shot()
    {
        (void)settled();
        return shot(whole_frame());
    }
};

} // namespace program_test
