// The build state: which changes make the static dab stale, when a stale dab
// is rebuilt at once and when it waits for the Build command, what is
// recorded (and that a failed build records nothing), the "build" script
// command, the dab pictures and the size a drag sets.
#include "brush/build_state.h"

#include "brush/buildstate_services.h"
#include "brush/captured_dab.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "tests/brush/dab_builder_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"
#include "tests/script/state_binding_fakes.h"
#include "toolkit/be_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace build_state_test {

using Bytes = std::vector<uint8_t>;
using Log = std::vector<std::string>;

// The token a successful build records: extended 16-bit id 33, value 0.
const Bytes kBuildToken = recorder_test::hex("0006 0021 0000000A 0000");

// A recording target linked into the session list that keeps every byte.
class ByteRecorder : public SessionStream {
  public:
    // Appends the bytes of each call, so a test compares the whole recorded sequence however the
    // sender splits it. The last two arguments play no part.
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    // Starts from an empty session list and a default recording state, so nothing recorded earlier
    // can leak into a test. The opened session gets this object as its stream and goes in after
    // the list's previous link, its tail. A failed ASSERT_NE returns from attach() alone and
    // leaves session_ null, which detach() allows for.
    void attach()
    {
        session_list_reset();
        recording_state() = RecordingState{};
        session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(session_, nullptr);
        session_->stream = this;
        session_->flags = kRecordingTargetFlags;
        list_insert_after(session_list()->previous, &session_->links);
    }
    // Unlinks before freeing, since the list would otherwise keep links inside a freed session.
    // Clearing session_ makes a second call, or one after a failed attach(), do nothing.
    void detach()
    {
        if (session_ == nullptr)
            return;
        list_unlink(&session_->links);
        session_free(session_);
        session_ = nullptr;
    }
    const Bytes& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

  private:
    static constexpr uint16_t kRecordingTargetFlags = 0x0042; // open, recording
    Bytes bytes_;
    Session* session_ = nullptr;
};

// Gives each test a freshly built round dab with automatic building off, both controls logging to
// log_ and a recorder listening. A test then changes current_variant and looks at what goes stale,
// what is built, what the controls are told and which bytes are recorded.
class BuildState : public dab_builder_fixture::DabBuild {
  protected:
    // The order matters: the first build runs before the recorder is attached and before the log
    // is cleared, so a test sees nothing of it. Automatic building is turned off first, so a test
    // that wants it must set it itself.
    void SetUp() override
    {
        DabBuild::SetUp();
        // Taken before the build below, which overwrites last_built_variant.
        saved_built_.Copy(last_built_variant);
        saved_auto_ = auto_build_brushes();
        auto_build_brushes() = 0;
        dab_preview_shows_shape = false;
        clear_state_bindings();
        bind_state_object(true, kStateBuiltBrush, &button_);
        bind_state_object(true, kStateBrushDabPreview, &preview_);
        ASSERT_EQ(build(round_variant(4.0f)), kDabBuildDone);
        ASSERT_FALSE(brush_needs_rebuild());
        recorder_.attach();
        log_.clear();
    }
    // Undoes SetUp() on the globals the tests share. last_built_variant is restored after the base
    // class has finished, so whatever that does to it cannot outlast the test.
    void TearDown() override
    {
        recorder_.detach();
        clear_state_bindings();
        auto_build_brushes() = saved_auto_;
        dab_preview_shows_shape = false;
        // The global image may hold a map drawn during the test. It is disposed of before the
        // record is reset, because the reset would drop the one handle to it.
        if (brush_outline_image.map != nullptr)
            OktDisposeHandle(brush_outline_image.map);
        brush_outline_image = BrushOutlineImage{};
        DabBuild::TearDown();
        last_built_variant.Copy(saved_built_);
    }

    // A round dab built at several angles: an expensive rebuild.
    static BrushVariant angled_variant()
    {
        // The nonzero delta_angle is what makes the rebuild expensive: a circular dab with 0 there
        // can be built at once, one with 0.5 cannot.
        BrushVariant v = round_variant(4.0f);
        v.thinness = 0.5f;
        v.delta_angle = 0.5f;
        v.min_angle = 0.25f;
        return v;
    }

