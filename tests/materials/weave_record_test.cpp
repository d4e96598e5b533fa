// The weave record: the default weave's stored bytes, 'WEAV' round trips and
// damaged blocks, compilation of its texts, the tie-up and the drawdown, flat
// and shaded rendering, the row access of fills and the preview.
#include "materials/weave_record.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "tests/brush/headless_resources_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Weaves from new_weave, weave_from_resource and read_weave are held through this deleter, so they
// are released by free_weave and not by a plain delete, also when an assertion leaves a test
// early.
struct WeaveDeleter {
    void operator()(WeaveRecord* w) const { free_weave(w); }
};
using Weave = std::unique_ptr<WeaveRecord, WeaveDeleter>;

// Makes a length-prefixed string: "Short" becomes the byte 5 and five letters, with no zero at the
// end. The length has a single byte, so the text may have at most 255 characters.
Bytes counted(const std::string& text)
{
    Bytes out(text.size() + 1);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// The stored block is big-endian, so values are put together byte by byte and the tests give the
// same answer on any host. The offset is not checked; at + 1 must lie inside the block.
uint16_t be16(const Bytes& b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}
uint32_t be32(const Bytes& b, size_t at)
{
    // Each byte is widened before the shift. As a plain int, a first byte of 0x80 or more shifted
    // by 24 would run into the sign bit.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

Bytes stored(const WeaveRecord& w)
{
    // The block starts as 0xEE so that a byte the writer leaves out is noticed: it would break the
    // checks for zero padding.
    Bytes out(kWeaveResourceSize, 0xEE);
    weave_to_resource(w, std::span<uint8_t, kWeaveResourceSize>(out.data(), kWeaveResourceSize));
    return out;
}

std::string slot(const Bytes& b, size_t at, size_t size)
{
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    // The search for the zero ends at the slot's size, so a slot filled to its last byte can't
    // draw in the text of the next one.
    return std::string(p, strnlen(p, size));
}

// Replaces a compiled sequence by hand, so that a rendering test does not
// depend on the pattern language.
void set_sequence(std::unique_ptr<uint8_t[]>& sequence, int16_t& length, const std::vector<uint8_t>& values)
{
    // Allocates at least one byte, so an empty list still gives a valid pointer, with the length
    // of 0 marking it as empty.
    sequence.reset(new uint8_t[std::max<size_t>(values.size(), 1)]);
    std::copy(values.begin(), values.end(), sequence.get());
    length = int16_t(values.size());
}
void set_threads(WeaveRecord& w, const std::vector<uint8_t>& warp, const std::vector<uint8_t>& weft)
{
    set_sequence(w.warp.sequence, w.warp.length, warp);
    set_sequence(w.weft.sequence, w.weft.length, weft);
    // The drawdown is built for count threads, so the counts have to be set before build_drawdown
    // runs. One repeat of each sequence is enough to start with.
    w.warp.count = w.warp.length;
    w.weft.count = w.weft.length;
    // A fatal assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_TRUE(build_drawdown(w));
}
// Draws an area of the cloth, given in pattern pixels, into a buffer of just that size. Rectangles
// are ordered top, left, bottom, right. The default fill is a value no test uses as a colour, so
// pixels that were not drawn stand out.
std::vector<uint32_t> render(WeaveRecord& w, OktRect area, uint32_t fill = 0xDEADBEEF)
{
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    std::vector<uint32_t> out(size_t(width * height), fill);
    render_weave(w, area, out.data(), width, OktRect{0, 0, int16_t(height), int16_t(width)});
    return out;
}

// The default twill worked from its description: treadle t raises shafts
// t, t + 1 and t + 3 (mod 8), and thread i is shaft or treadle i mod 8.
bool twill_warp_on_top(int32_t row, int32_t column)
{
    // C++ gives a negative remainder for a negative difference, so 8 is added before the second
    // one. Row 5, column 0 gives -5, then 3: the warp is on top, because treadle 5 raises shaft 5
    // + 3, which wraps to shaft 0.
    const int32_t d = ((column - row) % 8 + 8) % 8;
    return d == 0 || d == 1 || d == 3;
}

// Gives each test a fresh default weave on top of the headless resources. A test that makes it the
// current weave hands over ownership with release(), after which weave_ is null.
class WeaveRecordTest : public HeadlessResourcesTest {
  protected:
    void SetUp() override
    {
        HeadlessResourcesTest::SetUp();
        weave_.reset(new_weave());
        ASSERT_NE(weave_, nullptr);
    }
    void TearDown() override
    {
        // The current weave is detached first and the fixture's own released next, both while the
        // resources set up by the base class still exist.
        set_current_weave(nullptr);
        weave_.reset();
        HeadlessResourcesTest::TearDown();
    }
    Weave weave_;
};

TEST_F(WeaveRecordTest, DefaultWeaveStoresTheDocumentedBytes)
{
    const Bytes b = stored(*weave_);
    ASSERT_EQ(b.size(), 6420u);
    // Offsets into the stored block, which must not move, since weaves already saved are read by
    // them. The block has no gaps: four text slots of 1,024 bytes from 12 reach 4108, and the last
    // part, 256 colours of 4 bytes from 5396, ends at 6420.
    const std::vector<std::pair<size_t, uint16_t>> shorts = {
        {0, 1}, {2, 3}, {4, 2}, {6, 1}, {8, 2}, {10, 1}, {4108, 8}, {4110, 8},
    };
    for (const auto& [at, want] : shorts)
        EXPECT_EQ(be16(b, at), want) << "offset " << at;
    const std::vector<std::pair<size_t, std::string>> texts = {
        {12, "1-8 -> 400"}, {1036, "K -> 400"}, {2060, "1-8 -> 400"}, {3084, "W -> 400"}};
    for (const auto& [at, want] : texts) {
        EXPECT_EQ(slot(b, at, 1024), want) << "offset " << at;
        for (size_t i = at + want.size(); i < at + 1024; ++i)
            ASSERT_EQ(b[i], 0) << "the rest of the slot at " << at << " is zero";
    }
    // The tie-up is stored at its full 32 by 32 size, one byte per crossing, whatever the number
    // of shafts. Treadle 5 with shaft 0 lies at 4112 + 5 * 32 = 4272 and is 1 through the wrap;
    // crossings past the eighth shaft or treadle are 0.
    for (int t = 0; t < 32; ++t)
        for (int s = 0; s < 32; ++s) {
            const bool raised = t < 8 && s < 8 && twill_warp_on_top(t, s);
            EXPECT_EQ(b[4112 + t * 32 + s], raised ? 1 : 0) << "treadle " << t << " shaft " << s;
        }
    EXPECT_EQ(be32(b, 5136), 0x80808080u);
    EXPECT_EQ(slot(b, 5140, 256), ".KWROYLGCBPM");
    const uint32_t table[] = {0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
                              0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF};
    // A symbol's entry is its alphabet position less one, so K, at position 1, takes entry 0 and
    // is black, and W takes entry 1 and is white. The eleven symbols after the "." fill eleven
    // entries.
    for (int e = 0; e < 256; ++e)
        EXPECT_EQ(be32(b, 5396 + 4 * e), e < 11 ? table[e] : 0u) << "entry " << e;
    // The name is not in the block: it is the resource's own name, kept in the record as a
    // length-prefixed string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(weave_->name + 1), weave_->name[0]), "Untitled");
}

TEST_F(WeaveRecordTest, DefaultWeaveCompilesItsTexts)
{
    EXPECT_EQ(weave_->warp.length, 400);
    EXPECT_EQ(weave_->weft.length, 400);
    EXPECT_EQ(weave_->warp.count, 400);
    // "1-8 -> 400" counts from 1, while the compiled sequence holds shaft and treadle numbers from
    // 0, so thread i carries i mod 8.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(weave_->warp.sequence[i], i % 8) << i;
        ASSERT_EQ(weave_->weft.sequence[i], i % 8) << i;
        ASSERT_EQ(weave_->warp.colors[i], 0x000000u);
        ASSERT_EQ(weave_->weft.colors[i], 0xFFFFFFu);
    }
    // Row 0 of the drawdown: threads 0, 1 and 3 raised, the first byte's
    // most significant bit first.
    const auto* bits = reinterpret_cast<const uint8_t*>(weave_->drawdown.get());
    EXPECT_EQ(bits[0], 0xD0);
    // Rows are padded to whole 32-bit words: 400 threads need 13 words, which have room for 416.
    EXPECT_EQ(weave_->words_per_row, (400 + 31) / 32);
}

// Sets fields to values unlike the defaults, so that a field lost on writing or reading can't be
// hidden by a default that happens to match.
TEST_F(WeaveRecordTest, StoredFormRoundTripsByteForByte)
{
    WeaveRecord& w = *weave_;
    w.fiber_type = kWeaveShaded;
    w.kept_value = -77; // kept, though nothing reads it
    w.warp_width = 5;
    w.warp_gap = 0;
    w.weft_height = 1;
    w.weft_gap = 4;
    w.warp.pattern = "1234[]2";
    w.weft.color_pattern = "RGB -> 30";
    w.shafts = 4;
    w.treadles = 6;
    // Lies far outside the 4 shafts and 6 treadles in use. The unused part of the tie-up has to
    // survive a round trip as well, so it must not be cleared on reading.
    w.tieup[31][31] = 1;
    w.background = 0x12345678;
    std::strcpy(w.color_alphabet, ".RGBXYZ");
    w.color_table[255] = 0xCAFEF00D;
    ASSERT_TRUE(recompile_weave(w));
    const Bytes first = stored(w);
    const Bytes name = counted("Plaid");
    Weave again(weave_from_resource(first, name.data()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stored(*again), first);
    // Setting up a weave while reading it does not count as a change by the user.
    EXPECT_EQ(again->modified, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again->name + 1), again->name[0]), "Plaid");
    EXPECT_EQ(again->kept_value, -77);
    // The sequences are not stored, so a length of 8 shows that reading also compiles the texts.
    EXPECT_EQ(again->warp.length, 8) << "1234[]2 is 11223344";
}

