// Applying colour formulas: the areas of a layer and of the canvas, image B
// read under a floater, one undo step labelled 131 that undo takes back, a
// cancelled or failed run that leaves nothing behind, the movie pairing and
// grain movement, and the editor's preview drawing into its result image
// without touching the picture.
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "color/kromble_apply.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor.h"
#include "color/kromble_engine.h"
#include "color/kromble_preview_ctrl.h"
#include "mosaic/movie_services.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_pixmaps.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/frontview_services.h"
#include "tests/color/kromble_test_formula.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/support/not_available_notes.h"
#include "toolkit/user_abort.h"

namespace kromble_apply_test {
namespace {

using namespace floater_drops_test;
using namespace kromble_test;

constexpr int16_t kHeight = 40, kWidth = 60;

uint32_t canvas_colour(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 |
           uint32_t(x & 0xFF);
}

uint32_t layer_colour(int32_t x, int32_t y)
{
    return uint32_t((200 - x) & 0xFF) << 16 | uint32_t((y * 7) & 0xFF) << 8 | 0x11u;
}

uint32_t with_red(uint32_t pixel, uint32_t red)
{
    return (pixel & 0xFF00FFFFu) | (red & 0xFF) << 16;
}

class KrombleApplyTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, canvas_colour);
        clear_alert_log();
        user_cancelled = 0;
        kromble_free_tokens(&g_kromble_formula);
        kromble_history_clear();
    }
    void TearDown() override
    {
        kromble_free_tokens(&g_kromble_formula);
        kromble_history_clear();
        kromble_preview_control().Release();
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }

    bool compile(std::initializer_list<TokenSpec> specs)
    {
        TestFormula formula(specs);
        return kromble_compile(formula.list(), &code_, &count_);
    }
    // The current formula set to the specs, as the editor leaves it.
    static void set_formula(std::initializer_list<TokenSpec> specs)
    {
        kromble_free_tokens(&g_kromble_formula);
        for (const TokenSpec& spec : specs)
            kromble_append_token(&g_kromble_formula, kromble_new_token(spec.code, spec.value, nullptr, 0));
    }
    bool run(const KrombleArea& a, const KrombleArea* b)
    {
        return kromble_run(&a, b, code_, int16_t(count_));
    }
    FloaterRecord* current_layer()
    {
        FloaterRecord* layer = add_layer(&document_->floaters, 10, 5, 20, 30, layer_colour);
        layer->selected = 1;
        set_current_floater(document_, layer);
        return layer;
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    static void press_escape()
    {
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    }

    KrombleInstruction* code_ = nullptr;
    int32_t count_ = 0;
};

// ---- Areas

TEST_F(KrombleApplyTest, TheCanvasIsAreaAAloneAndALayerHasTheCanvasUnderItAsB)
{
    KrombleArea a, b;
    bool has_b = true;
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    EXPECT_EQ(a.layer, document_);
    EXPECT_FALSE(has_b);
    EXPECT_EQ((std::vector<int>{a.top, a.left, a.bottom, a.right, a.height, a.width}),
              (std::vector<int>{0, 0, kHeight, kWidth, kHeight, kWidth}));

    FloaterRecord* layer = current_layer();
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    ASSERT_TRUE(has_b);
    EXPECT_EQ(a.layer, layer);
    EXPECT_EQ((std::vector<int>{a.top, a.left, a.bottom, a.right, a.height, a.width}),
              (std::vector<int>{0, 0, 20, 30, 20, 30}));
    // The layer's origin is (h 10, v 5): B is the canvas under it.
    EXPECT_EQ(b.layer, document_);
    EXPECT_EQ((std::vector<int>{b.top, b.left, b.bottom, b.right, b.height, b.width}),
              (std::vector<int>{5, 10, 25, 40, 20, 30}));
    EXPECT_TRUE(list_is_empty(&document_->undo_list)) << "working out the areas opens no step";
}

