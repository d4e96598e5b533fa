// The brush parameters: every row against the parameter list, their text
// forms both ways, what their tokens do when played, the range checks on
// values from outside, the refreshes and the palette commands.
#include "brush/brush_params.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "brush/build_state.h"
#include "brush/color_variability_params.h"
#include "brush/dab_type_controls.h"
#include "brush/engine_table.h"
#include "brush/expression_params.h"
#include "brush/media_options.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "palettes/palette_obj.h"
#include "platform/okt_fixmath.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/fixed_math.h"

namespace {

using namespace recorder_test;
using P = ParamPrint;
using K = ParamDescriptorKind;

// 16.16 fixed point: whole(1) is 0x10000. The product must fit 32 bits, so n has to stay below
// 32768; the largest used here is 1200. Multiplying also works for negative numbers without
// shifting them.
constexpr int32_t whole(int32_t n)
{
    return n * 0x10000;
}
// p / q in 16.16. ratio(1, 100) is 655, the floor that the clamping test below expects for
// thinness.
int32_t ratio(int32_t p, int32_t q)
{
    return fixed_ratio(p, q);
}

// ---- The rows

struct ExpectedRow {
    // The id travels in the second word of a token, so it must fit the low byte that picks the
    // handler.
    int16_t id;
    // Not unique: ids 11 and 111 both carry "n_multi_slider".
    const char* keyword;
    ParamPrint print;
    ParamDescriptorKind descriptor;
    int16_t label;
    // 16.16 for sliders, plain integers for brush_tip's range of 0 to 5. The other descriptor
    // kinds have no limits; their zeros are fillers that the test doesn't compare.
    int32_t minimum, maximum, step;
    // Compared for sliders and integers only.
    int16_t display;
    // The number under which palette objects are bound to hear of a change; -1 where the row has
    // none. Rows may share one: 25, 26 and 105 all use 69.
    int16_t state;
    // Unlike the state, a command belongs to one row, because looking it up must lead back to the
    // same row.
    int16_t command;
};

// clang-format off
const ExpectedRow kExpectedRows[] = {
    {1, "penetration_slider", P::kPercent, K::kSlider, 39, whole(0), whole(1), ratio(1, 100), 0, 47, 324},
    {2, "concentration_slider", P::kPercent, K::kSlider, 40, whole(0), whole(1), ratio(1, 100), 0, 64, 331},
    {8, "jitter_slider", P::kReal, K::kSlider, 20, whole(0), whole(4), ratio(1, 50), 3, 142, 366},
    {9, "advance_slider", P::kReal, K::kSlider, 18, ratio(1, 100), whole(2), ratio(1, 100), 0, 144, 367},
    {10, "min_advance_slider", P::kReal, K::kSlider, 19, ratio(1, 10), whole(20), ratio(1, 10), 2, 143, 365},
    {11, "n_multi_slider", P::kReal, K::kSlider, 26, whole(2), whole(30), whole(1), 1, 7, 305},
    {12, "resaturation_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 68, 335},
    {13, "bleed_slider", P::kPercent, K::kSlider, 28, whole(0), whole(1), ratio(1, 100), 0, 14, 313},
    {14, "clone_jitter_amount_slider", P::kReal, K::kSlider, 21, whole(0), whole(50), whole(1), 1, 88, 348},
    {15, "clone_jitter_time_slider", P::kReal, K::kSlider, 22, whole(0), whole(15), whole(1), 1, 91, 350},
    {16, "wet_fringe_slider", P::kReal, K::kSlider, 30, whole(0), whole(1), ratio(1, 100), 0, 349, 485},
    {17, "multiple_bristles", P::kChecked, K::kCheckBox, 17, 0, 0, 0, 0, -1, -1},
    {18, "use_clone_color", P::kChecked, K::kCheckBox, 15, 0, 0, 0, 0, 330, 583},
    {19, "expression_palette_radius", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 166, 394},
    {20, "expression_palette_jitter", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 160, 391},
    {21, "expression_palette_penetration", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 158, 390},
    {22, "expression_palette_concentration", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 162, 392},
    {23, "expression_palette_color", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 150, 386},
    {24, "expression_palette_angle", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 146, 384},
    {25, "size_slider", P::kReal, K::kSlider, 51, whole(0), 0x69EBD, ratio(1, 20), 6, 69, -1},
    {26, "plus_or_minus_size_slider", P::kReal, K::kSlider, 52, whole(0), whole(1), ratio(1, 50), 7, 69, -1},
    {27, "percent_of_size_slider", P::kReal, K::kSlider, 53, ratio(101, 100), whole(2), ratio(1, 100), 8, 71, 338},
    {28, "base_angle_slider", P::kDegrees, K::kSlider, 55, whole(0), 0x64880, 0x478, 5, 10, 309},
    {29, "delta_angle_slider", P::kDegrees, K::kSlider, 56, whole(0), 0x32440, 0x478, 5, 11, 310},
    {30, "angle_delta_slider", P::kDegrees, K::kSlider, 57, whole(0), 0x32440, 0x478, 5, 13, 312},
    {31, "thinness_slider", P::kPercent, K::kSlider, 54, ratio(1, 100), whole(1), ratio(1, 100), 0, 12, 311},
    {32, "brush_tip", P::kNumber, K::kIntegerRange, 50, 0, 5, 0, 0, 76, 342},
    {34, "value_variability_slider", P::kPercent, K::kSlider, 69, whole(0), 0x8000, ratio(1, 200), 0, 141, 360},
    {35, "hue_variability_slider", P::kPercent, K::kSlider, 67, whole(0), 0x8000, ratio(1, 200), 0, 139, 357},
    {36, "saturation_variability_slider", P::kPercent, K::kSlider, 68, whole(0), 0x8000, ratio(1, 200), 0, 140, 358},
    {37, "new_brush_model", P::kChecked, K::kCheckBox, 16, 0, 0, 0, 0, 310, -1},
    {38, "spread_bristles", P::kChecked, K::kCheckBox, 14, 0, 0, 0, 0, 287, 578},
    {39, "edge_soften", P::kChecked, K::kCheckBox, 13, 0, 0, 0, 0, 288, 577},
    {41, "contact_slider", P::kDegrees, K::kSlider, 23, whole(0), 0x32440, ratio(1, 100), 5, 286, 448},
    {42, "bristle_scale_slider", P::kPercent, K::kSlider, 24, whole(0), whole(25), ratio(1, 100), 0, 285, 447},
    {43, "turn_angle_slider", P::kDegrees, K::kSlider, 25, whole(0), whole(2), ratio(1, 100), 0, 289, 449},
    {44, "resat_taper_slider", P::kReal, K::kSlider, 29, whole(0), whole(10), ratio(1, 10), 9, 42, 321},
    {45, "random_grain", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 48, 565},
    {46, "random_cloning", P::kChecked, K::kCheckBox, 66, 0, 0, 0, 0, 90, 566},
    {47, "expression_palette_resaturation", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 164, 393},
    {48, "expression_palette_bleed", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 148, 385},
    {49, "post_diffuse_slider", P::kReal, K::kSlider, 31, whole(0), whole(20), whole(1), 1, 348, 484},
    {52, "rank_1", P::kNumber, K::kMenuChoice, 102, 0, 0, 0, 0, 241, 428},
    {53, "rank_2", P::kNumber, K::kMenuChoice, 102, 0, 0, 0, 0, 243, 429},
    {54, "rank_3", P::kNumber, K::kMenuChoice, 102, 0, 0, 0, 0, 245, 430},
    {57, "dab_type", P::kNumber, K::kInteger, 45, 0, 0, 0, 4, 145, 368},
    {58, "stroke_type", P::kNumber, K::kInteger, 41, 0, 0, 0, 4, 310, 460},
    {59, "thickness_slider", P::kPercent, K::kSlider, 59, whole(0), whole(1), ratio(1, 100), 0, 9, 307},
    {60, "clumpiness_slider", P::kPercent, K::kSlider, 58, whole(0), whole(1), ratio(1, 100), 0, 5, 303},
    {61, "hair_scale_slider", P::kReal, K::kSlider, 60, whole(1), whole(10), ratio(1, 10), 0, 6, 304},
    {62, "scale_size_slider", P::kPercent, K::kSlider, 61, whole(0), whole(1), ratio(1, 100), 0, 8, 306},
    {82, "expression_palette_feature_size", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 154, 388},
    {83, "expression_palette_flow", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 156, 389},
    {84, "two_dimensional_well", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 329, 582},
    {85, "expression_size_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 167, 543},
    {86, "expression_jitter_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 161, 540},
    {87, "expression_opacity_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 163, 541},
    {88, "expression_grain_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 159, 539},
    {89, "expression_color_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 151, 535},
    {90, "expression_angle_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 147, 533},
    {91, "expression_resaturation_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 165, 542},
    {92, "expression_bleed_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 149, 534},
    {93, "expression_feature_size_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 155, 537},
    {94, "expression_flow_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 157, 538},
    {95, "spread_slider", P::kDegrees, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 5, 74, 459},
    {96, "min_spread_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 56, 418},
    {97, "flow_slider", P::kReal, K::kSlider, 27, whole(1), whole(1200), whole(1), 1, 46, 403},
    {98, "min_flow_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 55, 417},
    {99, "mouse_pressure_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 60, 422},
    {100, "mouse_tilt_slider", P::kDegrees, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 5, 61, 423},
    {101, "mouse_bearing_slider", P::kDegrees, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 5, 59, 421},
    {102, "mouse_wheel_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 62, 424},
    {103, "feature_size_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 45, 396},
    {104, "damping_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 23, 369},
    {105, "max_size_slider", P::kReal, K::kSlider, 51, whole(0), 0x69EBD, ratio(1, 20), 6, 69, 336},
    {106, "min_radius_fraction_slider", P::kReal, K::kSlider, 52, whole(0), whole(1), ratio(1, 100), 0, 70, 337},
    {107, "brush_source", P::kNumber, K::kInteger, 45, 0, 0, 0, 4, 73, 340},
    {108, "color_variability_type", P::kNumber, K::kInteger, 45, 0, 0, 0, 4, 101, 359},
    {109, "continuous_time_deposition", P::kChecked, K::kCheckBox, 13, 0, 0, 0, 0, 103, 522},
    {110, "direction_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, -1, -1},
    {111, "n_multi_slider", P::kReal, K::kSlider, 26, whole(2), whole(30), whole(1), 1, 231, 426},
    {112, "impasto_depth_slider", P::kPercent, K::kSlider, 23, whole(0), whole(3), ratio(1, 100), 0, 204, 410},
    {113, "impasto_smoothing_slider", P::kPercent, K::kSlider, 23, whole(0), whole(1), ratio(1, 100), 0, 209, 413},
    {114, "expression_palette_depth", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 152, 387},
    {115, "expression_depth_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 153, 536},
    {116, "expression_rank_1_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 242, 554},
    {117, "expression_rank_2_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 244, 555},
    {118, "expression_rank_3_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 246, 556},
    {119, "impasto_draw_to", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 206, 412},
    {120, "impasto_depth_method", P::kNumber, K::kMenuChoice, 100, 0, 0, 0, 0, 205, 411},
    {121, "impasto_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 207, 550},
    {122, "impasto_negative_depth", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 208, 551},
    {123, "impasto_plow_slider", P::kPercent, K::kSlider, 23, whole(0), whole(1), ratio(1, 100), 0, 210, 414},
    {130, "smoothness_slider", P::kPercent, K::kSlider, 484, whole(0), whole(1), ratio(1, 100), 0, 72, 339},
    {131, "volume_slider", P::kPercent, K::kSlider, 485, whole(0), whole(1), ratio(1, 100), 0, 78, 344},
    {132, "min_volume_slider", P::kPercent, K::kSlider, 486, whole(0), whole(1), ratio(1, 100), 0, 57, 330},
    {133, "liquid_ink_type", P::kNumber, K::kInteger, 487, 0, 0, 0, 4, 50, 326},
    {134, "min_feature_size_slider", P::kPercent, K::kSlider, 488, whole(0), whole(1), ratio(1, 100), 0, 54, 329},
    {135, "expression_palette_volume", P::kNumber, K::kMenuChoice, 533, 0, 0, 0, 0, 168, 395},
    {136, "expression_volume_invert", P::kChecked, K::kCheckBox, 12, 0, 0, 0, 0, 169, 544},
    {137, "random_volume_slider", P::kPercent, K::kSlider, 489, whole(0), whole(1), ratio(1, 100), 0, 67, 334},
    {138, "random_size_slider", P::kPercent, K::kSlider, 490, whole(0), whole(1), ratio(1, 100), 0, 66, 333},
    {139, "bristle_fraction_slider", P::kPercent, K::kSlider, 491, whole(0), whole(1), ratio(1, 100), 0, 15, 314},
    {140, "bristle_random_volume_slider", P::kPercent, K::kSlider, 492, whole(0), whole(1), ratio(1, 100), 0, 17, 316},
    {141, "bristle_random_size_slider", P::kPercent, K::kSlider, 493, whole(0), whole(1), ratio(1, 100), 0, 16, 315},
    {142, "wetness_slider", P::kWhole, K::kSlider, 494, whole(0), whole(1000), ratio(1, 10), 1, 79, 345},
    {143, "pickup_slider", P::kPercent, K::kSlider, 495, whole(0), whole(1), ratio(1, 100), 0, 65, 332},
    {144, "dry_rate_slider", P::kPercent, K::kSlider, 496, whole(0), whole(1), ratio(1, 100), 0, 43, 322},
    {145, "evaporation_threshold_slider", P::kPercent, K::kSlider, 497, whole(0), whole(1), ratio(1, 100), 0, 44, 323},
    {146, "diffusion_amount_slider", P::kPercent, K::kSlider, 498, whole(0), whole(1), ratio(1, 100), 0, 26, 319},
    {147, "capillary_factor_slider", P::kReal, K::kSlider, 499, whole(0), ratio(1, 10), ratio(1, 1000), 4, 19, 317},
    {148, "grain_soak_in_slider", P::kPercent, K::kSlider, 500, whole(0), whole(1), ratio(1, 100), 0, 49, 325},
    {149, "diffuse_direc_amount_slider", P::kPercent, K::kSlider, 502, whole(0), whole(1), ratio(1, 100), 0, 25, 318},
    {150, "diffuse_accurate", P::kChecked, K::kCheckBox, 503, 0, 0, 0, 0, 24, 531},
    {152, "direction_angle_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 27, 370},
    {153, "direction_bleed_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 28, 371},
    {154, "direction_color_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 29, 372},
    {155, "direction_depth_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 30, 373},
    {156, "direction_feature_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 31, 374},
    {157, "direction_flow_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 32, 375},
    {158, "direction_grain_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 33, 376},
    {159, "direction_jitter_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 34, 377},
    {160, "direction_opacity_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 35, 378},
    {161, "direction_rank_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 36, 379},
    {162, "direction_resaturation_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 37, 380},
    {163, "direction_size_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 38, 381},
    {164, "direction_volume_slider", P::kPercent, K::kSlider, 27, whole(0), whole(1), ratio(1, 100), 0, 39, 382},
};
// clang-format on

TEST(BrushParamTable, EveryRowHasItsIdentifiersTextFormDescriptorStateAndCommand)
{
    // The listed ids are all different, so equal counts together with a successful lookup of each
    // id mean that a row added to the table but not to this list fails here.
    ASSERT_EQ(std::size(kExpectedRows), size_t(kBrushParamCount));
    ASSERT_EQ(brush_param_rows().size(), size_t(kBrushParamCount));
    for (const ExpectedRow& want : kExpectedRows) {
        const BrushParamRow* row = brush_param_row(want.id);
        ASSERT_NE(row, nullptr) << want.id;
        EXPECT_EQ(row->id, want.id);
        EXPECT_STREQ(row->keyword, want.keyword) << want.id;
        EXPECT_EQ(row->print, want.print) << want.id;
        EXPECT_EQ(row->descriptor.kind, want.descriptor) << want.id;
        EXPECT_EQ(row->descriptor.label, want.label) << want.id;
        if (want.descriptor == K::kSlider || want.descriptor == K::kIntegerRange) {
            EXPECT_EQ(row->descriptor.minimum, want.minimum) << want.id;
            EXPECT_EQ(row->descriptor.maximum, want.maximum) << want.id;
            EXPECT_EQ(row->descriptor.step, want.step) << want.id;
        }
        if (want.descriptor == K::kSlider || want.descriptor == K::kInteger) {
            EXPECT_EQ(row->descriptor.display, want.display) << want.id;
        }
        EXPECT_EQ(row->state, want.state) << want.id;
        EXPECT_EQ(row->command, want.command) << want.id;
        // Continuous parameters are token 5 with a slider value (the
        // direction fan-out has none); the others token 6 without one.
        const bool continuous = want.print <= P::kWhole;
        // The comparison with kWhole relies on the order of the enumerators: percent, real,
        // degrees and whole have to come before number and checked. A new continuous form must be
        // placed among the first group.
        EXPECT_EQ(row->is_continuous(), continuous) << want.id;
        // Id 110 is continuous but has no value of its own; it passes its amount on to ids 152 to
        // 164.
        EXPECT_EQ(row->slider != nullptr, continuous && want.id != 110) << want.id;
        if (row->command != kNoCommand) {
            EXPECT_EQ(brush_param_row_for_command(row->command), row) << want.id;
        }
    }
    // The other ids belong to other commands.
    for (int id : {0, 3, 4, 5, 6, 7, 33, 40, 50, 51, 55, 56, 63, 81, 124, 129, 151, 165, 166, -1})
        EXPECT_EQ(brush_param_row(id), nullptr) << id;
}

TEST(BrushParamTable, OutsideValuesAreKeptToTheSliderRanges)
{
    // The slider range is the descriptor's, except where the descriptor does
    // not measure the value: the log half range, the tilt and bearing angles
    // and the radius in pixels.
    for (const BrushParamRow& row : brush_param_rows()) {
        // Only the 32-bit parameters are clamped to a slider range; flags, menu codes and integers
        // have none to compare.
        if (!row.is_continuous())
            continue;
        switch (row.id) {
        case 100:
            // A quarter turn in radians: 0x1921F / 65536 is about 1.5708, while the descriptor's
            // maximum is 1.
            EXPECT_EQ(row.range_maximum, 0x1921F);
            break;
        case 101:
            // A whole turn in radians, about 6.2832.
            EXPECT_EQ(row.range_maximum, 0x6487F);
            break;
        case 26: // a half range of the log size
            // The natural logarithm of 750 in 16.16, about 6.6201.
            EXPECT_EQ(row.range_maximum, 0x69EBD);
            break;
        case 105:
            // This parameter arrives in pixels, 1 to 750, although its descriptor runs up to the
            // logarithm 0x69EBD. The two maxima agree, since e to the power 6.6201 is about 750.
            EXPECT_EQ(row.range_minimum, 0x10000);
            EXPECT_EQ(row.range_maximum, 750 << 16);
            break;
        default:
            EXPECT_EQ(row.range_minimum, row.descriptor.minimum) << row.id;
            EXPECT_EQ(row.range_maximum, row.descriptor.maximum) << row.id;
        }
    }
}

// ---- Registration

TEST(BrushParamRegistration, EveryParameterIsRegisteredUnderItsIdAndKeyword)
{
    // The handler and keyword entries read below are filled by this call.
    ASSERT_TRUE(script_init_handlers());
    for (const BrushParamRow& row : brush_param_rows()) {
        const ScriptExtendedEntry* entry = script_extended_entry(row.id);
        ASSERT_NE(entry->handler, nullptr) << row.id;
        // The flag tells the two token sizes apart: set for the 4-byte values of token 5, clear
        // for the 2-byte values of token 6.
        EXPECT_EQ((entry->flags & kExtendedIs32Bit) != 0, row.is_continuous()) << row.id;
        int found = -1;
        for (int k = 0; k < script_keyword_count() && found < 0; ++k)
            if (std::strcmp(script_keyword_name(k), row.keyword) == 0)
                found = k;
        ASSERT_GE(found, 0) << row.keyword;
        // A keyword reads as its first registration: "n_multi_slider" is the
        // bristle number's; the cubic intermediates read under their own keyword.
        if (row.id != 111) {
            EXPECT_EQ(script_keyword(found).handler, entry->handler) << row.keyword;
        }
    }
    // The wind direction has a token of its own and no row in the parameter table, so the loop
    // above doesn't reach it.
    EXPECT_NE(script_token_entry(kWindDirectionToken)->handler, nullptr);
    EXPECT_EQ(script_token_entry(kWindDirectionToken)->registration_flags, kTokenFlagHeaderLike);
}

// ---- A recording target, and palette objects that log what they are told

class StateLog : public palette_obj {
  public:
    // Binds itself to `state`, so that a broadcast to that number ends up in `log`. The log is
    // held by reference and has to outlive the object; the tests pass the fixture's log_.
    StateLog(std::vector<std::string>& log, int state)
        : palette_obj(0, kSliderObject, 0, nullptr, nullptr, nullptr, nullptr), log_(log), state_(state)
    {
        bind_state_object(true, state, this);
    }
    // Unbinds on leaving the scope, so that no later broadcast reaches a destroyed object.
    ~StateLog() override { bind_state_object(false, state_, this); }
    void Redraw(bool now) override { add("redraw", 0, now); }
    void SetOnOff(bool on, bool now) override { add("flag", on, now); }
    void SetIndexValue(int16_t value, bool now) override { add("value", value, now); }
    void SetFixedValue(OktFixed value, bool now) override { add("fixed", value, now); }
    void SetEnabled(bool on, bool now) override { add("enable", on, now); }

  private:
    // Writes entries such as "74 fixed 32768 now": the state, the kind of call, the value and
    // whether the change is to be shown at once or only marked. Tests compare these strings whole,
    // so the format is part of their expectations.
    void add(const char* what, int32_t value, bool now)
    {
        log_.push_back(std::to_string(state_) + " " + what + " " + std::to_string(value) +
                       (now ? " now" : " later"));
    }
    std::vector<std::string>& log_;
    int state_;
};

// Handlers write to global variants, slider values and bindings, and what they record goes into a
// byte sink. The fixture gives each test a blank variant of radius 10 and puts the saved globals
// back afterwards.
class BrushParams : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        clear_state_bindings();
        // The three globals are saved before the blank variant replaces the current one; saving
        // later would restore the test's own values.
        saved_variant_ = current_variant;
        saved_fixed_ = brush_fixed_parameters;
        saved_sliders_ = brush_param_sliders;
        current_variant = BrushVariant{};
        current_variant.radius = 10.0f;
        current_variant.thinness = 1.0f;
        current_variant.dab_type = 0;
        // From here on, tokens recorded by the handlers collect in sink_.got.
        target_ = recorder_test::open_recording_target(&sink_);
    }
    void TearDown() override
    {
        // The target is closed while sink_, which it writes to, still exists, and before the base
        // class is torn down.
        recorder_test::close_recording_target(target_);
        current_variant = saved_variant_;
        brush_fixed_parameters = saved_fixed_;
        brush_param_sliders = saved_sliders_;
        clear_state_bindings();
        RecorderTest::TearDown();
    }
    // Plays every token of `bytes` through its handler; false when one refused.
    bool play(const Bytes& bytes, ScriptPlayer* player = nullptr)
    {
        Session* s = reading(bytes);
        bool ok = true;
        ScriptToken header;
        while (ok && session_get_bytes(s, &header, sizeof header, kItemHeader) == kSessionReadDone) {
            // Tokens 5 and 6 are shared by the brush parameters, so the handler is found by the id
            // in the low byte of `aux`. Any other token, such as the wind direction's, has a
            // handler under its own number.
            ScriptHandler handler = nullptr;
            if (header.id == kScriptParam32Token || header.id == kScriptParam16Token)
                handler = script_extended_entry(header.aux & 0xFF)->handler;
            else
                handler = script_token_entry(header.id)->handler;
            // A token without a handler counts as refused, and the first refusal ends the loop.
            ok = handler != nullptr &&
                 handler(kScriptOpExecute, s, &header, ScriptContext{nullptr, player}, 0) != 0;
        }
        // Reached after a refusal as well, so the session is released either way.
        session_close(s);
        session_free(s);
        return ok;
    }
    // Builds token 5: the id in byte 3, the total length 12 (8 of header, 4 of value) and the
    // value with its high byte first. param32(95, 0x8000) is 0005 005F 0000000C 00008000. The
    // value goes through uint32_t so that a negative one shifts as plain bits.
    static Bytes param32(int id, int32_t value)
    {
        Bytes b = hex("0005 0000 0000000C 00000000");
        b[3] = uint8_t(id);
        for (int i = 0; i < 4; ++i)
            b[size_t(8 + i)] = uint8_t(uint32_t(value) >> (24 - 8 * i));
        return b;
    }
    // Builds token 6, the short form with a length of 10 and a 2-byte value: param16(121, 1) is
    // 0006 0079 0000000A 0001.
    static Bytes param16(int id, int16_t value)
    {
        Bytes b = hex("0006 0000 0000000A 0000");
        b[3] = uint8_t(id);
        b[8] = uint8_t(uint16_t(value) >> 8);
        b[9] = uint8_t(value);
        return b;
    }
    // Empties the sink as it reads it, so each call returns only what was recorded since the last
    // one.
    Bytes take_recorded()
    {
        Bytes got = sink_.got;
        sink_.got.clear();
        return got;
    }

    ByteSink sink_;
    Session* target_ = nullptr;
    // Shared by all StateLog objects of a test, in the order of the broadcasts. A test that looks
    // at a second parameter clears it first.
    std::vector<std::string> log_;
    BrushVariant saved_variant_;
    BrushFixedParameters saved_fixed_;
    BrushParamSliders saved_sliders_;
};

// ---- Text forms

// clang-format off
const TextCase kTextCases[] = {
    {"MinFlowPercent", "min_flow_slider 50 percent", "0005 0062 0000000C 00008000", "min_flow_slider 50 percent\n"},
    {"FlowReal", "flow_slider 25.5", "0005 0061 0000000C 00198000", "flow_slider   25.50000\n"},
    {"WetnessWhole", "wetness_slider 500", "0005 008E 0000000C 01F40000", "wetness_slider 500\n"},
    {"ImpastoInvertChecked", "impasto_invert checked", "0006 0079 0000000A 0001", "impasto_invert checked\n"},
    {"EdgeSoftenUnchecked", "edge_soften unchecked", "0006 0027 0000000A 0000", "edge_soften unchecked\n"},
    {"DabTypeNumber", "dab_type 12", "0006 0039 0000000A 000C", "dab_type 12\n"},
    {"SourceNumber", "expression_palette_radius 4", "0006 0013 0000000A 0004", "expression_palette_radius 4\n"},
    {"BristleNumber", "n_multi_slider 12", "0005 000B 0000000C 000C0000", "n_multi_slider   12.00000\n"},
    {"CubicIntermediates", "n_cubic_intermediates_slider 7", "0005 006F 0000000C 00070000",
     "n_cubic_intermediates_slider    7.00000\n"},
    {"WindDirection", "wind_direction 1.5", "0140 0000 0000000C 3FC00000", "wind_direction 1.500000\n"},
};
// clang-format on

class BrushParamText : public BrushParams, public testing::WithParamInterface<TextCase> {};

// Percentages are stored as fractions, so "50 percent" becomes 0x8000; 25.5 becomes 0x198000 and
// the whole number 500 becomes 0x01F40000. The wind direction is a 32-bit float instead, 1.5 being
// 3FC00000. Printed reals are padded and carry five decimals, and must still read back as the same
// bytes.
TEST_P(BrushParamText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, BrushParamText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(BrushParams, SpreadInDegreesReadsAsRadiansAndPrintsBack)
{
    const Bytes stored = parse_line("spread_slider 57 degrees");
    // Stops the test before bytes 8 to 11 are read from a shorter result.
    ASSERT_EQ(stored.size(), 12u);
    const int32_t value = int32_t(uint32_t(stored[8]) << 24 | uint32_t(stored[9]) << 16 |
                                  uint32_t(stored[10]) << 8 | stored[11]);
    // 0x32440 is pi in 16.16, so the inner quotient is about 57.296 degrees per radian and 57
    // degrees become about 0.9948. Repeating the two divisions in the same order matters here,
    // because the comparison is exact to the last bit.
    EXPECT_EQ(value, OktFixDiv(57 << 16, OktFixDiv(180 << 16, 0x32440)));
    EXPECT_NEAR(value / 65536.0, 0.99484, 1e-4);
    EXPECT_EQ(print_tokens(stored), "spread_slider 57 degrees\n");
}

TEST_F(BrushParams, BadTextIsRefusedWithItsError)
{
    struct Case {
        const char* line;
        int16_t error;
    };
    const Case cases[] = {
        {"min_flow_slider -5 percent", kParseNegativePercent},
        {"impasto_invert maybe", kParseNotChecked},
        {"flow_slider", kParseValueMissing},
        {"dab_type five", kParseBadNumber},
        {"wetness_slider 500 600", kParseTextAfterArguments},
    };
    for (const Case& c : cases) {
        // Clears the error of the previous line, so that a stale code can't satisfy the check.
        script_parse_clear();
        // Refused text produces no bytes at all, not even when its first argument is good, as in
        // "wetness_slider 500 600".
        EXPECT_TRUE(parse_line(c.line).empty()) << c.line;
        EXPECT_EQ(script_parse_state().error, c.error) << c.line;
    }
}

// Ids 11 and 111 share a keyword in the parameter table. Text stays unambiguous only because a
// token with id 111 prints as n_cubic_intermediates_slider, which reads back as 111.
TEST_F(BrushParams, TheOldBristleKeywordNoLongerTurnsCubicIntermediatesIntoBristles)
{
    // Printed and read again, a cubic-intermediates token stays id 111.
    const Bytes cubic = param32(111, whole(9));
    const std::string printed = print_tokens(cubic);
    // The printed line ends with a newline, which is cut off before parsing.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), cubic);
    // The old spelling reads as the bristle number, as it always did.
    EXPECT_EQ(parse_line("n_multi_slider 9"), param32(11, whole(9)));
}

TEST_F(BrushParams, DamagedTokensAreRefusedAndLeaveTheVariant)
{
    // A value that neither token could leave behind by accident; it must still be there
    // afterwards.
    current_variant.flow = 5.0f;
    // Token 5 of the flow with a 2-byte payload, and one cut short.
    EXPECT_FALSE(play(hex("0005 0061 0000000A 0001")));
    // The header promises 12 bytes but the data ends after 10, so the value can't be read whole.
    EXPECT_FALSE(play(hex("0005 0061 0000000C 0001")));
    EXPECT_EQ(current_variant.flow, 5.0f);
    EXPECT_TRUE(take_recorded().empty());
}

// ---- Execution

TEST_F(BrushParams, ATokenSetsTheSliderValueAndFieldBroadcastsAndRecordsItAgain)
{
    // 74 is the state of row 95, the spread.
    StateLog spread(log_, 74);
    ASSERT_TRUE(play(param32(95, 0x8000)));
    EXPECT_EQ(brush_param_sliders.spread, 0x8000);
    EXPECT_EQ(current_variant.spread, 0.5f);
    // One broadcast only, with the 16.16 value (0x8000 is 32768) and shown at once.
    EXPECT_EQ(log_, (std::vector<std::string>{"74 fixed 32768 now"}));
    EXPECT_EQ(take_recorded(), param32(95, 0x8000));
}

TEST_F(BrushParams, OutsideValuesAreClampedToTheSliderRange)
{
    struct Case {
        int id;
        int32_t sent, applied;
    };
    const Case cases[] = {
        {97, INT32_MAX, 1200 << 16}, // flow
        {97, -5, 1 << 16},           // flow has a floor of 1
        {11, 1000 << 16, 30 << 16},  // bristle number
        {142, 1 << 30, 1000 << 16},  // wetness
        {25, INT32_MAX, 0x69EBD},    // log size
        {31, 0, 655},                // thinness never 0
        {152, -0x10000, 0},          // direction amounts
    };
    for (const Case& c : cases) {
        // Drops what the previous case recorded.
        take_recorded();
        ASSERT_TRUE(play(param32(c.id, c.sent))) << c.id;
        EXPECT_EQ(*brush_param_row(c.id)->slider, c.applied) << c.id;
        const Bytes recorded = take_recorded();
        ASSERT_GE(recorded.size(), 12u) << c.id;
        // Only the last 12 bytes are compared, so a parameter may record other tokens ahead of its
        // own. The recorded value is the clamped one: replaying the recording gives the applied
        // setting, not the one that was sent.
        EXPECT_EQ(Bytes(recorded.end() - 12, recorded.end()), param32(c.id, c.applied)) << c.id;
    }
    // Left over from the cases above: 1000 bristles became 30, and the flow holds the result of
    // its second case, where -5 was raised to the floor of 1.
    EXPECT_EQ(current_variant.njitter, 30);
    EXPECT_EQ(current_variant.flow, 1.0f);
    // A radius in pixels is kept to the largest the size slider reaches.
    ASSERT_TRUE(play(param32(105, INT32_MAX)));
    EXPECT_EQ(current_variant.radius, 750.0f);
    // A wind direction past a whole turn is kept to it.
    EXPECT_EQ(parse_line("wind_direction 9"), hex("0140 0000 0000000C 40C90FDB"));
}

// 0x28000 is 2.5 and becomes 3, and 0x48000 is 4.5 and becomes 5, so halves go up and not to the
// nearest even number. Rounding affects the field only; the recorded token keeps the exact
// 0x28000.
TEST_F(BrushParams, WholeNumbersRoundAndBroadcastTheWholeNumber)
{
    StateLog clone(log_, 88);
    ASSERT_TRUE(play(param32(14, 0x28000)));
    EXPECT_EQ(current_variant.clone_jitter_amount, 3);
    EXPECT_EQ(log_, (std::vector<std::string>{"88 value 3 now"}));
    EXPECT_EQ(take_recorded(), param32(14, 0x28000));
    // Post-diffusion broadcasts its 16.16 value instead.
    StateLog post(log_, 348);
    log_.clear();
    ASSERT_TRUE(play(param32(49, 0x48000)));
    EXPECT_EQ(current_variant.post_diffuse, 5);
    // 294912 is 0x48000, the value before rounding.
    EXPECT_EQ(log_, (std::vector<std::string>{"348 fixed 294912 now"}));
}

// 0x6C000 is 6.75, which rounds to 7. The count lives in two places, the variant and the fixed
// parameters, and both must follow.
TEST_F(BrushParams, CubicIntermediatesAlsoSetThePlainCount)
{
    ASSERT_TRUE(play(param32(111, 0x6C000)));
    EXPECT_EQ(current_variant.ncubicintermediates, 7);
    EXPECT_EQ(brush_fixed_parameters.ncubicintermediates_count, 7);
}

// Tokens carry radians, but the fields hold fractions of each range: the tilt's quarter turn
// 0x1921F becomes 1.0, while a bearing of 0x3243F, half of its whole turn, becomes 0.5.
TEST_F(BrushParams, MouseTiltAndBearingAreStoredAsFractionsOfATurn)
{
    ASSERT_TRUE(play(param32(100, 0x1921F)));
    EXPECT_NEAR(current_variant.mouse_tilt, 1.0f, 1e-4);
    ASSERT_TRUE(play(param32(101, 0x3243F)));
    EXPECT_NEAR(current_variant.mouse_bearing, 0.5f, 1e-4);
}

// The paint record keeps each amount twice, in 16.16 and with only 8 fractional bits: 0x18000
// (1.5) is also 0x180, and 0x4000 (0.25) is also 0x40. Both copies have to change together.
TEST_F(BrushParams, ImpastoDepthAndSmoothingFeedTheEngines)
{
    ASSERT_TRUE(play(param32(112, 0x18000)));
    EXPECT_EQ(dab_paint_record.impasto_depth, 0x18000);
    EXPECT_EQ(dab_paint_record.impasto_depth8, 0x180);
    ASSERT_TRUE(play(param32(113, 0x4000)));
    EXPECT_EQ(dab_paint_record.impasto_smoothing, 0x4000);
    EXPECT_EQ(dab_paint_record.impasto_smoothing8, 0x40);
}

// Id 110 stores nothing under its own number. It is replaced by one token for each id from 152 to
// 164, recorded in ascending order, so a recording of it plays back without id 110.
TEST_F(BrushParams, TheDirectionFanOutSetsAndRecordsThirteenAmounts)
{
    ASSERT_TRUE(play(param32(110, 0x8000)));
    Bytes want;
    for (int id = 152; id <= 164; ++id) {
        EXPECT_EQ(*brush_param_row(id)->slider, 0x8000) << id;
        const Bytes one = param32(id, 0x8000);
        want.insert(want.end(), one.begin(), one.end());
    }
    EXPECT_EQ(take_recorded(), want);
    EXPECT_EQ(current_variant.direction_angle, 0.5f);
    EXPECT_EQ(current_variant.direction_volume, 0.5f);
}

TEST_F(BrushParams, ExpressionSourcesStoreTheCodeAndShowItsMenuItem)
{
    StateLog popup(log_, 166);
    ASSERT_TRUE(play(param16(19, 3)));
    EXPECT_EQ(current_variant.radius_animator, 3);
    // The field keeps code 3 while the pop-up is told item 2, so the code and the menu position
    // must not be exchanged. The pop-up is only marked for redrawing.
    EXPECT_EQ(log_, (std::vector<std::string>{"166 value 2 later"}));
    EXPECT_EQ(take_recorded(), param16(19, 3));
}

TEST_F(BrushParams, FlagsSetTheirBitAndRecordOneOrZero)
{
    StateLog invert(log_, 207);
    // Any value other than zero switches the flag on; the 5 is recorded as 1.
    ASSERT_TRUE(play(param16(121, 5)));
    EXPECT_EQ(current_variant.z_drawing_mask, 0x4);
    EXPECT_EQ(take_recorded(), param16(121, 1));
    ASSERT_TRUE(play(param16(90, 1)));
    // Only bit 0x800 is set, and sending 0 clears that same bit again.
    EXPECT_EQ(current_variant.behavior_flags, 0x800u);
    ASSERT_TRUE(play(param16(90, 0)));
    EXPECT_EQ(current_variant.behavior_flags, 0u);
    // Random grain broadcasts the token's value itself.
    StateLog grain(log_, 48);
    // The impasto flag above may have logged to the same list through state 207.
    log_.clear();
    ASSERT_TRUE(play(param16(45, 1)));
    EXPECT_EQ(current_variant.behavior_flags, 0x4u);
    EXPECT_EQ(log_, (std::vector<std::string>{"48 value 1 now"}));
}

TEST_F(BrushParams, ImpastoDrawToTakesTheWholeMaskAndShowsTheDerivedChoice)
{
    // Both starting bits are absent from the 3 sent below, so the result shows that the mask is
    // replaced and not merged. The single-bit parameters, in contrast, change just their own bit
    // of this field.
    current_variant.z_drawing_mask = 0xC;
    StateLog draw_to(log_, 206);
    ASSERT_TRUE(play(param16(119, 3)));
    EXPECT_EQ(current_variant.z_drawing_mask, 3);
    // The control is told 2, the choice worked out from the mask, and not the mask value 3.
    EXPECT_EQ(log_, (std::vector<std::string>{"206 value 2 later"}));
}

// Finite values outside the turn are clamped, as -2 is to 0, but a NaN or an infinity is refused
// and the earlier 1.5 stays. Playing the token records nothing; recording is a separate call.
TEST_F(BrushParams, WindDirectionIsStoredNotRecordedAndANonNumberIsRefused)
{
    ASSERT_TRUE(play(hex("0140 0000 0000000C 3FC00000")));
    EXPECT_EQ(current_variant.diffuse_direction, 1.5f);
    EXPECT_TRUE(take_recorded().empty());
    EXPECT_FALSE(play(hex("0140 0000 0000000C 7FC00000"))); // NaN
    EXPECT_FALSE(play(hex("0140 0000 0000000C 7F800000"))); // infinity
    EXPECT_EQ(current_variant.diffuse_direction, 1.5f);
    ASSERT_TRUE(play(hex("0140 0000 0000000C C0000000"))); // -2: kept to the turn
    EXPECT_EQ(current_variant.diffuse_direction, 0.0f);
    // The control records the direction it shows.
    current_variant.diffuse_direction = 1.5f;
    // Takes the value from the variant, so the field has to be set first.
    record_wind_direction();
    EXPECT_EQ(take_recorded(), hex("0140 0000 0000000C 3FC00000"));
}

// ---- Descriptors for the script editor

std::vector<ParamDescriptor> g_described;

TEST_F(BrushParams, DescribeGivesEachKindOfDescriptorAndConsumesTheValue)
{
    struct Case {
        const char* stored;
        // What `a` and `b` hold depends on the kind: label and display for sliders and integers,
        // minimum and maximum for an integer range, zeros for a check box.
        int16_t kind, a, b;
        // The limits of a slider in 16.16; zero for the other kinds.
        int32_t c, d;
    };
    const Case cases[] = {
        {"0005 005F 0000000C 0000FEAD", 6, 27, 5, 0, 0x10000}, // spread: slider, label 27, display 5
        {"0006 0079 0000000A 0001", 2, 0, 0, 0, 0},            // impasto_invert: check box
        {"0006 0020 0000000A 0003", 5, 0, 5, 0, 0},            // brush_tip: integer range 0 to 5
        {"0006 0039 0000000A 000C", 3, 45, 4, 0, 0},           // dab_type: integer, label 45
    };
    for (const Case& c : cases) {
        describe_walk() = DescribeWalk{};
        // The callback captures nothing, so it passes its rows to the test through the file-level
        // vector.
        describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_described.push_back(d); };
        describe_walk().opened[0] = 1;
        g_described.clear();
        Session* s = reading(hex(c.stored));
        ScriptToken header;
        ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const ScriptHandler handler = script_extended_entry(header.aux & 0xFF)->handler;
        EXPECT_TRUE(handler(kScriptOpDescribe, s, &header, ScriptContext{}, 0)) << c.stored;
        // Describing doesn't apply the value but must still read past it, or the next token would
        // be read from the wrong place. Asking for one more byte shows that the session is used
        // up.
        uint8_t byte = 0;
        EXPECT_EQ(session_get_bytes(s, &byte, 1, kItemBytes), kSessionNoMoreData) << c.stored;
        session_close(s);
        session_free(s);
        // Takes the callback out again before the assertions, which may leave the test early.
        describe_walk() = DescribeWalk{};
        ASSERT_EQ(g_described.size(), 1u) << c.stored;
        EXPECT_EQ(g_described[0].kind, c.kind) << c.stored;
        EXPECT_EQ(g_described[0].a, c.a) << c.stored;
        EXPECT_EQ(g_described[0].b, c.b) << c.stored;
        EXPECT_EQ(g_described[0].c, c.c) << c.stored;
        EXPECT_EQ(g_described[0].d, c.d) << c.stored;
    }
}

// ---- Set, record and slider action

TEST_F(BrushParams, SetRecordAndActionKeepFieldAndSliderEqual)
{
    StateLog spread(log_, 74);
    // Setting updates the slider value and the field and tells the controls, but records nothing.
    set_spread(0x4000);
    EXPECT_EQ(current_variant.spread, 0.25f);
    EXPECT_TRUE(take_recorded().empty());
    // Recording writes the token from the current value and broadcasts a second time, which is the
    // repeated entry in the log below.
    record_spread();
    EXPECT_EQ(take_recorded(), param32(95, 0x4000));
    // A drag writes the slider value; the action brings the field along and
    // only marks the controls.
    ParamSliderRecord slider;
    bind_spread_slider(&slider);
    // The slider works directly on the shared value, so a drag changes it before the action runs.
    ASSERT_EQ(slider.value, &brush_param_sliders.spread);
    *slider.value = 0xC000;
    spread_slider_action();
    EXPECT_EQ(current_variant.spread, 0.75f);
    EXPECT_TRUE(take_recorded().empty());
    // In order: the set (0x4000 is 16384), the record with the same value, and the action with
    // 0xC000, which is 49152. Only the action leaves the redraw for later.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"74 fixed 16384 now", "74 fixed 16384 now", "74 fixed 49152 later"}));
}

// The grain is also kept in the paint record. After the set and the record, the 16.16 value there
// and the fraction in the variant must agree: 0x8000 and 0.5.
TEST_F(BrushParams, GrainRecordEndsBySettingTheDabGrain)
{
    const BrushParamRow& grain = *brush_param_row(1);
    brush_param_set(grain, 0x8000);
    brush_param_record(grain);
    EXPECT_EQ(dab_paint_record.grain, 0x8000);
    EXPECT_EQ(current_variant.grain, 0.5f);
}

TEST_F(BrushParams, MinSpreadHasASliderValueButNoField)
{
    const BrushVariant before = current_variant;
    brush_param_set(*brush_param_row(96), 0x3000);
    EXPECT_EQ(brush_param_sliders.min_spread, 0x3000);
    // No field of the variant follows this slider, so changing it doesn't make the variant differ.
    EXPECT_FALSE(current_variant.Differs(before));
}

TEST_F(BrushParams, SlidersBindByTheirCommand)
{
    ParamSliderRecord slider;
    EXPECT_TRUE(bind_brush_param_slider(403, &slider)); // Set Flow
    EXPECT_EQ(slider.value, &brush_param_sliders.flow);
    EXPECT_TRUE(bind_brush_param_slider(324, &slider)); // Set Brush Grain
    // Not every slider value lives in brush_param_sliders; the grain's is among the fixed
    // parameters.
    EXPECT_EQ(slider.value, &brush_fixed_parameters.grain);
    ParamSliderRecord untouched;
    // Command 368 belongs to dab_type, which has no slider value. A refused command leaves the
    // record as it was, so its pointer is still null at the end.
    EXPECT_FALSE(bind_brush_param_slider(368, &untouched)); // a pop-up
    EXPECT_FALSE(bind_brush_param_slider(9999, &untouched));
    EXPECT_EQ(untouched.value, nullptr);
}

// ---- Refreshes

TEST_F(BrushParams, RefreshesCopyTheVariantIntoTheSliderValues)
{
    // 0.3 has no exact 16.16 form: 0.3 * 65536 is 19660.8, and the expected 19661 shows that
    // refreshing rounds instead of cutting off.
    current_variant.spread = 0.3f;
    current_variant.flow = 25.5f;
    current_variant.post_diffuse = 4;
    current_variant.wetness = 500.0f;
    current_variant.tapering_resat = 1;
    // The slider holds the natural logarithm of the distance, so e squared has to come back as
    // 2.0. The check allows a difference of 2 units for the float arithmetic.
    current_variant.resat_taper_dist = std::exp(2.0f);
    refresh_spread_flow_values();
    refresh_wet_fringe_values();
    refresh_watercolor_values();
    refresh_well_values();
    EXPECT_EQ(brush_param_sliders.spread, 19661);
    EXPECT_EQ(brush_param_sliders.flow, 1671168);
    EXPECT_EQ(brush_param_sliders.post_diffuse, 4 << 16);
    EXPECT_EQ(brush_param_sliders.wetness, 500 << 16);
    EXPECT_NEAR(brush_param_sliders.resat_taper, 2 << 16, 2);
    // A taper flag that is neither 0 nor 1 becomes 0: no tapering.
    current_variant.tapering_resat = 7;
    refresh_well_values();
    // The refresh corrects the variant itself here, not just the slider value.
    EXPECT_EQ(current_variant.tapering_resat, 0);
    EXPECT_EQ(brush_param_sliders.resat_taper, kResatTaperOff);
}

TEST_F(BrushParams, MouseValuesRefreshOnlyForVariantsThatSaveThem)
{
    current_variant.mouse_pressure = 0.25f;
    current_variant.mouse_tilt = 1.0f;
    // Differs from the variant's 0.25, so an unwanted refresh would be seen.
    brush_param_sliders.mouse_pressure = 0x10000;
    refresh_mouse_values();
    EXPECT_EQ(brush_param_sliders.mouse_pressure, 0x10000);
    // This flag makes the variant the source of the mouse values; without it the first refresh
    // left the slider alone.
    current_variant.dab_flags = kDabFlagSaveRestoreMouseParams;
    refresh_mouse_values();
    EXPECT_EQ(brush_param_sliders.mouse_pressure, 0x4000);
    // The stored fraction goes back to radians: a tilt of 1.0 is the whole quarter turn, about
    // 1.5708.
    EXPECT_EQ(brush_param_sliders.mouse_tilt, brush_fixed(1.5707901f));
}

// ---- Palette commands

class SliderSource : public CommandSourceControl {
  public:
    // A command source that offers one fixed value and nothing else, in place of a real slider.
    explicit SliderSource(OktFixed value) : value_(value) {}
    bool HasFixedValue() override { return true; }
    OktFixed GetFixedValue() override { return value_; }

  private:
    OktFixed value_;
};

// The counterpart for check boxes: it offers an on/off value and no fixed one.
class CheckSource : public CommandSourceControl {
  public:
    explicit CheckSource(bool on) : on_(on) {}
    bool HasOnOffValue() override { return true; }
    bool GetOnOffValue() override { return on_; }

  private:
    bool on_;
};

TEST_F(BrushParams, ASliderCommandSetsThenRecordsOneToken)
{
    // Ties the command names to their routines, so it has to come before the first dispatch.
    bind_brush_param_commands();
    SliderSource flow(whole(40));
    // Names start with their length: \x08 for the eight characters of "Set Flow". A hex escape
    // takes in all hex digits that follow it, so a name beginning with A to F or a digit would
    // need its literal split after the length.
    dispatch_named_command(reinterpret_cast<const uint8_t*>("\x08Set Flow"), &flow, 0, 0);
    EXPECT_EQ(current_variant.flow, 40.0f);
    // The whole sink is compared, so a second token recorded by the same command would fail here.
    EXPECT_EQ(take_recorded(), param32(97, whole(40)));
    CheckSource on(true);
    dispatch_named_command(reinterpret_cast<const uint8_t*>("\x17Toggle Diffuse Accurate"), &on, 0, 0);
    EXPECT_EQ(current_variant.diffuse_accurate, 1);
    EXPECT_EQ(take_recorded(), param16(150, 1));
    // Removes the routines again, so that they are not left bound for other tests.
    reset_command_routines();
}

} // namespace
