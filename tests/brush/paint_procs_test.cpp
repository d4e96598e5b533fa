// The paint-procedure choice: the slot tuple of each method for each kind of
// target, clone state, directional grain, mask channel and impasto method.
#include "brush/paint_procs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/dab_methods.h"
#include "brush/row_deposit.h"
#include "brush/row_deposit_more.h"
#include "brush/span_compositors.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "layers/floater_attributes.h"
#include "materials/paper_grain.h"
#include "media/impasto_deposit.h"
#include "mosaic/clone_rows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"

namespace {

// One row of the table. The name becomes part of the generated test name, so it has to be unique
// and hold letters, digits and underscores alone. A slot left at its default in expected is still
// compared, so it demands an empty slot rather than meaning "not checked".
struct SlotCase {
    std::string name;
    PaintProcInputs inputs;
    PaintProcedureSlots expected;
};

// Inputs of a picture stroke on the canvas with method `method`.
PaintProcInputs picture(int16_t method)
{
    // Fields other than the method keep the defaults of PaintProcInputs. The helpers below start
    // from this one and change just what their case is about, so a changed default would shift the
    // meaning of nearly the whole table.
    PaintProcInputs in;
    in.method = method;
    return in;
}
PaintProcInputs directional(int16_t method)
{
    // Whether the option has an effect depends on the method: m05_directional expects the
    // directional dab, while m10_directional expects the same standard dab it would get without
    // it.
    PaintProcInputs in = picture(method);
    in.directional_grain = true;
    return in;
}
PaintProcInputs cloning(int16_t method, bool directional_on = false)
{
    // The clone source is a separate input from the clone type. It swaps the span and row for
    // variants that take their colour from a source, as m01_clone shows against m01. The second
    // argument allows both inputs at once, and m05_clone_directional then expects the standard
    // dab: the clone source wins over directional grain.
    PaintProcInputs in = picture(method);
    in.clone_source = true;
    in.directional_grain = directional_on;
    return in;
}
PaintProcInputs clone_type(int16_t method, uint8_t type)
{
    // The type counts only for the cloning methods 11 to 14. Case m01_type7_not_cloning_method
    // passes type 7 with method 1 and expects the plain chain with no clone row.
    PaintProcInputs in = picture(method);
    in.clone_type = type;
    return in;
}
PaintProcInputs on_layer(int16_t method, bool preserve)
{
    // Preserving transparency is an input that tells two layer cases apart. For method 15 an
    // unpreserved layer takes the mask-plane chain with compose_eraser, while a preserved one gets
    // the very chain used on the canvas.
    PaintProcInputs in = picture(method);
    in.canvas = false;
    in.preserve_transparency = preserve;
    return in;
}
PaintProcInputs in_channel(int16_t method, int32_t kind, int16_t z = 0)
{
    // The optional z value lets a case ask for impasto inside a channel: channel_impasto_off
    // passes kind 1 with z 1 and still expects the three depth slots to be empty.
    PaintProcInputs in = picture(method);
    in.channel_kind = kind;
    in.z_drawing_type = z;
    return in;
}
PaintProcInputs impasto(int16_t z, bool plow)
{
    // The colour method is fixed, so the colour half of the expected tuple stays kOpacity and the
    // cases differ in the depth slots alone. Plow changes the span and row for z 1 and 2;
    // z3_grain_plow and z5_weaving set it too and still expect a routine other than the plow one.
    PaintProcInputs in = picture(kMethodOpacity);
    in.z_drawing_type = z;
    in.plow = plow;
    return in;
}

// Builds the colour half of a tuple: dab, span and row. The three depth slots and the clone row
// keep their defaults, so a case that uses this alone also asserts that no depth chain and no
// clone row were installed.
PaintProcedureSlots chain(DabProcedure dab, SpanProcedure span, RowRoutine row)
{
    PaintProcedureSlots s;
    s.dab = dab;
    s.span = span;
    s.row = row;
    return s;
}
// Takes the tuple by value and returns the changed copy, so it can wrap chain() in place without
// touching a shared constant.
PaintProcedureSlots with_clone_row(PaintProcedureSlots s, RowRoutine clone_row)
{
    s.clone_type = clone_row;
    return s;
}
// Adds the depth half to a copy of the given tuple. Passing {} as the tuple gives a depth chain
// without any colour chain, which is what an unknown method with impasto expects.
PaintProcedureSlots with_depth(PaintProcedureSlots s, DabProcedure dab, SpanProcedure span, RowRoutine row)
{
    s.depth_dab = dab;
    s.depth_span = span;
    s.impasto = row;
    return s;
}

// The chain of method 2, shared by its own case, by the composite channel and by the impasto
// cases. It is also the full expected result for z 0 and z 6, where no depth chain is added.
const PaintProcedureSlots kOpacity = chain(dab_proc_standard, span_proc_plain, deposit_opacity);
// Only the depth dab is set here; drop() adds the colour dab. The null span and row are part of
// the expectation, not placeholders.
const PaintProcedureSlots kDrop = with_depth({}, dab_proc_drop_depth, nullptr, nullptr);
// Expected tuple of methods 17, 25, 26 and 27. Both dab slots are filled though these cases ask
// for no impasto, so the depth dab here comes from the method and not from the z value.
PaintProcedureSlots drop()
{
    PaintProcedureSlots s = kDrop;
    s.dab = dab_proc_drop;
    return s;
}

// The whole table as data. When a method gains or changes a routine, its row here has to change
// with it, and a new kind of input needs a row on each side of the boundary it introduces, as m00
// and m38 do for the method range.
std::vector<SlotCase> slot_cases()
{
    // The standard dab is the fallback wherever no special one applies, including cases where an
    // option is on but has no say, such as directional grain with method 16.
    const auto std_ = dab_proc_standard;
    // Directional grain replaces std_ in the table for methods 4 to 9, 21 and 34. Methods 10 and
    // 16 use the plain span and keep std_. Method 35 is the odd one: its span is the grain span,
    // yet it keeps std_ as well.
    const auto dir = dab_proc_directional_grain;
    // Used by methods 11 to 14 and by 18. Among the types listed, 2 and 6 add the affine clone
    // row, 7 the bilinear and 8 the perspective one, while 0, 1 and 9 leave that slot empty.
    const auto clone = dab_proc_clone;
    // Methods 22 to 24 use this dab with the wet grain span. In a mask channel method 22 keeps
    // both and only its row changes, to deposit_row_none.
    const auto wet = dab_proc_wet_layer;
    // Shared by three routes: methods 28 to 33 on the picture, the eraser on a layer without
    // preserved transparency, and most methods in a mask channel. All of them pair it with a
    // mask-plane span and a compose_ row.
    const auto mask = dab_proc_mask_plane;
    // In a mask channel several picture methods share one compositor: 2, 16, 17 and 34 all expect
    // compose_opacity, and 1 and 13 both expect compose_flat. A change to one of those routines
    // therefore reaches more than one method.
    return {
        // Methods 1 to 37 on the canvas, without clone source or directional grain.
        {"m01", picture(1), chain(std_, span_proc_plain, deposit_flat_overwrite)},
        {"m01_clone", cloning(1), chain(std_, span_proc_color_well, deposit_flat_overwrite_source)},
        {"m02", picture(2), kOpacity},
        {"m02_clone", cloning(2), chain(std_, span_proc_color_well, deposit_opacity_source)},
        {"m03", picture(3), chain(std_, span_proc_plain, deposit_subtractive)},
        {"m04", picture(4), chain(std_, span_proc_grain, deposit_grain_flat_opacity)},
        {"m04_directional", directional(4), chain(dir, span_proc_grain, deposit_grain_flat_opacity)},
        {"m05", picture(5), chain(std_, span_proc_grain, deposit_grain_opacity)},
        {"m05_directional", directional(5), chain(dir, span_proc_grain, deposit_grain_opacity)},
        {"m05_clone_directional", cloning(5, true),
         chain(std_, span_proc_grain_color_well, deposit_grain_opacity_source)},
        {"m06_directional", directional(6), chain(dir, span_proc_grain, deposit_grain_pen_subtractive)},
        {"m07", picture(7), chain(std_, span_proc_grain, deposit_row_grain_threshold)},
        {"m07_directional", directional(7), chain(dir, span_proc_grain, deposit_row_grain_threshold)},
        {"m08_directional", directional(8), chain(dir, span_proc_grain, deposit_row_grain_bandpass_opacity)},
        {"m08_clone_directional", cloning(8, true),
         chain(std_, span_proc_grain_color_well, deposit_row_grain_bandpass_clone)},
        {"m09_directional", directional(9),
         chain(dir, span_proc_grain, deposit_row_grain_bandpass_subtractive)},
        {"m10_directional", directional(10), chain(std_, span_proc_plain, deposit_row_bandpass_subtractive)},
        {"m11_type0", clone_type(11, 0), chain(clone, span_proc_color_well, deposit_opacity_source)},
        {"m11_type1", clone_type(11, 1), chain(clone, span_proc_color_well, deposit_opacity_source)},
        {"m11_type2", clone_type(11, 2),
         with_clone_row(chain(clone, span_proc_color_well, deposit_opacity_source), clone_row_affine)},
        {"m12_type6", clone_type(12, 6),
         with_clone_row(chain(clone, span_proc_grain_color_well, deposit_grain_opacity_source),
                        clone_row_affine)},
        {"m13_type7", clone_type(13, 7),
         with_clone_row(chain(clone, span_proc_color_well, deposit_flat_overwrite_source),
                        clone_row_bilinear)},
        {"m14_type8", clone_type(14, 8),
         with_clone_row(chain(clone, span_proc_grain_color_well, deposit_row_grain_bandpass_clone),
                        clone_row_perspective)},
        {"m14_type9", clone_type(14, 9),
         chain(clone, span_proc_grain_color_well, deposit_row_grain_bandpass_clone)},
        {"m01_type7_not_cloning_method", clone_type(1, 7),
         chain(std_, span_proc_plain, deposit_flat_overwrite)},
        {"m15_canvas", picture(15), chain(std_, span_proc_plain, deposit_row_eraser)},
        {"m15_layer", on_layer(15, false), chain(mask, span_proc_mask_plane, compose_eraser)},
        {"m15_layer_preserve", on_layer(15, true), chain(std_, span_proc_plain, deposit_row_eraser)},
        {"m16_directional", directional(16), chain(std_, span_proc_plain, deposit_row_mask_colorize)},
        {"m17", picture(17), drop()},
        {"m18", picture(18), chain(clone, span_proc_none, nullptr)},
        {"m19", picture(19), chain(std_, span_proc_plain, deposit_row_remove_density)},
        {"m20", picture(20), chain(std_, span_proc_plain, deposit_row_increase_density)},
        {"m21_directional", directional(21),
         chain(dir, span_proc_grain, deposit_row_grain_threshold_subtractive)},
        {"m22", picture(22), chain(wet, span_proc_wet_grain, deposit_row_grain_wet_subtractive)},
        {"m23", picture(23), chain(wet, span_proc_wet_grain, deposit_row_wet_remove_density)},
        {"m24", picture(24), chain(wet, span_proc_wet_grain, deposit_row_wet_diffuse_subtractive)},
        {"m25", picture(25), drop()},
        {"m26", picture(26), drop()},
        {"m27", picture(27), drop()},
        {"m28", picture(28), chain(mask, span_proc_mask_plane, compose_opacity)},
        {"m29", picture(29), chain(mask, span_proc_mask_plane, compose_flat)},
        {"m30", picture(30), chain(mask, span_proc_grain_mask_plane, compose_grain_bandpass_opacity)},
        {"m31", picture(31), chain(mask, span_proc_grain_mask_plane, compose_grain_threshold_overwrite)},
        {"m32", picture(32), chain(mask, span_proc_grain_mask_plane, compose_grain_opacity)},
        {"m33", picture(33), chain(mask, span_proc_mask_plane, compose_linoleum)},
        {"m34", picture(34), chain(std_, span_proc_grain, deposit_row_grain_colorize)},
        {"m34_directional", directional(34), chain(dir, span_proc_grain, deposit_row_grain_colorize)},
        {"m35_directional", directional(35),
         chain(std_, span_proc_grain, deposit_row_grain_digital_wet_subtractive)},
        {"m36", picture(36), chain(std_, span_proc_grain, deposit_row_digital_wet_remove_density)},
        {"m37", picture(37), chain(std_, span_proc_grain, deposit_row_digital_wet_diffuse_subtractive)},
        // Outside 1 to 37 nothing is installed (a plug-in's suite installs its own).
        {"m00", picture(0), {}},
        {"m38", picture(38), {}},
        {"m100_plugin", picture(100), {}},
        {"m100_plugin_impasto",
         [] {
             // Built by hand because impasto() fixes the method to kMethodOpacity and picture()
             // sets no z value. The expected depth slots are the same three as in z3_grain_plow,
             // while the colour slots stay empty: the depth choice does not depend on the method
             // being a known one.
             PaintProcInputs in = picture(100);
             in.z_drawing_type = 3;
             return in;
         }(),
         with_depth({}, dab_proc_depth, span_proc_grain, impasto_dab_depth_from_source_byte)},
        // A mask channel (kinds 1 to 4) takes the byte compositors; the
        // composite channel (0) paints the picture.
        {"channel1_m01", in_channel(1, 1), chain(mask, span_proc_mask_plane, compose_flat)},
        {"channel2_m03", in_channel(3, 2), chain(mask, span_proc_mask_plane, compose_subtractive)},
        {"channel3_m05", in_channel(5, 3), chain(mask, span_proc_grain_mask_plane, compose_grain_opacity)},
        {"channel4_m06", in_channel(6, 4),
         chain(mask, span_proc_grain_mask_plane, compose_grain_pen_subtractive)},
        {"channel_m07", in_channel(7, 1),
         chain(mask, span_proc_grain_mask_plane, compose_grain_threshold_overwrite)},
        {"channel_m09", in_channel(9, 1),
         chain(mask, span_proc_grain_mask_plane, compose_grain_bandpass_subtractive)},
        {"channel_m10", in_channel(10, 1), chain(mask, span_proc_mask_plane, compose_bandpass_subtractive)},
        {"channel_m12", in_channel(12, 1),
         chain(mask, span_proc_grain_mask_plane, compose_grain_bandpass_opacity)},
        {"channel_m13", in_channel(13, 1), chain(mask, span_proc_mask_plane, compose_flat)},
        {"channel_m15", in_channel(15, 1), chain(mask, span_proc_mask_plane, compose_eraser)},
        {"channel_m16", in_channel(16, 1), chain(mask, span_proc_mask_plane, compose_opacity)},
        {"channel_m17", in_channel(17, 1), chain(mask, span_proc_mask_plane, compose_opacity)},
        {"channel_m21", in_channel(21, 1),
         chain(mask, span_proc_grain_mask_plane, compose_grain_threshold_subtractive)},
        {"channel_m22", in_channel(22, 1), chain(wet, span_proc_wet_grain, deposit_row_none)},
        {"channel_m32", in_channel(32, 1), chain(mask, span_proc_grain_mask_plane, compose_grain_opacity)},
        {"channel_m33", in_channel(33, 1), chain(mask, span_proc_mask_plane, compose_linoleum)},
        {"channel_m34", in_channel(34, 1), chain(mask, span_proc_mask_plane, compose_opacity)},
        {"channel_m36", in_channel(36, 1), chain(std_, span_proc_grain, deposit_row_none)},
        {"channel_m99", in_channel(99, 1), {}},
        {"channel_impasto_off", in_channel(2, 1, 1), chain(mask, span_proc_mask_plane, compose_opacity)},
        {"channel0_composite", in_channel(2, 0), kOpacity},
        // Impasto depth chains, with method 2's colour chain.
        {"z1_pen", impasto(1, false),
         with_depth(kOpacity, dab_proc_depth, span_proc_plain, impasto_dab_depth_uniform)},
        {"z1_pen_plow", impasto(1, true),
         with_depth(kOpacity, dab_proc_depth, span_proc_color_well_depth, impasto_dab_depth_plow)},
        {"z2_limit", impasto(2, false),
         with_depth(kOpacity, dab_proc_depth, span_proc_plain, impasto_dab_depth_erase)},
        {"z2_limit_plow", impasto(2, true),
         with_depth(kOpacity, dab_proc_depth, span_proc_color_well_depth, impasto_dab_depth_plow)},
        {"z3_grain_plow", impasto(3, true),
         with_depth(kOpacity, dab_proc_depth, span_proc_grain, impasto_dab_depth_from_source_byte)},
        {"z4_original_lum", impasto(4, false),
         with_depth(kOpacity, dab_proc_clone_depth, span_proc_color_well_depth,
                    impasto_dab_depth_from_pixel)},
        {"z5_weaving", impasto(5, true),
         with_depth(kOpacity, dab_proc_clone_depth, span_proc_color_well_depth,
                    impasto_dab_depth_from_color)},
        {"z0_default", impasto(0, true), kOpacity},
        {"z6_unknown", impasto(6, false), kOpacity},
    };
}

// Holds no state, because each case passes its inputs as an argument and looks only at the
// returned tuple. The fixture further down, for the live globals, has to save and restore instead.
class PaintProcsTable : public testing::TestWithParam<SlotCase> {};

// Runs once for each row of slot_cases() and compares all seven slots, the empty ones included.
TEST_P(PaintProcsTable, InstallsTheMethodsChain)
{
    const SlotCase& c = GetParam();
    const PaintProcedureSlots got = paint_procs_for(c.inputs);
    // Non-fatal checks, so one run reports each slot that differs. The label is needed because a
    // mismatch between function pointers prints nothing that names the slot.
    EXPECT_EQ(got.dab, c.expected.dab) << "dab";
    EXPECT_EQ(got.depth_dab, c.expected.depth_dab) << "depth dab";
    EXPECT_EQ(got.span, c.expected.span) << "span";
    EXPECT_EQ(got.depth_span, c.expected.depth_span) << "depth span";
    EXPECT_EQ(got.row, c.expected.row) << "row";
    EXPECT_EQ(got.impasto, c.expected.impasto) << "depth row";
    EXPECT_EQ(got.clone_type, c.expected.clone_type) << "clone row";
}

// The generator lambda uses the row's own name, so a failing case appears as
// Methods/PaintProcsTable.InstallsTheMethodsChain/m05_clone and the like instead of as a bare
// index that shifts when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Methods, PaintProcsTable, testing::ValuesIn(slot_cases()),
                         [](const testing::TestParamInfo<SlotCase>& param) { return param.param.name; });

