/*
 * Drives glyph lookup, drawing and caching on a DejaVu font and checks where the pen ends, which
 * pixels change and what the bitmap cache holds. Positions and sizes are 16.16 fixed point
 * throughout. Drawing tests paint into a white View and count the pixels that changed, while cache
 * tests walk the bitmap queue. Most tests use the font_ and manager_ of the fixture; those that
 * need double-byte mode or the system fonts build their own FontManager on the same font list and
 * scan converter. The contour, script and reference tests make their objects by hand.
 */
#include "text/glyphs/font_manager.h"

#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"
#include "tests/text/glyphs/dejavu_font_fixture.h"
#include "text/glyphs/contour_tree.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_font.h"
#include "toolkit/qz_string.h"

namespace font_manager_test {
namespace {

// 1.0 in 16.16, used for points and for pixels alike.
constexpr int32_t kPt = 0x10000;

class FontManagerTest : public DejaVuFontTest {
  protected:
    // The x advance at size 1 in 16.16; the other three outputs are dropped. Multiplied by a 16.16
    // size and divided by 65536 it gives the pen movement at that size.
    int32_t advance(uint16_t c)
    {
        int32_t ox, oy, ax, ay;
        font_->GetGlyphMetrics(c, &ox, &oy, &ax, &ay);
        return ax;
    }
};

// A white 32-bit view it owns.
struct View {
    PixelMapView view;
    explicit View(int32_t w = 120, int32_t h = 80)
    {
        view.Clear();
        view.Create32({0, 0, w, h});
        // Treats the buffer as one run of w * h pixels, so it relies on rows lying exactly w
        // pixels apart. Inked() and its loop rely on the same.
        for (int32_t i = 0; i < w * h; ++i)
            static_cast<uint32_t*>(view.base)[i] = 0x00FFFFFF;
    }
    // Paired with Create32 in the constructor, so a test that leaves early through an ASSERT still
    // gives the storage back.
    ~View() { view.Release(); }
    int Inked() const
    {
        int n = 0;
        // Only the low 24 bits are compared: a pixel that stays white but gets another top byte
        // does not count as inked.
        for (int32_t i = 0; i < view.width * view.height; ++i)
            n += (static_cast<const uint32_t*>(view.base)[i] & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST_F(FontManagerTest, SubPixelPhasesBySize)
{
    struct Case {
        int32_t size, pen_x;
        int16_t pixel, phase;
    };
    // The steps per pixel fall as the size grows: 8 at 10 points, 4 at 16, 2 at 22 and 1 just
    // above. A negative pen keeps its phase positive: -0.375 x 8 = -3 = -1 x 8 + 5, hence pixel
    // -1, phase 5. In the last case 5000 pixels in 16.16 times 8 is 2,621,440,000, more than a
    // signed 32-bit integer holds.
    const Case cases[] = {
        {10 * kPt, 0x6000, 0, 3},           // 0.375 x 8 = 3 of 8
        {16 * kPt, 0x6000, 0, 2},           // 1.5 + 0.5 = 2 of 4
        {16 * kPt, 0xE000, 1, 0},           // 3.5 + 0.5 = 4: the next pixel
        {22 * kPt, 0x6000, 0, 1},           // 0.75 + 0.5 of 2
        {22 * kPt + 1, 0x6000, 0, 0},       // one phase above 22 points
        {10 * kPt, 222822, 3, 3},           // 3.4 pixels: 27.2 steps, 27
        {10 * kPt, -0x6000, -1, 5},         // rounds toward minus infinity
        {9 * kPt, 5000 * 0x10000, 5000, 0}, // far right, no wrap of the steps
    };
    for (const Case& c : cases) {
        // A value that none of the cases expects, so a call that leaves x unwritten fails.
        int16_t x = 99;
        GlyphBitmap* b = font_->GetScaledBitmap('H', c.size, {c.pen_x, 0}, &x);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(x, c.pixel) << c.size << " " << c.pen_x;
        EXPECT_EQ(b->phase, c.phase) << c.size << " " << c.pen_x;
        EXPECT_EQ(b->capacity % 16, 0);
    }
}

TEST_F(FontManagerTest, DrawCharAdvancesByTruncatedScaledAdvance)
{
    View v;
    for (uint16_t c : {uint16_t(' '), uint16_t('A'), uint16_t('i')}) {
        FixedPoint pen{0x38000, 40 * kPt};
        font_->DrawChar(v.view, c, 10 * kPt + 0x1234, &pen, 0, 0x10000, 0, nullptr);
        // The product needs 64 bits: 660,020 times an advance of 0x4000 is already 10,813,767,680.
        // The division drops the fraction, and the uneven size makes it likely that there is one,
        // so a pen that rounded instead could show here.
        EXPECT_EQ(pen.x, 0x38000 + int32_t((int64_t(10 * kPt + 0x1234) * advance(c)) / 65536)) << char(c);
        EXPECT_EQ(pen.y, 40 * kPt);
    }
}

TEST_F(FontManagerTest, SpaceReturnAndClippedGlyphsAdvanceUndrawn)
{
    struct Case {
        uint16_t c;
        int32_t size;
        IntRect clip;
        bool drawn;
    };
    // The pen starts at (5, 70), so a 10-point glyph lies far to the left of a clip that begins at
    // x = 100.
    const Case cases[] = {
        {' ', 10 * kPt, {0, 0, 120, 80}, false},
        {'A', 10 * kPt, {100, 0, 120, 80}, false},
        {'A', 10 * kPt, {0, 0, 120, 80}, true},
        {'A', 60 * kPt, {0, 0, 120, 80}, true},
    };
    for (const Case& c : cases) {
        View v;
        FixedPoint pen{5 * kPt, 70 * kPt};
        font_->DrawChar(v.view, c.c, c.size, &pen, 0, 0x10000, 0, &c.clip);
        EXPECT_EQ(v.Inked() > 0, c.drawn) << c.c << " at " << c.size;
        // The pen must move in the undrawn cases too, or the text after a clipped glyph would
        // shift.
        EXPECT_GT(pen.x, 5 * kPt) << c.c;
    }
}

TEST_F(FontManagerTest, InDoubleByteModeGlyphsAreOutlinesAndReturnIsNotDrawn)
{
    // Set before the manager is built and the font looked up; the font made after it reports
    // double_byte(). The fixture's font_ plays no part here.
    g_isJapanese = 1;
    FontManager wide(font_list_instance(), g_scan_converter);
    CFont* font = wide.FindFont(TQZString255("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->double_byte());
    for (uint16_t c : {uint16_t(13), uint16_t(' '), uint16_t('A')}) {
        View v;
        FixedPoint pen{5 * kPt, 70 * kPt};
        font->DrawChar(v.view, c, 30 * kPt, &pen, 0, 0x10000, 0, nullptr);
        EXPECT_EQ(v.Inked() > 0, c == 'A') << c;
        EXPECT_GT(pen.x, 5 * kPt) << c;
    }
    // Nothing was cached although 'A' left ink, so it came from its outline. Kerning is 0 here,
    // while font_ gives a negative value for the same pair.
    EXPECT_EQ(font->bitmap_count(), 0);
    EXPECT_EQ(font->GetKerning('A', 'V'), 0);
}

TEST_F(FontManagerTest, LargeGlyphsAreFilledFromTheirOutlinesNotCached)
{
    // The glyph covers roughly x 5 to 255 and y 120 to 300, which the default 120 x 80 view could
    // not show.
    View v(400, 400);
    FixedPoint pen{5 * kPt, 300 * kPt};
    // Some 250 x 180 pixels: beyond the 32,752 bytes a cached bitmap holds.
    font_->DrawChar(v.view, 'W', 250 * kPt, &pen, 0, 0x10000, 0, nullptr);
    EXPECT_GT(v.Inked(), 1000);
    EXPECT_EQ(font_->bitmap_count(), 0);
}

TEST_F(FontManagerTest, TheCacheReusesTheOldestLargeEnoughBitmapElseFreesTheOldest)
{
    std::vector<GlyphBitmap*> made;
    int16_t x = 0;
    // Each size differs from the last by 1/65536 point. That is enough to make it a separate cache
    // entry, so no request is a hit and the cache fills to its limit.
    for (int i = 0; i < kGlyphBitmapLimit; ++i)
        made.push_back(font_->GetScaledBitmap('.', kPt + i, {0, 0}, &x));
    ASSERT_EQ(font_->bitmap_count(), kGlyphBitmapLimit);
    ASSERT_EQ(made.front()->capacity, 16);

    // The next small one takes the oldest block, which goes to the newest end.
    GlyphBitmap* reused = font_->GetScaledBitmap('.', 2000 * 0x100, {0, 0}, &x);
    // 2000 * 0x100 is 7.8125 points, a size not asked for before, so the request misses and has to
    // find a block.
    EXPECT_EQ(reused, made[0]);
    EXPECT_EQ(font_->bitmap_count(), kGlyphBitmapLimit);
    // bitmaps() is the head of a ring: next is the oldest entry and previous the newest.
    EXPECT_EQ(font_->bitmaps().previous, reused);
    EXPECT_EQ(font_->bitmaps().next, made[1]);
    // Its old size asks again and gets a new bitmap in turn.
    GlyphBitmap* again = font_->GetScaledBitmap('.', kPt, {0, 0}, &x);
    // The block of made[0] now holds another size, so kPt misses as well and takes the oldest
    // block, by now made[1].
    EXPECT_EQ(again, made[1]);

    // None is large enough for a big glyph: the oldest is freed, the count stays.
    GlyphBitmap* big = font_->GetScaledBitmap('W', 18 * kPt, {0, 0}, &x);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->capacity, 16);
    EXPECT_EQ(font_->bitmap_count(), kGlyphBitmapLimit);
    // made[2] was the oldest and has been freed, which leaves made[3] at the front. The pointer in
    // made[2] must not be used from here on.
    EXPECT_EQ(font_->bitmaps().next, made[3]);
    CFont::Stats stats;
    font_->GetStats(&stats);
    EXPECT_EQ(stats.bitmaps, kGlyphBitmapLimit);
}

TEST_F(FontManagerTest, AnUnknownNameGivesTheDefaultFontTheSameObjectTwice)
{
    CFont* a = manager_.FindFont(TQZString255("No Such Face Anywhere"));
    CFont* b = manager_.FindFont(TQZString255("No Such Face Anywhere"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->toolkit_font(), font_list_instance()->DefaultFont());
    EXPECT_EQ(manager_.FindFont(TQZString255("dejavu sans")), font_) << "names match ignoring case";
}

TEST_F(FontManagerTest, SystemFontsComeSortedByFaceName)
{
    FontManager all(font_list_instance(), g_scan_converter);
    all.AddSystemFonts();
    int n = 0;
    const TQZFont* previous = nullptr;
    // fonts() is the ring's head and not a font, so the walk ends on coming back to it.
    for (CQueue* q = all.fonts().next; q != &all.fonts(); q = q->next, ++n) {
        const TQZFont* f = static_cast<CFont*>(q)->toolkit_font();
        if (previous != nullptr) {
            // Only a strictly greater predecessor fails, so equal face names may follow each
            // other.
            EXPECT_FALSE(previous->FaceName().IsGreaterNoCase(f->FaceName()));
        }
        previous = f;
    }
    // An empty list would pass the loop without a single comparison.
    EXPECT_GT(n, 0);
}

TEST_F(FontManagerTest, MetricsKerningAndTheContourTree)
{
    EXPECT_GT(advance('W'), advance('i'));
    EXPECT_LT(font_->GetKerning('A', 'V'), 0);
    EXPECT_TRUE(font_->IsBlankGlyph(' '));
    EXPECT_FALSE(font_->IsBlankGlyph('O'));
    // "O": one outer contour (clockwise, 0) holding its hole (1).
    CQueue* list = font_->GetGlyphShape('O');
    ASSERT_NE(list, nullptr);
    // From the head to one contour and back: exactly one contour at the top level.
    ASSERT_EQ(list->next->next, list);
    auto* outer = static_cast<CShape*>(list->next);
    CShape* hole = outer->FirstChild();
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(outer->Orientation(), 0);
    EXPECT_EQ(hole->Orientation(), 1);
    // y grows downward: the glyph stands above the baseline.
    const IntRect bounds = font_->GetGlyphBounds('O');
    EXPECT_LT(bounds.top, 0);
    EXPECT_GT(font_->GetGlyphInkArea('O'), 0.0f);
    const IntRect ink = font_->GetGlyphInkRect('O');
    EXPECT_LT(ink.right - ink.left, bounds.right - bounds.left);
}

// A closed square contour of side 2r about (cx, cy), 16.16.
CShape* square(int32_t cx, int32_t cy, int32_t r)
{
    // The caller owns the contour.
    auto* s = new CShape;
    s->Begin();
    s->LineTo({cx - r, cy - r});
    // Each curve has its controls on its own ends, which makes it a straight edge. The fourth
    // returns to the starting corner before Close.
    s->CurveTo({cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy - r});
    s->CurveTo({cx + r, cy - r}, {cx + r, cy + r}, {cx + r, cy + r});
    s->CurveTo({cx + r, cy + r}, {cx - r, cy + r}, {cx - r, cy + r});
    s->CurveTo({cx - r, cy + r}, {cx - r, cy - r}, {cx - r, cy - r});
    s->Close();
    return s;
}

TEST(ContourTree, AHoleBecomesAChildOfOppositeOrientationInEitherOrder)
{
    // With the outer contour first, the hole must find its parent in the list; with the hole
    // first, the outer contour must take over one that is already there.
    for (bool hole_first : {false, true}) {
        CQueue list;
        CShape* outer = square(0, 0, 10 << 16);
        CShape* hole = square(0, 0, 4 << 16);
        // Spans x 28 to 32, clear of the outer square's -10 to 10, so it must stay at the top
        // level.
        CShape* other = square(30 << 16, 0, 2 << 16);
        hole->Reverse(); // delivered the wrong way round
        for (CShape* c : hole_first ? std::vector{hole, other, outer} : std::vector{outer, other, hole})
            insert_contour(&list, c, 0);
        EXPECT_EQ(outer->FirstChild(), hole) << hole_first;
        // The hole is followed directly by the head of the child ring, so it is the only child.
        EXPECT_EQ(hole->next, &outer->children) << hole_first;
        EXPECT_EQ(outer->Orientation(), 0) << hole_first;
        EXPECT_EQ(hole->Orientation(), 1) << hole_first;
        EXPECT_EQ(other->Orientation(), 0) << hole_first;
        int top = 0;
        for (CQueue* q = list.next; q != &list; q = q->next)
            ++top;
        EXPECT_EQ(top, 2) << hole_first;
        while (!list.Empty()) {
            CQueue* q = list.next;
            // Unlinked before it is deleted, so that list.next moves on to a live contour.
            q->Unlink();
            delete static_cast<CShape*>(q);
        }
    }
}

TEST(FontScripts, CodePagesAndSymbolFonts)
{
    EXPECT_EQ(script_to_codepage(4), 256);
    EXPECT_EQ(script_to_codepage(0), 1252);
    EXPECT_EQ(script_to_codepage(99), 1252);
    EXPECT_EQ(codepage_to_script(1251), 7);
    // The mappings are not inverses: charset 162 gives 1254, but 1254 gives script 0, whose own
    // code page is 1252.
    EXPECT_EQ(codepage_to_script(1254), 0);
    EXPECT_EQ(charset_to_codepage(162), 1254);
    EXPECT_EQ(charset_to_codepage(3), 0);

    TQZFont* symbol = nullptr;
    new_font(&symbol);
    ASSERT_NE(symbol, nullptr);
    symbol->SetCharacterSet(2);
    CFont font(symbol, nullptr);
    EXPECT_TRUE(font.SupportsScript(0));
    EXPECT_FALSE(font.SupportsScript(1));
    // As a signed byte 204 is -52, so the lookup must read it back as unsigned. The change also
    // shows that the font asks for the character set at each call and does not keep the one it was
    // built with.
    symbol->SetCharacterSet(int8_t(204)); // Cyrillic, stored as a signed byte
    EXPECT_TRUE(font.SupportsScript(7));
    EXPECT_FALSE(font.SupportsScript(0));
    EXPECT_EQ(font.GetScript(), 7);
    symbol->Release();
}

TEST(FontReferences, SizesAndReferencesKeepTheFont)
{
    TQZFont* tf = nullptr;
    new_font(&tf);
    // On the heap, because the font deletes itself when its last reference and last size are gone.
    auto* font = new CFont(tf, nullptr);
    EXPECT_EQ(font->AddRef(), 1);
    EXPECT_EQ(font->AddSize(12 * kPt), 1);
    EXPECT_EQ(font->AddSize(12 * kPt), 2);
    EXPECT_EQ(font->RemoveSize(12 * kPt), 1) << "still registered: the reference count";
    EXPECT_EQ(font->Release(), 0) << "a size still holds it";
    CFont::Stats stats;
    // The reference count is already 0 here; the font may still be read only because the 12-point
    // size is registered.
    font->GetStats(&stats);
    EXPECT_EQ(stats.sizes, 1);
    // The pointer is dead after this call.
    EXPECT_EQ(font->RemoveSize(12 * kPt), 0); // the last: the font goes
    tf->Release();
}

} // namespace
} // namespace font_manager_test
