// The effect preview pane over a small document in the Fill dialog's pane
// (dialog 222, item 8: 160 x 160 at (16, 16)): where its window onto the
// source starts and how far it may go, what the source map holds before
// the effect runs, what the display shows after it, the pad of white, the
// grey pane without a preview, the drag, the cursor and the keys.
#include "shell/effect_preview.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "platform/backend/headless_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_windows.h"
#include "shell/app_cursors.h"
#include "shell/front_document.h"
#include "shell/modal_dispatch.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/fill_dialog_fixture.h"

namespace effect_preview_test {
namespace {

using fill_dialog_test::kPane;
using fill_dialog_test::kPaneSide;
constexpr uint32_t kWhite = 0x00FFFFFF;

// A canvas word that tells every position apart.
uint32_t canvas_word(int32_t x, int32_t y)
{
    // Position (6, 5) gives 0x060540. Coordinates are cut to 8 bits, so x and x + 256 look alike;
    // the positions compared in these tests stay below 256.
    return uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
}

class EffectPreview : public fill_dialog_test::FillDialogTest {
  protected:
    // A height x width canvas of canvas_word, the front document.
    void make_front(int16_t height, int16_t width)
    {
        make_document(height, width, canvas_word);
        g_front_document = document_;
    }
    bool open_on(FloaterRecord* layer, OktRect source, uint8_t mask_mode = 0)
    {
        return effect_preview_open(dialog_, layer, source, kPane, 1, mask_mode);
    }
    static uint32_t* display()
    {
        // There is no display map without a preview, so this may be called only while one is open.
        return static_cast<uint32_t*>(effect_preview_state().display_map->baseAddr);
    }
    // Counts on rows that follow each other without a gap, kPaneSide words apart.
    static uint32_t at(const uint32_t* map, int32_t x, int32_t y) { return map[y * kPaneSide + x]; }

