// Effects > Special > Blobs… as a person uses it: over a grey canvas with a
// dark stroke, the dialog's seed field reached with Tab and 12345 typed,
// Return lays the blobs; Undo gives the stroke back exactly, and the same
// seed again lays the very same pixels, which Undo takes back again.
#include <string>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class BlobsApp : public FillFlipProgram {
  protected:
    // Effects: 9 Special; Special: 4 Blobs.
    static constexpr int kSpecial = 9, kBlobs = 4;
    static constexpr int kBlobsWidth = 360, kBlobsHeight = 252;
    static constexpr uint32_t kPaper = 0x7A7A7A; // a grey the chrome does not use

    // Blobs with `seed` typed into its field (item 18, the fifth field in the
    // Tab order) and Return.
    bool blobs_with_seed(const std::string& seed)
    {
        if (!submenu_item(kEffectsTitle, kEffectsSeparators, kSpecial, kBlobs))
            return false;
        if (!wait_until([&] { return framed_window(kBlobsWidth, kBlobsHeight).has_value(); }, 10))
            return false;
        for (int i = 0; i < 4; ++i)
            key(frame_, XK_Tab);
        type_text(frame_, seed);
        key(frame_, XK_Return);
        return wait_until([&] { return !framed_window(kBlobsWidth, kBlobsHeight); }, 10);
    }
    // How many pixels of the two shots differ.
    static size_t differing(const Shot& a, const Shot& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            n += a.pixels[i] != b.pixels[i];
        return n;
    }
};

TEST_F(BlobsApp, TheSameSeedLaysTheSamePixelsAndUndoTakesThemBack)
{
    ScreenRect canvas;
    Shot painted;
    ASSERT_TRUE(open_stroked_canvas(kPaper, &canvas, &painted));

    ASSERT_TRUE(blobs_with_seed("12345")) << "the Blobs dialog did not come and go";
    move_to(frame_, canvas.right + 40, canvas.bottom + 40);
    ASSERT_TRUE(wait_until([&] { return part(still(), canvas) != painted; }, 20)) << "no blobs showed";
    Shot first;
    EXPECT_TRUE(settle_canvas(canvas, &first)) << "the canvas did not settle";
    // Forty blobs of 50 to 70 pixels cover and push a good part of 300 x 200.
    EXPECT_GT(differing(first, painted), painted.pixels.size() / 10);

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, painted)) << "Undo did not give the stroke back";

    ASSERT_TRUE(blobs_with_seed("12345")) << "the Blobs dialog did not come and go again";
    move_to(frame_, canvas.right + 40, canvas.bottom + 40);
    EXPECT_TRUE(canvas_shows(canvas, first)) << "the same seed did not lay the same pixels";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "the second Undo did not give the stroke back";
}

} // namespace
} // namespace program_test