    // Must stay above the two controls: members are initialised in declaration order, and both
    // controls are handed this log to write to.
    Log log_;
    LoggingControl button_{log_, "build"};
    LoggingControl preview_{log_, "preview"};
    ByteRecorder recorder_;
    BrushVariant saved_built_;
    uint8_t saved_auto_ = 1;
};

// ---- Staleness

TEST_F(BuildState, FieldsThatDoNotShapeTheDabNeverMakeItStale)
{
    // The changes pile up on one variant, as nothing resets it between them. The last pass
    // therefore also shows that all of them together leave the dab fresh.
    const std::function<void(BrushVariant&)> changes[] = {
        [](BrushVariant& v) { v.opacity = 0.3f; },
        [](BrushVariant& v) { v.pen_type = kMethodEraser; },
        [](BrushVariant& v) { v.grain = 0.9f; },
        [](BrushVariant& v) { v.jitter = 2.0f; },
        [](BrushVariant& v) { v.h_jitter = 0.2f; },
        [](BrushVariant& v) { v.flow = 10.0f; },
        [](BrushVariant& v) { v.behavior_flags = 0x3F; },
        [](BrushVariant& v) { v.spread = 0.1f; },
        [](BrushVariant& v) { v.advance = 0.5f; },
        [](BrushVariant& v) { v.feature_size = 0.2f; },
        [](BrushVariant& v) { v.stroke_type = kStrokeRake; },
    };
    for (const auto& change : changes) {
        change(current_variant);
        EXPECT_FALSE(brush_needs_rebuild());
        // A fresh dab also gives kDabBuildDone, so the result alone does not say whether a build
        // took place; the empty recording below does.
        EXPECT_EQ(brush_build_if_stale(), kDabBuildDone);
    }
    EXPECT_TRUE(recorder_.bytes().empty()) << "nothing is built, nothing recorded";
    // The button is told its state even when there was nothing to build, and a fresh dab disables
    // it.
    EXPECT_EQ(log_.back(), "build enable 0 now");
}

TEST_F(BuildState, EachShapingFieldMakesTheDabStale)
{
    // One change to each field that shapes the dab. A field that begins to affect the built masks
    // belongs in this list, and one that does not belongs in the list of the test above.
    const std::function<void(BrushVariant&)> changes[] = {
        [](BrushVariant& v) { v.min_radius_fraction = 0.5f; },
        [](BrushVariant& v) { v.radius = 5.0f; },
        [](BrushVariant& v) { v.radius_log = 1.2f; },
        [](BrushVariant& v) { v.base_angle = 0.1f; },
        [](BrushVariant& v) { v.delta_angle = 0.1f; },
        [](BrushVariant& v) { v.min_angle = 0.1f; },
        [](BrushVariant& v) { v.thinness = 0.9f; },
        [](BrushVariant& v) { v.profile = kProfileCusp; },
        [](BrushVariant& v) { v.dab_type = kDabStaticBristle; },
        [](BrushVariant& v) { v.factor = 0.7f; },
        [](BrushVariant& v) { v.rand_rad = 0.7f; },
        [](BrushVariant& v) { v.speckle_scale = 2.0f; },
        [](BrushVariant& v) { v.scale_size = 0.3f; },
    };
    const BrushVariant built = last_built_variant;
    int index = 0;
    for (const auto& change : changes) {
        // Going back to the built values tests each field alone. Without this the first change
        // would keep the dab stale and hide a later field that is not compared.
        current_variant.Copy(built);
        change(current_variant);
        EXPECT_TRUE(brush_needs_rebuild()) << index++;
    }
}

// A NaN compares unequal even to itself, so the two variants count as different although both hold
// the same value. A comparison of the raw bytes would call this dab fresh.
TEST_F(BuildState, ANaNShapingFieldIsAlwaysStale)
{
    current_variant.radius = std::numeric_limits<float>::quiet_NaN();
    last_built_variant.radius = current_variant.radius;
    EXPECT_TRUE(brush_needs_rebuild());
}

