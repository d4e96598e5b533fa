// The masked picture: its stored form, how it composites its pictures into
// the off-screen picture, what a redraw covers, and how it moves whole
// when its host grows (the program area moves the same way).
#include "palettes/masked_24_bit_object.h"

#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "palettes/rect_program_object.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/stored_object.h"

namespace masked_test {

// Rects run top, left, bottom, right, so this is two rows of four pixels: h 20 to 23, v 10 and 11.
// The probes take h before v, which makes (20, 10) the top left pixel.
constexpr OktRect kBounds{10, 20, 12, 24};
constexpr uint32_t kOpaqueBlack = 0x00000000;
// The top byte counts transparency, not opacity: 0 covers what lies beneath and 0xFF lets it
// through.
constexpr uint32_t kTransparent = 0xFF000000;

// Builds a stored masked picture. The reader takes the fields by position, so their order and
// widths must stay as they are; the rect is read back as overlay_rect.
stored::Bytes masked_bytes(uint32_t flags, int disabled = 0)
{
    stored::Bytes b = stored::header(11, kMasked24BitObject, flags, kBounds, "Ring");
    b.s16(-1).s16(-1).rect(30, 40, 32, 42).s16(-1).s16(-1).u8(0).u8(disabled);
    b.counted("one", 64).counted("Color Hue Ring", 64).counted("Color Hue Ring", 64).counted("four", 64);
    return b;
}

constexpr uint32_t kAnchored = kObjAnchorLeftStays | kObjAnchorTopStays;

using MaskedPicture = AreaWindowTest;

TEST_F(MaskedPicture, WritesItsPayloadBackAsStored)
{
    const stored::Bytes bytes = masked_bytes(kAnchored | kObjSecondPicture, 1);
    const auto picture = stored::read<masked_24_bit_object>(bytes, &palette_);
    // Eight bytes of four words, 8 of the rect, 2 single bytes and four name fields of 64 bytes
    // each: 18 + 256 = 274. The header is not counted.
    EXPECT_EQ(picture->PayloadSize(), 274u);
    EXPECT_EQ(stored::written(*picture), bytes.data);
    EXPECT_EQ(picture->overlay_rect, (OktRect{30, 40, 32, 42}));
}

TEST_F(MaskedPicture, CompositesThroughTransparencyAtHalfWhenDisabledAndTheOverlayAtSixTenths)
{
    const auto picture = stored::read<masked_24_bit_object>(masked_bytes(kAnchored), &palette_);
    // Left half opaque black, right half transparent.
    picture->map_a = probe::filled(2, 4, kTransparent);
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 2; ++h)
            probe::set(picture->map_a, h, v, kOpaqueBlack);
    const OktRect clip{0, 0, 50, 60};
    struct Case {
        uint8_t disabled;
        uint32_t opaque;
    };
    // Disabled, the weight (65535 >> 1) x 0x8000 >> 16 = 16383 takes white
    // to 255 + ((-255 x 16383 + 0x4000) >> 15) = 128.
    for (const Case c : {Case{0, 0x000000}, Case{1, 0x808080}}) {
        picture->disabled = c.disabled;
        // A fresh white map for each round, so the second result is not blended over the first
        // one's black.
        probe::Map offscreen(probe::filled(50, 60, 0x00FFFFFF));
        EXPECT_TRUE(picture->Draw(offscreen.handle, clip, kPassOffscreen));
        EXPECT_EQ(probe::at(offscreen.handle, 20, 10), c.opaque);
        EXPECT_EQ(probe::at(offscreen.handle, 21, 11), c.opaque);
        EXPECT_EQ(probe::at(offscreen.handle, 22, 10), 0xFFFFFFu) << "transparent keeps";
        EXPECT_EQ(probe::at(offscreen.handle, 19, 10), 0xFFFFFFu) << "outside the bounds";
        // Only the off-screen pass composites; in the window pass the same picture reports that it
        // drew nothing.
        EXPECT_FALSE(picture->Draw(offscreen.handle, clip, kPassWindow));
    }
    // The overlay at 39321: weight 32767 x 39321 >> 16 = 19659, white to
    // 255 + ((-255 x 19659 + 0x4000) >> 15) = 102, enabled or not.
    picture->map_c = probe::filled(2, 2, kOpaqueBlack);
    // The picture is still disabled from the loop's last round, so 0x66 here shows that the
    // overlay's weight is not halved as the main picture's is.
    probe::Map offscreen(probe::filled(50, 60, 0x00FFFFFF));
    EXPECT_TRUE(picture->Draw(offscreen.handle, clip, kPassOffscreen));
    EXPECT_EQ(probe::at(offscreen.handle, 40, 30), 0x666666u);
    EXPECT_EQ(probe::at(offscreen.handle, 41, 31), 0x666666u);
}

