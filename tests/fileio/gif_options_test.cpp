// The GIF export options: the threshold slider's rule, the options the pack
// suite sets, the shared histogram, the preview's rendering with its grid
// over the transparent area, and dialogs 194 and 195 driven by posted input
// on the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/color_quantizer_internal.h"
#include "fileio/gif_options.h"
#include "fileio/gif_options_internal.h"
#include "fileio/gif_preview_ctrl.h"
#include "layers/row_compositor.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "raster/tile_rows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "tests/shell/front_view_fixture.h"

namespace gif_options_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// ---- The slider's threshold

struct SliderCase {
    // The name becomes the last part of the test's name. The value is a slider position with 65536
    // as its top end, and the threshold is the result expected for it, a single byte held in bits
    // 24 to 31.
    const char* name;
    OktFixed value;
    uint32_t threshold;
};
// The slider value is divided by 256 and the result held between 1 and 255. So 64 * 257 = 16448
// gives byte 64, 255 gives 0 and is raised to 1, and 65536 gives 256 and is lowered to 255. The
// cases sit on both sides of these edges.
const SliderCase kSliderCases[] = {
    {"zero_is_never_zero", 0, 0x01000000},
    {"below_one_step", 255, 0x01000000},
    {"one_step", 256, 0x01000000},
    {"two_steps", 512, 0x02000000},
    {"default_position", 64 * 257, 0x40000000},
    {"just_below_the_top", 65535, 0xFF000000},
    {"the_top", 65536, 0xFF000000},
    {"past_the_top", 70000, 0xFF000000},
    {"negative", -4, 0x01000000},
};
class SliderThreshold : public testing::TestWithParam<SliderCase> {};
TEST_P(SliderThreshold, TakesTheTopByteOfTheSlider)
{
    // The threshold is compared whole, so a byte left in the lower 24 bits fails as well as a
    // wrong top byte.
    EXPECT_EQ(gif_threshold_of_slider(GetParam().value), GetParam().threshold);
}
INSTANTIATE_TEST_SUITE_P(Cases, SliderThreshold, testing::ValuesIn(kSliderCases),
                         [](const testing::TestParamInfo<SliderCase>& param_info) {
                             // gtest takes just letters, digits and underscores here and wants
                             // each name once, which is why the cases are named like identifiers.
                             return std::string(param_info.param.name);
                         });

TEST(GifSlider, AThresholdSurvivesTheSliderBothWays)
{
    // The way back multiplies the byte by 257: 64 * 257 = 16448, and 255 * 257 = 65535. Since 257
    // * b is 256 * b + b with b under 256, dividing by 256 returns exactly b and nothing is lost
    // to rounding.
    EXPECT_EQ(gif_slider_of_threshold(0x40000000), 64 * 257);
    EXPECT_EQ(gif_slider_of_threshold(0xFF000000), 65535);
    // Byte 0 is not in the list, because no slider value leads to it: the lowest threshold is byte
    // 1.
    for (uint32_t byte : {1u, 64u, 128u, 255u})
        EXPECT_EQ(gif_threshold_of_slider(gif_slider_of_threshold(byte << 24)), byte << 24) << byte;
}

TEST(GifColorSetBits, TheSmallestPowerOfTwoHoldingTheSetAndNoneUnderTwoColours)
{
    // Bits 0 stands for a set that cannot make a palette, which covers negative, empty and
    // one-colour counts. Above 256 the result stays at 8.
    struct Case {
        int32_t count;
        int16_t bits;
    };
    // The pairs step over a power of two: 4 colours fit in 2 bits and 5 need 3, 128 fit in 7 and
    // 129 need 8.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3},
                         Case{128, 7}, Case{129, 8}, Case{256, 8}, Case{1000, 8}})
        EXPECT_EQ(gif_bits_for_color_count(c.count), c.bits) << c.count;
}

TEST(GifPreviewLimit, FromSevenAndAHalfMillionPixelsThereIsNoPreview)
{
    // What counts is the product alone, so a nearly square picture and a single row of pixels are
    // tried on both sides of the limit. The limit itself is already refused.
    EXPECT_TRUE(gif_preview_allowed(3000, 2499)); // 7,497,000
    EXPECT_TRUE(gif_preview_allowed(7499999, 1));
    EXPECT_FALSE(gif_preview_allowed(3000, 2500)); // 7,500,000
    EXPECT_FALSE(gif_preview_allowed(7500000, 1));
    EXPECT_FALSE(gif_preview_allowed(16000, 16000)); // no overflow on the product
}

// ---- Options set from outside

class GifOptionRecord : public testing::Test {
  protected:
    // The options are one global record, so the fixture changes it for the test and has to give it
    // back afterwards.
    void SetUp() override
    {
        // The copy is taken before the first change; taken later, it would carry the values below
        // into the tests that follow.
        saved_ = gif_export_options;
        // Every flag the setter must clear, set.
        gif_export_options.write_ncsa_map = true;
        gif_export_options.write_cern_map = true;
        gif_export_options.write_client_map = true;
        gif_export_options.loop = true;
        gif_export_options.loop_count = 7;
        // Chosen to differ from the default 0x40000000, so that the setter putting the default
        // back can be seen. In the same way the loop count 7 and the delay 12 are not zero, so
        // that leaving them alone can be seen.
        gif_export_options.mask_threshold = 0x01000000;
        gif_export_options.frame_delay = 12;
    }
    // gtest runs this even when an ASSERT has ended the test body early, so the record is restored
    // after a failure too.
    void TearDown() override { gif_export_options = saved_; }
    GifExportOptions saved_;
};

