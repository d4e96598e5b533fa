/*
 * Checks the pixel-map layer by copying between small maps held in test memory and comparing the
 * result pixel by pixel with values worked out beside the calls. Source pixels carry their own row
 * and column, and destinations are usually filled with a marker colour first, so a pixel that was
 * moved wrongly, written wrongly or skipped shows up as a wrong value. The fixture's port supplies
 * the colours and clip regions that a copy consults, so tests change that shared port before they
 * call OktCopyBits. Screen tests also share the framebuffer and its dirty area, and the record and
 * device tests share the memory budget and the current device, so they put these back before they
 * end.
 */
#include "platform/okt_pixmaps.h"

#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"
#include "tests/platform/own_port_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A pixel map over pixels the test owns. The buffer is exactly as large as
// the rows the record describes, so a write past them is caught by the
// address sanitizer.
struct Map {
    // The map's baseAddr points into this vector, so it must not be resized after construction.
    // Moving a Map keeps the pointer good, because the vector's storage moves along. Copying one
    // duplicates the pixels but leaves the copy's baseAddr on the original's buffer, so a copied
    // Map serves for reading through the accessors and not as an argument to a copy call.
    std::vector<uint8_t> bytes;
    OktPixMap map;

    // Coordinates follow the bounds, so a map made with top -5 and left 100 has its first pixel at
    // (-5, 100). A row_bytes of 0 or more replaces the computed stride and may describe rows
    // shorter than the bounds claim.
    Map(int depth, int16_t rows, int16_t cols, int16_t top = 0, int16_t left = 0, int16_t row_bytes = -1)
    {
        // Rounds up to whole bytes: 10 columns at 1 bit need (10 + 7) / 8 = 2 bytes, while 10
        // columns at 32 bits need 40.
        const int16_t stride = row_bytes >= 0 ? row_bytes : int16_t((cols * depth + 7) / 8);
        // At least one byte is allocated even for zero rows or a zero stride, so that baseAddr is
        // not null by accident.
        bytes.assign(size_t(std::max<int>(rows, 1)) * size_t(std::max<int>(stride, 1)), 0);
        map.baseAddr = bytes.data();
        // Deeper maps carry the flag in rowBytes and 1-bit maps do not, so the raw field is not a
        // usable stride. stride() masks the flag off.
        map.rowBytes = int16_t(stride | (depth == 1 ? 0 : kOktPixMapFlag));
        map.bounds = OktRect{top, left, int16_t(top + rows), int16_t(left + cols)};
        map.pixelSize = int16_t(depth);
        map.pixelType = depth == 32 ? kOktDirectPixels : kOktIndexedPixels;
    }
    int stride() const { return map.rowBytes & kOktRowBytesMask; }
    // Takes y in the map's own coordinates and checks nothing: the caller must stay inside the
    // bounds.
    uint8_t* row(int y) { return bytes.data() + size_t(y - map.bounds.top) * size_t(stride()); }

    uint32_t get32(int y, int x)
    {
        uint32_t v;
        // The bytes are copied out because the buffer is a plain byte array, not an array of
        // uint32_t. The value is in the machine's own byte order.
        std::memcpy(&v, row(y) + 4 * (x - map.bounds.left), 4);
        return v;
    }
    void set32(int y, int x, uint32_t v) { std::memcpy(row(y) + 4 * (x - map.bounds.left), &v, 4); }
    uint8_t& at8(int y, int x) { return row(y)[x - map.bounds.left]; }
    int bit(int y, int x)
    {
        const int c = x - map.bounds.left;
        // The leftmost pixel is the highest bit of its byte. Column 9 is byte 9 >> 3 = 1 and bit 7
        // - (9 & 7) = 6, the mask 0b01000000.
        return (row(y)[c >> 3] >> (7 - (c & 7))) & 1;
    }
    void set_bit(int y, int x, int v)
    {
        const int c = x - map.bounds.left;
        const uint8_t b = uint8_t(0x80 >> (c & 7));
        row(y)[c >> 3] = uint8_t(v ? row(y)[c >> 3] | b : row(y)[c >> 3] & ~b);
    }
    void fill32(uint32_t v)
    {
        for (int y = map.bounds.top; y < map.bounds.bottom; ++y)
            for (int x = map.bounds.left; x < map.bounds.right; ++x)
                set32(y, x, v);
    }
};

// A pixel whose value tells where it came from.
uint32_t tag(int y, int x)
{
    // Row 1, column 2 gives 0x00000102. The column must stay below 256 or it would run into the
    // row. The top byte is 0 for the small rows used here, which is also what a copy into a 32-bit
    // map is expected to leave there.
    return uint32_t(y) << 8 | uint32_t(x);
}

// A nonzero top_byte makes a copied pixel differ from its source pixel, since copies are expected
// to clear that byte.
Map tagged32(int16_t rows, int16_t cols, uint32_t top_byte = 0)
{
    Map m(32, rows, cols);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.set32(y, x, top_byte << 24 | tag(y, x));
    return m;
}

// Read as a tag this would be row 0xABCD, column 0xEF, which no map here reaches, so it cannot be
// mistaken for a copied pixel.
constexpr uint32_t kPixmapUntouched = 0x00ABCDEF;

// Lets a region be released at the end of its scope even when an ASSERT leaves the test early.
struct RgnDeleter {
    void operator()(OktRegion* r) const { OktDisposeRgn(r); }
};
using Rgn = std::unique_ptr<OktRegion, RgnDeleter>;

// The order is left, top, right, bottom, while OktRect's braces run top, left, bottom, right. The
// two are easily swapped when a region and a rectangle describe the same area.
Rgn rect_rgn(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    Rgn r(OktNewRgn());
    OktSetRectRgn(r.get(), left, top, right, bottom);
    return r;
}

// Takes 0xRRGGBB values, between 1 and 256 of them, because OktNewColorTable answers null for
// other counts and the result is written through at once. The caller disposes the handle; a Map
// does not do it.
OktColorTableHandle table_of(std::initializer_list<uint32_t> colours)
{
    OktColorTableHandle t = OktNewColorTable(int16_t(colours.size()));
    int i = 0;
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x10 becomes
    // 0x1010 and 0xFF becomes 0xFFFF, so full intensity stays full.
    for (uint32_t c : colours) {
        (*t)->ctTable[i++].rgb = OktRGBColor{uint16_t((c >> 16 & 0xFF) * 257),
                                             uint16_t((c >> 8 & 0xFF) * 257), uint16_t((c & 0xFF) * 257)};
    }
    return t;
}