TEST_F(KrombleApplyTest, NoDocumentHasNoAreas)
{
    KrombleArea a, b;
    bool has_b = false;
    EXPECT_FALSE(kromble_target_areas(nullptr, &a, &b, &has_b));
    EXPECT_FALSE(kromble_begin_application(nullptr, &a, &b, &has_b));
    EXPECT_EQ(a.layer, nullptr) << "outputs untouched";
}

// ---- Application to a layer and to the canvas

// red = red of B on a floater copies the canvas's red under it into the
// layer; the step is labelled 131 and undo gives the layer back.
TEST_F(KrombleApplyTest, AFloaterReadsTheCanvasAsImageBAndUndoRestoresIt)
{
    FloaterRecord* layer = current_layer();
    const std::vector<uint32_t> before = plane(layer);
    const std::vector<uint32_t> canvas = plane(document_);
    ASSERT_TRUE(compile({kRed, kAssign, kRedB, kEnd}));
    KrombleArea a, b;
    bool has_b = false;
    ASSERT_TRUE(kromble_begin_application(document_, &a, &b, &has_b));
    ASSERT_TRUE(run(a, &b));
    kromble_finish_application(document_);

    const std::vector<uint32_t> after = plane(layer);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t under = canvas_colour(x + 10, y + 5);
            ASSERT_EQ(after[size_t(y) * 30 + size_t(x)], with_red(layer_colour(x, y), under >> 16))
                << x << "," << y;
        }
    EXPECT_EQ(plane(document_), canvas) << "B is only read";
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, kKrombleUndoLabel);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(layer), before);
}

// The same formula on the canvas has no image B: message 13 before any row,
// and the abandoned step leaves nothing to undo.
TEST_F(KrombleApplyTest, ImageBOnTheCanvasStopsWithMessage13AndLeavesNoStep)
{
    const std::vector<uint32_t> before = plane(document_);
    ASSERT_TRUE(compile({kRed, kAssign, kRedB, kEnd}));
    KrombleArea a, b;
    bool has_b = true;
    ASSERT_TRUE(kromble_begin_application(document_, &a, &b, &has_b));
    ASSERT_FALSE(has_b);
    EXPECT_FALSE(run(a, nullptr));
    ASSERT_FALSE(kromble_reports().empty());
    EXPECT_EQ(kromble_reports().back().message, kKrombleNoImageB);
    kromble_abandon_application(document_);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
}

// ---- The whole path through the editor: Tab brings back the formula the
// history holds, Return closes with OK.

class KrombleApplyThroughEditorTest : public KrombleApplyTest {
  protected:
    // The history's newest formula, brought back by Tab when the editor opens.
    static void remember_formula(std::initializer_list<TokenSpec> specs)
    {
        set_formula(specs);
        kromble_history_push();
        kromble_free_tokens(&g_kromble_formula);
    }
    static void post_key(uint8_t code, uint8_t character)
    {
        ASSERT_TRUE(OktHeadlessPostKey(code, character, 0, true));
        ASSERT_TRUE(OktHeadlessPostKey(code, character, 0, false));
    }
    static void tab_then_ok()
    {
        post_key(kOktKeyTab, '\t');
        post_key(kOktKeyReturn, '\r');
    }
};

TEST_F(KrombleApplyThroughEditorTest, ApplyingToTheCanvasIsOneStepLabelled131)
{
    const std::vector<uint32_t> before = plane(document_);
    remember_formula({kRed, kAssign, kGreen, kEnd});
    tab_then_ok();
    ASSERT_TRUE(apply_kromble_to_layer());
    const std::vector<uint32_t> after = plane(document_);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], with_red(before[i], before[i] >> 8)) << i;
    EXPECT_TRUE(list_is_empty(&g_kromble_formula)) << "the applied formula is emptied";
    EXPECT_EQ(kromble_history_count(), 2) << "the applied formula went into the history";
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, kKrombleUndoLabel);
    EXPECT_TRUE(recorded_tokens().empty()) << "the operation records no token";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(document_), before);
}

