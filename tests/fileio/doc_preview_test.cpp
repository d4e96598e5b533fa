// Document previews: their size, the reduction factor, the reduced
// composite and its centring, the stored picture, and the header probe.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/doc_preview.h"
#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace doc_preview_test {
namespace {

// A document's size and the preview size it must give, height before width in both pairs.
struct SizeCase {
    const char* name;
    int16_t height, width;
    int16_t preview_height, preview_width;
};

class PreviewSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PreviewSize, TheLongerSideIs120)
{
    // The result is a point: v carries the height and h the width.
    const OktPoint size = preview_size(GetParam().height, GetParam().width);
    EXPECT_EQ(size.v, GetParam().preview_height);
    EXPECT_EQ(size.h, GetParam().preview_width);
}

// The shorter side is the longer side's scale applied and cut to a whole number: 999 x 120 / 1000
// is 119.88, which gives 119. Documents smaller than the preview are enlarged, so 20 x 50 becomes
// 48 x 120.
INSTANTIATE_TEST_SUITE_P(Documents, PreviewSize,
                         testing::Values(SizeCase{"Wide", 100, 300, 40, 120},
                                         SizeCase{"Tall", 300, 100, 120, 40},
                                         SizeCase{"Square", 77, 77, 120, 120},
                                         SizeCase{"TruncatedNotRounded", 999, 1000, 119, 120},
                                         SizeCase{"SmallIsScaledToo", 20, 50, 48, 120}),
                         [](const testing::TestParamInfo<SizeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The scale is 16.16 fixed point, 0x10000 being one; the factor is the whole number of canvas
// pixels that one preview pixel steps over.
struct FactorCase {
    const char* name;
    int32_t scale;
    int16_t factor;
};

class ReductionFactor : public testing::TestWithParam<FactorCase> {};

TEST_P(ReductionFactor, IsNeverLargerThanTheScaleAsksFor)
{
    EXPECT_EQ(reduction_factor(GetParam().scale), GetParam().factor);
}

// A factor that does not divide evenly goes up, so that the reduced picture still fits: 300 to 120
// is a step of 2.5 and gives 3, and 0x7FFF, a hair under a half, gives 3 where 0x8000 gives 2. The
// next whole number is not always the answer: 1000 to 120 is a step of 8.33 and gives 10. Scales
// above one, and those too far below one in 240, give 1.
INSTANTIATE_TEST_SUITE_P(
    Scales, ReductionFactor,
    testing::Values(FactorCase{"AboveOne", 0x18000, 1}, FactorCase{"One", 0x10000, 1},
                    FactorCase{"ThousandTo120", int32_t((120LL << 16) / 1000), 10},
                    FactorCase{"ThreeHundredTo120", int32_t((120LL << 16) / 300), 3},
                    FactorCase{"JustUnderAHalf", 0x7FFF, 3}, FactorCase{"AHalf", 0x8000, 2},
                    FactorCase{"OneIn240", 0x10000 / 240, 240}, FactorCase{"BelowOneIn240", 100, 1}),
    [](const testing::TestParamInfo<FactorCase>& param_info) { return std::string(param_info.param.name); });

uint32_t canvas_word(int32_t x, int32_t y)
{
    // Makes each canvas pixel tell its own position, so a wrong sample shows where it came from.
    // An x above 255 runs on into the next byte: (297, 96) is 0xAB012960. The top byte 0xAB is
    // there to be dropped, which is why the expected values are masked with 0x00FFFFFF.
    return 0xAB000000u | uint32_t(x) << 8 | uint32_t(y);
}

// Gives each test a canvas 300 wide and 100 high with position-coded pixels, plus helpers for a
// preview resource file and for a pixel map to draw in.
class ReducedComposite : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the document made below belongs to it.
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_compositor_buffers());
        make_document(100, 300, canvas_word);
    }

    // An empty preview file in `folder`, open and current (0 when it cannot
    // be), and the document named "pic.rif".
    int16_t open_preview_file(const TempFolder& folder, const OktResFileModel& holding = {})
    {
        // Serializes the model into a resource file on disk and opens that. Any failure gives 0,
        // which the callers catch by asserting that the file number is above 0.
        std::vector<uint8_t> empty;
        const std::string path = folder.path() + "/previews";
        if (OktSerializeResFile(holding, empty) != OktResFileStatus::Ok ||
            !write_file_bytes(path, empty.data(), empty.size()))
            return 0;
        // A Pascal string: the length byte 7 and seven characters make the 8 bytes copied, without
        // the closing zero.
        std::memcpy(document_->file_name, "\x07pic.rif", 8);
        return OktOpenResFile(path.c_str(), kOktResReadWrite);
    }

    // A white 32-bit pixel map of the preview size.
    struct Target {
        // The map points into this vector, so a copied Target would still draw into the pixels of
        // the one it was copied from.
        std::vector<uint32_t> pixels;
        OktPixMap map;
        Target(int16_t height, int16_t width) : pixels(size_t(height) * size_t(width), 0x00FFFFFFu)
        {
            map.baseAddr = pixels.data();
            // Four bytes a pixel, so a width of 120 gives 480 bytes a row, combined with the flag
            // that marks a pixel map.
            map.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
            map.bounds = OktRect{0, 0, height, width};
        }
        uint32_t at(int32_t row, int32_t column) const
        {
            // The right edge serves as the row length, which holds because the bounds start at 0.
            return pixels[size_t(row) * size_t(map.bounds.right) + size_t(column)];
        }
    };
};

