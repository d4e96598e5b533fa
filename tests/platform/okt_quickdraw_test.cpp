/*
 * Draws through ports into small pixel maps held in memory, and finally on the screen itself, then
 * compares pixels, regions and port fields with expected values. Most drawing tests share the
 * Drawing fixture, which opens a port, points it at its own map and reads results back as single
 * pixels, text art or a bounding box; the scrolling and shape tests build on it. Drawing calls act
 * on the current port, a process-wide setting, so a test that changes it returns to the screen's
 * port or closes its own. Expected shapes come from the region and raster functions or are spelled
 * out by hand.
 */
#include "platform/okt_quickdraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/okt_colors.h"
#include "platform/okt_pen.h"
#include "platform/okt_raster.h"
#include "platform/okt_regions.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

// A named namespace: the test files of this folder may be compiled together.
namespace okt_quickdraw_test {

// Takes the sides in the order top, left, bottom, right and narrows them to 16 bits. Bottom and
// right are exclusive: R(1, 2, 10, 15) covers rows 1 to 9 and columns 2 to 14.
OktRect R(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Takes the horizontal value first, while OktPoint stores the vertical one first: P(3, 2) equals
// OktPoint{2, 3}.
OktPoint P(int32_t h, int32_t v)
{
    return OktPoint{int16_t(v), int16_t(h)};
}

constexpr uint32_t kTop = 0xA0000000;        // the caller's top byte, which drawing keeps
constexpr uint32_t kPaper = kTop | 0xFFFFFF; // white
constexpr uint32_t kInk = kTop;              // black

// An offscreen port on a small 32-bit pixel map in the test's memory.
class Drawing : public testing::Test {
  protected:
    static constexpr int32_t kW = 16, kH = 12;

    void SetUp() override
    {
        map_.baseAddr = pixels_.data();
        // Flag plus the row length in bytes: 16 pixels of 4 bytes are 64.
        map_.rowBytes = int16_t(kOktPixMapFlag | (kW * 4));
        map_.bounds = R(0, 0, kH, kW);
        // Opening makes the port current but leaves it viewing the screen, so the map, the port
        // rectangle and the visible region are all replaced afterwards. Done before the opening,
        // these settings would be overwritten by it.
        ASSERT_TRUE(OktOpenPort(&port_));
        port_.portPixMap = &map_;
        port_.portRect = map_.bounds;
        OktRectRgn(port_.visRgn, &map_.bounds);
    }
    // Closing also stops this member from being the current port before the fixture is destroyed.
    void TearDown() override { OktClosePort(&port_); }

    // Coordinates here count pixels from the start of the map and ignore the port's origin, so
    // they stay the same after OktSetOrigin.
    uint32_t at(int32_t x, int32_t y) const { return pixels_[size_t(y * kW + x)]; }
    void fill(uint32_t value) { pixels_.assign(pixels_.size(), value); }
    // Varied pixels, top bytes included, for the reversible modes.
    void fill_varied()
    {
        // The product wraps at 32 bits. The multiplier is odd, so different indices give different
        // pixels and a misplaced one shows.
        for (size_t i = 0; i < pixels_.size(); ++i)
            pixels_[i] = uint32_t(i * 0x9E3779B1u);
    }

    // The pixels of the rows and columns given, '#' black, '.' white, '?' other.
    std::vector<std::string> art(int32_t rows = kH, int32_t cols = kW) const
    {
        std::vector<std::string> out;
        for (int32_t y = 0; y < rows; ++y) {
            std::string row;
            for (int32_t x = 0; x < cols; ++x) {
                // The top byte is masked off, so art() says nothing about it; tests that care
                // compare whole pixels.
                const uint32_t c = at(x, y) & 0xFFFFFF;
                row += c == 0 ? '#' : c == 0xFFFFFF ? '.' : '?';
            }
            out.push_back(row);
        }
        return out;
    }
    // The smallest rectangle holding every pixel that differs from `background`.
    OktRect touched(uint32_t background) const
    {
        // With no differing pixel the result stays the zero rectangle, which the tests compare
        // with OktRect{} to show that nothing was drawn. The comparison takes in the top byte as
        // well.
        OktRect box{};
        bool any = false;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (at(x, y) != background) {
                    // The first hit replaces the zero rectangle; joining with it instead would
                    // always stretch the box to the corner (0, 0).
                    if (!any)
                        box = R(y, x, y + 1, x + 1);
                    box = R(std::min<int32_t>(box.top, y), std::min<int32_t>(box.left, x),
                            std::max<int32_t>(box.bottom, y + 1), std::max<int32_t>(box.right, x + 1));
                    any = true;
                }
        return box;
    }

    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kW * kH), kPaper);
    OktPixMap map_;
    OktPort port_;
};

// --- ports ---