// The radius differs from the built one in both checks, which would make a circular dab stale.
// First the dynamic dab type alone prevents that, then, with the type back to circular, the image
// hose stroke alone does.
TEST_F(BuildState, DynamicDabsAndTheImageHoseAreNeverStale)
{
    current_variant.radius = 9.0f;
    current_variant.dab_type = kDabCamelHair;
    EXPECT_FALSE(brush_needs_rebuild());
    current_variant.dab_type = kDabCircular;
    current_variant.stroke_type = kStrokeImageHose;
    EXPECT_FALSE(brush_needs_rebuild());
}

// Several angles count against a dab only where they are used: with delta_angle 0.5 the circular
// dab is expensive, while the single pixel and the image hose stay cheap. The captured dab is
// expensive even at 0.
TEST_F(BuildState, ARebuildIsCheapUnlessBuiltAtSeveralAnglesOrCapturedWithoutADab)
{
    struct Case {
        int32_t dab_type;
        int16_t stroke_type;
        float delta_angle;
        bool cheap;
    };
    const Case cases[] = {
        {kDabCircular, kStrokeSingle, 0, true},
        {kDabCircular, kStrokeSingle, 0.5f, false},
        {kDabSinglePixel, kStrokeSingle, 0.5f, true},
        {kDabCircular, kStrokeImageHose, 0.5f, true},
        {kDabStaticBristle, kStrokeMulti, 0, true},
        {kDabCaptured, kStrokeSingle, 0, false}, // no captured dab is loaded
    };
    // The last case depends on this: a captured bitmap left loaded by another test would take away
    // its reason to be expensive.
    ASSERT_EQ(captured_dab.pixels, nullptr);
    for (const Case& c : cases) {
        current_variant.dab_type = c.dab_type;
        current_variant.stroke_type = c.stroke_type;
        current_variant.delta_angle = c.delta_angle;
        EXPECT_EQ(brush_can_build_now(), c.cheap)
            << c.dab_type << " " << c.stroke_type << " " << c.delta_angle;
    }
}

// ---- Building when stale

TEST_F(BuildState, ACheapStaleDabIsRebuiltAtOnceAndTheBuildRecorded)
{
    // Radius is a shaping field and the dab has one angle, so it is stale yet cheap and is built
    // although automatic building is off.
    current_variant.radius = 6.0f;
    EXPECT_EQ(brush_build_if_stale(), kDabBuildDone);
    EXPECT_FALSE(brush_needs_rebuild());
    EXPECT_EQ(last_built_variant.radius, 6.0f);
    // Equality with a single token also shows that the build was recorded once and that nothing
    // else was.
    EXPECT_EQ(recorder_.bytes(), kBuildToken);
    EXPECT_EQ(log_, (Log{"build enable 0 now"}));
}

TEST_F(BuildState, AnExpensiveStaleDabWaitsForTheBuildCommand)
{
    // The fixture's own build() makes the angled dab the last built one without recording or
    // touching the button; the empty recording and the one-entry log below rely on that.
    ASSERT_EQ(build(angled_variant()), kDabBuildDone);
    current_variant.radius = 6.0f;
    // Waiting is no error: the result is kDabBuildDone although nothing was built. What tells a
    // caller that the dab is still stale is brush_needs_rebuild(), and the user sees the enabled
    // button.
    EXPECT_EQ(brush_build_if_stale(), kDabBuildDone);
    EXPECT_TRUE(brush_needs_rebuild()) << "not rebuilt";
    EXPECT_TRUE(recorder_.bytes().empty());
    EXPECT_EQ(log_, (Log{"build enable 1 now"}));

    log_.clear();
    // The command builds whatever the cost, then records the build and disables the button again.
    build_brush_cmd();
    EXPECT_FALSE(brush_needs_rebuild());
    EXPECT_EQ(last_built_variant.radius, 6.0f);
    EXPECT_EQ(recorder_.bytes(), kBuildToken) << "recorded once";
    EXPECT_EQ(log_, (Log{"build enable 0 now"}));
}

// The same steps as in the test above but for the setting, so the setting alone decides between
// building and waiting.
TEST_F(BuildState, AutoBuildRebuildsAnExpensiveDabAtOnce)
{
    ASSERT_EQ(build(angled_variant()), kDabBuildDone);
    auto_build_brushes() = 1;
    current_variant.radius = 6.0f;
    EXPECT_EQ(brush_build_if_stale(), kDabBuildDone);
    EXPECT_FALSE(brush_needs_rebuild());
    EXPECT_EQ(recorder_.bytes(), kBuildToken);
}