TEST_F(MaskedPicture, ThePatternUnderItRunsOnFromTheWindowsOrigin)
{
    const auto picture =
        stored::read<masked_24_bit_object>(masked_bytes(kAnchored | kObjPatternUnder), &palette_);
    // Opaque on the left half: the pattern shows there, the off-screen
    // picture through the transparent right half.
    picture->map_a = probe::filled(2, 4, kTransparent);
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 2; ++h)
            probe::set(picture->map_a, h, v, kOpaqueBlack);
    // A tile of 3 x 1: the bounds' left edge (20) takes column 20 mod 3 = 2.
    probe::Map tile(probe::filled(1, 3, 0x00111111));
    // Column 0 keeps the fill colour. With three different columns, a pixel's colour tells which
    // tile column it came from.
    probe::set(tile.handle, 1, 0, 0x00222222);
    probe::set(tile.handle, 2, 0, 0x00333333);
    g_palette_pattern = tile.handle;
    g_palette_pattern_kind = 0;
    probe::Map offscreen(probe::filled(50, 60, 0x00FFFFFF));
    EXPECT_TRUE(picture->Draw(offscreen.handle, OktRect{0, 0, 50, 60}, kPassOffscreen));
    // The pattern is a global, so it is cleared before the tile goes out of scope; later draws
    // would otherwise still find this test's handle.
    g_palette_pattern = nullptr;
    // Column 21 mod 3 = 0 wraps round to 0x111111. A tile started at the picture's own left edge
    // would give 0x111111 and then 0x222222 here.
    EXPECT_EQ(probe::at(offscreen.handle, 20, 10), 0x333333u);
    EXPECT_EQ(probe::at(offscreen.handle, 21, 11), 0x111111u);
    EXPECT_EQ(probe::at(offscreen.handle, 22, 10), 0xFFFFFFu) << "still transparent";
}

TEST_F(MaskedPicture, AMissingPictureDrawsNothing)
{
    const auto picture = stored::read<masked_24_bit_object>(masked_bytes(kAnchored), &palette_);
    probe::Map offscreen(probe::filled(50, 60, 0x00FFFFFF));
    // Only the names were read from the record and no map was set, so there is nothing to
    // composite and Draw returns false.
    EXPECT_FALSE(picture->Draw(offscreen.handle, OktRect{0, 0, 50, 60}, kPassOffscreen));
    // Only the second picture is asked for and it is missing.
    picture->map_a = probe::filled(2, 4, kOpaqueBlack);
    picture->flags |= kObjSecondPicture;
    picture->aux_rect = OktRect{0, 0, 2, 2};
    // The filled map_a is no fallback: with kObjSecondPicture set, Draw returns false rather than
    // showing the first picture.
    EXPECT_FALSE(picture->Draw(offscreen.handle, OktRect{0, 0, 50, 60}, kPassOffscreen));
}

// A value procedure receives only the object, so the test hands it the new indicator place through
// this global.
OktRect g_moved_to{};
void move_indicator(palette_obj* object)
{
    object->aux_rect = g_moved_to;
}

TEST_F(MaskedPicture, AValueProcedureRedrawsTheOldAndTheNewIndicator)
{
    const auto picture = stored::read<masked_24_bit_object>(masked_bytes(kAnchored), &palette_);
    picture->aux_rect = OktRect{40, 100, 46, 106};
    g_moved_to = OktRect{60, 150, 66, 156};
    picture->RedrawWith(&move_indicator, false);
    EXPECT_EQ(picture->aux_rect, g_moved_to);
    // The update covers the old and the new place, and not the picture.
    OktRegion expected = window_test::region({OktRect{40, 100, 46, 106}, g_moved_to});
    // The regions must match exactly: one box round both places, {40, 100, 66, 156}, would fail,
    // and so would an update that included the picture's bounds.
    EXPECT_TRUE(OktEqualRgn(window_->updateRgn, &expected));
    // The draw rect grows to take in the indicator.
    EXPECT_EQ(picture->draw_rect, (OktRect{10, 20, 66, 156}));

    // Without a value procedure the indicator stays and the draw rect is the bounds.
    picture->RedrawWith(nullptr, false);
    // The indicator still lies outside the bounds, so this shows that the draw rect is worked out
    // anew at each redraw and not only ever grown.
    EXPECT_EQ(picture->draw_rect, kBounds);
}

