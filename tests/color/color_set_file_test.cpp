// The colour set file: its lines, its block, the reader's failures, the
// writer's text, the save question and the converter of older sets.
#include "color/color_set_file.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_stdfile.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/file_types.h"

namespace color_set_file_test {
namespace {

// Owns the block of a parse result.
struct Parsed {
    // Only the block and its count are handed to set; its geometry is not filled in, so the tests
    // compare geometry through result instead.
    explicit Parsed(const std::string& text) : result(parse_color_set_text(text.data(), text.size()))
    {
        set.entries = result.entries;
        set.count = result.count;
    }
    // A failed parse leaves entries null, so this also runs with a null handle in the tests of bad
    // text.
    ~Parsed() { OktDisposeHandle(result.entries); }
    // A copy would hold the same handle, and both destructors would dispose of it.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    // Uses EXPECT because ASSERT needs a function that returns void. A bad index is therefore
    // reported with its number and the test goes on with an entry it must not rely on.
    ColorSetEntry entry(int32_t index) const
    {
        ColorSetEntry e;
        EXPECT_TRUE(color_set_entry(set, index, &e)) << index;
        return e;
    }

    ColorSetParseResult result;
    ColorSet set; // a view of the result's block (never freed through it)
};

// The first byte is the length and the text starts at byte 1, so no ending zero is needed and
// names with blanks come through whole.
std::string counted_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The buffer needs text.size() + 1 bytes and the text may have at most 255, because the length is
// kept in one byte. No ending zero is written.
void set_counted(uint8_t* counted, const std::string& text)
{
    counted[0] = uint8_t(text.size());
    std::memcpy(counted + 1, text.data(), text.size());
}

TEST(ColorSetLines, OnlyColourLinesKeepTheDefaultGeometry)
{
    // The geometry values stand in the order rows, columns, width, height, text height, spacing,
    // which is also the order of the header lines. Colour lines alone change none of them.
    const Parsed p("R:1,G:2,B:3\nR:4,G:5,B:6\n");
    ASSERT_EQ(p.result.error, ColorSetParseError::None);
    EXPECT_EQ(p.result.geometry, (ColorSetGeometry{10, 10, 36, 32, 18, 2}));
    EXPECT_EQ(p.result.count, 2);
}

TEST(ColorSetLines, HeaderLinesSetTheGeometryAndIgnoreTheirRest)
{
    const Parsed p(
        "  rows 3 extra words\nCols   -0004\nCOLS 7\nWIDTH 1\nHEIGHT 256\nTEXTHEIGHT 0\nSPACING 0\n");
    ASSERT_EQ(p.result.error, ColorSetParseError::Syntax); // cols -4 is out of range (line 2)
    EXPECT_EQ(p.result.line, 2);
    // The same text without the bad line. 1 and 256 are the ends of the range for width and
    // height, since 0 and 257 fail in the table of bad lines, and 0 is the lowest text height and
    // spacing. A text without colours is no error; it gives a count of 0.
    const Parsed q("  rows 3 extra words\nCOLS 7\nWIDTH 1\nHEIGHT 256\nTEXTHEIGHT 0\nSPACING 0\n");
    ASSERT_EQ(q.result.error, ColorSetParseError::None);
    EXPECT_EQ(q.result.geometry, (ColorSetGeometry{3, 7, 1, 256, 0, 0}));
    EXPECT_EQ(q.result.count, 0);
}

// One line and what it must give. Colours are packed as 0x00RRGGBB, so R:10,G:20,B:30 is
// 0x000A141E. A line without an AR, AG, AB group has its own colour as the replacement, and
// amounts that are left out are 0.
struct LineCase {
    const char* name;
    const char* line;
    uint32_t rgb, replacement;
    int32_t hv, sv, vv;
    const char* swatch_name;
};
// Amounts are v x 65536 + 0.5 truncated: 0.5 -> 0x8000, 0.25 -> 0x4000,
// 1 -> 0x10000, 0.33 -> 21626.88 + 0.5 -> 21627 = 0x547B.
const LineCase kLineCases[] = {
    {"UpperWithBlanks", "R: 10 , G : 20, B:30  HV: 0.5, SV :0.25 , VV: 1  Deep  Sea  ", 0x000A141E,
     0x000A141E, 0x8000, 0x4000, 0x10000, "Deep  Sea  "},
    {"LowerWithoutBlanks", "r:10,g:20,b:30hv:0.5,sv:0.25,vv:1 Deep  Sea  ", 0x000A141E, 0x000A141E, 0x8000,
     0x4000, 0x10000, "Deep  Sea  "},
    {"OnlyTheColour", "R:1,G:2,B:3", 0x00010203, 0x00010203, 0, 0, 0, ""},
    {"Replacement", "R:1,G:2,B:3 AR:4,AG:5,AB:6 Swap", 0x00010203, 0x00040506, 0, 0, 0, "Swap"},
    {"ReplacementThenAmounts", "R:1,G:2,B:3 ar : 4, ag:5, ab:6 hv:0.33,sv:0,vv:0 x", 0x00010203, 0x00040506,
     0x547B, 0, 0, "x"},
    {"ChannelsClampToTheirByte", "R:300,G:-5,B:99999999999 n", 0x00FF00FF, 0x00FF00FF, 0, 0, 0, "n"},
    {"NameLikeAGroupKey", "R:1,G:2,B:3 ARCTIC", 0x00010203, 0x00010203, 0, 0, 0, "ARCTIC"},
    {"NameStartingWithHv", "R:1,G:2,B:3 HVAC", 0x00010203, 0x00010203, 0, 0, 0, "HVAC"},
    {"WrittenForm", "R: 255, G:000, B:128 HV:0.50, SV:0.00, VV:0.33 Rose", 0x00FF0080, 0x00FF0080, 0x8000, 0,
     0x547B, "Rose"},
    {"NameInUtf8KeepsItsFirstLetter",
     "R:1,G:2,B:3 \xC3\x89"
     "cru",
     0x00010203, 0x00010203, 0, 0, 0,
     "\xC3\x89"
     "cru"},
};

class ColorSetLine : public testing::TestWithParam<LineCase> {};

TEST_P(ColorSetLine, ReadsAsWorkedOut)
{
    const LineCase& c = GetParam();
    // The rows hold their line without an end, so it is added here.
    const Parsed p(std::string(c.line) + "\n");
    // Must stop the test on failure: without a block there is no entry 0 to read below.
    ASSERT_EQ(p.result.error, ColorSetParseError::None) << c.line;
    ASSERT_EQ(p.result.count, 1);
    const ColorSetEntry e = p.entry(0);
    EXPECT_EQ(e.rgb, c.rgb);
    EXPECT_EQ(e.replacement_rgb, c.replacement);
    EXPECT_EQ(e.hue_variability, c.hv);
    EXPECT_EQ(e.saturation_variability, c.sv);
    EXPECT_EQ(e.value_variability, c.vv);
    EXPECT_STREQ(color_set_entry_name(p.set, 0), c.swatch_name);
}

// The row's name becomes part of the test's name, and googletest wants letters and digits there,
// so the rows are named without blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Lines, ColorSetLine, testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A text that must fail and the line it must be blamed on, counted from 1. In
// NeitherKeywordNorColour the words stand on the fourth line of the text, but the two empty lines
// before them do not count, so the reader reports 2.
struct BadCase {
    const char* name;
    const char* text;
    int32_t line;
};
// Empty lines are skipped by the line reader, so they are not counted.
const BadCase kBadCases[] = {
    {"KeywordWithoutNumber", "R:1,G:2,B:3\nROWS\n", 2},
    {"KeywordWithWordAfter", "ROWS five\n", 1},
    {"NeitherKeywordNorColour", "ROWS 2\n\n\nHello there\n", 2},
    {"ColourBreaksOff", "R:1,G:2\n", 1},
    {"MissingComma", "R:1 G:2,B:3\n", 1},
    {"AmountsBreakOff", "R:1,G:2,B:3 HV:0.5, SV:0.5\n", 1},
    {"AmountNotANumber", "R:1,G:2,B:3 HV:x,SV:0,VV:0\n", 1},
    {"ReplacementBreaksOff", "R:1,G:2,B:3 AR:1,AG:2\n", 1},
    {"ReplacementWithoutColon", "R:1,G:2,B:3 AR 1,AG:2,AB:3\n", 1},
    {"RowsZero", "ROWS 0\n", 1},
    {"ColsPastLimit", "R:1,G:2,B:3\nCOLS 1025\n", 2},
    {"WidthPastLimit", "WIDTH 257\n", 1},
    {"HeightZero", "HEIGHT 0\n", 1},
    {"TextHeightNegative", "TEXTHEIGHT -1\n", 1},
    {"SpacingNegative", "SPACING -2\n", 1},
    {"RowsPastSixteenBits", "ROWS 65537\n", 1},
};

// RowsPastSixteenBits guards the order of the steps: 65537 cut to 16 bits is 1, a valid number of
// rows, so the range has to be checked before the value is narrowed.
class ColorSetBadLine : public testing::TestWithParam<BadCase> {};

// A good colour line ahead of the bad one does not rescue anything: KeywordWithoutNumber and
// ColsPastLimit both start with one, and still no block is handed out.
TEST_P(ColorSetBadLine, FailsWithItsLineNumberAndNoBlock)
{
    const Parsed p(GetParam().text);
    EXPECT_EQ(p.result.error, ColorSetParseError::Syntax);
    EXPECT_EQ(p.result.line, GetParam().line);
    EXPECT_EQ(p.result.entries, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lines, ColorSetBadLine, testing::ValuesIn(kBadCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ColorSetLines, TheGridMayHoldAtMostSixteenThousandSquares)
{
    // 200 x 100 is 20,000 squares. Both numbers are allowed by themselves, so no single line is
    // wrong and the error is BadGeometry, not Syntax.
    const Parsed too_many("ROWS 200\nCOLS 100\nR:1,G:2,B:3\n");
    EXPECT_EQ(too_many.result.error, ColorSetParseError::BadGeometry);
    EXPECT_EQ(too_many.result.entries, nullptr);
    // 100 x 160 is exactly 16,000, the highest product that passes. Moving the limit by one square
    // would fail here.
    const Parsed most("ROWS 100\nCOLS 160\nR:1,G:2,B:3\n");
    EXPECT_EQ(most.result.error, ColorSetParseError::None);
    EXPECT_EQ(most.result.geometry.rows, 100);
    EXPECT_EQ(most.result.geometry.cols, 160);
}

TEST(ColorSetLines, MoreColoursThanTheCountHoldsAreRefused)
{
    std::string text;
    // 32,768 is one more than a signed 16-bit number can hold. The lines themselves are valid, and
    // the refusal comes back as NoMemory with no block.
    for (int i = 0; i < 32768; ++i)
        text += "R:1,G:2,B:3\n";
    const Parsed p(text);
    EXPECT_EQ(p.result.error, ColorSetParseError::NoMemory);
    EXPECT_EQ(p.result.entries, nullptr);
}

TEST(ColorSetBlock, EntriesThenNamesThenSlack)
{
    // A lone carriage return ends a line just as a line feed does. The doubled one makes an empty
    // line, which is skipped, so three entries result and not four.
    const Parsed p("ROWS 2\nR:1,G:2,B:3 ab\r\rR:4,G:5,B:6\rR:7,G:8,B:9 xyz\n");
    ASSERT_EQ(p.result.count, 3);
    // 3 x 28 + ("ab" + 0) + ("" + 0) + ("xyz" + 0) + 32.
    EXPECT_EQ(OktGetHandleSize(p.result.entries), 3 * 28 + 3 + 1 + 4 + 32);
    // Names start after the three entries, at 3 x 28 = 84. "ab" and its zero take 3 bytes, so the
    // empty name is at 87; its zero takes one byte, so "xyz" is at 88.
    const uint32_t offsets[] = {84, 87, 88};
    for (int32_t i = 0; i < 3; ++i) {
        const ColorSetEntry e = p.entry(i);
        EXPECT_EQ(e.saved_index, i);
        EXPECT_EQ(e.name_offset, offsets[i]);
    }
    // The layout the rest of the program reads: the colour at byte 4, the
    // name offset at byte 12.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*p.result.entries);
    uint32_t word;
    // Entry 1 starts at byte 28, so its colour is in bytes 32 to 35. Copying the bytes out avoids
    // reading the block through a pointer of another type.
    std::memcpy(&word, bytes + 28 + 4, 4);
    EXPECT_EQ(word, 0x00040506u);
    // The name offset of entry 2 is at 2 x 28 + 12 = 68.
    std::memcpy(&word, bytes + 2 * 28 + 12, 4);
    EXPECT_EQ(word, 88u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 88), "xyz");
}

TEST(ColorSetBlock, IndicesAndNameOffsetsOutsideTheBlockGiveNothing)
{
    const Parsed p("R:1,G:2,B:3 ab\n");
    // A second view of the block that p owns. The changes below go into that same block, and it
    // must not be freed through this copy.
    ColorSet set = p.set;
    ColorSetEntry e;
    EXPECT_FALSE(color_set_entry(set, -1, &e));
    EXPECT_FALSE(color_set_entry(set, 1, &e));
    EXPECT_STREQ(color_set_entry_name(set, 1), "");
    e = p.entry(0);
    const int32_t size = OktGetHandleSize(set.entries);
    // The first offset is just past the last byte, the next well beyond it, and the last would be
    // -1 as a signed number and slip under a signed comparison with the size.
    for (uint32_t offset : {uint32_t(size), uint32_t(size) + 100, 0xFFFFFFFFu}) {
        e.name_offset = offset;
        // Storing an entry checks the index but not the name offset, so a bad offset can get into
        // the block. Looking up the name has to catch it, and then gives an empty string.
        ASSERT_TRUE(color_set_put_entry(set, 0, e));
        EXPECT_STREQ(color_set_entry_name(set, 0), "") << offset;
    }
    // A name whose zero would lie past the end is not read either.
    std::memset(*set.entries + size - 4, 'x', 4);
    // The block is 28 + 3 + 32 = 63 bytes, so this offset is 59. It lies inside the block, but the
    // four bytes from there on hold no zero, and a plain string read would run past the end.
    e.name_offset = uint32_t(size - 4);
    ASSERT_TRUE(color_set_put_entry(set, 0, e));
    EXPECT_STREQ(color_set_entry_name(set, 0), "");
    EXPECT_FALSE(color_set_put_entry(set, 1, e));
}

TEST(ColorSetBlock, AppendRenameAndRemoveKeepEveryName)
{
    ColorSet set;
    // An empty set still has a block, with room for one entry, although its count is 0.
    ASSERT_TRUE(color_set_make_empty(set));
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(OktGetHandleSize(set.entries), 28);
    ColorSetEntry e;
    e.rgb = 0x00112233;
    e.replacement_rgb = 0xFFFFFFFF;
    ASSERT_TRUE(color_set_append_entry(set, e, "one"));
    e.rgb = 0x00445566;
    ASSERT_TRUE(color_set_append_entry(set, e, ""));
    e.rgb = 0x00778899;
    // Entries lie at index x 28, so three of them fill bytes 0 to 83. Names stored by the earlier
    // appends have to move back to make room, and their offsets must follow.
    ASSERT_TRUE(color_set_append_entry(set, e, "three"));
    ASSERT_EQ(set.count, 3);
    // 28 (the empty set's entry) + 3 entries + "one\0" + "\0" + "three\0".
    EXPECT_EQ(OktGetHandleSize(set.entries), 28 + 3 * 28 + 4 + 1 + 6);
    EXPECT_STREQ(color_set_entry_name(set, 0), "one");
    EXPECT_STREQ(color_set_entry_name(set, 1), "");
    EXPECT_STREQ(color_set_entry_name(set, 2), "three");

    // The old name was empty, so the new one cannot fit in its place. The names of the swatches on
    // both sides must still be found afterwards.
    ASSERT_TRUE(color_set_rename_entry(set, 1, "two"));
    EXPECT_STREQ(color_set_entry_name(set, 1), "two");
    EXPECT_FALSE(color_set_rename_entry(set, 3, "four"));

    // Removing the first entry moves the others down by one index. The colour checked below shows
    // that entry and name moved together.
    ASSERT_TRUE(color_set_remove_entry(set, 0));
    ASSERT_EQ(set.count, 2);
    EXPECT_STREQ(color_set_entry_name(set, 0), "two");
    EXPECT_STREQ(color_set_entry_name(set, 1), "three");
    ColorSetEntry first;
    ASSERT_TRUE(color_set_entry(set, 0, &first));
    EXPECT_EQ(first.rgb, 0x00445566u);
    EXPECT_FALSE(color_set_remove_entry(set, 2));
    color_set_free(set);
    // Freeing also clears the handle in the set, so no stale handle is left in it.
    EXPECT_EQ(set.entries, nullptr);
}

TEST(ColorSetBlock, AnAppendThatFindsNoMemoryChangesNothing)
{
    ColorSet set;
    ASSERT_TRUE(color_set_make_empty(set));
    ColorSetEntry e;
    ASSERT_TRUE(color_set_append_entry(set, e, "kept"));
    const int32_t size = OktGetHandleSize(set.entries);
    // Leaves 8 bytes above what is in use now, far too few for a name of 4096 letters. Both calls
    // have to get their memory before they touch the count, the size or the old name.
    OktSetMemoryBudget(OktLiveBytes() + 8);
    const std::string long_name(4096, 'n');
    EXPECT_FALSE(color_set_append_entry(set, e, long_name.c_str()));
    EXPECT_FALSE(color_set_rename_entry(set, 0, long_name.c_str()));
    // The limit lies outside the set and would still hold for whatever runs next, so it is lifted
    // as soon as the two calls are done.
    OktSetMemoryBudget(0);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(OktGetHandleSize(set.entries), size);
    EXPECT_STREQ(color_set_entry_name(set, 0), "kept");
    color_set_free(set);
}

// A set of two swatches made through the block rules.
void make_two_swatches(ColorSet& set)
{
    // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test runs
    // on.
    ASSERT_TRUE(color_set_make_empty(set));
    set.set_geometry({2, 3, 20, 21, 0, 1});
    ColorSetEntry e;
    e.rgb = 0x00FF0080;
    e.replacement_rgb = 0x00010101;
    e.hue_variability = 0x8000;
    // 0x553F is 21823, and 21823 / 65536 is about 0.33299. Two decimals cannot keep that, so the
    // written 0.33 reads back as the smaller 0x547B.
    e.value_variability = 0x553F;
    ASSERT_TRUE(color_set_append_entry(set, e, "Rose  madder "));
    // Starts from a fresh entry so that the first swatch's replacement and amounts do not carry
    // over into the second.
    e = ColorSetEntry{};
    e.rgb = 0x00000A64;
    e.saturation_variability = 0x10000;
    // A line feed inside a name would split the swatch's line in the file, so the writer has to
    // put a blank there.
    ASSERT_TRUE(color_set_append_entry(set, e, "line\nbreak"));
}

TEST(ColorSetWriter, WritesTheHeaderThenOneLinePerSwatch)
{
    ColorSet set;
    make_two_swatches(set);
    // Channels are padded to three digits and amounts have two decimals. The blank at the end of
    // the first name is kept, because the reader takes the name up to the end of the line.
    EXPECT_EQ(color_set_file_text(set), "ROWS 2\nCOLS 3\nWIDTH 20\nHEIGHT 21\nTEXTHEIGHT 0\nSPACING 1\n"
                                        "R: 255, G:000, B:128 HV:0.50, SV:0.00, VV:0.33 Rose  madder \n"
                                        "R: 000, G:010, B:100 HV:0.00, SV:1.00, VV:0.00 line break\n");
    color_set_free(set);
}

TEST(ColorSetWriter, ReadingTheWrittenTextGivesTheSwatchesBackWithoutReplacement)
{
    ColorSet set;
    make_two_swatches(set);
    // The written text is a temporary that is gone after this statement, so the names compared
    // below must have been copied into the block.
    const Parsed p(color_set_file_text(set));
    ASSERT_EQ(p.result.error, ColorSetParseError::None);
    EXPECT_EQ(p.result.geometry, set.geometry());
    ASSERT_EQ(p.result.count, 2);
    const ColorSetEntry a = p.entry(0), b = p.entry(1);
    EXPECT_EQ(a.rgb, 0x00FF0080u);
    EXPECT_EQ(a.replacement_rgb, 0x00FF0080u); // not written, so it is the colour again
    EXPECT_EQ(a.hue_variability, 0x8000);
    EXPECT_EQ(a.value_variability, 0x547B); // 0x553F was written as 0.33
    EXPECT_STREQ(color_set_entry_name(p.set, 0), "Rose  madder ");
    EXPECT_EQ(b.rgb, 0x00000A64u);
    EXPECT_EQ(b.saturation_variability, 0x10000);
    EXPECT_STREQ(color_set_entry_name(p.set, 1), "line break");
    color_set_free(set);
}

// The reader and writer against files, with the program's resources open
// (the alerts and the default set's name come from them).
class ColorSetFiles : public alert_screen::AlertScreen {
  protected:
    // The base fixture comes first because the set's alerts need the resources it opens. The set
    // is shared by the whole program, so it is freed and reset here; otherwise its name, flags or
    // swatches could leak in from an earlier test.
    void SetUp() override
    {
        AlertScreen::SetUp();
        ASSERT_TRUE(folder_.made());
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        OktStdFileClearQueue();
        ASSERT_EQ(OktHSetVol(reinterpret_cast<const uint8_t*>(to_counted(folder_.path()).data()), 0, 0), 0);
        // Asks for the volume and folder numbers of the folder just made current. The reader and
        // writer take these numbers and not a path.
        ASSERT_EQ(OktHGetVol(nullptr, &volume_, &folder_id_), 0);
        set_alerts_silent(true);
        ColorSet& set = color_set();
        color_set_free(set);
        set = ColorSet{};
        recording_state().playback_running = 0;
    }
    // Frees the shared set while the base fixture is still up, then lets that shut down last, the
    // reverse of the set-up.
    void TearDown() override
    {
        OktStdFileClearQueue();
        ColorSet& set = color_set();
        color_set_free(set);
        set = ColorSet{};
        AlertScreen::TearDown();
    }
    // Like set_counted but with its own storage, so the result can be passed on within one call.
    // The text must fit in 255 bytes here too.
    static std::string to_counted(const std::string& text)
    {
        std::string counted(1, char(text.size()));
        return counted + text;
    }
    bool read(const std::string& name)
    {
        uint8_t counted[256];
        set_counted(counted, name);
        return read_color_set_file(counted, volume_, folder_id_);
    }
    void write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(write_file_bytes(folder_ / name, text.data(), text.size()));
    }
    static std::string read_back(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Null when nothing was logged, so callers check it before looking inside. It points into the
    // log and should be fetched anew after each further alert.
    static const AlertLogEntry* last_alert() { return alert_log().empty() ? nullptr : &alert_log().back(); }

    TempFolder folder_;
    int16_t volume_ = 0;
    int32_t folder_id_ = 0;
};

TEST_F(ColorSetFiles, ReadingReplacesTheSetAndClearsItsFlags)
{
    write("warm.pcs", "ROWS 1\nCOLS 2\nR:1,G:2,B:3 a\nR:4,G:5,B:6 b\n");
    ColorSet& set = color_set();
    // The flags are set first so that the zeros checked below must come from the read. The changed
    // flag is left alone, because a changed set would bring up the save question and stop the
    // read.
    set.locked = 1;
    set.sort_type = 2;
    ASSERT_TRUE(read("warm.pcs"));
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.geometry(), (ColorSetGeometry{1, 2, 36, 32, 18, 2}));
    EXPECT_EQ(counted_text(set.name), "warm.pcs");
    EXPECT_EQ(set.locked, 0);
    EXPECT_EQ(set.changed, 0);
    EXPECT_EQ(set.sort_type, 0);
    EXPECT_STREQ(color_set_entry_name(set, 1), "b");
}

// A bad file and the alert it must raise. A syntax error passes the line number as text in the
// message's first parameter, and too many squares passes the file's name.
struct FailureCase {
    const char* name;
    const char* text;
    int16_t message;
    const char* param; // ^1 of the message
};
const FailureCase kFailureCases[] = {
    {"SyntaxNamesTheLine", "ROWS 2\nR:1,G:2,B:3\nR:oops\n", 294, "3"},
    {"TooManySquaresNamesTheFile", "ROWS 200\nCOLS 100\nR:1,G:2,B:3\n", 605, "bad.pcs"},
};

// The file fixture is no parameterised test itself, so the second base supplies GetParam.
class ColorSetReadFailure : public ColorSetFiles, public testing::WithParamInterface<FailureCase> {};

TEST_P(ColorSetReadFailure, KeepsTheOpenSetWhole)
{
    write("good.pcs", "ROWS 3\nR:9,G:8,B:7 kept\n");
    ASSERT_TRUE(read("good.pcs"));
    ColorSet& set = color_set();
    set.changed = 0;
    write("bad.pcs", GetParam().text);
    // Empties the log so that the last alert can only come from the second read.
    clear_alert_log();
    EXPECT_FALSE(read("bad.pcs"));
    ASSERT_NE(last_alert(), nullptr);
    EXPECT_EQ(last_alert()->index, GetParam().message);
    EXPECT_EQ(last_alert()->params[0], GetParam().param);
    EXPECT_EQ(counted_text(set.name), "good.pcs");
    EXPECT_EQ(set.rows, 3);
    // 10 is the default that good.pcs left in place. The oversized file asks for 200 rows and 100
    // columns before it fails, so geometry may reach the open set only after the whole text has
    // been accepted.
    EXPECT_EQ(set.cols, 10);
    ASSERT_EQ(set.count, 1);
    EXPECT_STREQ(color_set_entry_name(set, 0), "kept");
}

INSTANTIATE_TEST_SUITE_P(Files, ColorSetReadFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ColorSetFiles, NoMemoryForTheBlockKeepsTheOpenSet)
{
    write("good.pcs", "R:9,G:8,B:7 kept\n");
    ASSERT_TRUE(read("good.pcs"));
    // 10,000 lines of 12 bytes need a block of 10,000 x (28 + 1) + 32 bytes.
    std::string big;
    for (int i = 0; i < 10000; ++i)
        big += "R:1,G:2,B:3\n";
    write("big.pcs", big);
    clear_alert_log();
    // Room for the text and the 256,000 bytes the load keeps free, which is
    // less than the block.
    OktSetMemoryBudget(OktLiveBytes() + int64_t(big.size()) + 256000 + 1000);
    // With the text loaded, 257,000 bytes are left, while the block needs 10,000 x 29 + 32 =
    // 290,032. The result is kept in a variable so that the limit is lifted before a failing
    // ASSERT can leave the test.
    const bool read_big = read("big.pcs");
    OktSetMemoryBudget(0);
    EXPECT_FALSE(read_big);
    ASSERT_NE(last_alert(), nullptr);
    EXPECT_EQ(last_alert()->index, 11);
    ASSERT_EQ(color_set().count, 1);
    EXPECT_STREQ(color_set_entry_name(color_set(), 0), "kept");
}

TEST_F(ColorSetFiles, AMissingNamedFileFallsBackToTheDefaultSetOfThatFolder)
{
    uint8_t default_name[256];
    // The default file's name comes from the program's string resources, so the test follows
    // whatever is set there.
    OktGetIndString(default_name, 3, 29);
    // An empty name would make the write below aim at the folder itself.
    ASSERT_GT(default_name[0], 0);
    write(counted_text(default_name), "R:1,G:1,B:1 default\n");
    clear_alert_log();
    // Succeeds although the named file is missing: the alert names the missing file, and then the
    // default set is read from the same folder.
    ASSERT_TRUE(read("gone.pcs"));
    ASSERT_NE(last_alert(), nullptr);
    EXPECT_EQ(last_alert()->index, 605);
    EXPECT_EQ(last_alert()->params[0], "gone.pcs");
    EXPECT_EQ(counted_text(color_set().name), counted_text(default_name));
    EXPECT_STREQ(color_set_entry_name(color_set(), 0), "default");
}

TEST_F(ColorSetFiles, NeitherTheNamedNorTheDefaultFileLeavesTheSet)
{
    write("good.pcs", "R:9,G:8,B:7 kept\n");
    ASSERT_TRUE(read("good.pcs"));
    // With no default file in the folder either, the read fails, and the open set must not have
    // been freed on the way.
    EXPECT_FALSE(read("gone.pcs"));
    EXPECT_EQ(counted_text(color_set().name), "good.pcs");
    EXPECT_EQ(color_set().count, 1);
}

TEST_F(ColorSetFiles, TheOpenDialogPicksTheFileAndCancelChangesNothing)
{
    write("picked.pcs", "R:1,G:2,B:3 picked\n");
    // The answer has to be queued before the call, since the dialog opens inside it. A null name
    // is what makes the reader ask for a file.
    OktStdFileQueueReply(folder_ / "picked.pcs");
    ASSERT_TRUE(read_color_set_file(nullptr, 0, 0));
    EXPECT_EQ(counted_text(color_set().name), "picked.pcs");
    OktStdFileQueueCancel();
    EXPECT_FALSE(read_color_set_file(nullptr, 0, 0));
    EXPECT_EQ(counted_text(color_set().name), "picked.pcs");
}

TEST_F(ColorSetFiles, AChangedSetIsNotReplacedUnaskedUnlessAScriptPlays)
{
    write("one.pcs", "R:1,G:2,B:3 one\n");
    write("two.pcs", "R:4,G:5,B:6 two\n");
    ASSERT_TRUE(read("one.pcs"));
    // Stands for an edit by the user. From here on a read would lose work, so the save question
    // comes first.
    color_set().changed = 1;
    // Silent alerts cannot be answered: the question counts as Cancel.
    const int32_t beeps = OktHeadlessBeepCount();
    EXPECT_FALSE(read("two.pcs"));
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(counted_text(color_set().name), "one.pcs");
    // During playback the question is skipped and the changed set is replaced, so the same read
    // that was refused above now succeeds.
    recording_state().playback_running = 1;
    EXPECT_TRUE(read("two.pcs"));
    recording_state().playback_running = 0;
    EXPECT_EQ(counted_text(color_set().name), "two.pcs");
    EXPECT_EQ(color_set().changed, 0);
}

TEST_F(ColorSetFiles, SavingWritesTheFileAndMakesItsOrderTheSavedOrder)
{
    ColorSet& set = color_set();
    make_two_swatches(set);
    ColorSetEntry e;
    ASSERT_TRUE(color_set_entry(set, 1, &e));
    // A saved position that does not match the swatch's place, so the 1 checked after saving shows
    // that the entries were renumbered in their current order.
    e.saved_index = 7;
    ASSERT_TRUE(color_set_put_entry(set, 1, e));
    set.changed = 1;
    set.sort_type = 3;
    OktStdFileQueueReply(folder_ / "saved.pcs");
    ASSERT_TRUE(save_color_set_dialog());
    EXPECT_EQ(read_back(folder_ / "saved.pcs"), color_set_file_text(set));
    EXPECT_EQ(set.changed, 0);
    EXPECT_EQ(set.sort_type, 0);
    EXPECT_EQ(counted_text(set.name), "saved.pcs");
    ASSERT_TRUE(color_set_entry(set, 1, &e));
    EXPECT_EQ(e.saved_index, 1);
    // The file reads back as the set it was written from.
    ASSERT_TRUE(read("saved.pcs"));
    EXPECT_EQ(set.geometry(), (ColorSetGeometry{2, 3, 20, 21, 0, 1}));
    EXPECT_STREQ(color_set_entry_name(set, 0), "Rose  madder ");
}

TEST_F(ColorSetFiles, AWriteThatCannotReplaceLeavesWhatWasThere)
{
    ColorSet set;
    make_two_swatches(set);
    // A folder where the file should be: the new file cannot replace it.
    std::filesystem::create_directory(folder_ / "taken.pcs");
    uint8_t name[256];
    set_counted(name, "taken.pcs");
    EXPECT_FALSE(write_color_set_file(set, name, volume_, folder_id_));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "taken.pcs"));
    // No temporary file is left behind.
    int files = 0;
    // Counts whatever is in the folder. The directory taken.pcs is the one item expected; a
    // leftover temporary file would make it two.
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder_.path()))
        ++files;
    EXPECT_EQ(files, 1);
    // A file there is replaced whole, keeping its rights; the longest name
    // the system allows is written too.
    write("kept.pcs", "old text");
    // 0640 differs from the 0644 a new file gets under the common umask, so rights that were not
    // carried over to the replacement would show.
    std::filesystem::permissions(folder_ / "kept.pcs", std::filesystem::perms(0640));
    set_counted(name, "kept.pcs");
    ASSERT_TRUE(write_color_set_file(set, name, volume_, folder_id_));
    EXPECT_EQ(read_back(folder_ / "kept.pcs"), color_set_file_text(set));
    EXPECT_EQ(std::filesystem::status(folder_ / "kept.pcs").permissions(), std::filesystem::perms(0640));
    // 255 bytes is the most a counted name can hold and the usual limit for a file name. A
    // temporary name made by adding to the target's name would be too long here.
    const std::string longest(255, 'c');
    set_counted(name, longest);
    EXPECT_TRUE(write_color_set_file(set, name, volume_, folder_id_));
    EXPECT_EQ(read_back(folder_ / longest), color_set_file_text(set));
    color_set_free(set);
}