TEST_F(BuildState, AFailedBuildStaysStaleAndRecordsNothing)
{
    // Needed to reach the failure at all: a captured dab without a bitmap counts as expensive, so
    // with automatic building off it would wait and report kDabBuildDone.
    auto_build_brushes() = 1;
    current_variant.dab_type = kDabCaptured; // no captured dab can be loaded
    const BrushVariant built = last_built_variant;
    EXPECT_EQ(brush_build_if_stale(), kDabBuildNoCaptured);
    EXPECT_TRUE(brush_needs_rebuild());
    // The failed build leaves the last built variant alone. That is what keeps the dab stale, so a
    // later attempt is not skipped as already done.
    EXPECT_EQ(last_built_variant.dab_type, built.dab_type);
    EXPECT_TRUE(recorder_.bytes().empty());

    // The Build command neither records nor touches the button then.
    log_.clear();
    build_brush_cmd();
    EXPECT_TRUE(brush_needs_rebuild());
    EXPECT_TRUE(recorder_.bytes().empty());
    EXPECT_TRUE(log_.empty());
}

// The command does not ask whether the dab is stale: it records even when nothing has changed,
// where brush_build_if_stale() would record nothing.
TEST_F(BuildState, TheBuildCommandOnAFreshDabRecordsTheBuild)
{
    build_brush_cmd();
    EXPECT_EQ(recorder_.bytes(), kBuildToken);
    EXPECT_EQ(log_, (Log{"build enable 0 now"}));
}

// ---- The "build" script command

class BuildScript : public recorder_test::RecorderTest {
  protected:
    // Registering needs neither a session nor a token, so both are null, and 1 reports success.
    // Both variants are saved because the tests set the current one and a successful build
    // replaces the last built one.
    void SetUp() override
    {
        RecorderTest::SetUp();
        ASSERT_EQ(script_build(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0), 1);
        saved_current_.Copy(current_variant);
        saved_built_.Copy(last_built_variant);
        recorder_.attach();
    }
    void TearDown() override
    {
        recorder_.detach();
        current_variant.Copy(saved_current_);
        last_built_variant.Copy(saved_built_);
        RecorderTest::TearDown();
    }
    // Runs `op` over a session holding only `payload`, with a token header of
    // id 6, extended id 33 and the given length.
    uint8_t run(ScriptOp op, const Bytes& payload, int32_t length)
    {
        // The payload and the announced length come in separately, so a test can make them
        // disagree. A matching length is 10: 2 bytes of token id, 2 of extended id, 4 of length
        // and 2 of value.
        Session* s = reading(payload);
        // ASSERT macros cannot be used in a function that returns a value, hence ADD_FAILURE. 0xFF
        // is neither of the results the tests expect, 0 and 1, so the caller's check fails too.
        if (s == nullptr) {
            ADD_FAILURE() << "the payload cannot be read back";
            return 0xFF;
        }
        ScriptToken header{kScriptParam16Token, uint16_t(kExtendedBuildBrush), length};
        const uint8_t result = script_build(op, s, &header, ScriptContext{}, 0);
        // The session belongs to this function once reading() has returned it, so it is closed and
        // freed here after the handler has run.
        session_close(s);
        session_free(s);
        return result;
    }

    ByteRecorder recorder_;
    BrushVariant saved_current_;
    BrushVariant saved_built_;
};

TEST_F(BuildScript, TheKeywordParsesToId33AndPrintsBack)
{
    EXPECT_EQ(parse_line("build"), kBuildToken);
    EXPECT_EQ(print_tokens(kBuildToken), "build\n");
    const ScriptExtendedEntry* entry = script_extended_entry(kExtendedBuildBrush);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, &script_build);
    // A clear flag marks a 16-bit value, in keeping with the 2 value bytes of kBuildToken and the
    // token id 6 that run() uses.
    EXPECT_EQ(entry->flags & kExtendedIs32Bit, 0);
}