TEST(OktPort, CurrentPortStartsAtTheScreenAndSwitches)
{
    OktPort* current = nullptr;
    OktGetPort(&current);
    EXPECT_EQ(current, OktScreenPort());
    // Made current without being opened. It is a local, so the current port is switched away again
    // before the test returns.
    OktPort other;
    OktSetPort(&other);
    OktGetPort(&current);
    EXPECT_EQ(current, &other);
    OktSetPort(nullptr); // back to the screen rather than to nothing
    OktGetPort(&current);
    EXPECT_EQ(current, OktScreenPort());
}

TEST(OktPort, OpenViewsTheScreenAndCloseLeavesNoDanglingCurrentPort)
{
    OktPort port;
    // A value other than the default, to show that opening resets the pen size to 1 by 1.
    port.pnSize = P(5, 5);
    ASSERT_TRUE(OktOpenPort(&port));
    OktPort* current = nullptr;
    OktGetPort(&current);
    EXPECT_EQ(current, &port);
    EXPECT_EQ(OktGetPortPixMap(&port)->baseAddr, OktScreenPixMap()->baseAddr);
    EXPECT_EQ(port.portRect, OktScreenBounds());
    EXPECT_EQ(port.visRgn->bounds, OktScreenBounds());
    EXPECT_EQ(port.clipRgn->bounds, kOktWideOpenRect);
    EXPECT_EQ(port.pnSize, P(1, 1));
    EXPECT_EQ(port.pnMode, kOktPatCopy);
    EXPECT_EQ(port.pnPat, kOktBlackPat);
    EXPECT_EQ(port.bkPat, kOktWhitePat);
    OktClosePort(&port);
    EXPECT_EQ(port.visRgn, nullptr);
    OktGetPort(&current);
    EXPECT_EQ(current, OktScreenPort());
}

TEST(OktPort, EachPortKeepsItsOwnColoursAndPen)
{
    // Neither port is opened: a constructed record already holds the default colours and pen, and
    // that is all this test uses.
    OktPort a, b;
    OktSetPort(&a);
    OktRGBColor color;
    OktGetForeColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0, 0, 0}));
    OktGetBackColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0xFFFF, 0xFFFF, 0xFFFF}));

    const OktRGBColor red{0xFFFF, 0, 0};
    OktRGBForeColor(&red);
    OktPenSize(3, 2);
    // The size was set as width 3, height 2; the point lists the height first.
    EXPECT_EQ(OktGetPenSize(), (OktPoint{2, 3}));
    EXPECT_EQ(a.rgbFgColor, red) << "kept in the port record";

    OktSetPort(&b);
    OktGetForeColor(&color);
    EXPECT_EQ(color, (OktRGBColor{0, 0, 0}));
    EXPECT_EQ(OktGetPenSize(), (OktPoint{1, 1}));

    OktSetPort(&a);
    OktGetForeColor(&color);
    EXPECT_EQ(color, red);
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);
    OktPenNormal();
    EXPECT_EQ(OktGetPenSize(), (OktPoint{1, 1}));
    EXPECT_EQ(a.pnMode, kOktPatCopy);
    EXPECT_EQ(a.pnPat, kOktBlackPat);
    OktSetPort(nullptr);
}

TEST(OktColors, ChannelsRoundToEightBits)
{
    for (uint32_t v = 0; v < 256; ++v) {
        // v * 257 repeats the byte, as in 0xAB to 0xABAB, so each 8-bit value has to come back
        // exactly.
        const auto c = uint16_t(v * 257);
        ASSERT_EQ(OktColorToPixel32(OktRGBColor{c, c, c}), (v << 16) | (v << 8) | v) << v;
    }
    // 0x1234 / 257 = 18.1 and 0x12FF / 257 = 18.9: to the nearest.
    EXPECT_EQ(OktColorToPixel32(OktRGBColor{0x1234, 0x12FF, 0xFFFF}), 0x1213FFu);
}

TEST(OktColorTables, SeedsAreFresh)
{
    // The two initialisers run in order from left to right, so b is the later seed.
    const int32_t a = OktGetCTSeed(), b = OktGetCTSeed();
    EXPECT_NE(a, b);
    EXPECT_EQ(b, a + 1);
}

// --- the pen and lines ---

TEST_F(Drawing, ThickLineHangsFromThePath)
{
    OktMoveTo(2, 1);
    OktPenSize(3, 2);
    OktLineTo(6, 3);
    // The path (2,1) (3,2) (4,2) (5,3) (6,3) with a 3 x 2 pen at each pixel.
    const std::vector<std::string> want{"..........", "..###.....", "..#####...",
                                        "...######.", ".....####.", ".........."};
    EXPECT_EQ(art(6, 10), want);
    EXPECT_EQ(at(2, 1), kInk) << "the top byte stays";
    OktPoint pen;
    OktGetPen(&pen);
    EXPECT_EQ(pen, P(6, 3));
    OktLine(-6, 0);
    OktMove(0, 5);
    OktGetPen(&pen);
    EXPECT_EQ(pen, P(0, 8));
    // The second line runs from (6, 3) back to (0, 3); the 3-wide pen at its right end reaches
    // column 8, which makes nine black pixels.
    EXPECT_EQ(art(6, 10)[3], "#########.");
}