TEST_F(ReducedComposite, AWideDocumentIsReducedByThreeAndCentred)
{
    Target target(40, 120);
    ASSERT_TRUE(
        render_reduced_composite(document_, target.map.bounds, &target.map, int32_t((120LL << 16) / 300)));
    // 300 x 100 by 3 is 100 x 33, centred at (10, 3) in 120 x 40.
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 120; ++column) {
            // The margins are (120 - 100) / 2 = 10 columns and (40 - 33) / 2 = 3 rows, the odd row
            // left over falling at the bottom. Outside them the target keeps its white.
            const bool inside = row >= 3 && row < 36 && column >= 10 && column < 110;
            const uint32_t expected =
                inside ? canvas_word((column - 10) * 3, (row - 3) * 3) & 0x00FFFFFFu : 0x00FFFFFFu;
            ASSERT_EQ(target.at(row, column), expected) << row << ", " << column;
        }
}

TEST_F(ReducedComposite, FloatersAreCompositedOverTheCanvas)
{
    // The floater covers canvas columns 30 to 59 over the full height. Reduced by three these are
    // columns 10 to 19, so the checks below look at both of them and at their neighbours 9 and 20,
    // where the canvas must show.
    add_flat_layer(&document_->floaters, 30, 0, 100, 30, layer_stack_test::kOpaque | 0x123456);
    Target target(40, 120);
    ASSERT_TRUE(
        render_reduced_composite(document_, target.map.bounds, &target.map, int32_t((120LL << 16) / 300)));
    EXPECT_EQ(target.at(3, 10 + 9), canvas_word(27, 0) & 0x00FFFFFFu);
    EXPECT_EQ(target.at(3, 10 + 10), 0x123456u);
    EXPECT_EQ(target.at(35, 10 + 19), 0x123456u);
    EXPECT_EQ(target.at(3, 10 + 20), canvas_word(60, 0) & 0x00FFFFFFu);
}

TEST_F(ReducedComposite, AnOffsetRectangleIsNotCentredAndIsClipped)
{
    Target target(20, 60);
    // Top, left, bottom, right: a space 53 wide and 15 high. By five the canvas is 60 x 20, too
    // large for it, so the picture starts at the rectangle's own corner and is cut at the right
    // and bottom.
    const OktRect rect{5, 7, 20, 60};
    ASSERT_TRUE(render_reduced_composite(document_, rect, &target.map, 0x10000 / 5));
    EXPECT_EQ(target.at(4, 7), 0x00FFFFFFu);
    EXPECT_EQ(target.at(5, 6), 0x00FFFFFFu);
    EXPECT_EQ(target.at(5, 7), canvas_word(0, 0) & 0x00FFFFFFu);
    // The last pixel inside: column 59 - 7 = 52 and row 19 - 5 = 14, each times the factor 5.
    EXPECT_EQ(target.at(19, 59), canvas_word(52 * 5, 14 * 5) & 0x00FFFFFFu);
}