TEST_F(GifOptionRecord, TheDefaultsAreTheWritersTable)
{
    // A newly made record is looked at here, not the global one, which SetUp has just filled with
    // other values.
    const GifExportOptions d;
    EXPECT_EQ(d.color_bits, 6);
    EXPECT_FALSE(d.use_color_set);
    EXPECT_FALSE(d.dither);
    EXPECT_FALSE(d.transparency);
    EXPECT_TRUE(d.grey_transparent);
    EXPECT_FALSE(d.interlace);
    EXPECT_TRUE(d.shared_palette);
    EXPECT_EQ(d.mask_threshold, 0x40000000u);
    EXPECT_FALSE(d.write_ncsa_map || d.write_cern_map || d.write_client_map || d.loop);
    EXPECT_EQ(d.frame_delay, 0);
    EXPECT_EQ(d.disposal, 0);
    EXPECT_EQ(d.loop_count, 0);
}

TEST_F(GifOptionRecord, SettingTheColourSetClearsTheMapAndLoopFlags)
{
    // Nine is the code for the colour set: it is stored as it is and turns use_color_set on, with
    // no argument of its own. The first three flags are on and the last two off, so a mix-up
    // between the two groups would show.
    ASSERT_TRUE(set_gif_export_options(9, true, true, true, false, false));
    // A reference, not a copy: the checks after the second call below read the values that call
    // has stored.
    const GifExportOptions& o = gif_export_options;
    EXPECT_EQ(o.color_bits, 9);
    EXPECT_TRUE(o.use_color_set);
    EXPECT_TRUE(o.interlace);
    EXPECT_TRUE(o.dither);
    EXPECT_TRUE(o.transparency);
    EXPECT_FALSE(o.grey_transparent);
    EXPECT_FALSE(o.shared_palette);
    EXPECT_FALSE(o.write_ncsa_map || o.write_cern_map || o.write_client_map || o.loop);
    EXPECT_EQ(o.mask_threshold, 0x40000000u);
    // What the setter does not name stays.
    EXPECT_EQ(o.loop_count, 7);
    EXPECT_EQ(o.frame_delay, 12);

    // An ordinary bit count with the flags turned round. It must also take use_color_set back, or
    // a record once set to nine would stay on the colour set.
    ASSERT_TRUE(set_gif_export_options(3, false, false, false, true, true));
    EXPECT_EQ(o.color_bits, 3);
    EXPECT_FALSE(o.use_color_set);
    EXPECT_TRUE(o.grey_transparent);
    EXPECT_TRUE(o.shared_palette);
}

TEST_F(GifOptionRecord, BitsOutsideOneToNineAreRefusedAndChangeNothing)
{
    // Zero and ten are the nearest values outside the range on either side; the other two try the
    // sign and the largest 16-bit number.
    for (int16_t bits : {int16_t(0), int16_t(10), int16_t(-1), int16_t(32767)}) {
        // SetUp has turned the map and loop flags on, so a setter that cleared them before
        // checking the bits would already differ from this copy.
        const GifExportOptions before = gif_export_options;
        EXPECT_FALSE(set_gif_export_options(bits, true, true, true, true, true)) << bits;
        EXPECT_EQ(gif_export_options, before) << bits;
    }
}

std::vector<uint8_t> pack_record(int16_t code, uint8_t dither, uint8_t transparency, uint8_t grey,
                                 uint8_t interlace, uint8_t shared)
{
    // The record is 12 bytes: the code in bytes 0 and 1, one byte for each flag in 2 to 6, and 7
    // to 11 left at the fill value. A reader that took a flag from one of the unused bytes would
    // get 0xEE.
    std::vector<uint8_t> r(12, 0xEE);
    // Copied in the byte order of the running machine, so the record is meant for a reader on the
    // same machine and not for a file.
    std::memcpy(r.data(), &code, 2);
    r[2] = dither;
    r[3] = transparency;
    r[4] = grey;
    r[5] = interlace;
    r[6] = shared;
    return r;
}