TEST_F(Drawing, HiddenPenDrawsNothingUntilShownAsOftenAsHidden)
{
    OktHidePen();
    OktHidePen();
    OktPaintRect(&map_.bounds);
    OktMoveTo(0, 0);
    OktLineTo(10, 10);
    // Two hides need two shows: after this first one the pen is still hidden and the oval below
    // must leave no mark.
    OktShowPen();
    OktFrameOval(&map_.bounds);
    EXPECT_EQ(touched(kPaper), OktRect{});
    OktShowPen();
    const OktRect r = R(1, 1, 3, 3);
    OktPaintRect(&r);
    EXPECT_EQ(touched(kPaper), r);
}

// --- shapes ---

struct ShapeCase {
    const char* name;
    OktRect r;
    int16_t ovalWidth, ovalHeight; // -1: an oval
    OktPoint pen;
};

const ShapeCase kShapeCases[] = {
    {"oval_pen_1", R(1, 2, 10, 15), -1, -1, P(1, 1)},
    {"oval_pen_2x3", R(0, 0, 12, 16), -1, -1, P(2, 3)},
    {"circle_7", R(2, 2, 9, 9), -1, -1, P(1, 1)},
    {"round_rect_6", R(1, 1, 11, 15), 6, 6, P(1, 1)},
    {"round_rect_8x4_pen_2", R(0, 0, 12, 16), 8, 4, P(2, 2)},
};

// Runs the same calls for ovals and rounded rectangles, picking by the sign of ovalWidth.
class FrameThenPaint : public Drawing, public testing::WithParamInterface<ShapeCase> {
  protected:
    void frame(const ShapeCase& c, const OktRect& r)
    {
        if (c.ovalWidth < 0)
            OktFrameOval(&r);
        else
            OktFrameRoundRect(&r, c.ovalWidth, c.ovalHeight);
    }
    // The inner shape's corners shrink by the pen on both sides, and not below 0. For the 8 by 4
    // corners with a 2 by 2 pen this gives 8 - 4 = 4 and 4 - 4 = 0, square corners of zero height.
    void paint(const ShapeCase& c, const OktRect& r, OktPoint inset)
    {
        if (c.ovalWidth < 0)
            OktPaintOval(&r);
        else
            OktPaintRoundRect(&r, int16_t(std::max(c.ovalWidth - 2 * inset.h, 0)),
                              int16_t(std::max(c.ovalHeight - 2 * inset.v, 0)));
    }
};