// The first payload holds 1 byte where length 10 promises 2. The second has 4 bytes and a length
// of 12 that agrees with them, but the command takes a 2-byte value, so it is refused for its
// length alone.
TEST_F(BuildScript, OperationsThatReadTheValueFailWhenTheSessionCannotSupplyIt)
{
    for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe}) {
        EXPECT_EQ(run(op, recorder_test::hex("00"), 10), 0) << op << " one byte short";
        EXPECT_EQ(run(op, recorder_test::hex("0000 0000"), 12), 0) << op << " wrong length";
    }
}

TEST_F(BuildScript, ExecutingBuildsAndRecordsOnlyWhenTheBuildSucceeds)
{
    // A dynamic dab is built by doing nothing, so the build succeeds.
    current_variant.dab_type = kDabCamelHair;
    EXPECT_EQ(run(kScriptOpExecute, recorder_test::hex("0000"), 10), 1);
    EXPECT_EQ(last_built_variant.dab_type, kDabCamelHair);
    EXPECT_EQ(recorder_.bytes(), kBuildToken);

    // A captured dab with no captured image fails: nothing is recorded.
    recorder_.clear();
    current_variant.dab_type = kDabCaptured;
    // Still 1, as for the build that succeeded: the result says that the token was handled, not
    // that the dab was built. The unchanged last built variant and the empty recording show the
    // failure.
    EXPECT_EQ(run(kScriptOpExecute, recorder_test::hex("0000"), 10), 1);
    EXPECT_EQ(last_built_variant.dab_type, kDabCamelHair);
    EXPECT_TRUE(recorder_.bytes().empty());
}

// ---- Dab pictures

TEST_F(BuildState, TogglingThePreviewModeFlipsItAndRedrawsTheControlAtOnce)
{
    // Set by hand so that the toggle can be seen to drop the outline, which was drawn for the
    // other mode.
    brush_outline_image.valid = 1;
    EXPECT_TRUE(toggle_dab_preview_mode());
    EXPECT_TRUE(dab_preview_shows_shape);
    EXPECT_EQ(brush_outline_image.valid, 0);
    EXPECT_EQ(log_, (Log{"preview redraw now"}));
    log_.clear();
    // True again although the mode goes back to false, so the result is not the new mode.
    EXPECT_TRUE(toggle_dab_preview_mode());
    EXPECT_FALSE(dab_preview_shows_shape);
    // With true the redraw is left for later, while the toggle asks for it at once.
    refresh_dab_preview(true);
    EXPECT_EQ(log_, (Log{"preview redraw now", "preview redraw later"}));
}

TEST_F(BuildState, ThePreviewDrawsOnlyForRequest2AndTintsTowardBlack)
{
    // An odd side gives one exact centre pixel: row 10, column 10, at index 10 x 21 + 10 = 220.
    PixelMapHandle map = pixmap_new(21, 21);
    ASSERT_NE(map, nullptr);
    const OktRect all{0, 0, 21, 21};
    pixmap_fill_rect(map, &all, 0x00123456);
    brush_outline_image.valid = 1;
    render_dab_preview_picture(map, 1, 0xFFFFFF, 0);
    EXPECT_EQ(brush_outline_image.valid, 0) << "any request invalidates the outline";
    PixelMapView view;
    pixmap_view(map, &view);
    const uint32_t* pixels = static_cast<const uint32_t*>(view.base);
    EXPECT_EQ(pixels[0], 0x00123456u) << "request 1 draws nothing";

    dab_preview_shows_shape = true;
    render_dab_preview_picture(map, kDabPreviewDrawRequest, 0xFFFFFF, 0);
    // The view is taken again after each drawing call instead of keeping a base pointer from
    // before it.
    pixmap_view(map, &view);
    pixels = static_cast<const uint32_t*>(view.base);
    // The mask leaves the top byte out of the comparison, so these checks cover colour alone.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "the corner keeps the fill";
    EXPECT_NE(pixels[10 * 21 + 10] & 0xFFFFFF, 0xFFFFFFu) << "the dab's centre is drawn";

    // Tints the picture drawn above. The shift rounds down, so -255 x 8960 >> 16 is -35 and the
    // white corner becomes 220, which is 0xDC.
    draw_dab_preview(map, kDabPreviewDrawRequest);
    pixmap_view(map, &view);
    pixels = static_cast<const uint32_t*>(view.base);
    // White moved toward black by 8960 / 65536: 255 + ((0 - 255) x 8960 >> 16).
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xDCDCDCu);
    OktDisposeHandle(map);
}