TEST_F(GifOptionRecord, ThePackSuiteReadsItsTwelveByteRecord)
{
    // The flags alternate 1, 0, 1, 0, 1, so reading any of them one byte too early or too late
    // gives the wrong answer.
    const std::vector<uint8_t> r = pack_record(3, 1, 0, 1, 0, 1);
    PackGifOptions decoded;
    ASSERT_TRUE(decode_pack_gif_options(r.data(), 12, &decoded));
    EXPECT_EQ(decoded.palette_code, 3);
    // Byte 7 is the one-byte reserved field and bytes 8 to 11 the reserved word. Finding the fill
    // in both shows that the fields before them end where they should.
    EXPECT_EQ(decoded.reserved, 0xEE);
    EXPECT_EQ(decoded.reserved_word, 0xEEEEEEEEu);
    // One byte short is refused although the bytes that carry options are all there; so is a null
    // pointer with the right length.
    EXPECT_FALSE(decode_pack_gif_options(r.data(), 11, &decoded));
    EXPECT_FALSE(decode_pack_gif_options(nullptr, 12, &decoded));

    // The same record now goes through the call that stores it, which reports a result code where
    // the decoder returns true or false.
    ASSERT_EQ(pack_set_gif_export_options(r.data(), 12), kPackResultOk);
    const GifExportOptions& o = gif_export_options;
    EXPECT_EQ(o.color_bits, 3);
    EXPECT_TRUE(o.dither);
    EXPECT_FALSE(o.transparency);
    EXPECT_TRUE(o.grey_transparent);
    EXPECT_FALSE(o.interlace);
    EXPECT_TRUE(o.shared_palette);
    EXPECT_FALSE(o.loop || o.write_ncsa_map);

    // Each flag is the opposite of the first record's, so together the two records show both
    // states, and the code nine has to arrive as the colour set.
    const std::vector<uint8_t> set = pack_record(9, 0, 1, 0, 1, 0);
    ASSERT_EQ(pack_set_gif_export_options(set.data(), 12), kPackResultOk);
    EXPECT_EQ(o.color_bits, 9);
    EXPECT_TRUE(o.use_color_set);
    EXPECT_TRUE(o.transparency);
    EXPECT_TRUE(o.interlace);
}

TEST_F(GifOptionRecord, ThePackSuiteRefusesBitsOutsideOneToNineAndShortRecords)
{
    // One copy serves all six refused calls: it is compared after the last of them, so a change
    // made by any one would be found.
    const GifExportOptions before = gif_export_options;
    for (int16_t code : {int16_t(0), int16_t(10), int16_t(-3), int16_t(300)}) {
        const std::vector<uint8_t> r = pack_record(code, 1, 1, 1, 1, 1);
        EXPECT_EQ(pack_set_gif_export_options(r.data(), 12), kPackResultParameter) << code;
    }
    // The code is valid this time, which leaves the short length and then the null pointer as the
    // only reasons to refuse.
    const std::vector<uint8_t> r = pack_record(4, 1, 1, 1, 1, 1);
    EXPECT_EQ(pack_set_gif_export_options(r.data(), 11), kPackResultParameter);
    EXPECT_EQ(pack_set_gif_export_options(nullptr, 12), kPackResultParameter);
    EXPECT_EQ(gif_export_options, before);
    // One is the lowest code accepted, a palette of two colours.
    const std::vector<uint8_t> two_colours = pack_record(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(pack_set_gif_export_options(two_colours.data(), 12), kPackResultOk);
    EXPECT_EQ(gif_export_options.color_bits, 1);
}

// ---- The preview's colours

TEST(GifPreviewColours, TheTransparentAreaGetsHalfValueLinesEveryEightPixels)
{
    uint32_t palette[256] = {};
    // Index 0 is an ordinary colour and index 3 the transparent one. The unused entries stay
    // black, which no expected value is, so a wrong index shows.
    palette[0] = 0x204060;
    palette[3] = 0xC0C0C0;
    // The row starts at column 6, so the two zeros fall on columns 8 and 15. Column 8 lies on the
    // grid but is not transparent and must keep its colour; in row 3 that leaves column 16 as the
    // one halved pixel.
    const std::vector<uint8_t> indices = {3, 3, 0, 3, 3, 3, 3, 3, 3, 0, 3, 3};
    std::vector<uint32_t> out(indices.size());

    // Row 3 from column 6: columns 8 and 16 lie on the grid.
    gif_preview_color_row(indices.data(), int32_t(indices.size()), 3, 6, palette, 3, out.data());
    for (size_t i = 0; i < out.size(); ++i) {
        const int32_t column = 6 + int32_t(i);
        // The index is asked before the grid, because only transparent pixels are darkened. Each
        // channel is halved by itself: 0xC0 becomes 0x60.
        const uint32_t want = indices[i] == 0 ? 0x204060u : (column & 7) == 0 ? 0x606060u : 0xC0C0C0u;
        EXPECT_EQ(out[i], want) << "column " << column;
    }
    // Rows 0, 8, 16: every transparent pixel; the others keep their colour.
    for (int32_t y : {0, 8, 16}) {
        // A row number divisible by 8 is a grid line over its whole width, so here the column no
        // longer matters.
        gif_preview_color_row(indices.data(), int32_t(indices.size()), y, 6, palette, 3, out.data());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], indices[i] == 0 ? 0x204060u : 0x606060u) << "row " << y << " at " << i;
    }
    // Without transparency nothing is halved.
    gif_preview_color_row(indices.data(), int32_t(indices.size()), 0, 0, palette, -1, out.data());
    // The transparent index -1 equals no pixel's index. Row 0 was used on purpose: it lies on the
    // grid, so a halving that forgot to ask for transparency would show in each pixel.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], palette[indices[i]]);
    // Odd channels round down.
    palette[3] = 0xFF8101;
    // 0xFF becomes 0x7F, 0x81 becomes 0x40 and 0x01 becomes 0. The bit dropped from one channel
    // must not slip into the top of the next, as it would if the whole word were simply shifted.
    gif_preview_color_row(indices.data(), 1, 0, 0, palette, 3, out.data());
    EXPECT_EQ(out[0], 0x7F4000u);
}