TEST_F(WeaveRecordTest, DamagedBlocksAreRefused)
{
    const Bytes good = stored(*weave_);
    struct Case {
        const char* name;
        size_t at;
        uint16_t value;
    };
    // The pitch is width plus gap and has to be above zero, because pixels are divided by it to
    // find their thread. With a width of 2, a gap of 0xFFFE, which is -2, gives a pitch of 0, and
    // 0xFFF0, which is -16, gives -14.
    const Case cases[] = {
        {"no_shafts", 4108, 0},
        {"33_shafts", 4108, 33},
        {"negative_shafts", 4108, 0xFFFF},
        {"no_treadles", 4110, 0},
        {"33_treadles", 4110, 33},
        {"column_pitch_0", 6, 0xFFFE},
        {"row_pitch_negative", 10, 0xFFF0},
    };
    for (const Case& c : cases) {
        // Each case starts from an intact copy, so the refusal can only come from the one value
        // changed.
        Bytes bad = good;
        put16(bad, c.at, c.value);
        EXPECT_EQ(weave_from_resource(bad, nullptr), nullptr) << c.name;
    }
    // An empty block, one that ends before the first text, and one that is a single byte short:
    // the size has to be checked before any field is read.
    for (size_t size : {size_t(0), size_t(12), kWeaveResourceSize - 1})
        EXPECT_EQ(weave_from_resource(std::span<const uint8_t>(good.data(), size), nullptr), nullptr) << size;
    // The edges that are still a weave.
    Bytes edge = good;
    put16(edge, 4108, 32);
    put16(edge, 4110, 1);
    // A width of 0 is allowed as long as the gap makes up for it: 0 + 1 is a pitch of 1. The sum
    // is tested, not each part.
    put16(edge, 4, 0);
    put16(edge, 6, 1);
    Weave w(weave_from_resource(edge, nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shafts, 32);
    EXPECT_EQ(w->treadles, 1);
}

TEST_F(WeaveRecordTest, TextsWithoutTheirZeroAreCutInsideTheirSlots)
{
    Bytes b = stored(*weave_);
    std::memset(b.data() + 12, '1', 1024);  // the warp text fills its slot
    std::memset(b.data() + 5140, 'K', 256); // the alphabet fills its slot
    Weave w(weave_from_resource(b, nullptr));
    ASSERT_NE(w, nullptr);
    // The last byte of a slot is reserved for the zero, so of 1,024 characters 1,023 are kept. The
    // alphabet's 256 become 255 in the same way.
    EXPECT_EQ(w->warp.pattern, std::string(1023, '1'));
    EXPECT_EQ(w->warp.color_pattern, "K -> 400") << "the next slot is read from its own start";
    EXPECT_EQ(std::strlen(w->color_alphabet), 255u);
    // Written back, each slot keeps its terminating zero.
    const Bytes again = stored(*w);
    EXPECT_EQ(again[12 + 1023], 0);
    EXPECT_EQ(again[5140 + 255], 0);
    // A text longer than its slot is cut to 1,023 characters on writing.
    w->weft.pattern = std::string(3000, '2');
    EXPECT_EQ(slot(stored(*w), 2060, 1024), std::string(1023, '2'));
}

TEST_F(WeaveRecordTest, ColourSymbolsOutsideTheAlphabetTakeEntry255)
{
    WeaveRecord& w = *weave_;
    // Gives entry 255 a colour found nowhere else in the table, so a thread that falls back to it
    // can be told from one that is merely black.
    w.color_table[255] = 0x00ABCDEF;
    w.warp.color_pattern = "K{5}W"; // an escape has the position of "."
    w.weft.color_pattern = "KZ";    // Z is not a colour symbol
    ASSERT_TRUE(recompile_weave(w));
    // The escape counts as one symbol, so the text has three. The length is asserted before the
    // sequence is indexed.
    ASSERT_EQ(w.warp.color_length, 3);
    EXPECT_EQ(w.warp.color_sequence[1], 255);
    EXPECT_EQ(w.warp.colors[1], 0x00ABCDEFu);
    EXPECT_EQ(w.warp.colors[2], 0x00FFFFFFu);
    ASSERT_EQ(w.weft.color_length, 2);
    EXPECT_EQ(w.weft.colors[1], 0x00ABCDEFu);
}

TEST_F(WeaveRecordTest, TieupFromMaskRotatesWithinTheShafts)
{
    struct Case {
        const char* name;
        int16_t shafts;
        uint32_t mask;
        int16_t shift;
        std::vector<std::string> rows; // shaft 0 first
    };
    // Row 0 holds the mask's low bits, and each later row moves them on by the shift, modulo the
    // shafts. With 3 shafts and a shift of -1, bit 0 goes to 2 and then to 1. With 2 shafts and
    // the mask 1101, row 0 shows bits 0 and 1 as "10"; the higher bits come in from row 1 on.
    const Case cases[] = {
        {"twill",
         8,
         11,
         1,
         {"11010000", "01101000", "00110100", "00011010", "00001101", "10000110", "01000011", "10100001"}},
        {"shift_2_wraps", 4, 0b0011, 2, {"1100", "0011", "1100", "0011"}},
        {"negative_shift", 3, 0b001, -1, {"100", "001", "010"}},
        {"bits_past_the_shafts_wrap_in", 2, 0b1101, 1, {"10", "11"}},
    };
    for (const Case& c : cases) {
        WeaveRecord w;
        w.shafts = c.shafts;
        tieup_from_mask(w, c.mask, c.shift);
        for (int i = 0; i < c.shafts; ++i) {
            std::string row;
            // Compares just the square of shafts by shafts that the mask describes; the rest of
            // the tie-up is not looked at.
            for (int j = 0; j < c.shafts; ++j)
                row += char('0' + w.tieup[i][j]);
            EXPECT_EQ(row, c.rows[size_t(i)]) << c.name << " row " << i;
        }
    }
}

TEST_F(WeaveRecordTest, FlatDefaultIsATwillOfThreeByThreeCells)
{
    const std::vector<uint32_t> px = render(*weave_, OktRect{0, 0, 48, 48});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // The pitch is 2 + 1 = 3, so 48 pixels show 16 threads. In flat rendering the gap
            // takes the colour of its cell, which is why whole blocks of 3 by 3 are one colour and
            // no background shows through.
            const uint32_t want = twill_warp_on_top(y / 3, x / 3) ? 0x000000u : 0xFFFFFFu;
            ASSERT_EQ(px[size_t(y * 48 + x)], want) << "x " << x << " y " << y;
        }
    // Eight threads on, in either direction, the cloth is the same.
    EXPECT_EQ(render(*weave_, OktRect{24, 24, 48, 48}), render(*weave_, OktRect{0, 0, 24, 24}));
}

