// The wet-paint object's place in the program: its creation, the commands
// "Dry Canvas" and "Diffuse Digital Water Color", the script commands dry
// and diffuse, the enable rule and the drying of a cleared picture.
#include "media/digital_wet.h"

#include <gtest/gtest.h>

#include "script/command_dispatch.h"
#include "script/script_registry.h"
#include "tests/media/digital_wet_fixture.h"

namespace {

using recorder_test::hex;

// The last number is the length of the whole token in bytes, header included: 2 + 2 + 4 = 8, so
// there is no payload. The first is the token id, 0x41 = 65.
constexpr const char* kDryBytes = "0041 0000 00000008";
constexpr const char* kDiffuseBytes = "0099 0000 00000008";

// Adds an optional current layer and a way to call a bound command routine to the picture fixture.
class WetCommands : public WetPictureTest {
  protected:
    void TearDown() override
    {
        // The document must let go of the layer before the layer is released, or it would go into
        // the base teardown with a pointer to a released record.
        document_->current_floater = nullptr;
        if (layer_ != nullptr)
            picture_release(layer_);
        WetPictureTest::TearDown();
    }
    // An image layer (or another type) made current, not linked.
    FloaterRecord* current_layer(int16_t type)
    {
        // The fixture keeps one layer for TearDown to release, so a test calls this once and
        // changes the layer's type afterwards if it needs another kind.
        layer_ = layer_new_image(kSide, kSide, 0xFF000000);
        EXPECT_NE(layer_, nullptr);
        layer_->type = type;
        document_->current_floater = layer_;
        return layer_;
    }
    // Looks the routine up by name, so bind_digital_wet_commands has to run first. An unbound name
    // fails the test and returns false instead of calling through null.
    bool run_routine(const char* name)
    {
        CommandRoutine routine = bound_command_routine(name);
        EXPECT_NE(routine, nullptr) << name;
        if (routine == nullptr)
            return false;
        // Row and request are left empty: the routine has only the name and the document to work
        // from.
        static const CommandTableRow row{};
        const CommandRequest request{};
        return routine(CommandCall{request, row, name, 0, document_});
    }

    // Null until current_layer makes a layer; TearDown releases it.
    FloaterRecord* layer_ = nullptr;
};

TEST_F(WetCommands, EnsureMakesOneObjectPerPictureAndSetsPending)
{
    EXPECT_FALSE(ensure_digital_wet(nullptr));
    ASSERT_TRUE(ensure_digital_wet(document_));
    DigitalWet* first = document_->wet_paint;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, static_cast<FloaterRecord*>(document_));
    EXPECT_EQ(first->pending, 1);
    EXPECT_EQ(first->count, size_t(kSide) * kSide);
    // Cleared by hand so that the second call can be seen to set it again while keeping the same
    // object.
    first->pending = 0;
    ASSERT_TRUE(ensure_digital_wet(document_));
    EXPECT_EQ(document_->wet_paint, first);
    EXPECT_EQ(first->pending, 1);
    // Made dry, and its making is no painter's dry: nothing recorded.
    EXPECT_TRUE(recorded_.got.empty());
}

// The second argument decides whether a kFloaterWaterColor layer counts as a target. With false, a
// current layer of that type is passed over and the document itself is returned.
TEST_F(WetCommands, TargetIsTheCurrentLayerElseTheCanvas)
{
    EXPECT_EQ(digital_wet_target(nullptr, true), nullptr);
    EXPECT_EQ(digital_wet_target(document_, false), document_);
    FloaterRecord* layer = current_layer(kFloaterWaterColor);
    EXPECT_EQ(digital_wet_target(document_, true), layer);
    EXPECT_EQ(digital_wet_target(document_, false), document_); // Dry Canvas takes only an image layer
    layer->type = kFloaterImage;
    EXPECT_EQ(digital_wet_target(document_, false), layer);
}

TEST_F(WetCommands, EnableRuleNeedsAnObjectThatIsNotDry)
{
    // No wet object has been made yet, and the rule must answer false for that as well as for a
    // dry object.
    EXPECT_FALSE(painting_target_wet_layer_not_dry(document_));
    DigitalWet& wet = canvas_wet();
    EXPECT_FALSE(painting_target_wet_layer_not_dry(document_)); // made dry
    wet.MarkWet(1, 1);
    EXPECT_TRUE(painting_target_wet_layer_not_dry(document_));
    EXPECT_TRUE(has_digital_wet_layer(document_));
    wet.Dry();
    EXPECT_FALSE(painting_target_wet_layer_not_dry(document_));
    // A current image layer without an object hides the canvas's.
    wet.MarkWet(1, 1);
    current_layer(kFloaterImage);
    EXPECT_FALSE(painting_target_wet_layer_not_dry(document_));
    EXPECT_FALSE(has_digital_wet_layer(layer_));
}

TEST_F(WetCommands, DryRecordsTokenSixtyFive)
{
    DigitalWet& wet = canvas_wet();
    wet.MarkWet(2, 2);
    wet.Dry();
    // The whole recording is compared, so making the object and marking the cell must add nothing
    // to the one dry token.
    EXPECT_EQ(recorded_.got, hex(kDryBytes));
}