// Framing the shape and painting it inset by the pen gives exactly the
// painted shape; nothing lies outside its rectangle (bottom and right
// exclusive) and it touches every side; it is symmetric.
TEST_P(FrameThenPaint, EqualsPaintingTheShape)
{
    const ShapeCase& c = GetParam();
    paint(c, c.r, P(0, 0));
    const std::vector<uint32_t> painted = pixels_;
    EXPECT_EQ(touched(kPaper), c.r);
    for (int32_t y = c.r.top; y < c.r.bottom; ++y)
        for (int32_t x = c.r.left; x < c.r.right; ++x) {
            // Mirrors within the exclusive bounds: with left 2 and right 15, column 2 pairs with 2
            // + 15 - 1 - 2 = 14.
            ASSERT_EQ(at(x, y), at(c.r.left + c.r.right - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(at(x, y), at(x, c.r.top + c.r.bottom - 1 - y)) << x << "," << y;
        }

    fill(kPaper);
    OktPenSize(c.pen.h, c.pen.v);
    frame(c, c.r);
    EXPECT_EQ(touched(kPaper), c.r);
    OktRect inner = c.r;
    // Moves the edges in by the pen: R(0, 0, 12, 16) with the 2 by 3 pen becomes R(3, 2, 9, 14).
    inner.top = int16_t(inner.top + c.pen.v), inner.bottom = int16_t(inner.bottom - c.pen.v);
    inner.left = int16_t(inner.left + c.pen.h), inner.right = int16_t(inner.right - c.pen.h);
    // Inverting the inner shape turns exactly the pixels the frame left white.
    OktPenMode(kOktPatXor);
    // The exclusive-or makes both kinds of mistake visible: a pixel in frame and inner shape turns
    // back to white, and one in neither stays white, while the painted shape has ink at both.
    paint(c, inner, c.pen);
    EXPECT_EQ(pixels_, painted) << "frame and inner shape neither overlap nor leave a gap";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, FrameThenPaint, testing::ValuesIn(kShapeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Drawing, FrameRectIsThePenWideBorder)
{
    OktPenSize(2, 1);
    const OktRect r = R(1, 1, 5, 8);
    // The pen is 2 wide and 1 high, so the side borders take two columns and the top and bottom
    // borders one row.
    OktFrameRect(&r);
    const std::vector<std::string> want{"........", ".#######", ".##...##",
                                        ".##...##", ".#######", "........"};
    EXPECT_EQ(art(6, 8), want);
}

TEST_F(Drawing, EraseUsesTheBackgroundAndFillItsPatternAlignedToTheMap)
{
    fill(kInk);
    const OktRGBColor grey{0x8080, 0x8080, 0x8080};
    OktRGBBackColor(&grey);
    const OktRect r = R(0, 0, 2, 2);
    OktEraseRect(&r);
    // The erased pixel takes the background colour and keeps the caller's top byte.
    EXPECT_EQ(at(1, 1), kTop | 0x808080);
    EXPECT_EQ(at(2, 1), kInk);

    fill(kPaper);
    const OktRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBBackColor(&white);
    // The map's pixel (0, 0) takes the pattern's first bit, wherever the port's origin is.
    OktSetOrigin(3, 5);
    // With the origin at (3, 5) this rectangle is the map's first four rows and columns, the ones
    // art(4, 4) reads.
    const OktRect all = R(5, 3, 5 + 4, 3 + 4);
    OktFillRect(&all, &kOktGrayPat);
    const std::vector<std::string> want{"#.#.", ".#.#", "#.#.", ".#.#"};
    EXPECT_EQ(art(4, 4), want);
}

TEST_F(Drawing, InvertFlipsTheColourBitsOnly)
{
    fill_varied();
    const std::vector<uint32_t> before = pixels_;
    const OktRect r = R(2, 3, 5, 9);
    OktInvertRect(&r);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // The expected mask covers 24 bits, so the top byte has to survive inside the
            // rectangle too.
            const bool inside = y >= 2 && y < 5 && x >= 3 && x < 9;
            ASSERT_EQ(at(x, y), before[size_t(y * kW + x)] ^ (inside ? 0xFFFFFFu : 0u)) << x << "," << y;
        }
    // Two oval inversions cancel, and the second rectangle inversion undoes the first, so the
    // start comes back exactly.
    OktInvertOval(&r);
    OktInvertOval(&r);
    OktInvertRect(&r);
    EXPECT_EQ(pixels_, before);
}

TEST_F(Drawing, PatternXorTwiceRestoresExactly)
{
    fill_varied();
    const std::vector<uint32_t> before = pixels_;
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);
    OktPenSize(2, 3);
    const OktRect r = R(1, 1, 11, 14);
    // The shapes overlap on purpose. Exclusive-or undoes itself however often a pixel is hit,
    // provided both passes make the same calls with the same pen.
    auto draw = [&] {
        OktPaintRect(&r);
        OktFrameOval(&r);
        OktFrameRoundRect(&r, 16, 16);
        OktMoveTo(0, 11);
        OktLineTo(15, 0);
    };
    // Pixel (2, 2) is in the painted rectangle but outside the oval: its centre is 5 and 3.5 from
    // the middle, and (5/6.5)² + (3.5/5)² is about 1.08, above 1.
    draw();
    // Pattern bit 1 at even x + y: inverted there, untouched elsewhere.
    EXPECT_EQ(at(2, 2), before[2 * kW + 2] ^ 0xFFFFFF);
    EXPECT_EQ(at(3, 2), before[2 * kW + 3]);
    draw();
    EXPECT_EQ(pixels_, before);
}

TEST_F(Drawing, InvertedPatternXorInvertsWherePatternIsZero)
{
    fill(kPaper);
    OktPenMode(kOktNotPatXor);
    OktPenPat(&kOktGrayPat);
    const OktRect r = R(0, 0, 2, 4);
    OktPaintRect(&r);
    // The grey pattern has its 1 bits where x + y is even, so this mode inverts the odd places and
    // row 0 begins with an untouched pixel.
    EXPECT_EQ(art(2, 4), (std::vector<std::string>{".#.#", "#.#."}));
    OktPaintRect(&r);
    EXPECT_EQ(touched(kPaper), OktRect{});
}

TEST_F(Drawing, MinimumModePaintsGreyBaba)
{
    struct MinCase {
        uint32_t before, want;
    };
    const MinCase cases[] = {
        {0x00FFFFFF, 0x00BABABA}, // lighter: becomes the grey
        {0x7F102030, 0x7F102030}, // darker: stays
        {0x01C01080, 0x01BA1080}, // per channel
        {0xFFBABABA, 0xFFBABABA},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        pixels_[i] = cases[i].before;
    // 0xBABA is 186 * 257, so it reaches the pixels as exactly 0xBA in each channel. The minimum
    // is then taken per channel: 0xC0 drops to 0xBA while 0x10 and 0x80 stay.
    const OktRGBColor grey{0xBABA, 0xBABA, 0xBABA};
    OktRGBForeColor(&grey);
    OktPenMode(kOktAdMin);
    const OktRect row = R(0, 0, 1, int32_t(std::size(cases)));
    OktPaintRect(&row);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pixels_[i], cases[i].want) << i;
}

TEST_F(Drawing, CopyModeUsesRoundedForegroundAndUnknownModesCopy)
{
    const OktRGBColor orange{0xFFFF, 0x8000, 0x0101};
    OktRGBForeColor(&orange);
    // A number that is no known mode has to behave as a plain copy.
    OktPenMode(23);
    const OktRect r = R(0, 0, 1, 1);
    OktPaintRect(&r);
    // 0x8000 / 257 is about 127.5 and rounds up to 0x80; 0x0101 / 257 is exactly 1.
    EXPECT_EQ(at(0, 0), kTop | 0xFF8001);
}

// --- clipping ---

TEST_F(Drawing, DrawingStaysInsideClipVisPortRectAndMap)
{
    // Clip: the left 10 columns; visible: all but a 2 x 2 hole; port rectangle:
    // from row 1 on; the map itself ends at row 12 although the port goes on.
    const OktRect clip = R(-100, -100, 100, 10);
    OktClipRect(&clip);
    OktRegion hole;
    OktSetRectRgn(&hole, 4, 4, 6, 6);
    // The visible region is both an operand and the result, so the difference must work in place.
    OktDiffRgn(port_.visRgn, &hole, port_.visRgn);
    // This rectangle reaches far past the map on three sides; there the map's own bounds must stop
    // the drawing.
    port_.portRect = R(1, -50, 400, 400);
    const OktRect everything = R(-1000, -1000, 1000, 1000);
    OktPaintRect(&everything);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool drawn = x < 10 && y >= 1 && !(x >= 4 && x < 6 && y >= 4 && y < 6);
            ASSERT_EQ(at(x, y), drawn ? kInk : kPaper) << x << "," << y;
        }

    OktRegion back;
    // Fetches the clip as a region and shows that the rectangle set above is kept whole, even the
    // part outside the map.
    OktGetClip(&back);
    EXPECT_EQ(back.bounds, clip);
    OktSetClip(&hole);
    fill(kPaper);
    OktPaintRect(&everything);
    EXPECT_EQ(touched(kPaper), OktRect{}) << "the clip is the hole the visible region leaves out";
}