TEST_F(WeaveRecordTest, RenderingGrowsTheDrawdownAndHonoursThePlacement)
{
    // 2,000 pixels across is 667 warp threads, more than the 400 compiled.
    const OktRect area{100, 1990, 103, 2002};
    std::vector<uint32_t> out(5 * 20, 0x01010101);
    // The buffer is 20 pixels wide and the cloth goes to row 1, column 4, so the stride differs
    // from the width drawn. A mix-up of the two would paint over the margin.
    render_weave(*weave_, area, out.data(), 20, OktRect{1, 4, 4, 16});
    EXPECT_GE(weave_->warp.count, 2002 / 3 + 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x) {
            // Turns a buffer pixel back into a pattern pixel. Buffer row 1, column 4 is pattern
            // row 100, column 1990, that is weft thread 33 and warp thread 663; their difference
            // mod 8 is 6, so the weft is on top.
            const int py = y - 1 + 100, pxl = x - 4 + 1990;
            const bool inside = y >= 1 && y < 4 && x >= 4 && x < 16;
            const uint32_t want = !inside                              ? 0x01010101u
                                  : twill_warp_on_top(py / 3, pxl / 3) ? 0x000000u
                                                                       : 0xFFFFFFu;
            EXPECT_EQ(out[size_t(y * 20 + x)], want) << "x " << x << " y " << y;
        }
}