    // The effect of the tests: every colour bit inverted, the top byte kept.
    static void invert_rows(uint32_t* pixels, const OktRect& visible)
    {
        // The size of the window onto the source, which is less than the pane's when the source is
        // smaller.
        const int32_t width = visible.right - visible.left;
        for (int32_t r = 0; r < visible.bottom - visible.top; ++r) {
            // Row 0 of the window lies at the start of the map wherever the window is in the
            // source, so rows count from 0 and not from visible.top.
            uint32_t* row = pixels + int64_t(r) * kPaneSide;
            for (int32_t c = 0; c < width; ++c)
                row[c] ^= 0x00FFFFFF;
            // Pads the row with white from width on and returns the full row length, the step to
            // the next row. A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(effect_preview_finish_row(row, width), kPaneSide);
        }
    }
    // The whole calling order of an effect dialog with invert_rows.
    void run_inverting_effect()
    {
        // The effect works in place on the source map, so each run loads the source afresh;
        // otherwise a second run would invert the first one's result back.
        uint32_t* pixels = effect_preview_load_source();
        ASSERT_NE(pixels, nullptr);
        const OktRect visible = effect_preview_visible_rect();
        invert_rows(pixels, visible);
        const int32_t rows = visible.bottom - visible.top;
        // The pointer is the first word after the rows written. For 30 rows that is word 4800, and
        // compose whitens from there to the end; for a full 160 rows it is the end of the map and
        // nothing is left to pad.
        effect_preview_compose(pixels + rows * kPaneSide, rows);
    }
    // The pane's pixels on the screen.
    OktPoint pane_origin() const
    {
        OktPoint origin{kPane.top, kPane.left};
        // The conversion works from the current port, so the dialog's must be set first. It stays
        // the current port afterwards.
        OktSetPort(OktGetDialogPort(dialog_));
        OktLocalToGlobal(&origin);
        return origin;
    }
    uint32_t screen_at_pane(int32_t x, int32_t y) const
    {
        const OktPoint origin = pane_origin();
        // Only the colour bits are compared; the top byte is dropped.
        return OktHeadlessScreenPixels().at(origin.h + x, origin.v + y) & 0xFFFFFF;
    }
};

// The 401 x 201 source shows the truncation: 401 / 2 is 200 and 201 / 2 is 100, which gives 120
// and 20. The source 159 wide is one pixel short of the pane; the formula alone would give 79 - 80
// = -1, and the offset is 0 instead.
TEST_F(EffectPreview, OpensCentredOnTheSourceOrAtItsTopLeftWhenNarrower)
{
    make_front(300, 500);
    struct Case {
        OktRect source;
        int16_t h, v;
    };
    // Offsets: source / 2 - pane / 2, each half truncated; 0 when narrower.
    const Case cases[] = {
        {{0, 0, 300, 500}, 250 - 80, 150 - 80},
        {{10, 20, 211, 421}, 200 - 80, 100 - 80}, // 401 x 201
        {{0, 0, 100, 500}, 250 - 80, 0},
        {{0, 0, 300, 159}, 0, 150 - 80},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_on(document_, c.source));
        EXPECT_EQ(effect_preview_state().h_offset, c.h);
        EXPECT_EQ(effect_preview_state().v_offset, c.v);
        EXPECT_EQ(effect_preview_state().channel, 3);
        EXPECT_EQ(effect_preview_state().color_picking_allowed, 0);
        effect_preview_close();
        EXPECT_FALSE(effect_preview_active());
    }
}

TEST_F(EffectPreview, TheWindowStaysInsideTheSource)
{
    make_front(300, 500);
    struct Case {
        const char* name;
        OktRect source;
        int16_t h, v;  // offsets asked
        OktRect shown; // the window
        int16_t kept_h, kept_v;
    };
    // Offsets count from the source's own corner, and rectangles are top, left, bottom, right.
    // Asking for (400, 200) in the 500 x 300 source is held to 500 - 160 = 340 and 300 - 160 =
    // 140, so the window starts at left 20 + 340 = 360 and top 10 + 140 = 150.
    const Case cases[] = {
        {"inside", {10, 20, 310, 520}, 30, 40, {50, 50, 210, 210}, 30, 40},
        {"past the right and bottom", {10, 20, 310, 520}, 400, 200, {150, 360, 310, 520}, 340, 140},
        {"before the left and top", {10, 20, 310, 520}, -5, -9, {10, 20, 170, 180}, 0, 0},
        {"smaller than the pane", {5, 6, 35, 46}, 12, 7, {5, 6, 35, 46}, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_on(document_, c.source)) << c.name;
        // Written after the open, which sets the centred offsets itself.
        effect_preview_state().h_offset = c.h;
        effect_preview_state().v_offset = c.v;
        // This call is what brings the stored offsets into range, so it has to come before the two
        // checks that read them back.
        EXPECT_EQ(effect_preview_visible_rect(), c.shown) << c.name;
        EXPECT_EQ(effect_preview_state().h_offset, c.kept_h) << c.name;
        EXPECT_EQ(effect_preview_state().v_offset, c.kept_v) << c.name;
        effect_preview_close();
    }
}

TEST_F(EffectPreview, ASmallSourceLoadsAtTheTopLeftWithWhiteBeyond)
{
    make_front(60, 80);
    ASSERT_TRUE(open_on(document_, OktRect{5, 6, 35, 46})); // 40 x 30
    const uint32_t* pixels = effect_preview_load_source();
    ASSERT_NE(pixels, nullptr);
    for (int32_t y = 0; y < kPaneSide; ++y)
        for (int32_t x = 0; x < kPaneSide; ++x) {
            // The map's corner holds the source's corner, which is canvas position (6, 5), not (0,
            // 0).
            const uint32_t want = x < 40 && y < 30 ? canvas_word(6 + x, 5 + y) : kWhite;
            ASSERT_EQ(at(pixels, x, y), want) << x << ", " << y;
        }
    // The effect's result on the canvas is shown as it is, white beyond.
    run_inverting_effect();
    EXPECT_EQ(at(display(), 0, 0), canvas_word(6, 5) ^ 0xFFFFFF);
    // The last pixel of the source: 6 + 39 = 45 and 5 + 29 = 34.
    EXPECT_EQ(at(display(), 39, 29), canvas_word(45, 34) ^ 0xFFFFFF);
    // The first column past the source, and below it the first row past it. Both are plain white
    // and not inverted, because the effect stops at the visible width and height.
    EXPECT_EQ(at(display(), 40, 0), kWhite);
    EXPECT_EQ(at(display(), 0, 30), kWhite);
    EXPECT_EQ(at(display(), 159, 159), kWhite);
}

TEST_F(EffectPreview, AFloatersResultIsCompositedOverTheCanvasAtItsOrigin)
{
    make_front(200, 200);
    // An opaque 50 x 40 floater at (h 30, v 20) over the canvas.
    const auto word = [](int32_t x, int32_t y) { return uint32_t(0x00102030 + x * 0x10000 + y); };
    // The arguments run h, v, height, width, so the layer is 40 rows of 50 pixels.
    FloaterRecord* floater = add_layer(&document_->floaters, 30, 20, 40, 50, word);
    ASSERT_NE(floater, nullptr);
    // The source rectangle is in the floater's coordinates and starts at 0, 0 although the floater
    // lies at (30, 20) on the canvas.
    ASSERT_TRUE(open_on(floater, OktRect{0, 0, 40, 50}));
    const uint32_t* pixels = effect_preview_load_source();
    EXPECT_EQ(at(pixels, 0, 0), word(0, 0)) << "the floater's own rows, in its own coordinates";
    EXPECT_EQ(at(pixels, 49, 39), word(49, 39));
    run_inverting_effect();
    // The result stands in for the floater at the window moved by its origin.
    EXPECT_EQ(at(display(), 0, 0), (word(0, 0) ^ 0xFFFFFF) & 0xFFFFFF);
    EXPECT_EQ(at(display(), 49, 39), (word(49, 39) ^ 0xFFFFFF) & 0xFFFFFF);
    // The canvas has pixels here, at h 80 and v 20, yet the pane is white: the display ends where
    // the source ends, even for a layer surrounded by canvas.
    EXPECT_EQ(at(display(), 50, 0), kWhite);
    EXPECT_EQ(at(display(), 0, 40), kWhite);
}

TEST_F(EffectPreview, AShownMaskChannelIsReadIntoItsLaneAndShownAsItIs)
{
    make_front(40, 40);
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    // One row of mask values in lane 3, the top byte of each word. They rise by 6 a pixel, up to
    // 39 * 6 = 234, so they fit a byte and tell the columns apart.
    std::vector<uint32_t> values(40);
    for (int32_t x = 0; x < 40; ++x)
        values[size_t(x)] = uint32_t(x * 6) << 24;
    // Every row gets the same ramp, so the expected values below depend on x alone.
    for (int16_t y = 0; y < 40; ++y)
        mask_write_row_from_lane(mask, y, 0, 40, values.data(), 3);
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    node.owner = document_;
    node.mask = mask;
    // The node is a local variable and the document only points to it. The pointer is therefore
    // cleared at the end of the test, before the node goes away.
    document_->current_channel = &node;

    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 40, 40}));
    // Lane 3: the mask in the top byte.
    uint32_t* pixels = effect_preview_load_source();
    EXPECT_EQ(at(pixels, 10, 3) >> 24, 60u);
    // Lane 0: the canvas colour first, then the mask in the lowest byte.
    effect_preview_set_channel(0);
    pixels = effect_preview_load_source();
    // canvas_word(10, 3) is 0x0A0340; with the mask's 60 (0x3C) in place of the lowest byte the
    // word is 0x0A033C.
    EXPECT_EQ(at(pixels, 10, 3), (canvas_word(10, 3) & 0xFFFFFF00) | 60u);
    // The effect's grey goes to the display unchanged, not composited.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            pixels[y * kPaneSide + x] = (pixels[y * kPaneSide + x] & 0xFF) * 0x010101u;
    // The loop above has spread the lowest byte over all three colours, so 60 became 0x3C3C3C. The
    // pointer is word 6400, just after the 40 rows.
    effect_preview_compose(pixels + 40 * kPaneSide, 40);
    EXPECT_EQ(at(display(), 10, 3), 60u * 0x010101u);
    EXPECT_EQ(at(display(), 39, 0), 234u * 0x010101u);
    // In mask mode the source is the composite, the shown mask as grey.
    effect_preview_close();
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 40, 40}, 1));
    pixels = effect_preview_load_source();
    EXPECT_EQ(at(pixels, 10, 3), 60u * 0x010101u);
    document_->current_channel = nullptr;
}