TEST_F(Drawing, SetOriginMovesPortRectMapAndVisNotClip)
{
    OktSetOrigin(100, 50);
    // The origin is given as horizontal 100, vertical 50. The corner takes these values and the
    // size stays the same.
    EXPECT_EQ(port_.portRect, R(50, 100, 50 + kH, 100 + kW));
    EXPECT_EQ(map_.bounds, port_.portRect);
    EXPECT_EQ(port_.visRgn->bounds, port_.portRect);
    const OktRect r = R(50, 100, 52, 103);
    OktPaintRect(&r);
    EXPECT_EQ(touched(kPaper), R(0, 0, 2, 3)) << "the same pixels under new coordinates";
    OktPoint pt = P(0, 0);
    OktGlobalToLocal(&pt);
    EXPECT_EQ(pt, P(100, 50));
    // With the screen current, the variant that names its port must still use port_. The fixture's
    // port is made current again right after, because the drawing below depends on it.
    OktSetPort(nullptr);
    EXPECT_EQ(OktGlobalToLocalIn(&port_, P(0, 0)), P(100, 50)) << "whichever port is current";
    OktSetPort(&port_);

    fill(kPaper);
    // These are local coordinates around the old origin. The port now starts at (100, 50), so the
    // clip and r do not meet until the origin goes back to 0.
    const OktRect oldCorner = R(0, 0, 5, 5);
    OktClipRect(&oldCorner);
    OktPaintRect(&r);
    EXPECT_EQ(touched(kPaper), OktRect{}) << "the clip keeps its local coordinates";
    OktSetOrigin(0, 0);
    OktPaintRect(&oldCorner);
    EXPECT_EQ(touched(kPaper), oldCorner);
}

TEST(BadPixelMaps, BoundsWiderThanRowsAreCutAndOtherDepthsDrawNothing)
{
    // Three rows of four pixels, then a guard row the map does not own.
    std::vector<uint32_t> pixels(4 * 4, kPaper);
    OktPixMap map;
    map.baseAddr = pixels.data();
    map.rowBytes = int16_t(kOktPixMapFlag | 16);
    // Without the cut to the row length, row 2 would start at pixel 8 and run on to pixel 17, over
    // the guard row and past the end of the vector.
    map.bounds = R(0, 0, 3, 10); // claims ten pixels a row
    OktPort port;
    ASSERT_TRUE(OktOpenPort(&port));
    port.portPixMap = &map;
    port.portRect = map.bounds;
    OktRectRgn(port.visRgn, &map.bounds);
    const OktRect everything = R(-100, -100, 100, 100);
    OktPaintRect(&everything);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], i < 12 ? kInk : kPaper) << i;

    pixels.assign(pixels.size(), kPaper);
    map.pixelSize = 8;
    OktPaintRect(&everything);
    // The depth is put back first, so that the next check depends on the inverted port rectangle
    // and not on the depth.
    map.pixelSize = 32;
    port.portRect = R(3, 3, 0, 0); // negative size
    OktPaintRect(&everything);
    OktInvertOval(&everything);
    EXPECT_EQ(pixels, std::vector<uint32_t>(pixels.size(), kPaper));
    OktClosePort(&port);
}

// --- scrolling ---

