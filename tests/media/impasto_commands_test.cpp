// The impasto script commands: impasto_lighting (297) stored, printed,
// parsed and run, with its refusals; impasto_toggle (298); clear_impasto
// (299) on the canvas, a layer and a shape, undone; and what Canvas Toggle
// Impasto records.
#include "media/impasto_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "media/impasto_settings.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/circular_list.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// The defaults with the default light, as token 297: amount 100, picture
// 1638, shine 4096, reflection 0, exposure 1.414, one light of brightness
// 1.2, concentration 4, direction (-4, 4, 4) normalised, white.
const char* const kDefaultToken = "0129 0000 00000034 0064 0666 1000 0000 3FB4FDF4 0001"
                                  " 3F99999A 0004 BF13CD3A 3F13CD3A 3F13CD3A 3F800000 3F800000 3F800000";
// The weights print as percents of 4096: 1638 is 39.99 and shows as 40. The fractional values are
// padded to six places, hence two blanks before 1.200 but one before -0.577.
const char* const kDefaultText =
    "impasto_lighting amount 100 picture 40 shine 100 refl 0 exposure  1.414 nlights 1\n"
    "light brightness  1.200 conc 4 dir_x -0.577 dir_y  0.577 dir_z  0.577 red  1.000 green  1.000 blue  "
    "1.000\n"
    "end_impasto_lighting\n";

// Gives the commands a front picture 300 wide and 20 high, backed by a real tile cache, and
// catches what they record in recorded_. The commands find the picture through g_front_document,
// so a test can take it away by clearing that pointer.
class ImpastoCommandsTest : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        // The variable must be set before the resources are opened, since it names the folder for
        // them.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        // Copied before the swap folder is changed, so TearDown can restore the preferences as
        // they were.
        saved_prefs_ = general_prefs();
        const std::string folder = swap_.path() + "/";
        // The folder is a counted string: the length goes into byte 0 and the characters follow.
        // The cache is started after this, so that it works in the temporary folder.
        general_prefs().swap_folder[0] = uint8_t(folder.size());
        std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
        ASSERT_TRUE(init_tile_cache());
        picture_ = picture_new_default(20, 300, nullptr, 0x00FFFFFF, 0);
        ASSERT_NE(picture_, nullptr);
        g_front_document = picture_;
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: the picture is released while the tile cache is still open,
        // and the preferences return once the cache is closed.
        g_front_document = nullptr;
        picture_release(picture_);
        close_tile_cache();
        general_prefs() = saved_prefs_;
        unsetenv("LUMARTI_RESOURCE_DIR");
        RecordingTest::TearDown();
    }

    // Depth 0x8000 + x + 100 y over the record's plane.
    static void raise_depth(FloaterRecord* record)
    {
        // Creates the depth plane first, because the rows below are written into it. Of the cells
        // written, just the one at (0, 0) equals the flat value 0x8000, so a raised plane cannot
        // be taken for a flat one.
        ASSERT_TRUE(impasto_depth_plane_init(record));
        std::vector<uint32_t> row(size_t(record->width));
        for (int16_t y = 0; y < record->height; ++y) {
            for (int32_t x = 0; x < record->width; ++x)
                row[size_t(x)] = 0x8000 + uint32_t(x + 100 * y);
            ASSERT_TRUE(tile_grid_put_row(&record->third_plane, y, 0, record->width, row.data()));
        }
    }
    // Compares the plane with 0x8000, the value a cleared depth has, and stops at the first cell
    // that differs.
    static bool depth_is_flat(FloaterRecord* record)
    {
        std::vector<uint32_t> row(size_t(record->width));
        for (int16_t y = 0; y < record->height; ++y) {
            EXPECT_TRUE(tile_grid_get_row(&record->third_plane, y, 0, record->width, row.data()));
            for (uint32_t cell : row)
                if (cell != 0x8000)
                    return false;
        }
        return true;
    }

    // As a member it lives until the fixture is destroyed, which is after TearDown has closed the
    // cache that uses the folder.
    TempFolder swap_;
    GeneralPrefs saved_prefs_{};
    DocumentRecord* picture_ = nullptr;
};