TEST_F(WetCommands, DryCanvasDriesTheCurrentImageLayerElseTheCanvas)
{
    bind_digital_wet_commands();
    DigitalWet& canvas = canvas_wet();
    canvas.MarkWet(1, 1);
    // Both the canvas and the layer get a wet cell, in different places, so the checks can tell
    // which of the two a command dried.
    FloaterRecord* layer = current_layer(kFloaterImage);
    ASSERT_TRUE(ensure_digital_wet(layer));
    layer->wet_paint->MarkWet(2, 2);
    EXPECT_TRUE(run_routine("DigitalWet::Dry"));
    EXPECT_TRUE(layer->wet_paint->IsDry());
    // The canvas keeps its mark because the command takes one target and does not go on to the
    // picture below.
    EXPECT_TRUE(canvas.IsWet(1, 1));
    layer->type = kFloaterWaterColor; // not an image layer: the canvas
    EXPECT_TRUE(run_routine("DigitalWet::Dry"));
    EXPECT_FALSE(canvas.IsWet(1, 1));
    EXPECT_TRUE(canvas.IsDry());
}

TEST_F(WetCommands, DiffuseCommandDiffusesRecordsAndIsOneUndoStep)
{
    bind_digital_wet_commands();
    current_variant.post_diffuse = 1;
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, 0);
    wet.MarkWet(4, 4);
    // The count is taken just before the command, so only the steps added by the diffusion are
    // compared.
    const int32_t steps = list_count(&document_->undo_list);
    EXPECT_TRUE(run_routine("DigitalWet::DiffuseInto"));
    // The marked pixel rises from 0 to 0x5F in each channel. The pixel two rows above, which was
    // never marked, is checked too and reads 0xA0.
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu);
    EXPECT_EQ(pixel(document_, 4, 2), 0x00A0A0A0u);
    EXPECT_EQ(list_count(&document_->undo_list), steps + 1);
    // Running the command also records its token, exactly once.
    EXPECT_EQ(recorded_.got, hex(kDiffuseBytes));
}

TEST_F(WetCommands, CommandsWithoutAnObjectDoNothing)
{
    bind_digital_wet_commands();
    // Set as in the diffusion test above, so the unchanged pixel is due to the lack of a wet
    // object and not to a different setting.
    current_variant.post_diffuse = 1;
    set_pixel(document_, 4, 4, 0);
    // Having nothing to work on is no failure: both routines still return true, and neither
    // records a token.
    EXPECT_TRUE(run_routine("DigitalWet::DiffuseInto"));
    EXPECT_TRUE(run_routine("DigitalWet::Dry"));
    EXPECT_EQ(pixel(document_, 4, 4), 0u);
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(WetCommands, ClearingDriesTheTargetsObject)
{
    DigitalWet& wet = canvas_wet();
    wet.MarkWet(3, 3);
    dry_wet_layer(document_);
    EXPECT_TRUE(wet.IsDry());
    EXPECT_FALSE(wet.IsWet(3, 3));
    // A null target must be accepted; there is nothing to compare, the call only has to return.
    dry_wet_layer(nullptr);
}

TEST_F(WetCommands, TokensRegisterWithFlagsTwo)
{
    for (int16_t id : {kDryToken, kDiffuseToken}) {
        const ScriptTokenEntry* entry = script_token_entry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->registration_flags, kWetTokenFlags);
    }
}

// WetCommands already brings in the gtest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class WetTokenText : public WetCommands, public testing::WithParamInterface<recorder_test::TextCase> {};

TEST_P(WetTokenText, KeywordAloneParsesPrintsAndParsesBack)
{
    expect_text_round_trip(GetParam());
}

// Each case gives its name, the typed keyword, the token bytes and the printed line, which ends in
// a newline that the typed text lacks.
INSTANTIATE_TEST_SUITE_P(Tokens, WetTokenText,
                         testing::Values(recorder_test::TextCase{"Dry", "dry", kDryBytes, "dry\n"},
                                         recorder_test::TextCase{"Diffuse", "diffuse", kDiffuseBytes,
                                                                 "diffuse\n"}),
                         recorder_test::text_case_name);

// Neither keyword takes an argument, so a number or a word after it makes the line yield no bytes
// at all, not a token with the rest ignored.
TEST_F(WetCommands, KeywordWithMoreOnTheLineIsRefused)
{
    EXPECT_TRUE(parse_line("dry 1").empty());
    EXPECT_TRUE(parse_line("diffuse now").empty());
}

TEST_F(WetCommands, ExecutingTheTokens)
{
    current_variant.post_diffuse = 1;
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, 0);
    wet.MarkWet(4, 4);
    // Diffusion has to come first, since it needs the wet cell that the dry token then clears. The
    // pixel ends at the same 0x5F as when the command routine runs.
    EXPECT_EQ(run(kScriptOpExecute, hex(kDiffuseBytes)), 1);
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu);
    EXPECT_EQ(run(kScriptOpExecute, hex(kDryBytes)), 1);
    EXPECT_TRUE(wet.IsDry());
    // A damaged token (a payload where none belongs) is refused.
    EXPECT_EQ(run(kScriptOpExecute, hex("0041 0000 0000000A 0000")), 0);
}

} // namespace