class OktPixMaps : public OwnPortTest {};

// ---- scaling -------------------------------------------------------------

// Source column of each destination column, worked by hand from
// floor((d + 0.5) x src / dst) = floor((2d + 1) x src / (2 dst)).
struct ScaleCase {
    const char* name;
    int16_t src, dst;
    // Entry d is the source index for destination index d. The maps are square, so the same list
    // serves for rows and columns.
    std::vector<int> want;
};
const ScaleCase kScaleCases[] = {
    {"same_4", 4, 4, {0, 1, 2, 3}},
    {"up_3_to_7", 3, 7, {0, 0, 1, 1, 1, 2, 2}}, // 3/14 9/14 15/14 21/14 27/14 33/14 39/14
    {"up_2_to_5", 2, 5, {0, 0, 1, 1, 1}},       // 2/10 6/10 10/10 14/10 18/10
    {"double_3", 3, 6, {0, 0, 1, 1, 2, 2}},     // 3/12 9/12 15/12 ...
    {"down_7_to_3", 7, 3, {1, 3, 5}},           // 7/6 21/6 35/6
    {"down_4_to_3", 4, 3, {0, 2, 3}},           // 4/6 12/6 20/6
    {"down_5_to_2", 5, 2, {1, 3}},              // 5/4 15/4
    {"down_6_to_1", 6, 1, {3}},                 // 6/2
};
// Found by GoogleTest through the argument's namespace, so a failing case is reported by name and
// not as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class OktCopyBitsScale : public OktPixMaps, public testing::WithParamInterface<ScaleCase> {};

TEST_P(OktCopyBitsScale, ColumnsAndRowsTakeTheNearestSourcePixel)
{
    const ScaleCase& c = GetParam();
    // The source's top byte is 0xFF while the expected tags have 0 there, so each scaling case
    // also checks that the byte is dropped.
    Map src = tagged32(c.src, c.src, 0xFF);
    Map dst(32, c.dst, c.dst);
    const OktRect src_rect{0, 0, c.src, c.src};
    const OktRect dst_rect{0, 0, c.dst, c.dst};
    OktCopyBits(&src.map, &dst.map, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    for (int y = 0; y < c.dst; ++y)
        for (int x = 0; x < c.dst; ++x)
            ASSERT_EQ(dst.get32(y, x), tag(c.want[size_t(y)], c.want[size_t(x)])) << y << "," << x;
}

INSTANTIATE_TEST_SUITE_P(Cases, OktCopyBitsScale, testing::ValuesIn(kScaleCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The expected values come from offsets within the two rectangles, so an implementation that
// scaled from 0 or from the map's bounds would fail.
TEST_F(OktPixMaps, ScalingCountsFromTheRectanglesNotTheMaps)
{
    // Rectangles away from the maps' origins, in maps whose bounds do not start at 0.
    Map src(32, 10, 10, -5, 100);
    for (int y = -5; y < 5; ++y)
        for (int x = 100; x < 110; ++x)
            src.set32(y, x, tag(y + 5, x - 100));
    Map dst(32, 8, 8, 20, 20);
    dst.fill32(kPixmapUntouched);
    const OktRect src_rect{-3, 102, 0, 105}; // rows 2..4, columns 2..4 of the tags
    const OktRect dst_rect{22, 21, 28, 27};  // 6 x 6: every pixel twice
    OktCopyBits(&src.map, &dst.map, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    for (int y = 20; y < 28; ++y) {
        for (int x = 20; x < 28; ++x) {
            // No lower limit on y is needed, since the rectangle's bottom, 28, is also where the
            // map and the loop end.
            const bool inside = y >= 22 && x >= 21 && x < 27;
            // The halving follows from 3 source pixels over 6. At (24, 24) the source offsets are
            // (24 - 22) / 2 = 1 and (24 - 21) / 2 = 1, so tag(3, 3) is expected.
            const uint32_t want = inside ? tag(2 + (y - 22) / 2, 2 + (x - 21) / 2) : kPixmapUntouched;
            EXPECT_EQ(dst.get32(y, x), want) << y << "," << x;
        }
    }
}

// Both sides begin with a nonzero top byte, 0xC3 and 0x7F, and the result must have neither. Using
// the dither mode also shows that between 32-bit maps it gives an exact copy.
TEST_F(OktPixMaps, CopiedPixelsLoseTheSourcesTopByte)
{
    Map src = tagged32(3, 5, 0xC3);
    Map dst(32, 3, 5);
    dst.fill32(0x7F000000);
    const OktRect r{0, 0, 3, 5};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktDitherCopy, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.get32(y, x), tag(y, x));
}

// ---- clipping ------------------------------------------------------------

TEST_F(OktPixMaps, CopiesStayInsideTheDestinationAndReadOnlyTheSource)
{
    Map src = tagged32(4, 4);
    Map dst(32, 6, 6);
    dst.fill32(kPixmapUntouched);
    // The destination rectangle hangs off every side of the destination and
    // the source rectangle off the source's top-left: only pixels with both
    // a place and a source are written.
    const OktRect src_rect{-2, -2, 4, 4};
    const OktRect dst_rect{-1, -1, 5, 5};
    OktCopyBits(&src.map, &dst.map, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Both rectangles are 6 x 6, so the copy is unscaled and moves pixels by (1, 1).
            // Destination row 0 lies inside its rectangle but would need source row -1, and so
            // stays untouched; row 1 takes source row 0.
            const bool has_source = y >= 1 && x >= 1 && y < 5 && x < 5;
            EXPECT_EQ(dst.get32(y, x), has_source ? tag(y - 1, x - 1) : kPixmapUntouched) << y << "," << x;
        }
    }
}

TEST_F(OktPixMaps, ThePortsRegionsClipOnlyItsOwnPixelMap)
{
    Map src = tagged32(8, 8);
    Map dst(32, 8, 8);
    const Rgn vis = rect_rgn(0, 0, 6, 8);  // columns 0..5
    const Rgn clip = rect_rgn(2, 1, 8, 8); // columns 2.., rows 1..
    // The port only borrows these regions. The Rgn locals still own them and must outlive the
    // copies that use the port.
    port_.visRgn = vis.get();
    port_.clipRgn = clip.get();
    const OktRect r{0, 0, 8, 8};

    dst.fill32(kPixmapUntouched);
    // dst is not the current port's map yet, so the regions just set must have no effect. Pixel
    // (0, 0) is outside the clip region and is still expected to be copied.
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 0), tag(0, 0)) << "not the port's map: no clipping";

    // This alone turns clipping on: the same call now treats dst as the port's own map.
    port_.portPixMap = &dst.map;
    dst.fill32(kPixmapUntouched);
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The intersection of both regions: columns 0..5 with columns 2..7 leaves 2..5, and
            // only the clip region removes row 0.
            const bool inside = x >= 2 && x < 6 && y >= 1;
            EXPECT_EQ(dst.get32(y, x), inside ? tag(y, x) : kPixmapUntouched) << y << "," << x;
        }
    }
}