TEST_F(BuildState, TheCursorImageTakesTheDabsPreviewSizeAndIsKeptWhileTheSizeHolds)
{
    render_cursor_dab_image(nullptr); // nothing without an image
    // Starts without a map; the first call makes one and marks the image valid. The map then
    // belongs to the holder of the image, so the test disposes of it at the end.
    BrushOutlineImage image;
    render_cursor_dab_image(&image);
    ASSERT_NE(image.map, nullptr);
    EXPECT_EQ(image.valid, 1);
    OktRect bounds{};
    pixmap_get_bounds(image.map, &bounds);
    const int16_t side = dab_preview_size(dab_picture_size().size);
    EXPECT_EQ(bounds.bottom, side);
    EXPECT_EQ(bounds.right, side);
    PixelMapView view;
    pixmap_view(image.map, &view);
    const uint32_t* pixels = static_cast<const uint32_t*>(view.base);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu) << "white outside the dab";
    EXPECT_NE(pixels[(side / 2) * side + side / 2], 0xFFFFFFFFu) << "the dab itself";

    const PixelMapHandle first = image.map;
    render_cursor_dab_image(&image);
    EXPECT_EQ(image.map, first) << "the same size keeps the map";
    // Nothing is built after this change, yet the picture grows: its size follows the current
    // variant, not the last built one.
    current_variant.radius = 8.0f;
    render_cursor_dab_image(&image);
    pixmap_get_bounds(image.map, &bounds);
    EXPECT_EQ(bounds.bottom, dab_preview_size(dab_picture_size().size));
    EXPECT_GT(bounds.bottom, side);
    OktDisposeHandle(image.map);
}

TEST_F(BuildState, FlatDabsAreDrawnAtNineTenthsOfTheirSize)
{
    // Sizes are 16.16 fixed point, so 10 << 16 stands for 10.0 and nine tenths of it is exactly 9
    // << 16.
    current_variant.radius = 10.0f;
    EXPECT_EQ(dab_picture_size().size, 10 << 16);
    for (int32_t flat : {kDabFlat, kDabLiquidInkFlat, kDabWaterColorFlat}) {
        current_variant.dab_type = flat;
        EXPECT_EQ(dab_picture_size().size, 9 << 16) << flat;
    }
    // Angles use the same fixed point: 0.5 x 65536 = 0x8000.
    current_variant.base_angle = 0.5f;
    EXPECT_EQ(dab_picture_size().angle, 0x8000);
}

// ---- Interactive resizing

TEST(BrushResize, TheDraggedSizeIsCappedAt750PicturePixels)
{
    // The result is the natural logarithm of the size in 16.16 fixed point. The distance is scaled
    // by the inverse zoom, and 2000 is cut to 750, which gives about 6.62 x 65536.
    EXPECT_EQ(dragged_size_centre(2000, 0x10000), OktFixed(std::lround(std::log(750.0) * 65536.0)));
    EXPECT_EQ(dragged_size_centre(100, 0x10000), OktFixed(std::lround(std::log(100.0) * 65536.0)));
    // At 200 percent zoom (inverse zoom 0.5) 100 window pixels are 50 picture pixels.
    EXPECT_EQ(dragged_size_centre(100, 0x8000), OktFixed(std::lround(std::log(50.0) * 65536.0)));
    // Zero has no logarithm, so it needs an answer of its own: 0, which is also the logarithm of
    // 1.
    EXPECT_EQ(dragged_size_centre(0, 0x10000), 0);
}

// A document window at 100 percent; clicks and drags are posted as input.
class BrushResizeTracking : public BuildState {
  protected:
    // In the order top, left, bottom, right: 300 pixels high and 400 wide.
    static constexpr OktRect kContent{60, 100, 360, 500}; // global