// The stored picture: a 'PICT' named by the case-folded file name, a
// version 2 picture of one unpacked 32-bit bits record.
TEST_F(ReducedComposite, ThePreviewPictureIsStoredUnderTheFoldedName)
{
    TempFolder folder;
    // Opening the preview file makes it the current one, so the file that was current is kept here
    // and put back at the end.
    const int16_t saved = OktCurResFile();
    const int16_t file = open_preview_file(folder);
    ASSERT_GT(file, 0);
    make_preview_picture(document_);
    make_preview_picture(document_); // replaces the first
    const OktResType pict = OktFourCC("PICT");
    EXPECT_EQ(OktCount1Resources(pict), 1);
    OktHandle stored = OktGet1NamedResource(pict, reinterpret_cast<const uint8_t*>("\x07PIC.RIF"));
    ASSERT_NE(stored, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*stored);
    const int32_t size = OktGetHandleSize(stored);
    // Header 14, opcode 2, record 50 + 16 + 2 (base, rowBytes, bounds,
    // fields, src, dst, mode), 40 x 120 words, end opcode 2.
    ASSERT_EQ(size, 14 + 2 + 4 + 2 + 8 + 36 + 8 + 8 + 2 + 40 * 120 * 4 + 2);
    // The size comes first, in 16 bits: 19286 is 0x4B56. Then follow the frame (0, 0, 40, 120),
    // the version opcode 0x0011 with 0x02FF, and the opcode 0x009A of the bits record.
    const uint8_t head[] = {
        uint8_t(size >> 8), uint8_t(size), 0, 0, 0, 0, 0, 40, 0, 120, 0x00, 0x11, 0x02, 0xFF, 0x00, 0x9A};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    // The record's rowBytes lie at 14 + 2 + 4 = 20, after the header, the opcode and the base
    // address.
    EXPECT_EQ(bytes[20], 0x81); // rowBytes 0x8000 | 480
    EXPECT_EQ(bytes[21], 0xE0);
    const uint8_t* pixels = bytes + 14 + 2 + 4 + 2 + 8 + 36 + 8 + 8 + 2;
    const uint32_t expected = canvas_word(0, 0) & 0x00FFFFFFu;
    // Row 3, column 10 is where the centred canvas begins, so its pixel (0, 0) is expected there.
    // Each pixel is four bytes with the high one first, and the unused top byte at `at` is not
    // compared.
    const size_t at = (size_t(3) * 120 + 10) * 4;
    EXPECT_EQ(uint32_t(pixels[at + 1]) << 16 | uint32_t(pixels[at + 2]) << 8 | pixels[at + 3], expected);
    // The end opcode 0x00FF closes the picture.
    EXPECT_EQ(bytes[size - 2], 0x00);
    EXPECT_EQ(bytes[size - 1], 0xFF);
    OktReleaseResource(stored);
    OktCloseResFile(file);
    OktUseResFile(saved);
}