TEST_F(WeaveRecordTest, ShadedShadowBoundsFollowTheGeometry)
{
    WeaveRecord& w = *weave_;
    w.fiber_type = kWeaveShaded;
    // Distinct colours, so each shade is told apart: warp, weft, background.
    const uint32_t cw = 0x00906030, cf = 0x00306090, cb = 0x80808080;
    // Two thirds of each channel, rounded down: 0x90 becomes 0x60, and 0x80, or 128, becomes 85,
    // or 0x55. The top byte of the background is dropped on the way.
    const uint32_t sw = 0x00604020, sf = 0x00204060, sb = 0x00555555;
    w.color_table[0] = cw;
    w.color_table[1] = cf;
    // A change to the colour table alone needs no recompilation; this carries the new entries over
    // to the colours of the threads.
    refresh_weave_colors(w);
    EXPECT_EQ(shade_two_thirds(cw), sw);
    EXPECT_EQ(shade_two_thirds(cf), sf);
    EXPECT_EQ(shade_two_thirds(cb), sb);
    using Rows = std::vector<std::vector<uint32_t>>;
    struct Case {
        const char* name;
        int16_t width, gap;
        Rows warp_top, weft_top;
    };
    // A shadow lies to the right of a raised warp and below a raised weft. With a gap of 3 it is
    // one pixel wide on the thread beneath and two on the background; with a gap of 1 there is
    // none, so plain cf and cb appear. A gap of 0 leaves just the upper thread.
    const Case cases[] = {
        {"2_plus_1", 2, 1, Rows{{cw, cw, cf}, {cw, cw, cf}, {cw, cw, cb}},
         Rows{{cf, cf, cf}, {cf, cf, cf}, {cw, cw, cb}}},
        {"3_plus_3", 3, 3,
         Rows{{cw, cw, cw, sf, cf, cf},
              {cw, cw, cw, sf, cf, cf},
              {cw, cw, cw, sf, cf, cf},
              {cw, cw, cw, sb, sb, sb},
              {cw, cw, cw, sb, sb, sb},
              {cw, cw, cw, sb, sb, cb}},
         Rows{{cf, cf, cf, cf, cf, cf},
              {cf, cf, cf, cf, cf, cf},
              {cf, cf, cf, cf, cf, cf},
              {sw, sw, sw, sb, sb, sb},
              {cw, cw, cw, sb, sb, sb},
              {cw, cw, cw, sb, sb, cb}}},
        {"gaps_0", 2, 0, Rows{{cw, cw}, {cw, cw}}, Rows{{cf, cf}, {cf, cf}}},
    };
    for (const Case& c : cases) {
        w.warp_width = w.weft_height = c.width;
        w.warp_gap = w.weft_gap = c.gap;
        const int p = c.width + c.gap;
        // Cell (0, 0) has the warp on top, cell (2, 0) the weft.
        const std::vector<uint32_t> px = render(w, OktRect{0, 0, int16_t(p), int16_t(3 * p)});
        // Both kinds of cell come from one picture of three cells side by side. Column 2 less row
        // 0 is 2, which is not among the raised steps 0, 1 and 3, so the third cell, 2 * p pixels
        // in, has the weft on top.
        for (int dy = 0; dy < p; ++dy)
            for (int dx = 0; dx < p; ++dx) {
                EXPECT_EQ(px[size_t(dy * 3 * p + dx)], c.warp_top[size_t(dy)][size_t(dx)])
                    << c.name << " warp on top, dx " << dx << " dy " << dy;
                EXPECT_EQ(px[size_t(dy * 3 * p + 2 * p + dx)], c.weft_top[size_t(dy)][size_t(dx)])
                    << c.name << " weft on top, dx " << dx << " dy " << dy;
            }
    }
}