// ---- With documents on the headless screen

constexpr OktPoint kScreen{600, 800};
constexpr uint32_t kOpaqueBlue = 0x001830C0; // top byte 0: selected, never transparent
constexpr uint32_t kMaskedBlue = 0x801830C0; // top byte 0x80: outside the selection

// Each test starts with an empty 800 by 600 screen, the compositor's buffers ready and the options
// at their defaults. The dialogs run for real; a Script supplies the input they wait for.
class GifOptionsScreen : public front_view_test::FrontViewTest {
  protected:
    void SetUp() override
    {
        // The base goes first, so that the larger screen set after it is the one the test works
        // on.
        FrontViewTest::SetUp();
        // Dialogs 194 and 195 are taller than the window tests' screen.
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        ASSERT_TRUE(init_compositor_buffers());
        // Saved first, then set to the defaults: 6 bits, no colour set, no transparency, threshold
        // 0x40000000. The tests below count on these starting values when they toggle a box once
        // and expect it to be on.
        saved_ = gif_export_options;
        gif_export_options = GifExportOptions{};
    }
    void TearDown() override
    {
        // The histogram and the dialogs' preview control are global, and a test that stops at an
        // ASSERT can leave them filled. They are released before the base takes its own setup
        // down.
        gif_export_reset();
        gif_preview_control().Release();
        gif_export_options = saved_;
        FrontViewTest::TearDown();
    }

    // A picture whose columns below `split` are kMaskedBlue, the rest kOpaqueBlue.
    DocumentRecord* picture(int16_t height, int16_t width, int16_t split)
    {
        // Height comes before width here, as in make_document. A null result is passed on, and
        // each test checks for it before going further.
        DocumentRecord* document = make_document(height, width, "pic");
        if (document == nullptr)
            return nullptr;
        // The rows are alike, so one is built and stored once per line. With split 0 no pixel is
        // masked; with 12 of 24 columns the left half is.
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t x = 0; x < width; ++x)
            row[size_t(x)] = x < split ? kMaskedBlue : kOpaqueBlue;
        // A row that cannot be stored is reported but does not stop the loop; the test goes on and
        // fails at the end.
        for (int16_t y = 0; y < height; ++y)
            EXPECT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, width, row.data()));
        return document;
    }

    // Valid only while a dialog is in front, which means inside a Script step; the cast takes for
    // granted that the front window is a dialog.
    static OktDialogRecord* front_dialog() { return static_cast<OktDialogRecord*>(OktFrontWindow()); }
    static OktControl* control(int16_t item) { return dialog_item_control(front_dialog(), item); }
    // A hidden item is still in the dialog, moved far to the right. So its box is read and the
    // left edge compared, instead of asking whether the item exists.
    static bool hidden(int16_t item)
    {
        OktRect box{};
        OktGetDialogItem(front_dialog(), item, nullptr, nullptr, &box);
        return box.left >= kOktHiddenItemLeft;
    }
    static void ok() { press_key(kOktKeyReturn, kOktCharReturn); }
    static void cancel() { press_key(kOktKeyEscape, kOktCharEscape); }

    // Runs the still dialog on the option record.
    static bool run_still(DocumentRecord* document)
    {
        // The fields of the global record are handed over one by one, and an accepted dialog
        // stores its choices in them. That is why the tests look at gif_export_options after the
        // call; the returned value tells OK from Cancel.
        GifExportOptions& o = gif_export_options;
        return gif_export_dialog(document, o.color_bits, o.use_color_set, o.dither, o.transparency,
                                 o.grey_transparent, o.interlace, o.write_ncsa_map, o.write_cern_map,
                                 o.write_client_map, o.mask_threshold);
    }
    static bool run_animated(DocumentRecord* document)
    {
        // Takes the same fields as the still dialog and after them the four of the animation:
        // delay, disposal, loop and loop count.
        GifExportOptions& o = gif_export_options;
        return animated_gif_options_dialog(document, o.color_bits, o.use_color_set, o.dither, o.transparency,
                                           o.grey_transparent, o.interlace, o.write_ncsa_map,
                                           o.write_cern_map, o.write_client_map, o.mask_threshold,
                                           o.frame_delay, o.disposal, o.loop, o.loop_count);
    }

    GifExportOptions saved_;
};