// select_paint_procs on the live state: the variant, the options and the
// stroke target, each put back after.
class SelectPaintProcs : public testing::Test {
  protected:
    // Saving comes before resetting, or TearDown would put the neutral values back instead of the
    // caller's.
    void SetUp() override
    {
        saved_variant_ = current_variant;
        saved_slots_ = paint_procs;
        saved_directional_ = directional_grain_option();
        saved_preserve_ = get_preserve_transparency();
        saved_layer_ = stroke_target_layer;
        saved_document_ = stroke_document;
        // Neutral starting point: both options off and no stroke target. The tests then change
        // just the inputs they are about, and the result does not depend on what ran earlier in
        // the same process.
        set_directional_grain(false);
        set_preserve_transparency(0);
        stroke_target_layer = nullptr;
        stroke_document = nullptr;
    }
    void TearDown() override
    {
        current_variant = saved_variant_;
        // The slots are put back as they were saved and not chosen again, so the restored tuple is
        // exact even if it did not match the restored variant.
        paint_procs = saved_slots_;
        set_directional_grain(saved_directional_);
        set_preserve_transparency(saved_preserve_);
        stroke_target_layer = saved_layer_;
        stroke_document = saved_document_;
    }

  private:
    // Written in SetUp and read in TearDown. Being private, these are out of reach of the test
    // bodies, which are derived classes. The two pointers are borrowed and are not freed here.
    BrushVariant saved_variant_;
    PaintProcedureSlots saved_slots_;
    bool saved_directional_ = false;
    uint8_t saved_preserve_ = 0;
    FloaterRecord* saved_layer_ = nullptr;
    DocumentRecord* saved_document_ = nullptr;
};