TEST_F(OktPixMaps, TheMaskRegionClipsEveryCopy)
{
    Map src = tagged32(6, 6);
    Map dst(32, 6, 6);
    dst.fill32(kPixmapUntouched);
    // An L: two rectangles.
    Rgn mask = rect_rgn(0, 0, 2, 6);
    const Rgn foot = rect_rgn(0, 4, 6, 6);
    // The union is written back into its first operand, so mask ends up holding the whole L.
    OktUnionRgn(mask.get(), foot.get(), mask.get());
    const OktRect r{0, 0, 6, 6};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, mask.get());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x < 2 || y >= 4;
            EXPECT_EQ(dst.get32(y, x), inside ? tag(y, x) : kPixmapUntouched) << y << "," << x;
        }
    }
}

TEST_F(OktPixMaps, CopiesIntoTheScreenMarkItChanged)
{
    // Presenting empties the dirty area. Without it, drawing left over from an earlier test could
    // widen the bounds checked below.
    OktScreenPresent();
    const OktRect clean = OktScreenDirtyBounds();
    ASSERT_TRUE(OktEmptyRect(&clean));
    Map src = tagged32(4, 4);
    const OktRect src_rect{0, 0, 4, 4};
    const OktRect dst_rect{10, 20, 14, 24};
    OktCopyBits(&src.map, OktScreenPixMap(), &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    const OktRect dirty = OktScreenDirtyBounds();
    EXPECT_EQ(dirty.top, 10);
    EXPECT_EQ(dirty.left, 20);
    EXPECT_EQ(dirty.bottom, 14);
    EXPECT_EQ(dirty.right, 24);
    // The framebuffer is indexed in pixels, row times row words plus column. Row 11, column 22
    // lies (1, 2) inside the destination rectangle, hence tag(1, 2).
    EXPECT_EQ(OktScreenPixels()[size_t(11) * size_t(OktScreenRowWords()) + 22], tag(1, 2));
    OktScreenPresent();
}

// Runs without the fixture because it needs a port opened on the real screen, and so it saves and
// restores the current port itself.
TEST(OktPixMapScreen, ThePortsScreenViewIsRefreshedBeforeCopying)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktPort port;
    ASSERT_TRUE(OktOpenPort(&port));
    OktSetPort(&port);
    ASSERT_EQ(OktGetPortPixMap(&port), &port.screenView);
    // A map with a null baseAddr copies nothing, as BrokenRecordsAndRectanglesCopyNothing checks,
    // so the pixel found below can arrive only if the view was refreshed first.
    port.screenView.baseAddr = nullptr; // as a view taken before the framebuffer was made anew
    Map src = tagged32(2, 2);
    const OktRect src_rect{0, 0, 2, 2};
    const OktRect dst_rect{30, 40, 32, 42};
    OktCopyBits(&src.map, &port.screenView, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    EXPECT_EQ(OktScreenPixels()[size_t(31) * size_t(OktScreenRowWords()) + 41], tag(1, 1));
    OktClosePort(&port);
    // The port is a local variable, so it must not remain current once the test returns.
    OktSetPort(saved);
    OktScreenPresent();
}

// ---- modes ---------------------------------------------------------------

// The marquee's two steps: bit-clear the outline to the background, then
// XOR the stripes; XORing the stripes again takes them away.
TEST_F(OktPixMaps, BitClearAndXorActWhereOneBitSourcesAreSet)
{
    Map outline(1, 1, 16);
    Map stripes(1, 1, 16);
    for (int x : {2, 3, 4, 5, 10, 11})
        outline.set_bit(0, x, 1);
    // The striped columns are a subset of the outline. The expected values rely on this: a stripe
    // off the outline would invert the original pixel and not the background.
    for (int x : {2, 3, 10})
        stripes.set_bit(0, x, 1);
    Map dst(32, 1, 16);
    for (int x = 0; x < 16; ++x)
        dst.set32(0, x, 0x5A000000u | tag(0, x * 9));
    port_.rgbBkColor = OktRGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    const OktRect r{0, 0, 1, 16};

    // Bit-clear stores the whole background pixel, so the top byte 0x5A becomes 0 on the outline.
    // The XOR after it then turns 0x00FFFFFF into 0x00000000 on the stripes.
    OktCopyBits(&outline.map, &dst.map, &r, &r, kOktSrcBic, nullptr);
    OktCopyBits(&stripes.map, &dst.map, &r, &r, kOktSrcXor, nullptr);
    for (int x = 0; x < 16; ++x) {
        const uint32_t before = 0x5A000000u | tag(0, x * 9);
        const bool on_outline = outline.bit(0, x) != 0;
        const bool striped = stripes.bit(0, x) != 0;
        const uint32_t want = striped ? 0x00000000u : on_outline ? 0x00FFFFFFu : before;
        EXPECT_EQ(dst.get32(0, x), want) << x;
    }
    // The second XOR undoes the first, so columns 2 and 10 return to the white that bit-clear left
    // there.
    OktCopyBits(&stripes.map, &dst.map, &r, &r, kOktSrcXor, nullptr);
    EXPECT_EQ(dst.get32(0, 2), 0x00FFFFFFu);
    EXPECT_EQ(dst.get32(0, 10), 0x00FFFFFFu);

    // Bit-clear takes the port's background colour, whatever it is.
    port_.rgbBkColor = OktRGBColor{0x1212, 0x3434, 0x5656};
    // Only the high byte of each 16-bit channel reaches the pixel: 0x1212, 0x3434, 0x5656 give
    // 0x00123456.
    OktCopyBits(&outline.map, &dst.map, &r, &r, kOktSrcBic, nullptr);
    EXPECT_EQ(dst.get32(0, 4), 0x00123456u);
    EXPECT_EQ(dst.get32(0, 6), 0x5A000000u | tag(0, 54)) << "clear bits leave the pixel";
}

// A 32-bit XOR inverts the colour bits of the destination where the
// source is not white, keeping the top byte, inside every clip: the port's
// regions (rectangles or not), the mask region and the destination. The
// expected pixels are worked out per pixel from that rule.
TEST_F(OktPixMaps, ThirtyTwoBitXorInvertsWhereTheSourceIsSetInsideEveryClip)
{
    struct Case {
        const char* what;
        // Rectangles run top, left, bottom, right. A list holding one empty rectangle differs from
        // an empty list: the first sets a region that admits nothing, the second leaves both port
        // regions null so that they clip nothing.
        std::vector<OktRect> vis; // union of rectangles; empty: no region
        bool mask;
    };
    const Case cases[] = {
        {"rectangular clips and a mask", {{1, 2, 9, 12}}, true},
        {"rectangular clips, no mask", {{1, 2, 9, 12}}, false},
        {"a visible region of two rectangles", {{1, 2, 9, 6}, {1, 8, 9, 12}}, true},
        {"an empty visible region", {{0, 0, 0, 0}}, true},
        {"no port regions", {}, true},
    };
    // The source sits at (3, 5) in its map; the copy moves it by (-4, -2).
    Map src(32, 10, 17, 3, 5);
    for (int y = 3; y < 13; ++y)
        for (int x = 5; x < 22; ++x)
            src.set32(y, x, (x + y) % 3 == 0 ? 0xA5FFFFFFu : uint32_t(x * 7 + y) << 24 | tag(y, x));
    const OktRect src_rect{3, 5, 13, 22};
    const OktRect dst_rect{1, 1, 11, 18}; // 10 x 17, partly beyond the 10 x 16 destination
    // The mask is columns 4..8 of rows 1..10 joined with the full width of rows 6 and 7, so its
    // span changes from row to row.
    Rgn mask = rect_rgn(4, 1, 9, 11);
    const Rgn more = rect_rgn(0, 6, 16, 8);
    OktUnionRgn(mask.get(), more.get(), mask.get());
    for (const Case& c : cases) {
        Map dst(32, 10, 16);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x)
                dst.set32(y, x, 0x3C000000u | tag(y, x * 5));
        // This copy's own bytes keep the old pixels, but its map record still points at dst's
        // buffer. Only get32, which reads the bytes, may be used on it.
        Map before = dst;
        Rgn vis;
        const Rgn clip = rect_rgn(0, 0, 13, 8);
        if (!c.vis.empty()) {
            vis.reset(OktNewRgn());
            for (const OktRect& r : c.vis) {
                const Rgn part = rect_rgn(r.left, r.top, r.right, r.bottom);
                OktUnionRgn(vis.get(), part.get(), vis.get());
            }
            port_.visRgn = vis.get();
            port_.clipRgn = clip.get();
        }
        // The port's regions count only for the port's own map, so each iteration must name its
        // new dst here.
        port_.portPixMap = &dst.map;
        OktCopyBits(&src.map, &dst.map, &src_rect, &dst_rect, kOktSrcXor, c.mask ? mask.get() : nullptr);
        // vis and clip are freed when the iteration ends, so the port must let go of them first.
        // It also gives the last case its null regions.
        port_.visRgn = nullptr;
        port_.clipRgn = nullptr;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x) {
                const OktPoint at{int16_t(y), int16_t(x)};
                bool inside = y >= 1 && x >= 1 && (!c.mask || OktPtInRgn(at, mask.get()));
                if (!c.vis.empty())
                    inside = inside && OktPtInRgn(at, vis.get()) && OktPtInRgn(at, clip.get());
                // The destination is the source moved by (-2, -4) in rows and columns, so (y, x)
                // reads source (y + 2, x + 4). The read must stay behind the inside check: for y =
                // 0 it would ask for row 2, above the source's first row, 3.
                const bool set = inside && (src.get32(y + 2, x + 4) & 0x00FFFFFF) != 0x00FFFFFF;
                // XOR with 0x00FFFFFF inverts the three colour bytes and leaves the destination's
                // 0x3C on top.
                const uint32_t want = set ? before.get32(y, x) ^ 0x00FFFFFF : before.get32(y, x);
                EXPECT_EQ(dst.get32(y, x), want) << c.what << " at " << y << "," << x;
            }
    }
}