// Every rendered pixel, row by row.
std::vector<uint32_t> rendered_pixels(const OktPixMap* map)
{
    std::vector<uint32_t> out;
    const int32_t width = map->bounds.right - map->bounds.left, height = map->bounds.bottom - map->bounds.top;
    // rowBytes carries flag bits besides the length, so it is masked first. The result, in words,
    // may be larger than the width, and stepping by the width instead would skew the rows.
    const int32_t words = (map->rowBytes & kOktRowBytesMask) / 4;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            out.push_back(static_cast<const uint32_t*>(map->baseAddr)[y * words + x] & 0xFFFFFF);
    // The top byte of each pixel was masked off above, so callers compare the plain 24-bit colour.
    return out;
}

TEST_F(GifOptionsScreen, TheRenderShowsTheTransparentColourWithItsGridAndTheRestInItsPaletteColour)
{
    // 20 rows of 24 columns; columns 0 to 11 carry mask byte 0x80 and the rest 0.
    DocumentRecord* document = picture(20, 24, 12);
    ASSERT_NE(document, nullptr);
    CGIFPreviewCtrl control;
    control.SetDocument(document);
    // The mask byte 0x80 lies above the threshold's 0x40, so the left half turns transparent and
    // is shown as light grey 0xC0C0C0.
    control.SetOptions(2, false, 5, false, true, true, 0x40000000);
    ASSERT_NE(control.rendered(), nullptr);
    const std::vector<uint32_t> pixels = rendered_pixels(control.rendered());
    ASSERT_EQ(pixels.size(), 20u * 24u);
    // Pixel 12 of row 0 is the first opaque one. Its exact value may differ a little from the
    // source colour, so it is checked loosely once, and the other opaque pixels must then equal it
    // exactly.
    const uint32_t opaque = pixels[12];
    // The median cut of one colour lies in its 5-bit cell.
    EXPECT_EQ(opaque & 0xF8F8F8, kOpaqueBlue & 0xF8F8F8);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // The grid counts from the picture's own corner: the pixel at 3, 3 is 0xC0C0C0, while
            // 8, 3 and 3, 8 are 0x606060.
            const uint32_t want = x >= 12 ? opaque : (y % 8 == 0 || x % 8 == 0) ? 0x606060u : 0xC0C0C0u;
            ASSERT_EQ(pixels[size_t(y * 24 + x)], want) << "at " << x << ", " << y;
        }

    // The threshold above the mask bytes leaves nothing transparent; without
    // transparency nothing is either.
    control.SetOptions(2, false, 5, false, true, true, 0xFF000000);
    // Both blues have the same 24-bit colour and differ only in the mask byte. With nothing
    // transparent the whole picture is therefore one colour, and a trace of grey would mean the
    // mask was still used.
    const std::vector<uint32_t> high = rendered_pixels(control.rendered());
    control.SetOptions(2, false, 5, false, false, true, 0x40000000);
    const std::vector<uint32_t> off = rendered_pixels(control.rendered());
    for (const std::vector<uint32_t>* v : {&high, &off})
        for (uint32_t p : *v)
            ASSERT_EQ(p & 0xF8F8F8, kOpaqueBlue & 0xF8F8F8);
    // Gives up the rendered image but not the control, which lives on to the end of the test.
    control.ReleaseImage();
    EXPECT_EQ(control.rendered(), nullptr);
}