TEST_F(ColorSetFiles, ACancelledSaveChangesNothing)
{
    ColorSet& set = color_set();
    make_two_swatches(set);
    set_counted(set.name, "before");
    set.changed = 1;
    OktStdFileQueueCancel();
    // The changed flag must survive a cancel; if it were cleared, the next read would replace the
    // unsaved swatches without asking.
    EXPECT_FALSE(save_color_set_dialog());
    EXPECT_EQ(set.changed, 1);
    EXPECT_EQ(counted_text(set.name), "before");
}

TEST_F(ColorSetFiles, TheSaveQuestionSavesOrCancels)
{
    ColorSet& set = color_set();
    make_two_swatches(set);
    EXPECT_TRUE(ask_save_color_set()); // nothing changed: nothing asked
    set.changed = 1;
    // The question has to appear to be answered by keys, since silent alerts count as Cancel.
    set_alerts_silent(false);
    {
        // Escape cancels: the call returns false, which tells the caller to stop, and the set
        // stays marked as changed. The braces end this script before the next one starts.
        window_test::Script answer({press_escape()});
        EXPECT_FALSE(ask_save_color_set());
    }
    EXPECT_EQ(set.changed, 1);
    // Agreeing to save opens the save dialog within the same call, so the file to save to must be
    // queued before Return is pressed.
    OktStdFileQueueReply(folder_ / "asked.pcs");
    {
        window_test::Script answer({press_return()});
        EXPECT_TRUE(ask_save_color_set());
    }
    EXPECT_EQ(set.changed, 0);
    EXPECT_EQ(read_back(folder_ / "asked.pcs"), color_set_file_text(set));
}