TEST_F(OktPixMaps, BooleanModesOnOneBitDestinations)
{
    Map src(1, 1, 8);
    Map dst(1, 1, 8);
    src.row(0)[0] = 0b11001100;
    dst.row(0)[0] = 0b10101010;
    const OktRect r{0, 0, 1, 8};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcXor, nullptr);
    EXPECT_EQ(dst.row(0)[0], 0b01100110);
    // The XOR changed the byte, so the starting pattern is put back. The plain copy further down
    // needs no such reset because it replaces all eight bits.
    dst.row(0)[0] = 0b10101010;
    // Clears the destination where the source is set: 10101010 & ~11001100 = 00100010.
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcBic, nullptr);
    EXPECT_EQ(dst.row(0)[0], 0b00100010) << "set bits cleared to white";
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.row(0)[0], 0b11001100) << "black on white copies the bits";
}

TEST_F(OktPixMaps, UnknownModesDrawNothing)
{
    Map src = tagged32(2, 2);
    Map dst(32, 2, 2);
    dst.fill32(kPixmapUntouched);
    const OktRect r{0, 0, 2, 2};
    for (int16_t mode : {1, 4, 8, 36, 63, 65, -1})
        OktCopyBits(&src.map, &dst.map, &r, &r, mode, nullptr);
    // The source pixel here is 0x00000101, so a copy made under any of these modes would replace
    // the marker.
    EXPECT_EQ(dst.get32(1, 1), kPixmapUntouched);
}