TEST_F(WeaveRecordTest, EachSequenceRepeatsOnItsOwnLength)
{
    WeaveRecord& w = *weave_;
    w.warp_width = w.weft_height = 1;
    w.warp_gap = w.weft_gap = 0;
    // Lengths of 3 and 7 share no factor, so mixing up the two, or wrapping both on one of them,
    // gives a wrong picture within the 30 by 30 area. At a pitch of 1 each pixel is one crossing.
    set_threads(w, {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6});
    const std::vector<uint32_t> px = render(w, OktRect{0, 0, 30, 30});
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c)
            ASSERT_EQ(px[size_t(r * 30 + c)], twill_warp_on_top(r % 7, c % 3) ? 0x000000u : 0xFFFFFFu)
                << "row " << r << " column " << c;
}

TEST_F(WeaveRecordTest, ThreadsWithNoShaftOrTreadleAndEmptySequences)
{
    WeaveRecord& w = *weave_;
    w.warp_width = w.weft_height = 1;
    w.warp_gap = w.weft_gap = 0;
    w.shafts = w.treadles = 4;
    // Warp thread 1 names shaft 5 and thread 2 "." (255): neither is ever
    // raised, though treadle 2 of the twill raises shaft 5. Weft thread 1
    // names treadle 5, which lies past the four: no shaft rises on it.
    set_threads(w, {0, 4, 255, 2}, {1, 4});
    const std::vector<uint32_t> px = render(w, OktRect{0, 0, 2, 4});
    // In the first row weft thread 0 holds treadle number 1, which raises the shafts numbered 1, 2
    // and 4. Only the last warp thread, with number 2, is among them and inside the four shafts,
    // so it alone is black.
    const std::vector<uint32_t> want = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000,
                                        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    EXPECT_EQ(px, want);
    // A thread text that no longer evaluates leaves an empty sequence; the
    // weave then shows its background and never divides by the length.
    for (const char* text : {"1-1", ""}) {
        w.weft.pattern = text;
        // Recompiling succeeds even if a text has an error: the failure shows as a length of 0,
        // not in the return value.
        ASSERT_TRUE(recompile_weave(w));
        EXPECT_EQ(w.weft.length, 0) << text;
        EXPECT_EQ(render(w, OktRect{0, 0, 4, 4}), std::vector<uint32_t>(16, w.background)) << text;
    }
    // An empty colour sequence colours its threads with the background.
    w.weft.pattern = "1-4";
    w.warp.color_pattern = "1-1";
    ASSERT_TRUE(recompile_weave(w));
    EXPECT_EQ(w.warp.color_length, 0);
    EXPECT_EQ(render(w, OktRect{0, 0, 1, 1}), std::vector<uint32_t>(1, w.background));
}