TEST_F(EffectPreview, MaskModeReadsTheComposite)
{
    make_front(60, 60);
    // Covers 10 to 29 both ways, so (15, 15) below lies on the floater and (5, 5) on bare canvas.
    FloaterRecord* floater = add_flat_layer(&document_->floaters, 10, 10, 20, 20, 0x00123456);
    ASSERT_NE(floater, nullptr);
    // The layer is the canvas itself, but mode 1 makes the load read the picture with its floaters
    // instead of the canvas alone.
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 60, 60}, 1));
    const uint32_t* pixels = effect_preview_load_source();
    EXPECT_EQ(at(pixels, 15, 15) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(at(pixels, 5, 5) & 0xFFFFFF, canvas_word(5, 5) & 0xFFFFFF);
    EXPECT_EQ(at(pixels, 60, 0), kWhite);
}

TEST_F(EffectPreview, RowsAndTheRestArePaddedWithWhite)
{
    make_front(100, 100);
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 100, 100}));
    uint32_t* pixels = effect_preview_load_source();
    // A colour that is not white, so that each padded word can be told from one left alone.
    std::fill_n(pixels, kPaneSide * kPaneSide, 0x00010203u);
    struct Case {
        int32_t used;
        int32_t first_white;
    };
    // Used counts past either end are held to the row.
    for (const Case c : {Case{30, 30}, Case{-4, 0}, Case{500, 160}}) {
        // The row is filled again for each case, since the case before has whitened part of it.
        std::fill_n(pixels, kPaneSide, 0x00010203u);
        // The result is the whole row length whatever count was given, so a caller can step by it.
        EXPECT_EQ(effect_preview_finish_row(pixels, c.used), kPaneSide);
        for (int32_t x = 0; x < kPaneSide; ++x)
            ASSERT_EQ(pixels[x], x < c.first_white ? 0x00010203u : kWhite) << c.used << " " << x;
    }
    // compose pads from the pointer given to the end of the map...
    std::fill_n(pixels, kPaneSide * kPaneSide, 0x00010203u);
    // Starts at word 10 * 160 + 5 = 1605. The pointer decides, not the row count: ten rows alone
    // would start the white at 1600 and overwrite word 1604, checked next.
    effect_preview_compose(pixels + 10 * kPaneSide + 5, 10);
    EXPECT_EQ(pixels[10 * kPaneSide + 4], 0x00010203u);
    EXPECT_EQ(pixels[10 * kPaneSide + 5], kWhite);
    EXPECT_EQ(pixels[kPaneSide * kPaneSide - 1], kWhite);
    // ...and from the rows filled when the pointer is not in the map.
    std::fill_n(pixels, kPaneSide * kPaneSide, 0x00010203u);
    // A word outside the map. The white then starts at 20 * 160 = 3200, and nothing is written
    // through the pointer itself.
    uint32_t elsewhere = 0;
    effect_preview_compose(&elsewhere, 20);
    EXPECT_EQ(elsewhere, 0u);
    EXPECT_EQ(pixels[20 * kPaneSide - 1], 0x00010203u);
    EXPECT_EQ(pixels[20 * kPaneSide], kWhite);
}

