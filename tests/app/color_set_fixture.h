// tests/app/color_set_fixture.h: the program started with a colour set
// beside it, and the squares of its colours found on the screen by colour
// (the tests write the colours into the set file).
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/palette_fixture.h"

namespace color_set_app {

using palette_app::Box;
using program_test::read_text;
using program_test::wait_until;

// The set the tests put beside the program: one row of three 20 x 20
// squares, 2 pixels apart, without names.
constexpr char kSetName[] = "Lumarti8 Colors.pcs";
constexpr char kSetText[] =
    "ROWS 1\nCOLS 3\nWIDTH 20\nHEIGHT 20\nTEXTHEIGHT 0\nSPACING 2\n"
    "R: 200, G: 30, B: 40 Red\nR: 20, G: 160, B: 60 Green\nR: 30, G: 60, B: 220 Blue\n";
constexpr unsigned long kRed = 0xC81E28, kGreen = 0x14A03C, kBlue = 0x1E3CDC;

class ColorSetProgramTest : public palette_app::PaletteProgramTest {
  protected:
    std::string log() const { return home_.path() + "/program.log"; }

    void start_program()
    {
        pid_ = start({}, home_.path(), log());
        frame_ = wait_for_ready_frame(30);
        ASSERT_NE(frame_, Window(0)) << read_text(log());
    }

    // The bounding box of the pixels of exactly `color` on the frame, once
    // some show; nothing when none did.
    std::optional<Box> find_color(unsigned long color, double seconds = 10)
    {
        std::optional<Box> found;
        wait_until(
            [&] {
                const std::vector<unsigned long> all = frame_pixels(frame_);
                int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
                for (int y = 0; y < palette_app::kScreenHeight; ++y)
                    for (int x = 0; x < palette_app::kScreenWidth; ++x)
                        if ((all[size_t(y) * palette_app::kScreenWidth + size_t(x)] & 0xFFFFFF) == color) {
                            left = std::min(left, x);
                            top = std::min(top, y);
                            right = std::max(right, x);
                            bottom = std::max(bottom, y);
                        }
                if (right >= 0)
                    found = Box{left, top, right - left + 1, bottom - top + 1};
                return found.has_value();
            },
            seconds);
        return found;
    }

    unsigned long pixel(int x, int y) { return Pixels(frame_, Box{x, y, 1, 1})[0]; }

    void hold(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
        XSync(display_, False);
    }

    pid_t pid_ = 0;
    Window frame_ = 0;
};

} // namespace color_set_app