TEST_F(GifOptionsScreen, TheSharedHistogramCountsEveryPixelOfEachPictureWhileGathering)
{
    DocumentRecord* document = picture(10, 30, 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(gif_count_colors(document), -1); // nothing gathered yet
    // Starts the gathering; from here on each counted picture is added to one histogram, until the
    // reset below.
    ASSERT_TRUE(gif_export_begin());
    EXPECT_TRUE(gif_gathering_shared_palette);
    EXPECT_EQ(gif_count_colors(document), 0);
    // The same picture once more: its 300 pixels are added to the first 300, so the total of 600
    // shows that a second picture does not start the histogram afresh.
    EXPECT_EQ(gif_count_colors(document), 0);
    EXPECT_EQ(quantizer_histogram().bits, kGifHistogramBits);
    EXPECT_EQ(quantizer_histogram().total, 2u * 10u * 30u);
    // Ends the gathering and frees the cells, so the next count is refused with -1 just as before
    // the start.
    gif_export_reset();
    EXPECT_FALSE(gif_gathering_shared_palette);
    EXPECT_EQ(quantizer_histogram().cells, nullptr);
    EXPECT_EQ(gif_count_colors(document), -1);
}

TEST_F(GifOptionsScreen, WithoutASelectionTransparencyIsDimmedAndOff)
{
    // Half the pixels carry a mask byte above the threshold, yet the document has no selection. It
    // is the document's flag that decides whether transparency is offered, not the pixels.
    DocumentRecord* document = picture(40, 40, 20);
    ASSERT_NE(document, nullptr);
    // Turned on in the record, so that the dialog has something to take back: it opens with the
    // box at 0 and stores false on OK.
    gif_export_options.transparency = true;
    uint8_t hilite = 0;
    int16_t value = -1;
    {
        // The controls exist only while the dialog runs, so their state is copied into locals here
        // and checked after it has closed. The click on the dimmed box must do nothing; if it
        // toggled the box, the flag would come back true.
        Script script({[&] {
                           hilite = control(kGifItemTransparency)->hilite;
                           value = control(kGifItemTransparency)->value;
                           click_dialog_item(kGifItemTransparency);
                       },
                       [] { ok(); }});
        ASSERT_TRUE(run_still(document));
    }
    EXPECT_EQ(hilite, kOktControlInactive);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(gif_export_options.transparency);

    // With a selection it is offered and a click turns it on.
    document->has_selection = 1;
    document->rect_selection = 1;
    // Cleared before the second run, so that a true afterwards can come only from the click.
    gif_export_options.transparency = false;
    {
        Script script({[&] {
                           hilite = control(kGifItemTransparency)->hilite;
                           click_dialog_item(kGifItemTransparency);
                       },
                       [] { ok(); }});
        ASSERT_TRUE(run_still(document));
    }
    EXPECT_EQ(hilite, kOktControlActive);
    EXPECT_TRUE(gif_export_options.transparency);
}

TEST_F(GifOptionsScreen, TheColourSetRadioStoresBitsNineAndTheFlag)
{
    DocumentRecord* document = picture(30, 30, 0);
    ASSERT_NE(document, nullptr);
    {
        Script script({[] { click_dialog_item(kGifItemColorSet); }, [] { ok(); }});
        ASSERT_TRUE(run_still(document));
    }
    // The code nine and the flag are stored together; the tests of the setter above expect the
    // same pair.
    EXPECT_EQ(gif_export_options.color_bits, 9);
    EXPECT_TRUE(gif_export_options.use_color_set);

    // A count radio turns the flag off again: item 6 is 16 colours.
    int16_t set_value = -1;
    {
        // Read before the click, so it shows which radio button the dialog chose from the stored
        // record when it opened.
        Script script({[&] {
                           set_value = control(kGifItemColorSet)->value;
                           click_dialog_item(6);
                       },
                       [] { ok(); }});
        ASSERT_TRUE(run_still(document));
    }
    EXPECT_EQ(set_value, 1); // the stored flag selects item 11
    // 16 colours are 2 to the 4th, so the radio button's count is stored as its number of bits.
    EXPECT_EQ(gif_export_options.color_bits, 4);
    EXPECT_FALSE(gif_export_options.use_color_set);
}

TEST_F(GifOptionsScreen, CancelKeepsTheRecordAndTheCheckBoxesToggle)
{
    DocumentRecord* document = picture(30, 30, 0);
    ASSERT_NE(document, nullptr);
    const GifExportOptions before = gif_export_options;
    {
        // Three settings are changed before Escape. The dialog has to keep such changes to itself
        // until OK, or the record would differ from the copy taken above.
        Script script({[] { click_dialog_item(kGifItemLastCount); },
                       [] { click_dialog_item(kGifItemDither); },
                       [] { click_dialog_item(kGifItemInterlace); }, [] { cancel(); }});
        EXPECT_FALSE(run_still(document));
    }
    EXPECT_EQ(gif_export_options, before);
    {
        // The same clicks again, with the CERN box added. The cancelled run left the record at its
        // defaults, so one click on each box turns it on.
        Script script({[] { click_dialog_item(kGifItemLastCount); },
                       [] { click_dialog_item(kGifItemDither); },
                       [] { click_dialog_item(kGifItemInterlace); }, [] { click_dialog_item(kGifItemCern); },
                       [] { ok(); }});
        EXPECT_TRUE(run_still(document));
    }
    // The last of the count buttons stands for 256 colours, which is 8 bits.
    EXPECT_EQ(gif_export_options.color_bits, 8);
    EXPECT_TRUE(gif_export_options.dither);
    EXPECT_TRUE(gif_export_options.interlace);
    EXPECT_TRUE(gif_export_options.write_cern_map);
    EXPECT_FALSE(gif_export_options.write_ncsa_map || gif_export_options.write_client_map);
    // The preview is released when the dialog closes.
    EXPECT_EQ(gif_preview_control().rendered(), nullptr);
}

TEST_F(GifOptionsScreen, ALargePictureHasNoPreviewAndTheAnimatedDialogAlwaysHasOne)
{
    // 2500 rows of 3000 columns is exactly the first size without a preview.
    DocumentRecord* large = picture(2500, 3000, 0); // 7,500,000 pixels
    ASSERT_NE(large, nullptr);
    // Each flag starts with the opposite of the expected value, so the test fails if the step that
    // sets it does not run.
    bool preview_hidden = false, note_hidden = true, rendered = true;
    {
        Script script({[&] {
                           preview_hidden = hidden(kGifItemPreview);
                           // Item 39 takes the preview's place: it is shown when there is no
                           // preview and hidden when there is one.
                           note_hidden = hidden(39);
                           rendered = gif_preview_control().rendered() != nullptr;
                       },
                       [] { cancel(); }});
        EXPECT_FALSE(run_still(large));
    }
    EXPECT_TRUE(preview_hidden);
    EXPECT_FALSE(note_hidden);
    EXPECT_FALSE(rendered);

    DocumentRecord* small = picture(30, 40, 0);
    ASSERT_NE(small, nullptr);
    bool animation_hidden = true;
    {
        // The flags still hold the large picture's results, the opposite of what is expected now,
        // so this step too has to run for the test to pass.
        Script script({[&] {
                           preview_hidden = hidden(kGifItemPreview);
                           note_hidden = hidden(39);
                           animation_hidden = hidden(kGifItemDelay);
                           rendered = gif_preview_control().rendered() != nullptr;
                       },
                       [] { cancel(); }});
        EXPECT_FALSE(run_animated(small));
    }
    EXPECT_FALSE(preview_hidden);
    EXPECT_TRUE(note_hidden);
    EXPECT_FALSE(animation_hidden);
    EXPECT_TRUE(rendered);
}

TEST_F(GifOptionsScreen, TheSliderAtItsLeftEndGivesTheLowestThreshold)
{
    DocumentRecord* document = picture(30, 30, 0);
    ASSERT_NE(document, nullptr);
    // Without a selection the transparency box would be dimmed, and the click below would not turn
    // it on.
    document->has_selection = 1;
    document->rect_selection = 1;
    // Worked out anew at each step, because the dialog is there only while the script runs. Item
    // boxes are relative to the dialog's content, and the mouse needs screen positions, so the
    // content's corner is added.
    auto middle = [] {
        OktDialogRecord* dialog = front_dialog();
        OktRect box{};
        OktGetDialogItem(dialog, kGifItemThreshold, nullptr, nullptr, &box);
        return OktPoint{int16_t(dialog->contentRect.top + (box.top + box.bottom) / 2),
                        int16_t(dialog->contentRect.left + (box.left + box.right) / 2)};
    };
    {
        Script script({[] { click_dialog_item(kGifItemTransparency); },
                       // A press in the middle of the track, a drag far past
                       // its left end, and the release there.
                       [&] { OktHeadlessPostMouse(middle().h, middle().v, 1, true); },
                       [&] { OktHeadlessPostMove(int16_t(middle().h - 400), middle().v); },
                       [&] { OktHeadlessPostMouse(int16_t(middle().h - 400), middle().v, 1, false); },
                       [] { ok(); }});
        ASSERT_TRUE(run_still(document));
    }
    EXPECT_TRUE(gif_export_options.transparency);
    // A drag 400 pixels past the end holds the slider at 0. That would be byte 0, which the
    // threshold rule raises to 1.
    EXPECT_EQ(gif_export_options.mask_threshold, 0x01000000u);
}

TEST_F(GifOptionsScreen, TheAnimatedDialogReadsDelayDisposalAndLoopAndRefusesABadNumber)
{
    DocumentRecord* document = picture(20, 20, 0);
    ASSERT_NE(document, nullptr);
    auto set_text = [](int16_t item, const char* text) {
        // A counted string: its length in byte 0, then the characters, with no zero at the end.
        // One byte holds the length, so the text may have at most 255 characters.
        uint8_t counted[256];
        counted[0] = uint8_t(std::strlen(text));
        std::memcpy(counted + 1, text, counted[0]);
        OktSetDialogItemText(dialog_item_handle(front_dialog(), item), counted);
    };
    bool still_open = false;
    {
        // OK with a word in the number field must not close the dialog, and the steps after it
        // depend on that, since they correct the text in the same dialog.
        Script script({[&] { set_text(kGifItemDelay, "soon"); }, [] { ok(); },
                       [&] {
                           // The front window is tested first, because looking up an item needs a
                           // dialog.
                           still_open = OktFrontWindow() != nullptr && !hidden(kGifItemDelay);
                           set_text(kGifItemDelay, "25");
                       },
                       [] { click_dialog_item(27); }, [] { click_dialog_item(kGifItemLoop); },
                       [&] { set_text(kGifItemLoopCount, "3"); }, [] { ok(); }});
        ASSERT_TRUE(run_animated(document));
    }
    EXPECT_TRUE(still_open);
    EXPECT_EQ(gif_export_options.frame_delay, 25);
    // Item 27, clicked above, is the radio button for disposal 2.
    EXPECT_EQ(gif_export_options.disposal, 2);
    EXPECT_TRUE(gif_export_options.loop);
    EXPECT_EQ(gif_export_options.loop_count, 3);

    // Looping off: the count becomes 0 whatever the field says.
    {
        // The first run stored loop as true, so a single click turns it off. The count field is
        // left alone, and the 3 stored before must still give way to 0.
        Script script({[] { click_dialog_item(kGifItemLoop); }, [] { ok(); }});
        ASSERT_TRUE(run_animated(document));
    }
    EXPECT_FALSE(gif_export_options.loop);
    EXPECT_EQ(gif_export_options.loop_count, 0);
    EXPECT_EQ(gif_export_options.frame_delay, 25);
}

TEST_F(GifOptionsScreen, ThePreviewWindowShowsTheSmallPictureInTheMiddleInItsGifColours)
{
    // 40 rows of 48 columns, the left 24 masked; small enough to be shown at full size with space
    // around it.
    DocumentRecord* document = picture(40, 48, 24);
    ASSERT_NE(document, nullptr);
    std::vector<uint32_t> seen;
    OktRect area{};
    OktRect content{};
    {
        // The screen is copied while the window is open. The boxes are kept as well, because they
        // are needed to find the picture in the copy after the dialog is gone.
        Script script({[&] {
                           OktDialogRecord* dialog = front_dialog();
                           content = dialog->contentRect;
                           OktGetDialogItem(dialog, kGifPreviewWindowImage, nullptr, nullptr, &area);
                           seen = window_test::screen_copy();
                       },
                       [] { ok(); }});
        ASSERT_TRUE(show_gif_preview_window(document, 2, false, 5, false, true, true, 0x40000000));
    }
    // Stops the test here if the step did not run, since the lookups below index into this copy.
    ASSERT_FALSE(seen.empty());
    // The picture whole in the middle of the image area.
    const int32_t left = content.left + area.left + (area.right - area.left - 48) / 2;
    const int32_t top = content.top + area.top + (area.bottom - area.top - 40) / 2;
    const int32_t screen_w = kScreen.h;
    // Turns a position in the picture into one in the screen copy, which is stored row by row at
    // the screen's width of 800, and drops the top byte.
    auto at = [&](int32_t x, int32_t y) { return seen[size_t((top + y) * screen_w + left + x)] & 0xFFFFFF; };
    // One point from each case: off the grid, on grid column 8, on grid row 16, in the opaque
    // half, and the very last pixel. The last one would be missed if the picture were scaled or
    // cut.
    EXPECT_EQ(at(1, 1), 0xC0C0C0u);
    EXPECT_EQ(at(8, 3), 0x606060u);
    EXPECT_EQ(at(3, 16), 0x606060u);
    EXPECT_EQ(at(30, 5) & 0xF8F8F8, kOpaqueBlue & 0xF8F8F8);
    EXPECT_EQ(at(47, 39) & 0xF8F8F8, kOpaqueBlue & 0xF8F8F8);
}

TEST_F(GifOptionsScreen, AColourSetUnderTwoColoursTakesMedianCutOfThePicture)
{
    // No colour set is open: the preview still shows the picture's colours.
    DocumentRecord* document = picture(16, 16, 0);
    ASSERT_NE(document, nullptr);
    CGIFPreviewCtrl control;
    control.SetDocument(document);
    // Asks for the colour set when there is none to take colours from. An empty palette would show
    // black; the picture's blue proves that its own colours were counted instead.
    control.SetOptions(kGifColorSetBits, true, 5, false, false, true, 0x40000000);
    ASSERT_NE(control.rendered(), nullptr);
    for (uint32_t p : rendered_pixels(control.rendered()))
        ASSERT_EQ(p & 0xF8F8F8, kOpaqueBlue & 0xF8F8F8);
}

TEST_F(GifOptionsScreen, ThePackSuiteHandsOverThePictureAndMakesPreviewControlsOfItsOwn)
{
    DocumentRecord* document = picture(20, 20, 0);
    ASSERT_NE(document, nullptr);
    // The plug-in's copy: one reference more, which each call gives back.
    const std::vector<uint8_t> bad = pack_record(12, 0, 0, 0, 0, 0);
    // Two references stand for the test's own and the one handed over. The call must give back
    // exactly one, also when it refuses the record, so 1 has to remain in both cases.
    document->ref_count = 2;
    // Code 12 lies outside one to nine, so the call returns without a window and needs no Script.
    EXPECT_EQ(pack_show_gif_preview(document, bad.data(), 12), kPackResultParameter);
    ASSERT_EQ(document->ref_count, 1);
    const std::vector<uint8_t> good = pack_record(2, 0, 1, 1, 0, 0);
    document->ref_count = 2;
    {
        Script script({[] {}, [] { ok(); }});
        EXPECT_EQ(pack_show_gif_preview(document, good.data(), 12), kPackResultOk);
    }
    ASSERT_EQ(document->ref_count, 1);

    CGIFPreviewCtrl sentinel;
    // Points at a real control at first, so that the failing call can be seen to set it to null.
    CGIFPreviewCtrl* control = &sentinel;
    EXPECT_EQ(pack_new_gif_preview(document, nullptr, 3, &control), kPackResultParameter);
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(pack_new_gif_preview(document, nullptr, 3, nullptr), kPackResultParameter);
    // The dialog is only created, not run: the control needs an owner and an item to draw in.
    OktDialogRecord* dialog = OktGetNewDialog(kGifOptionsDialog, nullptr, kOktDialogInFront);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(pack_new_gif_preview(document, dialog, kGifItemPreview, &control), kPackResultOk);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Dialog(), dialog);
    EXPECT_EQ(control->Item(), kGifItemPreview);
    EXPECT_EQ(control->Document(), document);
    // A control of its own, not the one the export dialogs share, so a plug-in's preview cannot
    // disturb theirs.
    EXPECT_NE(control, &gif_preview_control());
    control->SetOptions(3, false, 5, false, false, true, 0x40000000);
    EXPECT_NE(control->rendered(), nullptr);
    // The caller owns the new control and deletes it. This comes before the dialog is disposed of,
    // since the control refers to it.
    delete control;
    OktDisposeDialog(dialog);
}

} // namespace
} // namespace gif_options_test
