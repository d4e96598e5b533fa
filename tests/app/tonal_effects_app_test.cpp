// Effects > Tone and Color > Posterize… and Equalize… as a person uses them,
// over a picture of four coloured blocks on orange: each dialog as it opens,
// against its golden picture; Escape while Equalize runs over a picture of
// 8000 x 6000 leaves the screen as it was; and a recording of Posterize
// (4 levels) and Equalize, played back after both are undone, gives the
// same pixels.
#include <optional>
#include <vector>

#include "tests/app/brush_outline_pointer.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace program_test {
namespace tonal_effects_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040;
constexpr int kWatchCursor = 4; // the framework's own cursor resource

struct Block {
    int left, top, right, bottom;
    uint32_t colour;
};
// Four levels of luminance apart, each crossing a quarter's boundary of
// Posterize's four levels somewhere in its channels.
constexpr Block kBlocks[] = {
    {30, 30, 110, 90, 0x204060},
    {180, 30, 260, 90, 0x80A0C0},
    {30, 110, 110, 170, 0xE0C020},
    {180, 110, 260, 170, 0x40E080},
};

uint32_t picture(int x, int y)
{
    for (const Block& b : kBlocks)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return b.colour;
    return kOrange;
}

class TonalEffectsApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kEqualize = 5, kPosterize = 7;
    // Dialogs 68 and 67 as resources/intl/effects_tonal.rtext lays them out.
    static constexpr int kPosterizeWidth = 420, kPosterizeHeight = 260;
    static constexpr int kEqualizeWidth = 400, kEqualizeHeight = 250;

    bool open_blocks()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }
    // The effect's item of Tone and Color chosen; the content origin of its
    // dialog once it shows.
    std::optional<OktPoint> open_effect(int item, int width, int height)
    {
        return open_effect_dialog(kToneAndColor, item, width, height);
    }

    ScreenRect canvas_;
};

TEST_F(TonalEffectsApp, PosterizeAndEqualizeDialogsOpenAsTheirGoldenPictures)
{
    ASSERT_TRUE(open_blocks()) << read_text(log_);
    std::optional<OktPoint> dialog = open_effect(kPosterize, kPosterizeWidth, kPosterizeHeight);
    ASSERT_TRUE(dialog) << "the Posterize dialog did not show";
    expect_dialog_golden(*dialog, kPosterizeWidth, kPosterizeHeight, "posterize_dialog.ppm");
    key(frame_, XK_Escape);
    ASSERT_TRUE(dialog_closed(kPosterizeWidth, kPosterizeHeight));

    dialog = open_effect(kEqualize, kEqualizeWidth, kEqualizeHeight);
    ASSERT_TRUE(dialog) << "the Equalize dialog did not show";
    expect_dialog_golden(*dialog, kEqualizeWidth, kEqualizeHeight, "equalize_dialog.ppm");
    key(frame_, XK_Escape);
    ASSERT_TRUE(dialog_closed(kEqualizeWidth, kEqualizeHeight));
}

// The run shows the watch cursor from its first row (its progress window
// waits a second and a half, longer than the whole run takes on a quick
// machine): Escape pressed once it shows stops the run, and the picture,
// drawn again, is the one before.
TEST_F(TonalEffectsApp, EscapeWhileEqualizeRunsLeavesTheScreenAsItWas)
{
    ASSERT_TRUE(open_document(8000, 6000, 0x7A7A7A)) << read_text(log_);
    if (shown_cursor_picture(display_).empty())
        GTEST_SKIP() << "the X server has no XFixes cursor image";
    const std::vector<uint32_t> watch =
        cursor_source_picture(kWatchCursor, "resources/platform/OKTPORT.rtext");
    ASSERT_FALSE(watch.empty());
    Shot before;
    ASSERT_TRUE(settle_canvas(content_, &before)) << "the window did not settle";

    ASSERT_TRUE(open_effect(kEqualize, kEqualizeWidth, kEqualizeHeight))
        << "the Equalize dialog did not show";
    // The pointer over the document window, where the run's cursor shows.
    move_to(frame_, content_.left + 20, content_.top + 20);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return shown_cursor_picture(display_) == watch; }, 30, 2))
        << "the run showed no watch cursor";
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return shown_cursor_picture(display_) != watch; }, 30))
        << "the run did not stop";
    ASSERT_TRUE(dialog_closed(kEqualizeWidth, kEqualizeHeight));
    Shot after;
    EXPECT_TRUE(settle_canvas(content_, &after)) << "the window did not settle";
    EXPECT_TRUE(after == before) << "Escape left a changed picture on the screen";
    EXPECT_TRUE(redraw_keeps(content_)) << "a fresh redraw differs from the view after Escape";
}

TEST_F(TonalEffectsApp, ARecordedPosterizeAndEqualizePlayBackToTheSamePixels)
{
    ASSERT_TRUE(open_blocks()) << read_text(log_);
    Shot blocks;
    ASSERT_TRUE(settle_canvas(canvas_, &blocks)) << "the canvas did not settle";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(open_effect(kPosterize, kPosterizeWidth, kPosterizeHeight))
        << "the Posterize dialog did not show";
    type_text(frame_, "4");
    key(frame_, XK_Return);
    ASSERT_TRUE(dialog_closed(kPosterizeWidth, kPosterizeHeight));
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != blocks; }, 10))
        << "Posterize changed nothing";
    Shot posterized;
    ASSERT_TRUE(settle_canvas(canvas_, &posterized));
    ASSERT_TRUE(open_effect(kEqualize, kEqualizeWidth, kEqualizeHeight))
        << "the Equalize dialog did not show";
    key(frame_, XK_Return);
    ASSERT_TRUE(dialog_closed(kEqualizeWidth, kEqualizeHeight));
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != posterized; }, 10))
        << "Equalize changed nothing";
    Shot equalized;
    ASSERT_TRUE(settle_canvas(canvas_, &equalized));
    ASSERT_TRUE(stop_recording_as("tonal")) << "Stop Recording";

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, posterized)) << "Undo did not take Equalize back";
    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, blocks)) << "Undo did not take Posterize back";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    EXPECT_TRUE(canvas_shows(canvas_, equalized)) << "the script did not play back to the same pixels";
}

} // namespace
} // namespace tonal_effects_app
} // namespace program_test