// A preview the file protects is neither freed nor doubled: it stays as it was.
TEST_F(ReducedComposite, AProtectedPreviewStaysAsItWas)
{
    TempFolder folder;
    const int16_t saved = OktCurResFile();
    OktResFileModel holding;
    OktResItem kept;
    kept.type = OktFourCC("PICT");
    kept.id = 128;
    kept.named = true;
    // Stored in the folded form, since that is the name under which "pic.rif" is looked up;
    // otherwise the protected item would not stand in the new preview's way.
    kept.name = "PIC.RIF";
    kept.attributes = kOktResProtected;
    // Four bytes that no real preview could have, so a replacement would show in the size as well
    // as the contents.
    kept.data = {1, 2, 3, 4};
    holding.items.push_back(kept);
    const int16_t file = open_preview_file(folder, holding);
    ASSERT_GT(file, 0);
    make_preview_picture(document_);
    EXPECT_EQ(OktCount1Resources(kept.type), 1);
    OktHandle stored = OktGet1NamedResource(kept.type, reinterpret_cast<const uint8_t*>("\x07PIC.RIF"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(OktGetHandleSize(stored), 4);
    EXPECT_EQ(std::memcmp(*stored, kept.data.data(), 4), 0);
    OktCloseResFile(file);
    OktUseResFile(saved);
}

// The stored picture is found by the document's name in any case and drawn
// in the Open dialog's box: 120 x 40 inside the border, centred vertically.
TEST_F(ReducedComposite, TheStoredPictureIsDrawnInTheBoxWhateverTheNamesCase)
{
    TempFolder folder;
    const int16_t saved = OktCurResFile();
    const int16_t file = open_preview_file(folder);
    ASSERT_GT(file, 0);
    make_preview_picture(document_);

    Target target(140, 140);
    OktPort port;
    ASSERT_TRUE(OktOpenPort(&port));
    // The port is turned to the test's own pixels. Its rectangle and visible region are set to the
    // same bounds, so that drawing anywhere in the 140 x 140 target is let through.
    port.portPixMap = &target.map;
    port.portRect = target.map.bounds;
    OktRectRgn(port.visRgn, &target.map.bounds);
    const OktRect box{10, 10, 10 + kPreviewBoxSide, 10 + kPreviewBoxSide};
    EXPECT_FALSE(draw_named_preview_picture(reinterpret_cast<const uint8_t*>("\x08none.rif"), box));
    EXPECT_EQ(target.at(70, 70), 0x00FFFFFFu) << "nothing is drawn without a picture";
    EXPECT_TRUE(draw_named_preview_picture(reinterpret_cast<const uint8_t*>("\x07Pic.Rif"), box));
    // The 120 x 40 picture at (11, 11 + 40); in it the reduced canvas starts at (10, 3).
    EXPECT_EQ(target.at(51 + 3, 11 + 10), canvas_word(0, 0) & 0x00FFFFFFu);
    // The last reduced pixel, row 32 and column 99 of the canvas picture, comes from canvas pixel
    // (99 x 3, 32 x 3).
    EXPECT_EQ(target.at(51 + 35, 11 + 109), canvas_word(297, 96) & 0x00FFFFFFu);
    OktClosePort(&port);
    // The port and its pixels are locals, so no current port may be left pointing at them.
    OktSetPort(nullptr);
    OktCloseResFile(file);
    OktUseResFile(saved);
}

// Where the box of 122 pixels at (10, 20) puts a picture by its frame: inside
// the 1-pixel border, the longer side 120, the shorter in proportion
// (truncated) and centred.
struct PlaceCase {
    const char* name;
    int16_t top, left, bottom, right; // the picture's frame
    bool placed;
    OktRect place;
};

class PreviewPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(PreviewPlace, FitsTheFrameInsideTheBorder)
{
    const PlaceCase& c = GetParam();
    // The smallest picture that can be placed: a size word, then the frame as four 16-bit words,
    // high byte first. Negative edges keep their two's complement bytes, so -20 is stored as 0xFF,
    // 0xEC.
    const uint8_t picture[10] = {0,
                                 10,
                                 uint8_t(c.top >> 8),
                                 uint8_t(c.top),
                                 uint8_t(c.left >> 8),
                                 uint8_t(c.left),
                                 uint8_t(c.bottom >> 8),
                                 uint8_t(c.bottom),
                                 uint8_t(c.right >> 8),
                                 uint8_t(c.right)};
    // A rectangle that no case expects, to show that a refused frame leaves the caller's value
    // alone.
    const OktRect untouched{-1, -2, -3, -4};
    OktRect place = untouched;
    EXPECT_EQ(preview_picture_place(picture, sizeof picture, OktRect{10, 20, 132, 142}, &place), c.placed);
    EXPECT_EQ(place, c.placed ? c.place : untouched);
}

// Only the frame's size counts, not its origin: -20 to 20 by -30 to 30 is 40 x 60, which becomes
// 80 x 120 and starts at 11 + (120 - 80) / 2 = 31. The widest frame is 65535 across, more than 16
// signed bits hold; its height is truncated to 0, and the empty rectangle, centred at 11 + 60 =
// 71, still counts as placed. Frames without height, or upside down, are refused.
INSTANTIATE_TEST_SUITE_P(
    Frames, PreviewPlace,
    testing::Values(PlaceCase{"Wide", 0, 0, 40, 120, true, {51, 21, 91, 141}},
                    PlaceCase{"Tall", 0, 0, 300, 100, true, {11, 61, 131, 101}},
                    PlaceCase{"SquareAnywhere", 5, 5, 82, 82, true, {11, 21, 131, 141}},
                    PlaceCase{"TruncatedNotRounded", 0, 0, 999, 1000, true, {11, 21, 130, 141}},
                    PlaceCase{"NegativeOrigin", -20, -30, 20, 30, true, {31, 21, 111, 141}},
                    PlaceCase{"WidestFrame", 0, -32768, 1, 32767, true, {71, 21, 71, 141}},
                    PlaceCase{"NoHeight", 0, 0, 0, 50, false, {}},
                    PlaceCase{"Inverted", 10, 0, 5, 50, false, {}}),
    [](const testing::TestParamInfo<PlaceCase>& param_info) { return std::string(param_info.param.name); });

TEST(PreviewPlace, BytesShortOfTheFrameAreRefused)
{
    const uint8_t picture[10] = {0, 10, 0, 0, 0, 0, 0, 40, 0, 120};
    OktRect place{};
    // Nine bytes lack the low byte of the right edge; ten hold just the size word and the frame,
    // and are enough.
    EXPECT_FALSE(preview_picture_place(picture, 9, OktRect{0, 0, 122, 122}, &place));
    EXPECT_TRUE(preview_picture_place(picture, 10, OktRect{0, 0, 122, 122}, &place));
}

TEST(NativeFileProbe, ReadsTheSizeFromTheHeader)
{
    TempFolder folder;
    // Height in bytes 4 and 5, width in bytes 6 and 7, high byte first: 0x0BB8 is 3000 and 0x0FA0
    // is 4000.
    uint8_t header[64] = {};
    header[4] = 0x0B;
    header[5] = 0xB8; // 3000
    header[6] = 0x0F;
    header[7] = 0xA0; // 4000
    ASSERT_TRUE(write_file_bytes(folder.path() + "/a.rif", header, sizeof header));
    // Ten bytes include both sizes and are still refused: the probe wants more of the header than
    // the part it reports.
    ASSERT_TRUE(write_file_bytes(folder.path() + "/short.rif", header, 10));
    for (const char* name : {"a.rif", "short.rif"}) {
        OktFileReply reply;
        ASSERT_EQ(OktPathToFileReply((folder.path() + "/" + name).c_str(), &reply), kOktNoErr);
        int16_t file = 0;
        ASSERT_EQ(OktHOpen(reply.vRefNum, 0, reply.fName, kOktPermRead, &file), kOktNoErr);
        int16_t height = 0, width = 0;
        // The answer is kept rather than tested on the spot, so the file is closed before either
        // outcome is checked.
        const bool probed = native_file_probe(file, &height, &width);
        (void)OktFSClose(file);
        if (std::string(name) == "a.rif") {
            EXPECT_TRUE(probed);
            EXPECT_EQ(height, 3000);
            EXPECT_EQ(width, 4000);
        } else {
            EXPECT_FALSE(probed);
        }
    }
}

} // namespace
} // namespace doc_preview_test