// A cancel during the run takes the change back at once: the picture as it
// was, no step to undo or redo, the latch cleared, nothing recorded.
TEST_F(KrombleApplyThroughEditorTest, ACancelledApplicationIsTakenBackAtOnce)
{
    const std::vector<uint32_t> before = plane(document_);
    remember_formula({kBlue, kAssign, kGreen, kEnd});
    tab_then_ok();
    press_escape();
    EXPECT_TRUE(apply_kromble_to_layer()) << "a run that was made, though cancelled";
    EXPECT_EQ(user_cancelled, 0);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

// A formula that does not compile (min with one argument) gives false after
// the editor's OK, with its message as an alert, and changes nothing.
TEST_F(KrombleApplyThroughEditorTest, ACompileFailureAppliesNothing)
{
    const std::vector<uint32_t> before = plane(document_);
    remember_formula({{kKrombleMin}, kOpen, kRed, kClose, kEnd});
    tab_then_ok();
    EXPECT_FALSE(apply_kromble_to_layer());
    ASSERT_FALSE(kromble_reports().empty());
    EXPECT_EQ(kromble_reports().front().message, kKrombleWrongArgumentCount);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST_F(KrombleApplyThroughEditorTest, EscapeInTheEditorAppliesNothing)
{
    const std::vector<uint32_t> before = plane(document_);
    remember_formula({kRed, kAssign, kGreen, kEnd});
    post_key(kOktKeyTab, '\t');
    press_escape();
    EXPECT_FALSE(apply_kromble_to_layer());
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

// The key "n" with no document does nothing: no editor, no alert.
TEST_F(KrombleApplyTest, WithoutAFrontDocumentNothingHappens)
{
    g_front_document = nullptr;
    EXPECT_FALSE(apply_kromble_to_layer());
    EXPECT_FALSE(apply_kromble_to_movie());
    EXPECT_TRUE(alert_log().empty());
    g_front_document = document_;
}

// ---- Movies

// No movie can be open yet: the movie application ends at its first step,
// and the key "N" tells the user it is not available.
TEST_F(KrombleApplyTest, WithoutAnOpenMovieTheMovieApplicationSaysNotAvailable)
{
    ASSERT_EQ(open_movie(), nullptr);
    EXPECT_FALSE(apply_kromble_to_movie());
    EXPECT_TRUE(alert_log().empty());
    bind_kromble_commands();
    CommandRoutine movie_routine = bound_command_routine("apply_kromble_to_movie");
    ASSERT_NE(movie_routine, nullptr);
    const CommandRequest request;
    const CommandTableRow row{kNoCommandId, CommandFamily::kPlain, "apply_kromble_to_movie", "", ""};
    NotAvailableNotes notes;
    EXPECT_FALSE(movie_routine(CommandCall{request, row, "apply_kromble_to_movie", 0, document_}));
    EXPECT_EQ(
        NotAvailableNotes::texts(),
        std::vector<std::string>{"Working on every frame of a movie is not available in this version."});
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST(KrombleMoviePairing, AFrameExistsOnlyFromZeroToTheLast)
{
    struct Case {
        int32_t frame, count;
        bool exists;
    };
    const Case cases[] = {{-1, 5, false}, {0, 5, true},  {4, 5, true},
                          {5, 5, false},  {0, 0, false}, {-32768, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(kromble_paired_frame_exists(c.frame, c.count), c.exists) << c.frame << " of " << c.count;
}

// A paired frame out of the paired movie, negative or past its end, is
// refused with alert 265; a frame it has is taken without one.
TEST_F(KrombleApplyTest, APairedFrameOutsideThePairedMovieShowsAlert265)
{
    FrameStack movie;
    movie.frame_count = 3;
    EXPECT_FALSE(kromble_goto_paired_frame(document_, 0)) << "a picture without a movie";
    EXPECT_TRUE(alert_log().empty());
    document_->frame_stack = &movie;
    struct Case {
        int32_t frame;
        bool taken;
    };
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{3, false}}) {
        clear_alert_log();
        EXPECT_EQ(kromble_goto_paired_frame(document_, c.frame), c.taken) << c.frame;
        if (c.taken) {
            EXPECT_TRUE(alert_log().empty()) << c.frame;
        } else {
            ASSERT_EQ(alert_log().size(), 1u) << c.frame;
            EXPECT_EQ(alert_log()[0].index, kKrombleNoPartnerAlert) << c.frame;
        }
    }
    document_->frame_stack = nullptr;
}

TEST(KrombleMovieGrain, StepsAddUpAndRandomPositionsScaleToThePaper)
{
    // Mode 2 with steps (1, 2): frame 0 at (0, 0), frame 1 at (1, 2), frame 2 at (2, 4).
    KrombleGrainPosition at;
    std::vector<std::pair<int, int>> seen{{at.v, at.h}};
    for (int frame = 1; frame <= 2; ++frame) {
        at = kromble_next_grain_position(at, kMovieGrainStep, 1, 2, 100, 60, 0xFFFF, 0xFFFF);
        seen.emplace_back(at.v, at.h);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 4}}));

    // Mode 1: random word x paper size >> 16.
    struct Case {
        uint16_t rv, rh;
        int v, h;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {0x8000, 0x8000, 50, 30}, {0xFFFF, 0xFFFF, 99, 59}, {0x4000, 0xC000, 25, 45}};
    for (const Case& c : cases) {
        const KrombleGrainPosition r = kromble_next_grain_position(
            KrombleGrainPosition{7, 9}, kMovieGrainRandom, 1, 2, 100, 60, c.rv, c.rh);
        EXPECT_EQ(r.v, c.v) << c.rv;
        EXPECT_EQ(r.h, c.h) << c.rh;
    }
    // No movement keeps the position.
    const KrombleGrainPosition kept = kromble_next_grain_position(
        KrombleGrainPosition{7, 9}, kMovieGrainStill, 1, 2, 100, 60, 0x8000, 0x8000);
    EXPECT_EQ(kept.v, 7);
    EXPECT_EQ(kept.h, 9);
}

// ---- The preview

class KrombleAPreviewTest : public KrombleApplyTest {
  protected:
    uint32_t result_pixel(int32_t x, int32_t y)
    {
        const OktPixMap* image = kromble_preview_control().ResultImage();
        const auto* base = static_cast<const uint8_t*>(image->baseAddr);
        return reinterpret_cast<const uint32_t*>(base +
                                                 size_t(y) * size_t(image->rowBytes & kOktRowBytesMask))[x];
    }
};

// The preview computes the rows an application would write, draws them into
// its result image, and leaves the picture alone.
TEST_F(KrombleAPreviewTest, ThePreviewDrawsTheChangedRowsAndWritesNothingBack)
{
    const std::vector<uint32_t> before = plane(document_);
    ASSERT_TRUE(compile({kRed, kAssign, kGreen, kEnd}));
    CKromblePreviewCtrl& preview = kromble_preview_control();
    preview.SetDocument(document_);
    KrombleArea a, b;
    bool has_b = false;
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    ASSERT_TRUE(preview.SetProgram(&a, nullptr, code_, count_));
    const OktPixMap* image = preview.ResultImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bounds.bottom, kHeight);
    EXPECT_EQ(image->bounds.right, kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = canvas_colour(x, y);
            ASSERT_EQ(result_pixel(x, y) & 0x00FFFFFFu, with_red(p, p >> 8) & 0x00FFFFFFu) << x << "," << y;
        }
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    preview.Release();
    EXPECT_EQ(preview.ResultImage(), nullptr);
}