TEST_F(EffectPreview, WithoutAPreviewThePaneIsGrey)
{
    make_front(100, 100);
    struct Case {
        const char* name;
        FloaterRecord* layer;
        OktRect pane;
        int64_t budget;
        // What the open returns, which is not the same as having a preview: without a layer the
        // open succeeds and yet no preview is active.
        bool opened;
    };
    const Case cases[] = {
        {"no layer", nullptr, kPane, 0, true},
        {"no memory for the maps", document_, kPane, 1, false},
        {"an empty pane", document_, OktRect{16, 16, 16, 176}, 0, false},
        // 8192 pixels a row need more than the 15 bits of a map's row bytes.
        {"a pane too wide for a map", document_, OktRect{16, 16, 17, 16 + 8192}, 0, false},
    };
    for (const Case& c : cases) {
        OktSetMemoryBudget(c.budget);
        EXPECT_EQ(effect_preview_open(dialog_, c.layer, OktRect{0, 0, 100, 100}, c.pane, 1, 0), c.opened)
            << c.name;
        // Back to 0, the budget the other cases use, before the checks and the drawing that
        // follow.
        OktSetMemoryBudget(0);
        EXPECT_FALSE(effect_preview_active()) << c.name;
        EXPECT_EQ(effect_preview_state().display_map, nullptr) << c.name;
        EXPECT_EQ(effect_preview_load_source(), nullptr) << c.name;
        // Two of the cases opened with another rectangle, one empty and one 8192 wide, so the
        // usual pane is put in place for the grey to be drawn where the screen is read.
        effect_preview_state().pane = kPane;
        effect_preview_draw();
        EXPECT_EQ(screen_at_pane(0, 0), 0x808080u) << c.name;
        EXPECT_EQ(screen_at_pane(159, 159), 0x808080u) << c.name;
        uint32_t pixel = 0;
        // The point is inside the pane, so the refusal comes from the missing preview and not from
        // the position.
        EXPECT_FALSE(effect_preview_pick(OktPoint{50, 50}, &pixel)) << c.name;
    }
}

