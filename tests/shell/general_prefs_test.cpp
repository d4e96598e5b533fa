/*
 * Checks the default general preferences, the conversion between the struct and its stored bytes,
 * and the rules for loading and saving the record in the preferences file. Most tests start from
 * one byte image of the defaults, change a few bytes, then decode it or add it to the file and
 * load it. The fixture fixes the two outside inputs of the defaults, the temporary folder and
 * string list 3, so that the image holds on any machine. Loading and saving work on the global
 * general_prefs(), which the fixture therefore copies first and restores last.
 */
#include "shell/general_prefs.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shell/settings_test_support.h"

namespace {

constexpr OktResType kPrefsType = OktFourCC("PTRP");

// Writes no ending zero, so the text is ended by the zeros already in the buffer; the text must
// fit between the offset and the buffer's end.
void put_text(std::vector<uint8_t>& bytes, size_t offset, const std::string& text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(offset));
}

// Highest byte first: 81920 is 0x00014000 and goes in as 00 01 40 00.
void put_be32(std::vector<uint8_t>& bytes, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

class GeneralPrefsTest : public PrefsFileTest {
  protected:
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        const char* tmp = std::getenv("TMPDIR");
        // The value is copied into a string because the setenv below may invalidate the pointer.
        // The separate flag tells an unset variable from an empty one, so TearDown can remove it
        // again.
        saved_tmpdir_ = tmp ? tmp : "";
        had_tmpdir_ = tmp != nullptr;
        setenv("TMPDIR", "/golden/swap", 1);
        // String list 3 with items 1, 4, 6, 27 and 29 named.
        std::vector<std::string> items(29);
        items[0] = "Brushes";
        items[3] = "Papers.pap";
        items[5] = "Paths.frs";
        items[26] = "Portfolio.por";
        items[28] = "Colors.pcs";
        Add(OktFourCC("STR#"), 3, string_list(items));
        saved_prefs_ = general_prefs();
    }
    void TearDown() override
    {
        if (had_tmpdir_)
            setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        general_prefs() = saved_prefs_;
        PrefsFileTest::TearDown();
    }

    // The defaults as the table gives them, byte by byte.
    static std::vector<uint8_t> golden_defaults()
    {
        std::vector<uint8_t> b(kGeneralPrefsSize, 0);
        b[0] = 9;
        b[1] = 1;
        put_text(b, 4, "Papers.pap");
        b[68] = 0x46;
        b[71] = 1;
        // The folder is set in TMPDIR without a closing slash, but the default has one: 12
        // characters plus the slash make the length 13.
        b[132] = 13;
        put_text(b, 133, "/golden/swap/");
        put_text(b, 388, "Brushes");
        put_text(b, 452, "Paths.frs");
        put_text(b, 516, "Portfolio.por");
        put_text(b, 580, "Colors.pcs");
        put_be32(b, 644, 81920);
        b[649] = 1; // unit 1
        b[651] = 1; // days 1
        b[653] = 1;
        b[654] = 1;
        put_be32(b, 655, 0x3F800000); // 1.0f
        b[659] = 1;
        put_be32(b, 662, 0x00000F9D);
        put_be32(b, 666, 0x07FFF800);
        put_be32(b, 670, 0x70000000);
        return b;
    }

    std::string saved_tmpdir_;
    bool had_tmpdir_ = false;
    GeneralPrefs saved_prefs_;
};

TEST_F(GeneralPrefsTest, DefaultsAreTheGoldenBytes)
{
    // The default library names come from string list 3, which the fixture added to the
    // preferences file, so that file has to be the current one.
    OktUseResFile(prefs_file_refnum);
    // The filler is not 0, so a byte the encoder leaves unwritten shows even where the default is
    // 0.
    std::vector<uint8_t> bytes(kGeneralPrefsSize, 0xEE);
    encode_general_prefs(make_default_general_prefs(), bytes.data());
    const std::vector<uint8_t> golden = golden_defaults();
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(bytes[i], golden[i]) << "offset " << i;
}

TEST_F(GeneralPrefsTest, StoredRecordRoundTripsByteForByte)
{
    // The fixed seed makes a failure repeatable. Random text fields need not contain an ending
    // zero, so both directions must carry whole fields rather than strings, and version 12 must
    // come back as 12.
    std::mt19937 random(674);
    std::vector<uint8_t> stored(kGeneralPrefsSize);
    for (uint8_t& byte : stored)
        byte = uint8_t(random());
    stored[0] = 12;
    stored[1] &= uint8_t(~kPrefsFlagReset);
    std::vector<uint8_t> written(kGeneralPrefsSize);
    encode_general_prefs(decode_general_prefs(stored.data()), written.data());
    EXPECT_EQ(written, stored);
}

TEST_F(GeneralPrefsTest, DecodeReadsFieldsAtTheirOffsets)
{
    std::vector<uint8_t> stored = golden_defaults();
    put_be32(stored, 644, 0x00018000); // 1.5
    stored[648] = 0;
    stored[649] = 3;
    put_be32(stored, 655, 0x40000000); // 2.0f, unaligned
    stored[661] = 1;
    const GeneralPrefs prefs = decode_general_prefs(stored.data());
    EXPECT_EQ(prefs.zoom_step, 0x00018000);
    EXPECT_EQ(prefs.new_document_unit, 3);
    EXPECT_EQ(prefs.brush_size_step, 2.0f);
    EXPECT_EQ(prefs.preserve_transparency, 1);
    EXPECT_STREQ(prefs.brush_library, "Brushes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(prefs.swap_folder + 1), prefs.swap_folder[0]),
              "/golden/swap/");
}