TEST_F(WeaveRecordTest, OtherFibreTypesAndEmptyAreasDrawNothing)
{
    for (int16_t type : {int16_t(0), int16_t(3), int16_t(-1)}) {
        weave_->fiber_type = type;
        EXPECT_EQ(render(*weave_, OktRect{0, 0, 3, 3}), std::vector<uint32_t>(9, 0xDEADBEEF)) << type;
    }
    weave_->fiber_type = kWeaveFlat;
    // A single pixel of storage is enough here, since an area of no height must not touch the
    // buffer at all.
    uint32_t sentinel = 0xDEADBEEF;
    render_weave(*weave_, OktRect{5, 5, 5, 9}, &sentinel, 4, OktRect{0, 0, 0, 4});
    EXPECT_EQ(sentinel, 0xDEADBEEF);
    // Left of and above the pattern origin lies no cloth.
    const std::vector<uint32_t> px = render(*weave_, OktRect{-3, -3, 1, 1});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px[size_t(y * 4 + x)], (y < 3 || x < 3) ? 0x80808080u : 0x000000u) << x << "," << y;
}

TEST_F(WeaveRecordTest, RowAccessStartsAtTheRectanglesCorner)
{
    std::vector<uint32_t> row(10, 0x11);
    // The refusal has to be harmless for a caller that goes on regardless: the row request after
    // it leaves the buffer as it was.
    EXPECT_FALSE(begin_weave_rows(OktRect{0, 0, 10, 10})) << "no current weave";
    get_weave_row(0, 0, 10, row.data());
    EXPECT_EQ(row, std::vector<uint32_t>(10, 0x11));

    set_current_weave(weave_.release());
    const OktRect rect{50, 20, 56, 2020};
    ASSERT_TRUE(begin_weave_rows(rect));
    // One thread per pixel of the rectangle is prepared, which is enough for any pitch of 1 or
    // more, so fetching rows needs no further growth.
    EXPECT_EQ(current_weave()->warp.count, 2000);
    EXPECT_EQ(current_weave()->weft.count, 6);
    // A second, untouched default weave supplies the expected pixels, so drawing them doesn't
    // alter the weave whose rows are being fetched.
    Weave reference(new_weave());
    for (int16_t y = 50; y < 56; ++y) {
        std::vector<uint32_t> got(2000, 0x11);
        get_weave_row(y, 20, 2000, got.data());
        EXPECT_EQ(got, render(*reference, OktRect{int16_t(y - 50), 0, int16_t(y - 49), 2000})) << y;
    }
    std::vector<uint32_t> part(5, 0x11);
    // Rows and columns are given in the coordinates of the filled picture: row 51, column 27 lies
    // 1 down and 7 across from the corner at (50, 20).
    get_weave_row(51, 27, 5, part.data());
    EXPECT_EQ(part, render(*reference, OktRect{1, 7, 2, 12}));
    // The bottom edge is exclusive, so row 56 is the first one outside.
    for (int16_t beyond : {int16_t(56), int16_t(200)}) {
        get_weave_row(beyond, 20, 10, row.data());
        EXPECT_EQ(row, std::vector<uint32_t>(10, 0x11)) << "row " << beyond << " lies past the height";
    }
    // Releases the drawdown but leaves the weave current, so a later fill has to begin its rows
    // again.
    end_weave_rows();
    EXPECT_EQ(current_weave()->drawdown, nullptr);
}