class Scroll : public Drawing {
  protected:
    void SetUp() override
    {
        Drawing::SetUp();
        // Each pixel encodes its own row and column, so after a scroll its value tells where it
        // came from. The largest value, 0x0B0F, is far from the white that marks erased pixels.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                pixels_[size_t(y * kW + x)] = kTop | uint32_t(y << 8 | x);
        before_ = pixels_;
    }
    uint32_t original(int32_t x, int32_t y) const { return before_[size_t(y * kW + x)]; }

    // Checks every pixel: inside `area` a pixel whose source (x - dh, y - dv)
    // is in the area too holds that source, the others are erased to white and
    // make up the update region; pixels outside the area are untouched.
    void expect_scrolled(const OktRegion& area, int16_t dh, int16_t dv, const OktRegion& update)
    {
        OktRegion want;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const bool in = OktPtInRgn(P(x, y), &area);
                // For a scroll by (3, -1), pixel (5, 2) is fed from (2, 3), while (2, 2) would
                // need (-1, 3), which is outside, so it is erased and joins the update region.
                const bool fed = in && OktPtInRgn(P(x - dh, y - dv), &area);
                const uint32_t expected = !in   ? original(x, y)
                                          : fed ? original(x - dh, y - dv)
                                                : kTop | 0xFFFFFF;
                ASSERT_EQ(at(x, y), expected) << x << "," << y;
                ASSERT_EQ(OktPtInRgn(P(x, y), &update), in && !fed) << x << "," << y;
            }
    }

    std::vector<uint32_t> before_;
};

TEST_F(Scroll, MovesBitsAndReturnsTheUncoveredBand)
{
    const OktRect r = R(2, 2, 10, 14);
    OktRegion update, area;
    OktScrollRect(&r, 3, -1, &update);
    OktRectRgn(&area, &r);
    expect_scrolled(area, 3, -1, update);
    // Columns 2..4 and the bottom row of the rectangle.
    OktRegion want, band;
    // OktSetRectRgn takes left, top, right, bottom, unlike R(): this is columns 2 to 4 of rows 2
    // to 9, and the next call gives row 9.
    OktSetRectRgn(&want, 2, 2, 5, 10);
    OktSetRectRgn(&band, 2, 9, 14, 10);
    OktUnionRgn(&want, &band, &want);
    EXPECT_TRUE(OktEqualRgn(&update, &want));
}

TEST_F(Scroll, EveryDirectionReadsSourcesBeforeOverwriting)
{
    const OktRect r = R(1, 1, 11, 15);
    // Source and target overlap here, and the opposite signs need opposite copying orders: moving
    // down in top-to-bottom order would read rows that had already been overwritten.
    for (const OktPoint d : {P(2, 3), P(-2, -3), P(-4, 2), P(5, -1), P(0, 1), P(1, 0)}) {
        // Each direction starts from the original pixels, since expect_scrolled compares with
        // those.
        pixels_ = before_;
        OktRegion update, area;
        OktScrollRect(&r, d.h, d.v, &update);
        OktRectRgn(&area, &r);
        expect_scrolled(area, d.h, d.v, update);
    }
}

TEST_F(Scroll, HiddenOrClippedSourcesJoinTheUpdateRegion)
{
    const OktRect clip = R(0, 0, 12, 12);
    OktClipRect(&clip);
    OktRegion hole;
    OktSetRectRgn(&hole, 6, 3, 8, 5);
    OktDiffRgn(port_.visRgn, &hole, port_.visRgn);
    const OktRect r = R(1, 1, 11, 15);
    OktRegion update, area;
    OktScrollRect(&r, 2, 0, &update);
    OktRectRgn(&area, &r);
    // The scrolled area is what remains of the rectangle inside both the visible region and the
    // clip, here columns 1 to 11 of rows 1 to 10 without the hole.
    OktSectRgn(&area, port_.visRgn, &area);
    OktSectRgn(&area, port_.clipRgn, &area);
    expect_scrolled(area, 2, 0, update);
    // (8, 3) is fed from (6, 3), a pixel of the hole, so it counts as uncovered although it lies
    // well inside the rectangle.
    EXPECT_TRUE(OktPtInRgn(P(8, 3), &update)) << "its source lies in the hidden hole";
    EXPECT_FALSE(OktPtInRgn(P(13, 3), &update)) << "outside the clip: untouched";
}

TEST_F(Scroll, FarScrollUncoversEverythingAndNullUpdateIsAllowed)
{
    const OktRect r = R(0, 0, kH, kW);
    // 30000 columns is far more than the 16 of the map, so no pixel has a source inside and the
    // whole map is erased.
    OktScrollRect(&r, 30000, 0, nullptr);
    EXPECT_EQ(touched(kTop | 0xFFFFFF), OktRect{});
}

// --- recording regions and polygons ---