TEST_F(MaskedPicture, EnablingChangesTheWholePicture)
{
    const auto picture = stored::read<masked_24_bit_object>(masked_bytes(kAnchored), &palette_);
    // The record was stored enabled, so this call changes nothing and must leave the update region
    // empty. It has to come first, while no update is pending.
    picture->SetEnabled(true, false);
    EXPECT_EQ(pending_update(), OktRect{});
    picture->SetEnabled(false, false);
    EXPECT_EQ(picture->disabled, 1);
    EXPECT_EQ(pending_update(), kBounds);
}

// The host grows by (20, 10).
struct MoveCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    uint32_t anchors;
    // The expected shift, not the host's growth.
    int16_t dh, dv;
};
// On each axis a following anchor alone takes the full growth; together with the opposite staying
// anchor it takes half, 20 to 10 across and 10 to 5 down.
const MoveCase kMoveCases[] = {
    {"keeps_place", kObjAnchorLeftStays | kObjAnchorTopStays, 0, 0},
    {"right_alone_moves_all", kObjAnchorRightFollows | kObjAnchorTopStays, 20, 0},
    {"right_with_left_moves_half", kObjAnchorRightFollows | kObjAnchorLeftStays | kObjAnchorTopStays, 10, 0},
    {"bottom_alone_moves_all", kObjAnchorLeftStays | kObjAnchorBottomFollows, 0, 10},
    {"bottom_with_top_moves_half", kObjAnchorLeftStays | kObjAnchorBottomFollows | kObjAnchorTopStays, 0, 5},
    {"both_halved", 0xF00, 10, 5},
};

class MovingAnchors : public AreaWindowTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MovingAnchors, MovePicturesAndProgramAreasWhole)
{
    const MoveCase& c = GetParam();
    const auto picture = stored::read<masked_24_bit_object>(masked_bytes(c.anchors), &palette_);
    // Placed at the origin, so that after the resize its top left corner is the shift itself.
    picture->aux_rect = OktRect{0, 0, 4, 4};
    picture->Resize(20, 10);
    EXPECT_EQ(picture->bounds,
              (OktRect{int16_t(10 + c.dv), int16_t(20 + c.dh), int16_t(12 + c.dv), int16_t(24 + c.dh)}));
    // The draw rect matches the bounds even though the indicator lies outside them; unlike
    // RedrawWith with a procedure, Resize does not take it in.
    EXPECT_EQ(picture->draw_rect, picture->bounds);
    EXPECT_EQ(picture->aux_rect, (OktRect{c.dv, c.dh, int16_t(4 + c.dv), int16_t(4 + c.dh)}));
    EXPECT_EQ(picture->overlay_rect,
              (OktRect{int16_t(30 + c.dv), int16_t(40 + c.dh), int16_t(32 + c.dv), int16_t(42 + c.dh)}));

    stored::Bytes area = stored::header(12, kRectProgramObject, c.anchors, kBounds);
    area.s16(-1).s16(-1).zeros(4).counted("", 64).counted("", 64).counted("", 64).counted("", 64);
    const auto program = stored::read<rect_program_object>(area, &palette_);
    // Deliberately larger than the bounds: a draw rect that was merely shifted would stay 40 x 40
    // and could not equal them.
    program->draw_rect = OktRect{0, 0, 40, 40};
    program->Resize(20, 10);
    EXPECT_EQ(program->bounds, picture->bounds);
    EXPECT_EQ(program->draw_rect, program->bounds) << "the draw rect becomes the bounds";
}

INSTANTIATE_TEST_SUITE_P(Cases, MovingAnchors, testing::ValuesIn(kMoveCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace masked_test