TEST_F(EffectPreview, DrawShowsTheDisplayAndPickReadsIt)
{
    make_front(200, 200);
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 200, 200})); // offsets 20, 20
    run_inverting_effect();
    effect_preview_draw();
    EXPECT_EQ(screen_at_pane(0, 0), canvas_word(20, 20) ^ 0xFFFFFF);
    // Pane position (159, 100) plus the offsets of 20 is canvas position (179, 120).
    EXPECT_EQ(screen_at_pane(159, 100), canvas_word(179, 120) ^ 0xFFFFFF);
    uint32_t pixel = 0;
    // The point is in the dialog's coordinates, v first, unlike the pane positions used to read
    // the screen.
    ASSERT_TRUE(effect_preview_pick(OktPoint{int16_t(kPane.top + 100), int16_t(kPane.left + 159)}, &pixel));
    EXPECT_EQ(pixel, canvas_word(179, 120) ^ 0xFFFFFF);
    EXPECT_FALSE(effect_preview_pick(OktPoint{kPane.bottom, kPane.left}, &pixel))
        << "the bottom edge is outside";
}

TEST_F(EffectPreview, DraggingMovesTheWindowAgainstTheHandAndStopsAtTheEdge)
{
    make_front(300, 300);
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 300, 300})); // offsets 70, 70
    const OktPoint origin = pane_origin();
    const OktPoint start{int16_t(origin.v + 80), int16_t(origin.h + 80)};
    OktHeadlessPostMouse(start.h, start.v, 1, true);
    OktEventRecord down;
    // The press is taken off the queue and handed to the drag as its start, so that only the
    // scripted events are left to track.
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    // Left by 30 and up by 10, then down by 190: the picture follows the
    // hand, so the window goes right and down, then to the top edge.
    std::vector<std::pair<int16_t, int16_t>> seen;
    std::vector<uint32_t> shown;
    const auto record = [&] {
        seen.emplace_back(effect_preview_state().h_offset, effect_preview_state().v_offset);
        shown.push_back(at(display(), 0, 0));
    };
    const int16_t h = int16_t(start.h - 30);
    // Each step runs while the drag is tracking and records what the move posted by the step
    // before has done, so the first step has nothing to record. Moves are posted with the button
    // still down; the last step lets it go and ends the drag.
    const window_test::Script script({
        [&] { OktHeadlessPostMouse(h, int16_t(start.v - 10), 1, true); },
        [&] {
            record();
            OktHeadlessPostMouse(h, int16_t(start.v + 180), 1, true);
        },
        [&] {
            record();
            OktHeadlessPostMouse(h, int16_t(start.v + 180), 1, false);
        },
    });
    // Emptied first, so that the update event found at the end can only come from the drag.
    drain_updates();
    effect_preview_drag(&down);
    ASSERT_GE(seen.size(), 2u);
    // The offsets start at 70, 70. A hand 30 to the left and 10 up gives 70 + 30 = 100 and 70 + 10
    // = 80. A hand 180 below the start would give 70 - 180 = -110, which is held to 0.
    EXPECT_EQ(seen[0], (std::pair<int16_t, int16_t>{100, 80}));
    EXPECT_EQ(seen[1], (std::pair<int16_t, int16_t>{100, 0}));
    // While dragging, the unprocessed picture under the window is shown.
    EXPECT_EQ(shown[0], canvas_word(100, 80) & 0xFFFFFF);
    EXPECT_EQ(shown[1], canvas_word(100, 0) & 0xFFFFFF);
    // After the release the pane waits to be recomputed.
    OktEventRecord update;
    EXPECT_TRUE(OktGetNextEvent(kOktUpdateMask, &update));
}