TEST(ColorSetDefault, TheSetBesideTheProgramReads)
{
    const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Colors.pcs";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const Parsed p(text);
    ASSERT_EQ(p.result.error, ColorSetParseError::None);
    EXPECT_EQ(p.result.geometry, (ColorSetGeometry{4, 12, 16, 16, 0, 2}));
    // 48 swatches fill the 4 x 12 grid exactly.
    ASSERT_EQ(p.result.count, 48);
    EXPECT_EQ(p.entry(0).rgb, 0u);
    EXPECT_STREQ(color_set_entry_name(p.set, 0), "Black");
    EXPECT_EQ(p.entry(7).rgb, 0x00FFFFFFu);
}

// ---- Older colour sets

TEST(OldColorSets, OutputNamesAreCutAndLoseTheirSeparators)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Pastels", "Pastels.PCS"},  {"My Set.v2", "My_Set_v.PCS"},    {"../../etc", "______et.PCS"},
        {"a/b\\c:d", "a_b_c_d.PCS"}, {"Twelve chars", "Twelve_c.PCS"}, {"", ".PCS"},
    };
    // The name is cut to eight bytes first, and then blanks, dots, slashes, backslashes and colons
    // become underscores. "My Set.v2" is cut to "My Set.v" and gives My_Set_v. With no separators
    // left, a name such as "../../etc" cannot lead to another folder.
    for (const auto& c : cases) {
        uint8_t counted[256];
        set_counted(counted, c.name);
        EXPECT_EQ(old_color_set_file_name(counted), c.file) << c.name;
    }
}