TEST_F(ImpastoCommandsTest, LightingTokenOfTheDefaultsStoredPrintedAndParsedBack)
{
    // Default construction alone has to give the values of kDefaultToken.
    ImpastoSettings defaults;
    record_impasto_lighting(defaults);
    EXPECT_EQ(recorded_.got, hex(kDefaultToken));
    const std::string text = print_tokens(hex(kDefaultToken));
    EXPECT_EQ(text, kDefaultText);
    // The text imports as a token that prints the same text; the percent of
    // 1638 (40) comes back as 1638 (the directions keep their three places).
    const Bytes imported = import_text(text);
    EXPECT_EQ(print_tokens(imported), text);
    const Bytes stored = hex(kDefaultToken);
    ASSERT_EQ(imported.size(), stored.size());
    // Up to the first light's direction: the header, weights, exposure, count, brightness, concentration.
    EXPECT_EQ(Bytes(imported.begin(), imported.begin() + 28), Bytes(stored.begin(), stored.begin() + 28));
}

// Each 12-bit weight prints as a percent that parses back to a weight that
// prints as the same percent.
TEST_F(ImpastoCommandsTest, EveryPrintedWeightParsesBackToItself)
{
    ImpastoSettings s;
    // Steps of 37 sample the range without trying each value. Shine runs the opposite way, so 4096
    // is covered too, although the loop itself ends at 4070.
    for (int16_t weight = 0; weight <= 4096; weight = int16_t(weight + 37)) {
        s.picture = weight;
        s.shine = int16_t(4096 - weight);
        s.reflection = weight;
        // The sink appends, so without this the text would also hold the tokens of earlier rounds.
        recorded_.got.clear();
        record_impasto_lighting(s);
        const std::string text = print_tokens(recorded_.got);
        ASSERT_FALSE(text.empty());
        // Compares texts and not bytes, because a percent is coarser than a 12-bit weight: 37
        // prints as 1 percent, which need not come back as 37.
        ASSERT_EQ(print_tokens(import_text(text)), text) << weight;
    }
}

TEST_F(ImpastoCommandsTest, TextValuesAreHeldToTheirRanges)
{
    const Bytes got =
        import_text("impasto_lighting amount 300 picture 50 shine 120 refl -5 exposure 3 nlights 2\n"
                    "light brightness 5 conc 999 dir_x -2 dir_y 0 dir_z 1 red 2 green -1 blue 0.5\n"
                    "light brightness -3 conc 0 dir_x 0 dir_y 0 dir_z 1 red 0 green 0 blue 0\n"
                    "end_impasto_lighting\n");
    // Amount 300 is held to 200 (C8), shine 120 to 100 percent (1000), exposure 3 to 2.0 and
    // concentration 999 to 255 (FF). Brightness is held to -1 .. 2, direction parts to -1 at the
    // low end, and colours to 0 .. 1. The direction (-1, 0, 1) is stored as it stands, not
    // normalised. The length 52 hex is 82: 22 bytes plus 30 for each of two lights.
    EXPECT_EQ(got, hex("0129 0000 00000052 00C8 0800 1000 0000 40000000 0002"
                       " 40000000 00FF BF800000 00000000 3F800000 3F800000 00000000 3F000000"
                       " BF800000 0000 00000000 00000000 3F800000 00000000 00000000 00000000"));
}

TEST_F(ImpastoCommandsTest, BadTextAndDamagedTokensAreRefused)
{
    for (const char* text : {
             // No closing line, a light line missing, a value missing, a wrong first word.
             "impasto_lighting amount 1 picture 1 shine 1 refl 1 exposure 1 nlights 1\n"
             "light brightness 1 conc 1 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\n",
             "impasto_lighting amount 1 picture 1 shine 1 refl 1 exposure 1 nlights 2\n"
             "light brightness 1 conc 1 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\n"
             "end_impasto_lighting\n",
             "impasto_lighting amount 1 picture 1 shine 1 refl 1 exposure 1 nlights 1\n"
             "light brightness 1 conc 1 dir_x 0 dir_y 0 dir_z 1 red 1 green 1\n"
             "end_impasto_lighting\n",
             "impasto_lighting amount 1 picture 1 shine 1 refl 1 exposure 1 nlights 1\n"
             "lamp brightness 1 conc 1 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\n"
             "end_impasto_lighting\n",
         })
        EXPECT_TRUE(import_text(text).empty()) << text;

    // The id and the zero word shared by the damaged tokens; each entry adds its own length and
    // payload.
    const std::string header = "0129 0000 ";
    for (const std::string& stored : {
             // 21 lights; -1 light; a count that does not match the length; the
             // exposure not a number; a light's direction infinite.
             header + "00000016 0064 0666 1000 0000 3FB4FDF4 0015",
             header + "00000016 0064 0666 1000 0000 3FB4FDF4 FFFF",
             header + "00000034 0064 0666 1000 0000 3FB4FDF4 0002"
                      " 3F99999A 0004 BF13CD3A 3F13CD3A 3F13CD3A 3F800000 3F800000 3F800000",
             header + "00000016 0064 0666 1000 0000 7FC00000 0000",
             header + "00000034 0064 0666 1000 0000 3FB4FDF4 0001"
                      " 3F99999A 0004 7F800000 3F13CD3A 3F13CD3A 3F800000 3F800000 3F800000",
         }) {
        // Both operations must refuse the token, so a damaged one can neither be printed nor
        // change the picture.
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored.c_str())), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored.c_str())), 0) << stored;
    }
    // The fixture's picture starts without settings, so a null pointer here shows that no refused
    // token got as far as creating them.
    EXPECT_EQ(picture_->impasto_settings, nullptr); // nothing ran
}