TEST_F(OktPixMaps, OneBitSourcesTakeThePortsColours)
{
    // Ten columns at one bit take two bytes per row, and columns 8 and 9 are the top two bits of
    // the second byte.
    Map src(1, 2, 10);
    src.row(0)[0] = 0b10110000;
    src.row(0)[1] = 0b01000000; // column 9
    src.row(1)[0] = 0b00000001;
    Map dst(32, 2, 10);
    const OktRect r{0, 0, 2, 10};

    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 0), 0x00000000u) << "black on white: a plain copy";
    EXPECT_EQ(dst.get32(0, 1), 0x00FFFFFFu);
    EXPECT_EQ(dst.get32(0, 9), 0x00000000u);

    port_.rgbFgColor = OktRGBColor{0xFFFF, 0, 0};
    port_.rgbBkColor = OktRGBColor{0, 0, 0x8080};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    const uint32_t fg = 0x00FF0000, bg = 0x00000080;
    // Set bits take the foreground and clear bits the background. Row 0 has columns 0, 2, 3 and 9
    // set, from 10110000 and 01000000.
    const uint32_t want_row0[10] = {fg, bg, fg, fg, bg, bg, bg, bg, bg, fg};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(dst.get32(0, x), want_row0[x]) << x;
    EXPECT_EQ(dst.get32(1, 7), fg);
    EXPECT_EQ(dst.get32(1, 6), bg);
}

TEST_F(OktPixMaps, EightBitSourcesReadThroughTheirColourTable)
{
    Map src(8, 1, 4);
    for (int x = 0; x < 4; ++x)
        src.at8(0, x) = uint8_t(x);
    Map dst(32, 1, 4);
    const OktRect r{0, 0, 1, 4};

    // Without a table: the grey ramp.
    src.at8(0, 3) = 200;
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 1), 0x00010101u);
    // Index 200 is 0xC8, repeated in all three channels.
    EXPECT_EQ(dst.get32(0, 3), 0x00C8C8C8u);

    // With one: its entries; an index past its end reads as black.
    src.map.pmTable = table_of({0x102030, 0xFF8000, 0x00FF00});
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 0), 0x00102030u);
    EXPECT_EQ(dst.get32(0, 1), 0x00FF8000u);
    EXPECT_EQ(dst.get32(0, 2), 0x0000FF00u);
    EXPECT_EQ(dst.get32(0, 3), 0x00000000u);
    OktDisposeHandle(reinterpret_cast<OktHandle>(src.map.pmTable));
}

TEST_F(OktPixMaps, IndexedDestinationsTakeTheNearestColourOfTheirTable)
{
    Map src(32, 1, 5);
    // Colours slightly off the table's entries force a real nearest match, while the exact black
    // and white check that equal colours match themselves. The 0xEE added on top must not affect
    // the distance.
    const uint32_t colours[5] = {0x00FE0102, 0x00000000, 0x00F0F0F0, 0x00107F10, 0x00FFFFFF};
    for (int x = 0; x < 5; ++x)
        src.set32(0, x, 0xEE000000u | colours[x]);
    Map dst(8, 1, 5);
    dst.map.pmTable = table_of({0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x008000, 0xFFFFFF});
    const OktRect r{0, 0, 1, 5};
    // The dither mode must choose the same indices as a plain copy, with no error spread from one
    // pixel to the next.
    for (int16_t mode : {kOktSrcCopy, kOktDitherCopy}) {
        OktCopyBits(&src.map, &dst.map, &r, &r, mode, nullptr);
        const uint8_t want[5] = {2, 1, 0, 4, 0}; // white twice in the table: the first wins
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.at8(0, x), want[x]) << x;
    }

    // Into a 1-bit map without a table: the nearer of white (0) and black (1).
    Map bits(1, 1, 5);
    OktCopyBits(&src.map, &bits.map, &r, &r, kOktSrcCopy, nullptr);
    // The red, the black and the dark green are nearer to black and give 1; the two light colours
    // give 0, so the bits are 1, 1, 0, 1, 0. The last three bits lie beyond column 4 and stay 0.
    EXPECT_EQ(bits.row(0)[0], 0b11010000);
    OktDisposeHandle(reinterpret_cast<OktHandle>(dst.map.pmTable));
}

TEST_F(OktPixMaps, IndexedMapsSharingATableCopyTheirIndices)
{
    OktColorTableHandle table = table_of({0x000000, 0x000000, 0x808080});
    Map src(8, 1, 3);
    Map dst(8, 1, 3);
    src.map.pmTable = table;
    dst.map.pmTable = table;
    // Matching by colour would turn this 1 into 0, since the first of two equal entries wins.
    // Keeping the 1 shows that the index itself was copied.
    src.at8(0, 0) = 1; // the same colour as index 0
    src.at8(0, 1) = 2;
    src.at8(0, 2) = 0;
    const OktRect r{0, 0, 1, 3};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.at8(0, 0), 1);
    EXPECT_EQ(dst.at8(0, 1), 2);
    // Both maps hold the same handle, so it is disposed once.
    OktDisposeHandle(reinterpret_cast<OktHandle>(table));
}

// ---- memory shared by source and destination ------------------------------

struct ShiftCase {
    const char* name;
    // The destination is the source rectangle moved down by dv rows and right by dh columns;
    // negative values move it up and left.
    int16_t dv, dh;
};
// The shifts need different copying orders. Moving down needs the bottom row first and moving up
// the top row first, and a shift within a row raises the same question for pixels and for spans.
const ShiftCase kShiftCases[] = {
    {"down_right", 3, 2}, {"up_left", -2, -3}, {"right_within_rows", 0, 5},  {"left_within_rows", 0, -1},
    {"down", 1, 0},       {"up_right", -1, 4}, {"right_across_spans", 0, 3},
};
void PrintTo(const ShiftCase& c, std::ostream* os)
{
    *os << c.name;
}

class OktCopyBitsShift : public OktPixMaps, public testing::WithParamInterface<ShiftCase> {};