TEST_F(WeaveRecordTest, PreviewShowsTheCurrentWeaveOrWhite)
{
    PixelMapHandle map = pixmap_new(12, 18);
    ASSERT_NE(map, nullptr);
    // Copies the map's pixels as one run of 12 rows by 18, which relies on rows without padding
    // between them.
    const auto pixels = [&] {
        PixelMapView view{};
        pixmap_view(map, &view);
        const auto* p = static_cast<const uint32_t*>(view.base);
        return std::vector<uint32_t>(p, p + 12 * 18);
    };
    const OktRect whole{0, 0, 12, 18};
    pixmap_fill_rect(map, &whole, 0x22);
    draw_weave_preview(map, whole, kPassOffscreen);
    // The white shown without a weave has its top byte set, unlike the 0x00FFFFFF of white thread,
    // so the two can't be confused.
    EXPECT_EQ(pixels(), std::vector<uint32_t>(12 * 18, 0xFFFFFFFF));

    Weave reference(new_weave());
    set_current_weave(weave_.release());
    pixmap_fill_rect(map, &whole, 0x22);
    draw_weave_preview(map, OktRect{3, 3, 5, 5}, kPassWindow);
    EXPECT_EQ(pixels(), std::vector<uint32_t>(12 * 18, 0x22)) << "only the off-screen pass draws";
    draw_weave_preview(map, OktRect{3, 3, 5, 5}, kPassOffscreen);
    EXPECT_EQ(pixels(), render(*reference, whole)) << "the whole map from the pattern origin";

    pixmap_fill_rect(map, &whole, 0x22);
    // The rectangle limits what is drawn but does not move the pattern, which still starts at the
    // map's corner. The expected cloth below is therefore worked out from the map's own
    // coordinates.
    render_weave_into_pixmap(map, OktRect{3, 6, 6, 9});
    const std::vector<uint32_t> px = pixels();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x) {
            const bool inside = y >= 3 && y < 6 && x >= 6 && x < 9;
            const uint32_t cloth = twill_warp_on_top(y / 3, x / 3) ? 0x000000u : 0xFFFFFFu;
            EXPECT_EQ(px[size_t(y * 18 + x)], inside ? cloth : 0x22u) << x << "," << y;
        }
    render_weave_into_pixmap(map, OktRect{0, 0, 13, 18}); // leaves the map: nothing
    EXPECT_EQ(pixels(), px);
    OktDisposeHandle(map);
}