TEST_F(EffectPreview, TheCursorOverThePane)
{
    make_front(100, 100);
    ASSERT_TRUE(load_app_cursors());
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 100, 100}));
    const OktPoint origin = pane_origin();
    struct Case {
        const char* name;
        int16_t dh, dv;
        uint8_t picking;
        uint16_t modifiers;
        int16_t cursor;
    };
    // Cursor 204 takes the picking flag and the command key together; either missing leaves 205.
    // The last case has both but lies 2 pixels left of the pane, and it follows the 204 case, so
    // the tracking itself must change the cursor to 0.
    const Case cases[] = {
        {"over the pane", 10, 10, 0, 0, 205},
        {"picking without the command key", 10, 10, 1, 0, 205},
        {"picking with the command key", 10, 10, 1, kOktCmdKey, 204},
        {"outside", -2, 10, 1, kOktCmdKey, 0},
    };
    for (const Case& c : cases) {
        effect_preview_state().color_picking_allowed = c.picking;
        OktEventRecord event;
        event.what = kOktNullEvent;
        // Events carry global points, so the pane's origin on the screen is added.
        event.where = OktPoint{int16_t(origin.v + c.dv), int16_t(origin.h + c.dh)};
        event.modifiers = c.modifiers;
        effect_preview_track_cursor(&event);
        EXPECT_EQ(OktCurrentHeadlessBackend()->cursor_id(), c.cursor) << c.name;
    }
}

TEST_F(EffectPreview, TheModalDispatchForwardsTheDialogsCursorAndClicksToThePane)
{
    make_front(300, 300);
    ASSERT_TRUE(load_app_cursors());
    ASSERT_TRUE(open_on(document_, OktRect{0, 0, 300, 300})); // offsets 70, 70
    const OktPoint origin = pane_origin();
    OktEventRecord idle;
    idle.what = kOktNullEvent;
    idle.where = OktPoint{int16_t(origin.v + 40), int16_t(origin.h + 40)};
    EXPECT_TRUE(modal_event_dispatch(&idle, dialog_, nullptr, nullptr));
    EXPECT_EQ(OktCurrentHeadlessBackend()->cursor_id(), 205);

    const OktPoint start{int16_t(origin.v + 40), int16_t(origin.h + 40)};
    OktHeadlessPostMouse(start.h, start.v, 1, true);
    OktEventRecord down;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    drain_updates();
    // The hand goes 20 right and 5 down, so the window goes the other way: 70 - 20 = 50 and 70 - 5
    // = 65.
    const window_test::Script script({
        [&] { OktHeadlessPostMouse(int16_t(start.h + 20), int16_t(start.v + 5), 1, true); },
        [&] { OktHeadlessPostMouse(int16_t(start.h + 20), int16_t(start.v + 5), 1, false); },
    });
    // The dispatch runs the whole drag before it returns, so the offsets can be checked right
    // after it.
    EXPECT_TRUE(modal_event_dispatch(&down, dialog_, nullptr, nullptr));
    EXPECT_EQ(effect_preview_state().h_offset, 50);
    EXPECT_EQ(effect_preview_state().v_offset, 65);
}

// No preview is opened here: the filter answers from the event alone. Enter (3) and Return (13)
// choose item 1, Escape (27) chooses item 2, and a repeated Return is not taken, so a held key
// does not press the button.
TEST_F(EffectPreview, TheFilterAnswersEnterReturnAndEscape)
{
    struct Case {
        int16_t what;
        uint32_t key;
        bool handled;
        int16_t item;
    };
    const Case cases[] = {
        {kOktKeyDown, 3, true, 1},    {kOktKeyDown, 13, true, 1},  {kOktKeyDown, 27, true, 2},
        {kOktKeyDown, 'a', false, 0}, {kOktAutoKey, 13, false, 0}, {kOktNullEvent, 0, false, 0},
    };
    for (const Case& c : cases) {
        OktEventRecord event;
        event.what = c.what;
        event.message = c.key;
        // Starts at 0 to show that an event which is not handled leaves the item as it was.
        int16_t item = 0;
        EXPECT_EQ(effect_preview_filter(dialog_, &event, &item), c.handled) << c.what << " " << c.key;
        EXPECT_EQ(item, c.item) << c.what << " " << c.key;
    }
}

} // namespace
} // namespace effect_preview_test