// A layer's rows land at their own row numbers from column 0; B's rows (the
// canvas under a layer that hangs past the picture's corner) only where
// they lie inside the result image.
TEST_F(KrombleAPreviewTest, RowsOfALayerAndOfBStayInsideTheResultImage)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 45, 30, 20, 30, layer_colour);
    layer->selected = 1;
    set_current_floater(document_, layer);
    const std::vector<uint32_t> layer_before = plane(layer);
    const std::vector<uint32_t> canvas_before = plane(document_);
    // Red of B = green of A: B (the canvas under the layer) is written.
    ASSERT_TRUE(compile({kRedB, kAssign, kGreen, kEnd}));
    CKromblePreviewCtrl& preview = kromble_preview_control();
    preview.SetDocument(document_);
    KrombleArea a, b;
    bool has_b = false;
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    ASSERT_TRUE(has_b);
    ASSERT_TRUE(preview.SetProgram(&a, &b, code_, count_));
    // B's rows 30..39 exist in the canvas; its columns 45..59 do: they land at
    // row y and columns 0..14 of the result image.
    for (int32_t y = 30; y < kHeight; ++y)
        for (int32_t x = 45; x < kWidth; ++x) {
            const uint32_t green = (layer_colour(x - 45, y - 30) >> 8) & 0xFF;
            ASSERT_EQ(result_pixel(x - 45, y) & 0x00FFFFFFu,
                      with_red(canvas_colour(x, y), green) & 0x00FFFFFFu)
                << x << "," << y;
        }
    EXPECT_EQ(plane(layer), layer_before);
    EXPECT_EQ(plane(document_), canvas_before);
}