TEST_F(ImpastoCommandsTest, RunningTheLightingTokenGivesTheFrontPictureItsLights)
{
    // One light of brightness 0.5 and concentration 7, pointing along z and pure red. The values
    // differ from the defaults, so settings that were merely created would not pass.
    const Bytes stored = hex("0129 0000 00000034 0032 0800 0400 0200 3F400000 0001"
                             " 3F000000 0007 00000000 00000000 3F800000 3F800000 00000000 00000000");
    ASSERT_EQ(run(kScriptOpExecute, stored), 1);
    ImpastoSettings* s = picture_->impasto_settings;
    // Fatal on purpose, as the checks below read through this pointer.
    ASSERT_NE(s, nullptr);
    // Running the token must also give the picture a depth plane, which the fixture did not make.
    EXPECT_TRUE(picture_->third_plane.valid);
    EXPECT_EQ(s->amount, 50);
    EXPECT_EQ(s->picture, 2048);
    EXPECT_EQ(s->shine, 1024);
    EXPECT_EQ(s->reflection, 512);
    EXPECT_EQ(s->exposure, 0.75f);
    ASSERT_EQ(s->lightCount, 1);
    EXPECT_EQ(s->lights[0].brightness, 0.5f);
    EXPECT_EQ(s->lights[0].concentration, 7);
    EXPECT_EQ(s->lights[0].direction[2], 1.0f);
    EXPECT_EQ(s->lights[0].color[0], 1.0f);
    EXPECT_EQ(s->lights[0].color[1], 0.0f);
    // Prepared again: the 12-bit exposure and a red light facing the viewer.
    EXPECT_EQ(s->exposure12, 3072);
    ASSERT_NE(s->lightMap, nullptr);
    // The map has rows of 65 entries, so row 32, column 32 is the middle, index 2112. A light
    // along z falls on it, with red and no green.
    const LightMapEntry& centre = s->lightMap[32 * 65 + 32];
    EXPECT_GT(centre.red, 0);
    EXPECT_EQ(centre.green, 0);

    // The same token that just succeeded must fail once there is no front picture.
    g_front_document = nullptr;
    EXPECT_EQ(run(kScriptOpExecute, stored), 0);
}

TEST_F(ImpastoCommandsTest, ToggleTokenSetsTheVisibleByte)
{
    const Bytes on = hex("012A 0000 0000000A 0001");
    EXPECT_EQ(parse_line("impasto_toggle visible 1"), on);
    // Out-of-range text is held and not refused: 7 gives the same token as 1.
    EXPECT_EQ(parse_line("impasto_toggle visible 7"), on); // held to 0..1
    EXPECT_EQ(print_tokens(on), "impasto_toggle visible 1\n");
    record_impasto_toggle(1);
    EXPECT_EQ(recorded_.got, on);

    ASSERT_EQ(run(kScriptOpExecute, on), 1);
    EXPECT_EQ(picture_->impasto_shown, 1);
    // Run a second time to show that the token sets the state and does not flip it, whatever its
    // name suggests.
    ASSERT_EQ(run(kScriptOpExecute, on), 1);
    EXPECT_EQ(picture_->impasto_shown, 1);
    ASSERT_EQ(run(kScriptOpExecute, hex("012A 0000 0000000A 0000")), 1);
    EXPECT_EQ(picture_->impasto_shown, 0);
    // A payload of 4 bytes instead of 2 is refused even though its first value is valid.
    EXPECT_EQ(run(kScriptOpExecute, hex("012A 0000 0000000C 0001 0000")), 0);
}