// No procedure of an earlier method survives: the drop methods, an unknown
// method and impasto "Default" leave empty slots, not the previous ones.
TEST_F(SelectPaintProcs, ClearsEverySlotBeforeFilling)
{
    // A grain cloning method with type 7 and z 1 fills the clone row and the depth chain besides
    // the colour chain, so there is something in those slots for the next selection to clear.
    current_variant.pen_type = kMethodGrainCloneOpacity;
    current_variant.clone_type = 7;
    current_variant.z_drawing_type = 1;
    select_paint_procs();
    // Fatal on purpose: if these slots had never been filled, the null checks below would pass
    // without showing that anything was cleared.
    ASSERT_NE(paint_procs.clone_type, nullptr);
    ASSERT_NE(paint_procs.impasto, nullptr);

    // The clone type is still 7 in the variant, yet the clone row has to come out empty, since the
    // drop method is not a cloning one. The z value goes to 0 so that the depth chain has no
    // reason to stay.
    current_variant.pen_type = kMethodDrop;
    current_variant.z_drawing_type = 0;
    select_paint_procs();
    EXPECT_EQ(paint_procs.dab, dab_proc_drop);
    // Set despite z 0, because the drop method brings its own depth dab, as in the table's drop()
    // rows.
    EXPECT_EQ(paint_procs.depth_dab, dab_proc_drop_depth);
    EXPECT_EQ(paint_procs.span, nullptr);
    EXPECT_EQ(paint_procs.row, nullptr);
    EXPECT_EQ(paint_procs.depth_span, nullptr);
    EXPECT_EQ(paint_procs.impasto, nullptr);
    EXPECT_EQ(paint_procs.clone_type, nullptr);

    // Method 0 installs nothing, so it also has to clear the two dab slots that the drop method
    // has just filled.
    current_variant.pen_type = 0;
    select_paint_procs();
    EXPECT_EQ(paint_procs.dab, nullptr);
    EXPECT_EQ(paint_procs.depth_dab, nullptr);
}