// One stored record and whether loading takes it. A size of 0 stands for no record at all.
struct StoredCase {
    const char* name;
    int size;
    uint8_t version;
    uint8_t flags;
    bool accepted;
};

class GeneralPrefsAcceptance : public GeneralPrefsTest, public testing::WithParamInterface<StoredCase> {};

// The zoom step tells the outcomes apart: 0x00020000 means the stored record was used, 81920 that
// the defaults replaced it. Loading returns true in both cases, so its result does not say which
// happened.
TEST_P(GeneralPrefsAcceptance, ReplacedRecordsAreWrittenBackAtOnce)
{
    const StoredCase& c = GetParam();
    std::vector<uint8_t> stored = golden_defaults();
    put_be32(stored, 644, 0x00020000); // a zoom step the defaults do not have
    stored[0] = c.version;
    stored[1] = c.flags;
    // An accepted record gets this setting turned on in memory only: auto_rebuild_dab must read 1
    // while the file keeps its 0.
    stored[654] = 0;
    stored.resize(size_t(c.size));
    if (c.size > 0)
        Add(kPrefsType, kGeneralPrefsId, stored);

    EXPECT_TRUE(load_general_prefs());
    EXPECT_EQ(general_prefs().zoom_step, c.accepted ? 0x00020000 : 81920);
    EXPECT_EQ(general_prefs().auto_rebuild_dab, 1); // set whenever a record is accepted
    bool found = false;
    const std::vector<uint8_t> file = Stored(kPrefsType, kGeneralPrefsId, &found);
    ASSERT_TRUE(found);
    if (c.accepted) {
        EXPECT_EQ(file, stored); // left as it was
    } else {
        EXPECT_EQ(file, golden_defaults());
    }
}

// The rows sit on each side of a rule: version 8 is refused and 9 and 10 are taken, one missing
// byte is enough to refuse, and flags 0x05 fail through bit 0x04 while 0x1B, without that bit,
// passes.
INSTANTIATE_TEST_SUITE_P(Stored, GeneralPrefsAcceptance,
                         testing::Values(StoredCase{"version_9", kGeneralPrefsSize, 9, 0x01, true},
                                         StoredCase{"version_10", kGeneralPrefsSize, 10, 0x1B, true},
                                         StoredCase{"version_8", kGeneralPrefsSize, 8, 0x01, false},
                                         StoredCase{"reset_flag", kGeneralPrefsSize, 9, 0x05, false},
                                         StoredCase{"one_byte_short", kGeneralPrefsSize - 1, 9, 0x01, false},
                                         StoredCase{"missing", 0, 9, 0x01, false}),
                         [](const testing::TestParamInfo<StoredCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(GeneralPrefsTest, AcceptedRecordKeepsAutomaticRecordingsAtLeastADay)
{
    std::vector<uint8_t> stored = golden_defaults();
    // Both bytes of the big-endian day count are cleared, and loading has to raise the 0 to 1.
    stored[650] = stored[651] = 0;
    Add(kPrefsType, kGeneralPrefsId, stored);
    ASSERT_TRUE(load_general_prefs());
    EXPECT_EQ(general_prefs().recording_keep_days, 1);
}

TEST_F(GeneralPrefsTest, SaveReplacesARecordOfAnotherSize)
{
    // The old record is shorter than the new one and filled with 0xAB, so a save that kept its
    // size or any of its bytes would not match.
    Add(kPrefsType, kGeneralPrefsId, std::vector<uint8_t>(100, 0xAB));
    general_prefs() = decode_general_prefs(golden_defaults().data());
    general_prefs().tool_tips = 0;
    ASSERT_TRUE(save_general_prefs());
    std::vector<uint8_t> expected = golden_defaults();
    expected[653] = 0;
    EXPECT_EQ(Stored(kPrefsType, kGeneralPrefsId), expected);
}

// Each of these two fields mirrors one stored bit, and the tile budget is inverted: the
// large-budget bit on means smaller_tile_budget is 0.
TEST_F(GeneralPrefsTest, TileStoreBitsAreUnpackedAndPackedBack)
{
    std::vector<uint8_t> stored = golden_defaults();
    GeneralPrefs prefs = decode_general_prefs(stored.data());
    EXPECT_EQ(prefs.smaller_tile_budget, 1); // 0x46 leaves the large budget off
    EXPECT_EQ(prefs.background_writing_off, 0);
    stored[1] |= kPrefsFlagBackgroundWritingOff;
    stored[68] |= kPrefsOptionLargeTileBudget;
    prefs = decode_general_prefs(stored.data());
    EXPECT_EQ(prefs.smaller_tile_budget, 0);
    EXPECT_EQ(prefs.background_writing_off, 1);
    // The decoded struct came from bytes with both bits on, so encoding has to clear bits as well
    // as set them to get back to the defaults.
    prefs.background_writing_off = 0;
    prefs.smaller_tile_budget = 1;
    std::vector<uint8_t> written(kGeneralPrefsSize);
    encode_general_prefs(prefs, written.data());
    EXPECT_EQ(written, golden_defaults());
}

} // namespace