TEST_P(OktCopyBitsShift, MovesPixelsWithinOneMapAsFromACopy)
{
    const ShiftCase& c = GetParam();
    Map map = tagged32(12, 16, 0x11);
    // Built anew and not copied from map, so it shares nothing with the buffer being changed. Both
    // start with 0x11 on top, which written pixels lose and unwritten ones keep.
    Map before = tagged32(12, 16, 0x11);
    // A mask region with two spans per row, so that spans are ordered too.
    Rgn mask = rect_rgn(0, 0, 7, 12);
    const Rgn right = rect_rgn(9, 0, 16, 12);
    // The mask leaves out columns 7 and 8. With a shift of 3, destination column 6 in the left
    // span takes column 3, and column 9 in the right span takes the old column 6. Writing the left
    // span first would destroy that pixel, so the right span must go first.
    OktUnionRgn(mask.get(), right.get(), mask.get());
    const OktRect src_rect{2, 3, 9, 12};
    // A shift of 5 puts the right edge at 17 in a map 16 wide, so that case is clipped by the map
    // as well.
    const OktRect dst_rect{int16_t(2 + c.dv), int16_t(3 + c.dh), int16_t(9 + c.dv), int16_t(12 + c.dh)};
    OktCopyBits(&map.map, &map.map, &src_rect, &dst_rect, kOktSrcCopy, mask.get());
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool written = y >= dst_rect.top && y < dst_rect.bottom && x >= dst_rect.left &&
                                 x < dst_rect.right && (x < 7 || x >= 9);
            // Coordinates are traced back to the original tags: under down_right, pixel (5, 5)
            // must hold tag(2, 3).
            const uint32_t want = written ? tag(y - c.dv, x - c.dh) : before.get32(y, x);
            ASSERT_EQ(map.get32(y, x), want) << y << "," << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OktCopyBitsShift, testing::ValuesIn(kShiftCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(OktPixMaps, ScaledCopiesWithinOneMapReadTheOriginalPixels)
{
    Map map = tagged32(8, 8);
    Map copy = tagged32(8, 8);
    Map want = tagged32(8, 8);
    const OktRect src_rect{0, 0, 4, 4};
    const OktRect dst_rect{1, 1, 9, 9}; // twice the size, over its own source
    // The expected pixels come from the same scaled copy with a separate source, where overlap
    // cannot matter. The in-place copy must then match it byte for byte.
    OktCopyBits(&copy.map, &want.map, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    OktCopyBits(&map.map, &map.map, &src_rect, &dst_rect, kOktSrcCopy, nullptr);
    EXPECT_EQ(map.bytes, want.bytes);

    // One-bit maps that overlap themselves shifted by a few bits.
    Map bits(1, 2, 24);
    bits.row(0)[0] = 0b10110011;
    bits.row(0)[1] = 0b01011100;
    const OktRect from{0, 0, 1, 16};
    const OktRect to{0, 3, 1, 19};
    OktCopyBits(&bits.map, &bits.map, &from, &to, kOktSrcCopy, nullptr);
    // The first three bits, 101, are outside the destination and stay. The sixteen source bits
    // follow from column 3, so the row reads 101 10110, 011 01011, 100 00000. Source and
    // destination share bytes without being aligned, so the source has to be read before it is
    // overwritten.
    EXPECT_EQ(bits.row(0)[0], 0b10110110);
    EXPECT_EQ(bits.row(0)[1], 0b01101011);
    EXPECT_EQ(bits.row(0)[2], 0b10000000);
}

// ---- OktCopyMask ---------------------------------------------------------

TEST_F(OktPixMaps, OneBitMasksCopyWhereSet)
{
    Map src = tagged32(2, 8, 0x40);
    Map mask(1, 2, 8);
    mask.row(0)[0] = 0b10010110;
    mask.row(1)[0] = 0b00000001;
    Map dst(32, 2, 8);
    dst.fill32(kPixmapUntouched);
    const OktRect r{0, 0, 2, 8};
    // The rectangles are given in the order source, mask, destination.
    OktCopyMask(&src.map, &mask.map, &dst.map, &r, &r, &r);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.get32(y, x), mask.bit(y, x) ? tag(y, x) : kPixmapUntouched) << y << "," << x;
}

TEST_F(OktPixMaps, EightBitMasksBlendByTheirGreyLevel)
{
    Map src(32, 1, 4);
    src.fill32(0x00FF8000);
    Map mask(8, 1, 4);
    // The mask has no colour table, so each byte is used as a grey level, and the source's weight
    // is 255 minus that level.
    const uint8_t levels[4] = {0, 255, 128, 51};
    for (int x = 0; x < 4; ++x)
        mask.at8(0, x) = levels[x];
    Map dst(32, 1, 4);
    dst.fill32(0x00002040);
    const OktRect r{0, 0, 1, 4};
    OktCopyMask(&src.map, &mask.map, &dst.map, &r, &r, &r);
    EXPECT_EQ(dst.get32(0, 0), 0x00FF8000u) << "black copies";
    EXPECT_EQ(dst.get32(0, 1), 0x00002040u) << "white keeps";
    // Weight 255 - 128 = 127: (d x 128 + s x 127 + 127) / 255 per channel.
    EXPECT_EQ(dst.get32(0, 2), uint32_t((0 * 128 + 255 * 127 + 127) / 255) << 16 |
                                   uint32_t((0x20 * 128 + 0x80 * 127 + 127) / 255) << 8 |
                                   uint32_t((0x40 * 128 + 0 * 127 + 127) / 255));
    // Weight 204 (mask 51).
    EXPECT_EQ(dst.get32(0, 3), uint32_t((0 * 51 + 255 * 204 + 127) / 255) << 16 |
                                   uint32_t((0x20 * 51 + 0x80 * 204 + 127) / 255) << 8 |
                                   uint32_t((0x40 * 51 + 0 * 204 + 127) / 255));
}

TEST_F(OktPixMaps, MasksScaleOntoTheDestinationAndClipIt)
{
    Map src = tagged32(4, 4);
    Map mask(1, 2, 2);
    mask.set_bit(0, 0, 1); // top-left quarter
    mask.set_bit(1, 1, 1); // bottom-right quarter
    Map dst(32, 4, 4);
    dst.fill32(kPixmapUntouched);
    const OktRect r{0, 0, 4, 4};
    const OktRect mask_rect{0, 0, 2, 2};
    // The mask is scaled separately from the source, which is copied one to one here. Destination
    // column 1 uses mask column floor(3 x 2 / 8) = 0 and column 2 uses floor(5 x 2 / 8) = 1, so
    // each mask pixel covers a 2 x 2 quarter.
    OktCopyMask(&src.map, &mask.map, &dst.map, &r, &mask_rect, &r);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool set = (y < 2) == (x < 2);
            EXPECT_EQ(dst.get32(y, x), set ? tag(y, x) : kPixmapUntouched) << y << "," << x;
        }
    }
    // Pixels whose mask pixel is outside the mask are left alone.
    dst.fill32(kPixmapUntouched);
    // Now the mask rectangle is 4 x 4 over a 2 x 2 mask, so nothing is scaled and rows and columns
    // 2 and 3 have no mask pixel.
    const OktRect beyond{0, 0, 4, 4};
    OktCopyMask(&src.map, &mask.map, &dst.map, &r, &beyond, &r);
    EXPECT_EQ(dst.get32(0, 0), tag(0, 0));
    EXPECT_EQ(dst.get32(3, 3), kPixmapUntouched);
}