TEST_F(WeaveRecordTest, ReadWeaveFindsItByNameAndRestoresTheResourceFile)
{
    OktFileSpec spec;
    spec.volume = volume_;
    spec.parID = dir_;
    const Bytes file_name = counted("Weaves.lib");
    std::memcpy(spec.name, file_name.data(), file_name.size());
    OktFSpCreateResFile(&spec, 0, 0, 0);
    const int16_t before = OktCurResFile();
    const int16_t library = OktFSpOpenResFile(&spec, kOktResReadWrite);
    ASSERT_GT(library, 0);
    // Two values that differ from the default weave, so a reader that fell back to a new weave
    // would not pass.
    weave_->kept_value = 9;
    weave_->warp_gap = 4;
    const Bytes body = stored(*weave_);
    OktHandle h = OktNewHandle(int32_t(body.size()));
    std::memcpy(*h, body.data(), body.size());
    const Bytes name = counted("Herringbone");
    OktAddResource(h, OktFourCC("WEAV"), 1024, name.data());
    OktWriteResource(h);
    // One byte short and stored under a name of its own: this one is found by name but has to be
    // refused for its size.
    Bytes short_body(body.begin(), body.end() - 1);
    OktHandle s = OktNewHandle(int32_t(short_body.size()));
    std::memcpy(*s, short_body.data(), short_body.size());
    const Bytes short_name = counted("Short");
    OktAddResource(s, OktFourCC("WEAV"), 1025, short_name.data());
    OktWriteResource(s);
    OktUpdateResFile(library);
    // Makes the earlier file current again, so the reads start from a known state that the checks
    // below can compare with.
    OktUseResFile(before);

    Weave w(read_weave(library, name.data()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(OktCurResFile(), before);
    EXPECT_EQ(stored(*w), body);
    EXPECT_EQ(w->kept_value, 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w->name + 1), w->name[0]), "Herringbone");
    // A name that isn't there and a block that is too short fail at different steps, and on both
    // ways out the current resource file has to be put back.
    for (const char* missing : {"Missing", "Short"}) {
        EXPECT_EQ(read_weave(library, counted(missing).data()), nullptr) << missing;
        EXPECT_EQ(OktCurResFile(), before) << missing;
    }
}

} // namespace