TEST_F(Drawing, OpenRgnRecordsFramesAndLinesWithoutDrawing)
{
    OktRegion rgn;
    OktOpenRgn();
    const OktRect a = R(0, 0, 4, 4), b = R(2, 2, 6, 6);
    OktFrameRect(&a);
    OktFrameRect(&b);
    OktPaintRect(&a); // painting is no outline
    OktCloseRgn(&rgn);
    EXPECT_EQ(touched(kPaper), OktRect{});
    // Recording hides the pen; a count of 0 afterwards shows that closing the region has undone
    // this.
    EXPECT_EQ(port_.pnVis, 0);
    OktRegion want, rb;
    OktRectRgn(&want, &a);
    OktRectRgn(&rb, &b);
    // The square from (2, 2) to (4, 4) lies in both frames and drops out of the result.
    OktXorRgn(&want, &rb, &want);
    EXPECT_TRUE(OktEqualRgn(&rgn, &want)) << "overlapping frames combine by exclusive-or";

    OktOpenRgn();
    OktMoveTo(0, 0);
    OktLineTo(4, 0);
    OktLineTo(0, 4);
    // Returning to the start closes the outline. The triangle and the oval below do not touch, so
    // their union equals what was recorded.
    OktLineTo(0, 0);
    const OktRect oval = R(10, 10, 17, 17);
    OktFrameOval(&oval);
    OktCloseRgn(&rgn);
    const OktPoint triangle[] = {P(0, 0), P(4, 0), P(0, 4)};
    OktRegion tri, ovalRgn;
    OktRasterPolygon(&tri, triangle);
    OktRasterRoundRect(&ovalRgn, oval, kOktRasterOvalCorners);
    OktUnionRgn(&tri, &ovalRgn, &want);
    EXPECT_TRUE(OktEqualRgn(&rgn, &want));

    OktCloseRgn(&rgn);
    // The region held the previous shapes, so an empty result shows that the call replaced its
    // content.
    EXPECT_TRUE(OktEmptyRgn(&rgn)) << "closing with no region open";
}

TEST_F(Drawing, PolygonsRecordTheirPointsAndDraw)
{
    // The pen is placed before the polygon is opened; this position still becomes the first
    // recorded point.
    OktMoveTo(1, 1);
    OktPolygon* poly = OktOpenPoly();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(OktOpenPoly(), nullptr) << "one at a time";
    OktLineTo(9, 1);
    OktLineTo(9, 7);
    OktLineTo(1, 1);
    OktClosePoly();
    EXPECT_EQ(touched(kPaper), OktRect{});
    EXPECT_EQ(poly->polyPoints, (std::vector<OktPoint>{P(1, 1), P(9, 1), P(9, 7), P(1, 1)}));
    // The box spans the points themselves, with bottom 7 and right 9 as the largest coordinates
    // and nothing added for the pen.
    EXPECT_EQ(poly->polyBBox, R(1, 1, 7, 9));

    OktPaintPoly(poly);
    OktRegion inside;
    // The expected pixels come straight from the rasteriser, so this checks that painting a
    // polygon covers the same pixels as its region.
    OktRasterPolygon(&inside, poly->polyPoints);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(at(x, y), OktPtInRgn(P(x, y), &inside) ? kInk : kPaper) << x << "," << y;

    fill(kPaper);
    OktPenSize(2, 2);
    OktFramePoly(poly);
    OktRegion outline;
    // The expected frame is the outline drawn with the same 2 by 2 pen, which hangs right and down
    // from the points.
    OktRasterPolyline(&outline, poly->polyPoints, P(2, 2));
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(at(x, y), OktPtInRgn(P(x, y), &outline) ? kInk : kPaper) << x << "," << y;
    // The test got the polygon from OktOpenPoly and has to release it itself.
    OktKillPoly(poly);
}

TEST_F(Drawing, RegionsDrawAndFrameInsideTheirEdges)
{
    OktRegion rgn, second;
    OktSetRectRgn(&rgn, 1, 1, 7, 5);
    OktSetRectRgn(&second, 4, 3, 10, 9);
    OktUnionRgn(&rgn, &second, &rgn);
    OktFrameRgn(&rgn);
    OktRegion inner, frame;
    // The source comes first and the destination second. The frame is then the region less a copy
    // inset by 1, the width of the default pen.
    OktCopyRgn(&rgn, &inner);
    OktInsetRgn(&inner, 1, 1);
    OktDiffRgn(&rgn, &inner, &frame);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(at(x, y), OktPtInRgn(P(x, y), &frame) ? kInk : kPaper) << x << "," << y;

    OktPaintRgn(&rgn);
    // Inverting just after painting turns the black region white again, so a pixel covered by one
    // call and not by the other would show up in touched().
    OktInvertRgn(&rgn);
    EXPECT_EQ(touched(kPaper), OktRect{});
    OktFillRgn(&rgn, &kOktBlackPat);
    // Erasing the second rectangle out of the filled region leaves the first rectangle without the
    // overlap.
    OktEraseRgn(&second);
    OktDiffRgn(&rgn, &second, &frame);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(at(x, y), OktPtInRgn(P(x, y), &frame) ? kInk : kPaper) << x << "," << y;
}

// --- patterns from resources ---

class Patterns : public TempFolderTest {
  protected:
    // An open resource file stays available to later pattern lookups, so a list left open here
    // could answer for another test's.
    void TearDown() override { close_open_resource_files(); }
};

