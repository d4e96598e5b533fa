// The cursor over the canvas as a person sees it: with the brush current,
// the space bar turns it into the view tools' cursors (alone the grabber,
// with Ctrl zoom in, with Ctrl and Alt zoom out, with Alt rotate), and Ctrl
// and Alt alone show the layer adjuster's move and the colour picker of the
// default scheme. The cursor shown is read from the X server and compared
// with the picture the cursor resource's source draws.
#include "tests/app/brush_outline_pointer.h"
#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace {

struct HeldKeys {
    const char* what;
    std::vector<KeySym> keys;
    int cursor_id;
};

const HeldKeys kHeld[] = {
    {"space", {XK_space}, 205},
    {"space and Ctrl", {XK_space, XK_Control_L}, 208},
    {"space, Ctrl and Alt", {XK_space, XK_Control_L, XK_Alt_L}, 209},
    {"space and Alt", {XK_space, XK_Alt_L}, 140},
    {"Ctrl", {XK_Control_L}, 224},
    {"Alt", {XK_Alt_L}, 204},
};

class CursorFeedbackApp : public CanvasProgram {};

TEST_F(CursorFeedbackApp, ModifierKeysOverTheCanvasShowTheirCursors)
{
    ASSERT_TRUE(open_document(400, 300, 0xC08040)) << read_text(log_);
    if (shown_cursor_picture(display_).empty())
        GTEST_SKIP() << "the X server has no XFixes cursor image";
    const int cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
    int step = 0;
    for (const HeldKeys& held : kHeld) {
        const std::vector<uint32_t> want = cursor_source_picture(held.cursor_id);
        ASSERT_FALSE(want.empty()) << held.cursor_id;
        for (const KeySym key : held.keys)
            hold_key(key, true);
        // The cursor follows a move made while the keys are held.
        move_to(frame_, cx + (++step % 2) * 3, cy);
        EXPECT_TRUE(wait_until([&] { return shown_cursor_picture(display_) == want; }, 5))
            << held.what << ": cursor " << held.cursor_id << " not shown";
        for (auto key = held.keys.rbegin(); key != held.keys.rend(); ++key)
            hold_key(*key, false);
    }
    // Released, the space bar's cursors go.
    move_to(frame_, cx, cy + 4);
    EXPECT_TRUE(wait_until([&] { return shown_cursor_picture(display_) != cursor_source_picture(205); }, 5));
    quit();
}

// Over white paper the outline inverts to black; the columns its dark
// pixels span in a box around the pointer.
int dark_span(const Shot& around)
{
    int first = around.area.right, last = around.area.left - 1;
    for (int y = around.area.top; y < around.area.bottom; ++y)
        for (int x = around.area.left; x < around.area.right; ++x) {
            const uint32_t p = around.at(x, y);
            if (((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && (p & 0xFF) < 64) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return last - first + 1;
}

TEST_F(CursorFeedbackApp, TheBrushOutlineIsTheDabsSizeAndGrowsWithIt)
{
    ASSERT_TRUE(open_document(400, 300, 0xFFFFFF)) << read_text(log_);
    const int cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
    const ScreenRect around{cx - 30, cy - 30, cx + 30, cy + 30};
    // The start variant (the shipped library's first, Airbrush) has Size
    // 30.0, a diameter; each ] adds 1 to the radius. The ring marks both
    // sides of the edge: one more than the size.
    struct Step {
        int presses;
        int diameter;
    };
    int step = 0;
    for (const Step s : {Step{0, 30}, Step{4, 38}}) {
        for (int i = 0; i < s.presses; ++i)
            key(frame_, XK_bracketright);
        int span = 0;
        EXPECT_TRUE(wait_until(
            [&] {
                move_to(frame_, cx + (++step % 2), cy);
                span = dark_span(shot(around));
                return std::abs(span - (s.diameter + 1)) <= 1;
            },
            5))
            << "Size " << s.diameter << ": the outline spans " << span << " pixels";
    }
    quit();
}

} // namespace
} // namespace program_test