// ---- bad input -----------------------------------------------------------

TEST_F(OktPixMaps, ColumnsBeyondTheRowBytesAreOutsideTheMap)
{
    // Bounds 10 wide over rows of 6 pixels: only 6 columns exist. The
    // buffer ends with the last row, so a write past it would be caught.
    Map dst(32, 3, 10, 0, 0, 24);
    Map src = tagged32(3, 10);
    const OktRect r{0, 0, 3, 10};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(2, 5), tag(2, 5));
    // Three rows of 24 bytes. In an upper row, a write to column 6 would land in column 0 of the
    // next row and not past the buffer, so the column limit has to come from rowBytes.
    EXPECT_EQ(dst.bytes.size(), 72u);

    // The same map as a source: columns 6..9 have no source and stay.
    Map out(32, 3, 10);
    out.fill32(kPixmapUntouched);
    OktCopyBits(&dst.map, &out.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(out.get32(1, 5), tag(1, 5));
    EXPECT_EQ(out.get32(1, 6), kPixmapUntouched);
}

TEST_F(OktPixMaps, BrokenRecordsAndRectanglesCopyNothing)
{
    Map src = tagged32(4, 4);
    Map dst(32, 4, 4);
    dst.fill32(kPixmapUntouched);
    const OktRect r{0, 0, 4, 4};
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*breakit)(OktPixMap&);
    };
    const Case cases[] = {
        {"null_base", [](OktPixMap& m) { m.baseAddr = nullptr; }},
        {"negative_height", [](OktPixMap& m) { m.bounds.bottom = int16_t(m.bounds.top - 4); }},
        {"negative_width", [](OktPixMap& m) { m.bounds.right = -3; }},
        {"pixel_size_16", [](OktPixMap& m) { m.pixelSize = 16; }},
        {"pixel_size_0", [](OktPixMap& m) { m.pixelSize = 0; }},
        {"row_bytes_0", [](OktPixMap& m) { m.rowBytes = kOktPixMapFlag; }},
        {"row_bytes_3", [](OktPixMap& m) { m.rowBytes = int16_t(kOktPixMapFlag | 3); }},
    };
    for (const Case& c : cases) {
        for (bool break_source : {true, false}) {
            // New maps for each run, so that one broken record does not carry over into the next
            // case.
            Map s = tagged32(4, 4);
            Map d(32, 4, 4);
            d.fill32(kPixmapUntouched);
            c.breakit(break_source ? s.map : d.map);
            OktCopyBits(&s.map, &d.map, &r, &r, kOktSrcCopy, nullptr);
            OktCopyMask(&s.map, &s.map, &d.map, &r, &r, &r);
            // Reading (0, 0) works even on a broken record: the offset is zero whatever the
            // stride, and get32 goes through the vector and not through baseAddr. The source holds
            // 0 there, which differs from the marker.
            EXPECT_EQ(d.get32(0, 0), kPixmapUntouched)
                << c.name << (break_source ? " source" : " destination");
        }
    }
    OktCopyBits(nullptr, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    OktCopyBits(&src.map, nullptr, &r, &r, kOktSrcCopy, nullptr);
    OktCopyBits(&src.map, &dst.map, nullptr, &r, kOktSrcCopy, nullptr);
    OktCopyBits(&src.map, &dst.map, &r, nullptr, kOktSrcCopy, nullptr);
    OktCopyMask(&src.map, nullptr, &dst.map, &r, &r, &r);
    // Zero rows but two columns, so an emptiness test has to look at both directions.
    const OktRect empty{2, 2, 2, 4};
    const OktRect inverted{3, 3, 1, 1};
    OktCopyBits(&src.map, &dst.map, &empty, &r, kOktSrcCopy, nullptr);
    OktCopyBits(&src.map, &dst.map, &r, &inverted, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 0), kPixmapUntouched);
}

TEST_F(OktPixMaps, RectanglesAtTheEndsOfSixteenBits)
{
    Map src = tagged32(4, 4);
    Map dst(32, 4, 4, -2, 32760);
    dst.fill32(kPixmapUntouched);
    // The widest rectangles 16 bits can hold, scaled both ways.
    const OktRect huge{-32768, -32768, 32767, 32767};
    const OktRect small{0, 0, 4, 4};
    OktCopyBits(&src.map, &dst.map, &small, &huge, kOktSrcCopy, nullptr);
    // Destination column 32760 is d = 65528 of 65535: source column
    // floor((2 x 65528 + 1) x 4 / (2 x 65535)) = 3; row -2 is d = 32766: 1.
    EXPECT_EQ(dst.get32(-2, 32760), tag(1, 3));
    // The huge source rectangle's pixels nearest to the small one's land
    // nowhere near the tiny source map: nothing to copy, nothing written.
    const Map before = dst;
    Map target = tagged32(4, 4);
    // Destination row 0 wants offset floor(65535 / 8) = 8191, which is source row -24577, and the
    // other rows fall at -8193, 8191 and 24575. The source has only rows -2 to 1, so the target
    // keeps its own tags.
    OktCopyBits(&dst.map, &target.map, &huge, &small, kOktSrcCopy, nullptr);
    EXPECT_EQ(target.get32(3, 3), tag(3, 3));
    // Equal rectangles mean no scaling or shift, but the source's columns 0..3 never meet the
    // destination's 32760..32763.
    OktCopyBits(&src.map, &dst.map, &huge, &huge, kOktSrcXor, nullptr);
    EXPECT_EQ(dst.bytes, before.bytes);
}

// ---- records, colour tables and devices ----------------------------------

TEST(OktPixMapRecords, NewPixMapIsThirtyTwoBitWithoutPixels)
{
    OktPixMap* map = OktNewPixMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->baseAddr, nullptr);
    // Only the flag bit is set, so the stride is 0. The cast is needed because the signed field
    // would compare as a negative number.
    EXPECT_EQ(uint16_t(map->rowBytes), 0x8000u);
    EXPECT_TRUE(OktEmptyRect(&map->bounds));
    EXPECT_EQ(map->pixelType, kOktDirectPixels);
    EXPECT_EQ(map->pixelSize, 32);
    EXPECT_EQ(map->cmpCount, 3);
    EXPECT_EQ(map->cmpSize, 8);
    EXPECT_EQ(map->pmTable, nullptr);
    // Disposing frees the colour table with the record, never the pixels
    // (the address sanitizer reports a freed stack buffer or a leaked table).
    uint32_t pixels[4] = {};
    map->baseAddr = pixels;
    map->pmTable = OktNewColorTable(2);
    OktDisposePixMap(map);
    OktDisposePixMap(nullptr);
    EXPECT_EQ(pixels[0], 0u);
}

