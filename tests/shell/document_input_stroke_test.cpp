// The checks a brush click passes before it paints: their order and what
// each refusal shows.
#include <gtest/gtest.h>

#include "brush/method_categories.h"
#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"

#include <string>

#include "layers/floater_lifecycle.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "shell/alerts.h"
#include "shell/document_input_internal.h"
#include "shell/front_document.h"
#include "shell/input_services.h"
#include "tests/support/current_channel.h"
#include "tests/support/silent_alerts.h"

namespace {

constexpr int16_t kNoLayer = -1; // the canvas is current

// The defaults describe a plain brush on the canvas of the front document, which paints, so a row
// names only what departs from that. Designated initializers must follow the order of these
// fields.
struct StrokeCase {
    const char* name;
    bool stale_dab = false;
    int16_t method_category = 0;
    bool clone_flag = false;
    int16_t dab_type = 0;
    int16_t stroke_type = 0;
    int16_t channel = -1;       // current channel kind, -1 none
    int16_t layer = kNoLayer;   // type of the current floater
    bool brush_creator = false; // the document is a brush-creator canvas
    bool front = true;          // the document is the front document
    int16_t refusal = 0;        // what run_stroke_checks answers
    // Such a refusal must be the last entry in the alert log, while for the other rows the log
    // must stay empty.
    bool message = false;       // the refusal is a message of string list 1
};

class StrokeChecks : public testing::TestWithParam<StrokeCase> {
  protected:
    void SetUp() override
    {
        reset_enable_rule_stand_ins();
        current_variant.Copy(BrushVariant{});
        // Rows that expect no message require an empty log, so entries from earlier tests have to
        // go first.
        clear_alert_log();
    }
    void TearDown() override
    {
        reset_enable_rule_stand_ins();
        brush_method_category = 0;
        current_variant.Copy(BrushVariant{});
        last_built_variant.Copy(BrushVariant{});
        // The pointer refers to a local of the test body, which is already gone at this point.
        g_front_document = nullptr;
        g_clone_source = nullptr;
    }
};

TEST_P(StrokeChecks, RefuseInOrder)
{
    const StrokeCase& c = GetParam();
    EnableRuleStandIns& state = enable_rule_stand_ins();
    brush_method_category = c.method_category;
    state.use_clone_color = c.clone_flag;
    current_variant.dab_type = c.dab_type;
    current_variant.stroke_type = c.stroke_type;
    // The dab is stale when a shaping field differs from the built copy.
    last_built_variant.Copy(current_variant);
    // The fields change only after the copy above; the other way round both variants would match
    // and the dab would not count as stale.
    if (c.stale_dab) {
        // A round dab the user's Build then builds without a problem.
        current_variant.radius = 1.0f;
        current_variant.min_radius_fraction = 1.0f;
        current_variant.radius_log = 1.1f;
        current_variant.thinness = 1.0f;
    }
    DocumentRecord document{};
    ShownCurrentChannel channel;
    channel.make_current(document, c.channel);
    // Empty lists, as a new picture has them: leaving a layer walks them.
    for (CircularList* list : {&document.undo_list, &document.redo_list, &document.floaters, &document.paths,
                               &document.annotations, &document.user_masks, &document.channels})
        list_init(list);
    // This layer lives on the stack and is made current without being put into document.floaters,
    // because the loop at the end frees what it finds there.
    FloaterRecord layer{};
    list_init(&layer.floaters);
    if (c.layer != kNoLayer) {
        layer.type = c.layer;
        document.current_floater = &layer;
    }
    document.brush_creator_canvas = c.brush_creator ? 1 : 0;
    // Without a front document the last check refuses with 606, unless an earlier one answers
    // first.
    g_front_document = c.front ? &document : nullptr;

    EXPECT_EQ(run_stroke_checks(&document), c.refusal);
    if (c.message) {
        // Has to stop the test here, since back() on an empty log is undefined.
        ASSERT_FALSE(alert_log().empty());
        EXPECT_EQ(alert_log().back().index, c.refusal);
    } else {
        EXPECT_TRUE(alert_log().empty());
    }
    // A watercolour or liquid ink brush that paints made its layer in the picture.
    while (!list_is_empty(&document.floaters)) {
        auto* made = static_cast<FloaterRecord*>(document.floaters.next);
        // Unlinking comes before freeing, so that the list does not point at released memory when
        // the loop looks at it again.
        list_unlink(made);
        free_floater(made);
    }
}

// The overlaps fix the order. The first row also lacks a clone source (30), has a group layer
// (219) and no front document (606), yet answers 3. In the same way 30, 218 and 136 each come
// before the group's 219, and group_layer shows 219 before 606. Channel 4 lifts the refusal on
// both kinds of wet layer, because the stroke then goes to the mask.
const StrokeCase kStrokeCases[] = {
    // a stale dab asks first, whatever else would refuse
    {.name = "stale_dab_before_everything",
     .stale_dab = true,
     .method_category = 5,
     .layer = kFloaterGroup,
     .front = false,
     .refusal = 3},
    {.name = "cloning_method_without_source", .method_category = 5, .layer = kFloaterGroup, .refusal = 30},
    {.name = "clone_flag_without_source", .clone_flag = true, .refusal = 30},
    {.name = "watercolour_into_mask", .dab_type = 18, .channel = 2, .layer = kFloaterGroup, .refusal = 218},
    {.name = "watercolour_brush_paints", .dab_type = 20, .refusal = 0},
    {.name = "other_brush_on_watercolour_layer", .layer = kFloaterWaterColor, .refusal = 130},
    {.name = "other_brush_on_watercolour_mask_channel",
     .channel = 4,
     .layer = kFloaterWaterColor,
     .refusal = 0},
    {.name = "brush_creator_leaves_watercolour_layer",
     .layer = kFloaterWaterColor,
     .brush_creator = true,
     .refusal = 0},
    {.name = "liquid_ink_into_mask", .dab_type = 13, .channel = 1, .refusal = 625, .message = true},
    {.name = "liquid_ink_brush_paints", .dab_type = 17, .refusal = 0},
    {.name = "other_brush_on_liquid_ink_layer", .layer = kFloaterLiquidInk, .refusal = 627, .message = true},
    {.name = "other_brush_on_liquid_ink_layer_mask", .channel = 4, .layer = kFloaterLiquidInk, .refusal = 0},
    {.name = "image_hose_without_nozzle", .stroke_type = 3, .layer = kFloaterGroup, .refusal = 136},
    {.name = "group_layer", .layer = kFloaterGroup, .front = false, .refusal = 219},
    {.name = "no_picture_unpaintable", .front = false, .refusal = 606, .message = true},
    {.name = "canvas_paints", .refusal = 0},
    {.name = "image_layer_paints", .layer = kFloaterImage, .refusal = 0},
};

INSTANTIATE_TEST_SUITE_P(ByState, StrokeChecks, testing::ValuesIn(kStrokeCases),
                         [](const testing::TestParamInfo<StrokeCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(StrokeChecks, CloneSourcePresentLetsTheCloningBrushPaint)
{
    reset_enable_rule_stand_ins();
    // The category that is refused with 30 in the table when no source is set.
    brush_method_category = 5;
    last_built_variant.Copy(current_variant); // the dab is not stale
    DocumentRecord document{};
    DocumentRecord source{};
    g_front_document = &document;
    g_clone_source = &source;
    EXPECT_EQ(run_stroke_checks(&document), 0);
    // Both documents are locals, so the globals must let go of them before the test returns.
    g_clone_source = nullptr;
    g_front_document = nullptr;
    reset_enable_rule_stand_ins();
    brush_method_category = 0;
}

TEST(WetVariants, DabTypesChooseTheLayer)
{
    reset_enable_rule_stand_ins();
    struct Case {
        int16_t dab;
        bool watercolour, liquid_ink;
    };
    // The cases sit on the edges of two adjoining ranges: 13 and 17 are liquid ink, 18 and 22
    // watercolour, while the neighbours 12 and 23 are neither.
    const Case cases[] = {{0, false, false}, {12, false, false}, {13, false, true}, {17, false, true},
                          {18, true, false}, {22, true, false},  {23, false, false}};
    for (const Case& c : cases) {
        current_variant.dab_type = c.dab;
        EXPECT_EQ(variant_is_watercolour(), c.watercolour) << c.dab;
        EXPECT_EQ(variant_is_liquid_ink(), c.liquid_ink) << c.dab;
    }
    // current_variant is global and this test has no fixture to restore it, so the last dab type
    // would otherwise carry over.
    current_variant.Copy(BrushVariant{});
}

} // namespace