TEST_F(Patterns, IndexedPatternsComeFromPatList)
{
    OktResFileModel model;
    OktResItem list;
    list.type = OktFourCC("PAT#");
    list.id = 1;
    // A big-endian count of 2, then two patterns of eight bytes and one spare byte. Index 3 must
    // be refused although data remains after the second pattern.
    list.data = {0, 2, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    model.items.push_back(list);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
    const std::string path = Path("pats.rsr");
    ASSERT_TRUE(write_file_bytes(path, bytes));
    ASSERT_GT(OktOpenResFile(path.c_str(), kOktResReadOnly), 0);

    OktPattern pat = kOktWhitePat;
    OktGetIndPattern(&pat, 1, 1);
    EXPECT_EQ(pat, kOktGrayPat);
    OktGetIndPattern(&pat, 1, 2);
    EXPECT_EQ(pat, (OktPattern{{1, 2, 3, 4, 5, 6, 7, 8}}));
    // Indices count from 1, so 0 is out of range just as 3 and -1 are. The pattern fetched before
    // must come through unchanged.
    for (const int16_t index : {0, 3, -1}) {
        OktGetIndPattern(&pat, 1, index);
        EXPECT_EQ(pat, (OktPattern{{1, 2, 3, 4, 5, 6, 7, 8}})) << "index " << index << " is left alone";
    }
    OktGetIndPattern(&pat, 2, 1);
    EXPECT_EQ(pat, (OktPattern{{1, 2, 3, 4, 5, 6, 7, 8}})) << "no such list";
}

TEST_F(Patterns, TheLayersPatternListStartsWithTheGrey)
{
    ASSERT_GT(OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly), 0);
    OktPattern pat;
    OktGetIndPattern(&pat, 1, 1);
    EXPECT_EQ(pat, kOktGrayPat);
    OktGetIndPattern(&pat, 1, 2);
    EXPECT_EQ(pat, kOktBlackPat);
    OktGetIndPattern(&pat, 1, 3);
    EXPECT_EQ(pat, kOktWhitePat);
}

// --- the screen ---

TEST(ScreenDrawing, ScreenPortMarksWhatItDrawsAndSurvivesAReset)
{
    // Presenting clears the dirty bounds, so that what is checked afterwards stems from this
    // test's own drawing.
    OktScreenPresent();
    ASSERT_EQ(OktScreenDirtyBounds(), OktRect{});
    OktSetPort(OktScreenPort());
    const OktRGBColor red{0xFFFF, 0, 0};
    OktRGBForeColor(&red);
    const OktRect r = R(10, 20, 15, 30);
    OktPaintRect(&r);
    EXPECT_EQ(OktScreenDirtyBounds(), r);
    // Row 12, column 25 lies inside the rectangle. The index is in 32-bit words, not bytes.
    EXPECT_EQ(OktScreenPixels()[12 * OktScreenRowWords() + 25], 0x00FF0000u);

    OktScreenReset(); // a new framebuffer, cleared to black
    OktScreenPresent();
    // The port is used again without being set up anew, so it has to follow the screen to its new
    // framebuffer.
    OktPaintRect(&r);
    EXPECT_EQ(OktScreenDirtyBounds(), r);
    EXPECT_EQ(OktScreenPixels()[12 * OktScreenRowWords() + 25], 0x00FF0000u);
    const OktRGBColor black{};
    // The screen's port is shared between tests, so its black foreground is put back and the
    // rectangle painted over.
    OktRGBForeColor(&black);
    OktPaintRect(&r);
    OktScreenPresent();
    OktSetPort(nullptr);
}

TEST(ScreenDrawing, PlacedPortDrawsAtItsGlobalPosition)
{
    OktPort window;
    ASSERT_TRUE(OktOpenPort(&window));
    // Acts on the current port, which is the window since it was opened just above.
    OktPortSize(40, 30);
    EXPECT_EQ(window.portRect, R(0, 0, 30, 40));
    OktMovePortTo(100, 50);
    OktPoint corner = P(0, 0);
    OktLocalToGlobal(&corner);
    EXPECT_EQ(corner, P(100, 50));
    OktScreenPresent();
    OktPenMode(kOktPatXor);
    const OktRect r = R(-5, -5, 5, 5);
    OktPaintRect(&r);
    // The rectangle from -5 to 5 is cut to rows and columns 0 to 4 of the port, and the port's
    // place at (100, 50) is then added.
    EXPECT_EQ(OktScreenDirtyBounds(), R(50, 100, 55, 105)) << "cut to the port rectangle, global";
    const uint32_t drawn = OktScreenPixels()[52 * OktScreenRowWords() + 102];
    OktPaintRect(&r);
    // Comparing the two passes with each other makes the check independent of what the screen
    // showed before, and the second pass restores those pixels.
    EXPECT_EQ(drawn ^ 0xFFFFFF, OktScreenPixels()[52 * OktScreenRowWords() + 102]);
    OktScreenPresent();
    OktClosePort(&window);
}

} // namespace okt_quickdraw_test