// The variant's wet flag marks exactly methods 22 to 24.
TEST_F(SelectPaintProcs, RewritesTheWetFlag)
{
    // 21 and 25 sit just outside the range, and 35 is a digital wet method that must not count as
    // wet here.
    for (int16_t method : {21, 22, 23, 24, 25, 35}) {
        current_variant.pen_type = method;
        // Seeds the flag with the wrong value: method 21 starts at 1 and must end at 0, method 22
        // starts at 0 and must end at 1. A selection that left the flag alone would fail for each
        // method.
        current_variant.wet = 1 - uint8_t(method >= 22 && method <= 24);
        select_paint_procs();
        EXPECT_EQ(current_variant.wet, method >= 22 && method <= 24 ? 1 : 0) << method;
    }
}

// Between strokes (no stroke target set up) the choice is made for the
// layer the next stroke paints: the front document's current layer, or its
// canvas; a click selects the procedures before its stroke starts.
TEST_F(SelectPaintProcs, BetweenStrokesTheLayerTheNextStrokePaintsChooses)
{
    DocumentRecord document;
    FloaterRecord layer;
    // Saved by hand since the fixture does not cover the front document. It has to be put back
    // before the function ends, because it points at a local record until then.
    DocumentRecord* const saved_front = g_front_document;
    g_front_document = &document;
    // The eraser serves as a probe: its row routine differs between a layer and the canvas, so the
    // row slot alone tells which target was chosen.
    current_variant.pen_type = kMethodEraser;
    document.current_floater = &layer;
    select_paint_procs();
    // Non-fatal, so that a mismatch still runs on to the line that restores g_front_document.
    EXPECT_EQ(paint_procs.row, compose_eraser) << "the current layer";
    document.current_floater = nullptr;
    select_paint_procs();
    EXPECT_EQ(paint_procs.row, deposit_row_eraser) << "the canvas";
    g_front_document = saved_front;
}