// 14 swatches: packed HLS (hue 24-31, saturation 16-23, lightness 8-15),
// then three 16.16 amounts, all big-endian.
std::vector<uint8_t> old_swatches()
{
    std::vector<uint8_t> data;
    // Writes the highest byte first whatever the byte order of the machine.
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(uint8_t(v >> shift));
    };
    for (int n = 0; n < 14; ++n) {
        // Lightness 0 is black and 255 white whatever the hue; saturation 0
        // is the grey of the lightness.
        const uint32_t hls = n == 0 ? 0x55FF0000u : n == 1 ? 0xAA00FF00u : uint32_t(n * 16) << 8;
        // From the third swatch on, hue and saturation are 0 and the lightness is n x 16: for n =
        // 3 that is 48, packed as 0x3000. The last, 13 x 16 = 208, still fits in its byte.
        put32(hls);
        // Each amount is set in a different swatch and with a different value, so amounts read in
        // the wrong order would show in the text.
        put32(n == 0 ? 0x8000u : 0);
        put32(n == 1 ? 0x10000u : 0);
        put32(n == 2 ? 0x4000u : 0);
    }
    return data;
}

TEST(OldColorSets, OneResourceBecomesOneTextFile)
{
    const std::vector<uint8_t> data = old_swatches();
    std::string text;
    ASSERT_TRUE(old_color_set_text(data.data(), data.size(), &text));
    // The converter pads its numbers and blanks differently from color_set_file_text, so the
    // expected text is spelled out here. Its 5 x 3 grid has 15 squares for 14 swatches.
    std::string want = "ROWS 5\nCOLS 3\nWIDTH 22\nHEIGHT 19\nTEXTHEIGHT 0\nSPACING 5\n"
                       "R: 0, G: 0, B: 0 HV: 0.50, SV: 0.00, VV:0.00 color 1\n"
                       "R: 255, G: 255, B: 255 HV: 0.00, SV: 1.00, VV:0.00 color 2\n"
                       "R: 32, G: 32, B: 32 HV: 0.00, SV: 0.00, VV:0.25 color 3\n";
    // A grey's lightness becomes all three channels, and names count from 1, so n = 3 gives 48,
    // 48, 48 and "color 4".
    for (int n = 3; n < 14; ++n)
        want += "R: " + std::to_string(n * 16) + ", G: " + std::to_string(n * 16) +
                ", B: " + std::to_string(n * 16) + " HV: 0.00, SV: 0.00, VV:0.00 color " +
                std::to_string(n + 1) + "\n";
    EXPECT_EQ(text, want);
    // The converted file reads as a set with the amounts it had.
    const Parsed p(text);
    ASSERT_EQ(p.result.error, ColorSetParseError::None);
    EXPECT_EQ(p.result.geometry, (ColorSetGeometry{5, 3, 22, 19, 0, 5}));
    ASSERT_EQ(p.result.count, 14);
    EXPECT_EQ(p.entry(0).hue_variability, 0x8000);
    EXPECT_EQ(p.entry(1).saturation_variability, 0x10000);
    EXPECT_STREQ(color_set_entry_name(p.set, 13), "color 14");
}

TEST(OldColorSets, AResourceShorterThanFourteenSwatchesIsSkipped)
{
    const std::vector<uint8_t> data = old_swatches();
    std::string text = "untouched";
    // 14 swatches of 16 bytes need 224, so 223 is one byte short. A refusal must leave the output
    // string as it was, and the exact size below must pass.
    EXPECT_FALSE(old_color_set_text(data.data(), 223, &text));
    EXPECT_FALSE(old_color_set_text(nullptr, 0, &text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(old_color_set_text(data.data(), 224, &text));
}

} // namespace
} // namespace color_set_file_test