TEST_F(ImpastoCommandsTest, ClearFlattensTheCanvasRecordsAndUndoes)
{
    raise_depth(picture_);
    impasto_clear();
    EXPECT_TRUE(depth_is_flat(picture_));
    // The command has no values, so its length is 8, the bare header.
    EXPECT_EQ(recorded_.got, hex("012B 0000 00000008"));
    EXPECT_NE(picture_->changed, 0);
    EXPECT_EQ(print_tokens(recorded_.got), "clear_impasto\n");
    EXPECT_EQ(parse_line("clear_impasto"), hex("012B 0000 00000008"));

    // The last row is read back, at 100 per row and 1 per column: row 19 starts 1900 above flat
    // and its column 299 lies 299 higher. Values there show that the real depths returned, not
    // just some raised plane.
    ASSERT_TRUE(undo_perform(0));
    std::vector<uint32_t> row(300);
    ASSERT_TRUE(tile_grid_get_row(&picture_->third_plane, 19, 0, 300, row.data()));
    EXPECT_EQ(row[0], 0x8000u + 1900);
    EXPECT_EQ(row[299], 0x8000u + 1900 + 299);
}

TEST_F(ImpastoCommandsTest, ClearFlattensTheCurrentImageLayerOnly)
{
    raise_depth(picture_);
    // Top 2, left 3, bottom 12, right 253: a layer 10 high and 250 wide that lies inside the
    // picture.
    FloaterRecord* layer = layer_new_for_rect(nullptr, OktRect{2, 3, 12, 253}, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    layer->h = 3;
    layer->v = 2;
    layer->bounds = OktRect{2, 3, 12, 253};
    // Inserting after the list's previous entry puts the layer at the end of the circular list.
    list_insert_after(picture_->floaters.previous, layer);
    raise_depth(layer);
    picture_->current_floater = layer;
    impasto_clear();
    EXPECT_TRUE(depth_is_flat(layer));
    // The canvas was raised as well, so this shows that a selected layer takes the command in
    // place of the canvas.
    EXPECT_FALSE(depth_is_flat(picture_));
    EXPECT_EQ(recorded_.got, hex("012B 0000 00000008"));
    // The selection is dropped before TearDown releases the picture.
    picture_->current_floater = nullptr;
}

TEST_F(ImpastoCommandsTest, ClearDoesNothingWithoutDepthOrOnAShape)
{
    // The fixture's picture has no depth plane yet, so there is nothing to flatten and no token
    // may be recorded.
    impasto_clear(); // no depth plane
    EXPECT_TRUE(recorded_.got.empty());

    raise_depth(picture_);
    FloaterRecord* shape = layer_new_for_rect(nullptr, OktRect{0, 0, 10, 10}, 0xFF000000);
    ASSERT_NE(shape, nullptr);
    // Made as an image layer and then marked as a shape, so the type is what makes the command
    // refuse it.
    shape->type = kFloaterShape;
    list_insert_after(picture_->floaters.previous, shape);
    raise_depth(shape);
    picture_->current_floater = shape;
    impasto_clear();
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_FALSE(depth_is_flat(shape));
    // The refusal must not fall back to the canvas, which has depth of its own here.
    EXPECT_FALSE(depth_is_flat(picture_));
    picture_->current_floater = nullptr;
    // Given back its image type before the picture is released, matching how the record was
    // created.
    shape->type = kFloaterImage;

    g_front_document = nullptr;
    impasto_clear();
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(ImpastoCommandsTest, CanvasToggleImpastoGivesImpastoAndRecordsTheFlag)
{
    // The first toggle on a picture without impasto creates the settings and the depth plane and
    // shows them. The second one only hides the display, and each records the new state.
    toggle_impasto_display();
    EXPECT_NE(picture_->impasto_settings, nullptr);
    EXPECT_TRUE(picture_->third_plane.valid);
    EXPECT_EQ(picture_->impasto_shown, 1);
    toggle_impasto_display();
    EXPECT_EQ(picture_->impasto_shown, 0);
    EXPECT_EQ(recorded_.got, hex("012A 0000 0000000A 0001 012A 0000 0000000A 0000"));
}

} // namespace