// The live inputs reach the choice: directional grain, preserve
// transparency on a layer, and the colourize methods' colour table.
TEST_F(SelectPaintProcs, ReadsTheOptionsAndBuildsTheColourTable)
{
    current_variant.pen_type = kMethodGrainThresholdOverwrite;
    set_directional_grain(true);
    select_paint_procs();
    EXPECT_EQ(paint_procs.dab, dab_proc_directional_grain);

    // Both records are locals whose addresses go into globals; TearDown replaces those pointers,
    // and no selection runs between the end of this body and that point.
    DocumentRecord document;
    FloaterRecord layer;
    // With a stroke document set, the stroke's own target layer decides, and not the front
    // document as in the previous test.
    stroke_document = &document;
    stroke_target_layer = &layer;
    current_variant.pen_type = kMethodEraser;
    select_paint_procs();
    EXPECT_EQ(paint_procs.row, compose_eraser);
    // Only this option changes between the two selections, so the move from compose_eraser to the
    // canvas routine comes from it alone.
    set_preserve_transparency(1);
    select_paint_procs();
    EXPECT_EQ(paint_procs.row, deposit_row_eraser);

    // The table is rebuilt from the current colours on each selection: its
    // first entry is the secondary colour.
    const uint32_t saved_secondary = dab_paint_record.secondary_color;
    current_variant.pen_type = kMethodGrainColorize;
    // Two colours, because a table built once and then kept would pass the first round and fail
    // the second.
    for (uint32_t secondary : {0x00123456u, 0x00654321u}) {
        dab_paint_record.secondary_color = secondary;
        select_paint_procs();
        EXPECT_EQ(paint_procs.row, deposit_row_grain_colorize);
        // Fatal, since the next line reads through the pointer.
        ASSERT_NE(method_color_table(), nullptr);
        // The mask drops the top byte, so only the lower 24 bits, the colour itself, are compared.
        EXPECT_EQ(method_color_table()[0] & 0x00FFFFFF, secondary);
    }
    // The fixture does not save the paint record, so the colour is put back here.
    dab_paint_record.secondary_color = saved_secondary;
}

} // namespace
