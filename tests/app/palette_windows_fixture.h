// tests/app/palette_windows_fixture.h: moving palette windows by their title
// bars as a person does, with or without the shift key, and reading the
// palette locations the program saved in its preferences file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_resources.h"
#include "tests/app/palette_fixture.h"

namespace palette_windows_app {

using palette_app::Box;

// The title bar's middle row above a palette's content.
constexpr int kTitleRow = 6;

class PaletteWindowsTest : public palette_app::PaletteProgramTest {
  protected:
    // Presses on the palette's title bar, moves the mouse by (dh, dv) in one
    // step and lets go once the drag's outline shows there (the top line of
    // the frame where it goes); with `shift` the shift key is held
    // throughout.
    void DragTitle(Window frame, const Box& palette, int dh, int dv, bool shift = false)
    {
        const KeyCode shift_key = XKeysymToKeycode(display_, XK_Shift_L);
        const int h = palette.centre_h(), v = palette.top - kTitleRow;
        const Box outline{palette.left + dh + 8, palette.top + dv - palette_app::kTitle, palette.width - 16,
                          1};
        const std::vector<unsigned long> before = Pixels(frame, outline);
        move_to(frame, h, v);
        if (shift)
            XTestFakeKeyEvent(display_, shift_key, True, CurrentTime);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        move_to(frame, h + dh, v + dv);
        program_test::wait_until([&] { return Pixels(frame, outline) != before; }, 5);
        button(false);
        if (shift)
            XTestFakeKeyEvent(display_, shift_key, False, CurrentTime);
        XSync(display_, False);
    }
    static Box Moved(const Box& b, int dh, int dv) { return {b.left + dh, b.top + dv, b.width, b.height}; }
    // A box well inside another, clear of its frame and edges.
    static Box Inner(const Box& b) { return {b.left + 8, b.top + 8, b.width - 16, b.height - 16}; }

    // The bytes of resource (type, id) of the preferences file; empty when
    // it is missing.
    std::vector<uint8_t> PrefsResource(const char (&type)[5], int16_t id)
    {
        const std::string path = resources() + "/Lumarti8 Prefs.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
        std::vector<uint8_t> bytes;
        if (file < 0)
            return bytes;
        OktUseResFile(file);
        if (OktHandle h = OktGet1Resource(OktFourCC(type), id)) {
            OktLoadResource(h);
            const auto* p = reinterpret_cast<const uint8_t*>(*h);
            bytes.assign(p, p + OktSizeResource(h));
        }
        OktCloseResFile(file);
        return bytes;
    }
};

inline int16_t be16(const std::vector<uint8_t>& b, size_t at)
{
    return int16_t(b[at] << 8 | b[at + 1]);
}

} // namespace palette_windows_app