    void SetUp() override
    {
        BuildState::SetUp();
        // A counted string: the octal 3 in front is the length of the title.
        static const uint8_t kTitle[] = "\003Doc";
        window_ = OktNewCWindow(nullptr, &kContent, kTitle, true, kOktDocumentProc, kOktInFront, true, 0);
        ASSERT_NE(window_, nullptr);
        g_front_document = &document_;
        g_front_document_window = window_;
    }
    // The front document is cleared first, since document_ dies with the fixture and the window
    // goes with the reset. Resetting the events keeps unread input out of the next test.
    void TearDown() override
    {
        g_front_document = nullptr;
        g_front_document_window = nullptr;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        BuildState::TearDown();
    }
    // Points hold v before h. Local h 50, v 40 becomes global h 150, v 100.
    static OktPoint global(int16_t h, int16_t v)
    {
        return OktPoint{int16_t(kContent.top + v), int16_t(kContent.left + h)};
    }

    // Presses at the local point, then plays `steps` while the resize tracks.
    void drag_from(int16_t h, int16_t v, std::vector<std::function<void()>> steps)
    {
        // The press is posted and then taken off the queue, so tracking starts from a real event
        // record, with the resize modifiers filled in by hand. The steps passed in must end with a
        // release, as that is what ends the drag.
        const OktPoint at = global(h, v);
        OktHeadlessPostMouse(at.h, at.v, 1, true);
        OktEventRecord down;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        down.modifiers = kResizeModifiers;
        window_test::Script script(std::move(steps));
        track_brush_resize(&down);
    }
    static std::function<void()> move_to(int16_t h, int16_t v)
    {
        // Captures by value because the step runs after move_to() has returned, when its
        // parameters are gone.
        return [=] {
            const OktPoint at = global(h, v);
            OktHeadlessPostMove(at.h, at.v);
        };
    }
    static std::function<void()> release_at(int16_t h, int16_t v)
    {
        return [=] {
            const OktPoint at = global(h, v);
            OktHeadlessPostMouse(at.h, at.v, 1, false);
        };
    }

    DocumentRecord document_;
    OktWindowRecord* window_ = nullptr;
};

TEST_F(BrushResizeTracking, AClickWithoutMovementChangesAndRecordsNothing)
{
    const BrushVariant before = current_variant;
    drag_from(50, 40, {release_at(50, 40)});
    EXPECT_TRUE(recorder_.bytes().empty());
    // Comparing the whole record catches a change to any field, not just to the radius.
    EXPECT_EQ(std::memcmp(&current_variant, &before, sizeof before), 0);
}

TEST_F(BrushResizeTracking, ADragRecordsTheResultingRadius)
{
    drag_from(50, 40, {move_to(60, 40), move_to(80, 80), release_at(80, 80)});
    const Bytes& bytes = recorder_.bytes();
    // The token takes 12 bytes: 2 of token id, 2 of extended id, 4 of length and 4 of value. Bytes
    // after it are allowed but not looked at.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(load_be16(&bytes[0]), kScriptParam32Token);
    EXPECT_EQ(load_be16(&bytes[2]), kExtendedMaxSize);
    EXPECT_EQ(load_be32(&bytes[4]), 12u);
    // The value is the radius in 16.16 fixed point, rounded by adding one half; a radius of 6
    // would be 393216.
    EXPECT_EQ(int32_t(load_be32(&bytes[8])), OktFixed(current_variant.radius * 65536.0f + 0.5f));
}

TEST_F(BrushResizeTracking, TheCirclesAreErasedWhenTheDragEnds)
{
    const auto window_pixels = [this] {
        const OktHeadlessPixels shown = OktHeadlessWindowPixels(window_);
        std::vector<uint32_t> out;
        for (int32_t v = 0; v < shown.size.v; ++v)
            for (int32_t h = 0; h < shown.size.h; ++h)
                out.push_back(shown.at(h, v));
        return out;
    };
    const std::vector<uint32_t> before = window_pixels();
    // With an empty snapshot the final comparison would hold without proving anything.
    ASSERT_FALSE(before.empty());
    bool drawn = false;
    // The middle step takes its snapshot while the drag is still running, between the move and the
    // release, so it sees what tracking has drawn by then.
    drag_from(50, 40, {move_to(80, 40), [&] { drawn = window_pixels() != before; }, release_at(80, 40)});
    EXPECT_TRUE(drawn) << "the circle shows while dragging";
    EXPECT_EQ(window_pixels(), before) << "and is gone afterwards";
}

} // namespace build_state_test