// A layer larger than the picture: its rows and columns past the picture's
// size have no place in the result image and are dropped; the rest land at
// their own place.
TEST_F(KrombleAPreviewTest, ALayerLargerThanThePictureIsCutToTheResultImage)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 0, 0, kHeight + 10, kWidth + 20, layer_colour);
    layer->selected = 1;
    set_current_floater(document_, layer);
    ASSERT_TRUE(compile({kRed, kAssign, kGreen, kEnd}));
    CKromblePreviewCtrl& preview = kromble_preview_control();
    preview.SetDocument(document_);
    KrombleArea a, b;
    bool has_b = false;
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    ASSERT_TRUE(preview.SetProgram(&a, &b, code_, count_));
    const OktPixMap* image = preview.ResultImage();
    ASSERT_EQ(image->bounds.bottom, kHeight);
    ASSERT_EQ(image->bounds.right, kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = layer_colour(x, y);
            ASSERT_EQ(result_pixel(x, y) & 0x00FFFFFFu, with_red(p, p >> 8) & 0x00FFFFFFu) << x << "," << y;
        }
}

// The result image follows the document the control shows: another size
// makes a new image, so the pan never reaches past it.
TEST_F(KrombleAPreviewTest, AnotherDocumentSizeMakesANewResultImage)
{
    ASSERT_TRUE(compile({kRed, kAssign, kGreen, kEnd}));
    CKromblePreviewCtrl& preview = kromble_preview_control();
    preview.SetDocument(document_);
    KrombleArea a, b;
    bool has_b = false;
    ASSERT_TRUE(kromble_target_areas(document_, &a, &b, &has_b));
    ASSERT_TRUE(preview.SetProgram(&a, nullptr, code_, count_));
    DocumentRecord* small = picture_new_default(20, 30, nullptr, 0, 0);
    ASSERT_NE(small, nullptr);
    fill(small, canvas_colour);
    preview.SetDocument(small);
    ASSERT_TRUE(kromble_target_areas(small, &a, &b, &has_b));
    EXPECT_TRUE(preview.SetProgram(&a, nullptr, code_, count_));
    ASSERT_NE(preview.ResultImage(), nullptr);
    EXPECT_EQ(preview.ResultImage()->bounds.bottom, 20);
    EXPECT_EQ(preview.ResultImage()->bounds.right, 30);
    preview.SetDocument(document_);
    preview.Release();
    picture_release(small);
}

TEST_F(KrombleAPreviewTest, NothingToRunDrawsNothing)
{
    CKromblePreviewCtrl& preview = kromble_preview_control();
    EXPECT_FALSE(preview.Render()) << "no program yet";
    preview.SetDocument(document_);
    KrombleArea a;
    ASSERT_TRUE(compile({kRed, kAssign, kGreen, kEnd}));
    EXPECT_FALSE(preview.SetProgram(&a, nullptr, code_, count_)) << "no area A";
    EXPECT_FALSE(preview.SetProgram(nullptr, nullptr, code_, 0));
}

} // namespace
} // namespace kromble_apply_test