TEST(OktPixMapRecords, NewPixMapAnswersNullWhenMemoryRunsOut)
{
    // One spare byte is too little for a record, a device or a table, so each of these calls must
    // fail cleanly with null.
    OktSetMemoryBudget(OktLiveBytes() + 1);
    EXPECT_EQ(OktNewPixMap(), nullptr);
    EXPECT_EQ(OktNewGDevice(-99, -1), nullptr);
    EXPECT_EQ(OktNewColorTable(256), nullptr);
    // The budget is shared by the whole process, so it must not stay in force for later tests.
    OktSetMemoryBudget(0);
}

TEST(OktPixMapRecords, ColourTablesHaveAFreshSeedAndCountedEntries)
{
    OktColorTableHandle a = OktNewColorTable(256);
    OktColorTableHandle b = OktNewColorTable(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 2056 is 8 + 256 x 8 and 16 is 8 + 1 x 8: eight bytes of header, then eight for each entry.
    EXPECT_EQ(OktGetHandleSize(reinterpret_cast<OktHandle>(a)), 2056);
    EXPECT_EQ(OktGetHandleSize(reinterpret_cast<OktHandle>(b)), 16);
    EXPECT_NE((*a)->ctSeed, (*b)->ctSeed);
    EXPECT_EQ((*a)->ctFlags, 0);
    // ctSize holds the last index, one less than the number of entries, so a table of one entry
    // has 0 here.
    EXPECT_EQ((*a)->ctSize, 255);
    EXPECT_EQ((*b)->ctSize, 0);
    EXPECT_EQ((*a)->ctTable[200].value, 200);
    EXPECT_EQ((*a)->ctTable[200].rgb.green, 0);
    EXPECT_EQ(OktNewColorTable(0), nullptr);
    EXPECT_EQ(OktNewColorTable(257), nullptr);
    EXPECT_EQ(OktNewColorTable(-1), nullptr);
    OktDisposeHandle(reinterpret_cast<OktHandle>(a));
    OktDisposeHandle(reinterpret_cast<OktHandle>(b));
}

TEST(OktPixMapRecords, ATableLongerThanItsHandleReadsOnlyWhatItHolds)
{
    OktColorTableHandle table = table_of({0x112233, 0x445566});
    (*table)->ctSize = 255; // claims 256 entries in a handle of 2
    Map src(8, 1, 3);
    src.map.pmTable = table;
    // Index 1 is really in the handle. Indices 2 and 255 are within the claimed size but past the
    // handle's end, so they must read as black and not from memory beyond it.
    src.at8(0, 0) = 1;
    src.at8(0, 1) = 2;
    src.at8(0, 2) = 255;
    Map dst(32, 1, 3);
    const OktRect r{0, 0, 1, 3};
    OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
    EXPECT_EQ(dst.get32(0, 0), 0x00445566u);
    EXPECT_EQ(dst.get32(0, 1), 0u);
    EXPECT_EQ(dst.get32(0, 2), 0u);
    OktDisposeHandle(reinterpret_cast<OktHandle>(table));
}

TEST(OktDevices, TheOffscreenDevice)
{
    OktDevice* device = OktNewGDevice(-99, -1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->gdRefNum, -99);
    EXPECT_EQ(device->gdFlags, 0xC001);
    EXPECT_EQ(device->gdType, 2);
    EXPECT_EQ(device->gdRect.top, -4000);
    EXPECT_EQ(device->gdRect.left, -4000);
    EXPECT_EQ(device->gdRect.bottom, 4000);
    EXPECT_EQ(device->gdRect.right, 4000);
    const OktPixMap* map = device->gdPMap;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->baseAddr, nullptr);
    EXPECT_EQ(uint16_t(map->rowBytes), 0xBE80u);
    EXPECT_EQ(map->pixelType, kOktDirectPixels);
    EXPECT_EQ(map->pixelSize, 32);
    // A map from OktNewPixMap has 3 components and empty bounds; the device's map has 4 and takes
    // the device's own rectangle.
    EXPECT_EQ(map->cmpCount, 4);
    EXPECT_EQ(map->cmpSize, 8);
    EXPECT_EQ(map->bounds.top, -4000);
    EXPECT_EQ(map->bounds.right, 4000);
    EXPECT_EQ(OktNewGDevice(-99, 0), nullptr) << "no display drivers";
    OktDisposeGDevice(device);
}

TEST(OktDevices, CurrentDeviceAndTheDeviceList)
{
    OktDevice* main = OktGetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(OktGetGDevice(), main);
    EXPECT_EQ(OktGetDeviceList(), main);
    // The main device is the whole list here, and a device made later does not join it.
    EXPECT_EQ(OktGetNextDevice(main), nullptr);
    const OktRect screen = OktScreenBounds();
    EXPECT_EQ(std::memcmp(&main->gdRect, &screen, sizeof screen), 0);
    ASSERT_NE(main->gdPMap, nullptr);
    // The main device's map must refer to the framebuffer itself, not to a copy of it.
    EXPECT_EQ(main->gdPMap->baseAddr, OktScreenPixels());

    OktDevice* offscreen = OktNewGDevice(-99, -1);
    OktSetGDevice(offscreen);
    EXPECT_EQ(OktGetGDevice(), offscreen);
    EXPECT_EQ(OktGetNextDevice(offscreen), nullptr);
    // Disposing the current device leaves the main device current.
    OktDisposeGDevice(offscreen);
    // Had the freed device stayed current, later drawing calls would go through a dangling
    // pointer.
    EXPECT_EQ(OktGetGDevice(), main);
    OktDisposeGDevice(main); // ignored
    OktDisposeGDevice(nullptr);
    OktSetGDevice(nullptr);
    // Setting null selects the main device, and this also shows that it survived the attempt to
    // dispose it.
    EXPECT_EQ(OktGetGDevice(), OktGetMainDevice());
}

} // namespace
