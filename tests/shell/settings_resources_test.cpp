/*
 * Checks how the undo levels, the saved folders and the shape defaults travel between the
 * preferences file and the program's global state. Most tests store a raw record with Add, call a
 * loader and look at the globals; the save tests go the other way and compare the bytes that
 * Stored returns. Both helpers close and reopen the file, so a comparison sees what was really
 * written. The undo and folder fixtures reset their globals in TearDown, since later tests in the
 * same process share them.
 */
#include "shell/settings_resources.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/shape_floater.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/shape_attr_commands.h"
#include "tests/shell/settings_test_support.h"
#include "toolkit/folder_helpers.h"
#include "toolkit/recorded_paths.h"

namespace {

constexpr OktResType kUndoType = OktFourCC("UNPR");
constexpr OktResType kFoldersType = OktFourCC("SVSF");
constexpr OktResType kShapeType = OktFourCC("SHPF");

// ---- Undo levels

struct UndoCase {
    const char* name;
    std::vector<uint8_t> stored; // empty: no resource
    int16_t levels;
};

// The parameter comes through WithParamInterface because the fixture already has PrefsFileTest as
// its test base. The plain TEST_F below uses the same fixture without a parameter, so SetUp and
// TearDown must not call GetParam().
class UndoPrefsTest : public PrefsFileTest, public testing::WithParamInterface<UndoCase> {
  protected:
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        undo_set_levels(kUndoDefaultLevels);
    }
    void TearDown() override
    {
        undo_set_levels(kUndoDefaultLevels);
        PrefsFileTest::TearDown();
    }
};

TEST_P(UndoPrefsTest, StoredByteGivesTheLevels)
{
    const UndoCase& c = GetParam();
    undo_set_levels(9); // so that "none" must bring 5 back
    if (!c.stored.empty())
        Add(kUndoType, 0, c.stored);
    load_undo_prefs();
    EXPECT_EQ(undo_levels(), c.levels);
}

// The count is capped at 32: 40 and 200 both come back as 32, while 12 and 32 are kept. Read as a
// signed byte, 200 would be -56.
INSTANTIATE_TEST_SUITE_P(Stored, UndoPrefsTest,
                         testing::Values(UndoCase{"forty", {40}, 32}, UndoCase{"thirty_two", {32}, 32},
                                         UndoCase{"twelve", {12}, 12}, UndoCase{"missing", {}, 5},
                                         // read unsigned: 200 is many levels, not a negative count
                                         UndoCase{"two_hundred", {200}, 32}),
                         [](const testing::TestParamInfo<UndoCase>& p) { return std::string(p.param.name); });

TEST_F(UndoPrefsTest, SavedLevelsAreReadBack)
{
    // 17 lies under the cap of 32 and differs from the default of 5, so neither limiting nor
    // falling back can produce it.
    int16_t count = 17;
    set_undo_levels(&count);
    ASSERT_TRUE(save_undo_prefs());
    EXPECT_EQ(Stored(kUndoType, 0), std::vector<uint8_t>{17});
    int16_t read = 0;
    get_undo_levels(&read);
    EXPECT_EQ(read, 17);
}

// ---- Saved folders

class SavedFoldersTest : public PrefsFileTest {
  protected:
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        saved_program_folder_ = program_folder;
        // The default folder becomes the temporary one, which gives the tests a known path to
        // compare with.
        program_folder = ProgramFolder{scope_.volume(), scope_.dir()};
        std::filesystem::create_directory(folder_ / "Kept");
    }
    void TearDown() override
    {
        program_folder = saved_program_folder_;
        // The array is global and would otherwise keep entries that refer to this test's temporary
        // folder.
        saved_folders().fill(SavedFolder{});
        PrefsFileTest::TearDown();
    }
    // A 1796-byte record with `tag` and `path` (counted) in `slot`.
    static std::vector<uint8_t> record(const char* tag, int slot, const std::string& path)
    {
        std::vector<uint8_t> bytes(kSavedFoldersSize, 0);
        std::copy(tag, tag + 4, bytes.begin());
        // Slots follow the four tag bytes. Slot 2 starts at 4 + 2 * 128 = 260, with its length
        // byte there and its text from 261.
        const size_t at = 4 + size_t(slot) * kSavedFolderSlotSize;
        bytes[at] = uint8_t(path.size());
        // The copy is not limited to the slot, so an ordinary path must be at most 127 bytes long.
        // The test for overlong paths relies on this to run on into the next slot.
        std::copy(path.begin(), path.end(), bytes.begin() + std::ptrdiff_t(at + 1));
        return bytes;
    }
    // The path comes back without a trailing slash, so a stored "Kept/" is compared with "Kept".
    std::string PathOf(const SavedFolder& folder)
    {
        char path[1024];
        get_folder_path(path, folder.volume, folder.folder_id, sizeof path);
        return path;
    }
    ProgramFolder saved_program_folder_;
};

TEST_F(SavedFoldersTest, StoredSlotsComeBackAndProgramFolderIsTheDefault)
{
    Add(kFoldersType, 0, record("MMMM", kFolderMovies, folder_ / "Kept/"));
    load_saved_folders();
    const auto& folders = saved_folders();
    ASSERT_TRUE(folders[kFolderMovies].valid);
    EXPECT_EQ(PathOf(folders[kFolderMovies]), folder_ / "Kept");
    // This slot is empty in the record and has no default, so it stays invalid. The two slots
    // checked next are just as empty but take the program folder.
    EXPECT_FALSE(folders[kFolderOpenDocument].valid);
    for (int slot : {kFolderLibraryMover, kFolderRemembered}) {
        ASSERT_TRUE(folders[size_t(slot)].valid);
        EXPECT_EQ(PathOf(folders[size_t(slot)]), folder_.path());
    }
}

TEST_F(SavedFoldersTest, AnotherTagIsRemovedAndIgnored)
{
    // The path itself names an existing folder and only the last tag letter is wrong. Getting the
    // program folder back therefore shows that the tag decided, not the path.
    Add(kFoldersType, 0, record("MMMN", kFolderLibraryMover, folder_ / "Kept/"));
    load_saved_folders();
    EXPECT_EQ(PathOf(saved_folders()[kFolderLibraryMover]), folder_.path());
    bool found = true;
    // Only the flag matters here; the returned bytes are dropped.
    Stored(kFoldersType, 0, &found);
    EXPECT_FALSE(found);
}

TEST_F(SavedFoldersTest, UnresolvedPathsAreNotRestored)
{
    for (const std::string& path : {folder_ / "Gone/", std::string("C:\\Pictures\\")}) {
        SCOPED_TRACE(path);
        // The record from the previous round has to go first, so that the loader finds the one
        // added for this path.
        remove_settings_resource(kFoldersType, 0);
        Add(kFoldersType, 0, record("MMMM", kFolderSaveDocument, path));
        load_saved_folders();
        EXPECT_FALSE(saved_folders()[kFolderSaveDocument].valid);
    }
}

// A path whose length byte runs past its 128-byte slot would be read from
// the next slot, or from past the record's end for the last one: it names
// no folder, even when the bytes it would take spell one.
TEST_F(SavedFoldersTest, PathsLongerThanTheirSlotAreNotRestored)
{
    std::string spelled = folder_ / "Kept/";
    // Padding with "./" and, for a last single byte, "/" brings the path to 140 bytes while it
    // still names the same folder. A loader that followed the length byte would find a real folder
    // and mark the slot valid.
    while (spelled.size() < 140)
        spelled += 140 - spelled.size() >= 2 ? "./" : "/";
    const struct {
        int slot;
        uint8_t length;
        std::string bytes; // from the slot's second byte on
    } cases[] = {
        {2, 140, spelled},                                    // the path runs on into slot 3
        {kSavedFolderSlots - 1, 255, spelled.substr(0, 127)}, // past the record's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // For slot 2 the text starts at 261 and slot 3 at 388, so 127 of the 140 bytes fit and 13
        // spill over. For the last slot the 127 bytes end exactly at the record's end.
        std::vector<uint8_t> bytes = record("MMMM", c.slot, c.bytes);
        // record() wrote the real text length. This puts in the length under test, which for the
        // last slot turns 127 into 255.
        bytes[4 + size_t(c.slot) * kSavedFolderSlotSize] = c.length;
        remove_settings_resource(kFoldersType, 0);
        Add(kFoldersType, 0, bytes);
        load_saved_folders();
        EXPECT_FALSE(saved_folders()[size_t(c.slot)].valid);
    }
}

TEST_F(SavedFoldersTest, WrittenRecordHoldsTagAndSlotPaths)
{
    load_saved_folders(); // slots 3 and 4: the program folder
    ASSERT_TRUE(save_saved_folders());
    const std::vector<uint8_t> written = Stored(kFoldersType, 0);
    ASSERT_EQ(written.size(), size_t(kSavedFoldersSize));
    // Paths are written with a trailing slash, unlike those that PathOf returns.
    const std::string program = folder_.path() + "/";
    for (int slot = 0; slot < kSavedFolderSlots; ++slot) {
        const size_t at = 4 + size_t(slot) * kSavedFolderSlotSize;
        const std::string text(written.begin() + std::ptrdiff_t(at + 1),
                               written.begin() + std::ptrdiff_t(at + 1 + written[at]));
        const bool program_slot = slot == kFolderLibraryMover || slot == kFolderRemembered;
        EXPECT_EQ(text, program_slot ? program : std::string()) << "slot " << slot;
    }
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "MMMM");
}

// ---- Shape defaults

struct AttributeCase {
    const char* name;
    uint32_t stored;
    uint32_t cleaned;
};

class ShapeAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(ShapeAttributes, CleaningKeepsFieldsInRangeAndAStyle)
{
    EXPECT_EQ(clean_shape_attributes(GetParam().stored), GetParam().cleaned);
}

// The fields at bits 20 and 26 are six bits wide; each keeps values up to 25 and is cleared above
// that. The style bit comes last: 0xFFF00000 holds 63 in both fields, so both are cleared, the
// word becomes 0 and bit 1 is added to give 0x02.
INSTANTIATE_TEST_SUITE_P(
    Words, ShapeAttributes,
    testing::Values(
        AttributeCase{"style_kept", 0x04, 0x04}, AttributeCase{"no_style_gets_bit_1", 0x00, 0x02},
        AttributeCase{"fields_25_kept", (25u << 20) | (25u << 26) | 0x06, (25u << 20) | (25u << 26) | 0x06},
        AttributeCase{"low_field_26_cleared", (26u << 20) | (3u << 26) | 0x02, (3u << 26) | 0x02},
        AttributeCase{"high_field_63_cleared", (63u << 26) | (5u << 20) | 0x02, (5u << 20) | 0x02},
        AttributeCase{"both_cleared_then_style", 0xFFF00000u, 0x02}),
    [](const testing::TestParamInfo<AttributeCase>& p) { return std::string(p.param.name); });

TEST(ShapePrefs, StoredRecordSetsTheDefaultShape)
{
    ShapePrefs prefs;
    // The stored word goes through the same cleaning: 30 is out of range and is dropped, 4 is
    // kept, and 0x02 is added because no style bit is set.
    prefs.default_flags = (30u << 20) | (4u << 26);
    prefs.fill_color = 0x00123456;
    prefs.stroke_color = 0x00ABCDEF;
    // Only the low 16 bits of an opacity reach the shape: 0x1234ABCD becomes 0xABCD, and
    // 0xFFFF0001 becomes 0x0001.
    prefs.fill_opacity = 0x1234ABCD;
    prefs.stroke_opacity = int32_t(0xFFFF0001);
    prefs.miter_limit = 0x00050000;
    prefs.stroke_width = 0x00028000;
    prefs.flatness = 4;
    prefs.cap_style = 2;
    prefs.join_style = 1;
    uint8_t bytes[kShapePrefsSize];
    encode_shape_prefs(prefs, bytes);
    // Starting from the built-in defaults keeps values left by an earlier test out of the
    // comparison.
    init_default_shape_attributes();
    load_shape_defaults(decode_shape_prefs(bytes));
    const ShapeRecord& d = default_shape_template;
    EXPECT_EQ(d.flags, (4u << 26) | 0x02);
    EXPECT_EQ(d.fill_color, 0x00123456u);
    EXPECT_EQ(d.stroke_color, 0x00ABCDEFu);
    EXPECT_EQ(d.fill_opacity, 0xABCD);
    EXPECT_EQ(d.stroke_opacity, 0x0001);
    // Both end styles share one byte, the join in the high four bits and the cap in the low four:
    // join 1 and cap 2 give 0x12.
    EXPECT_EQ(d.stroke_ends, 0x12);
    EXPECT_EQ(d.miter_limit, 0x00050000);
    EXPECT_EQ(d.stroke_width, 0x00028000);
    EXPECT_EQ(d.flatness, 4);
    // The default shape is global, so the test's values are replaced before other tests use it.
    init_default_shape_attributes();
}

class ShapePrefsFileTest : public PrefsFileTest {};

TEST_F(ShapePrefsFileTest, MissingOrWrongSizeIsReplacedByTheDefaults)
{
    const std::vector<uint8_t> golden = {
        0, 0, 0, 6, 0, 0, 0, 2, 0x00, 0x60, 0x60, 0xFF, 0x00, 0xFF, 0,    0,    0x00, 0x60, 0x60, 0xFF,
        0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0, 7, 0, 0, 0, 3, 0, 0, 0,    1,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    // Size 0 stands for no record at all; 59 and 61 miss the 60-byte record by one byte on either
    // side. The 0x5A filling would show up if old bytes survived the replacement.
    for (int size : {0, 59, 61}) {
        SCOPED_TRACE(size);
        remove_settings_resource(kShapeType, kShapePrefsId);
        if (size)
            Add(kShapeType, kShapePrefsId, std::vector<uint8_t>(size_t(size), 0x5A));
        EXPECT_TRUE(load_shape_prefs());
        EXPECT_EQ(Stored(kShapeType, kShapePrefsId), golden);
    }
}

TEST_F(ShapePrefsFileTest, AcceptedRecordIsLeftAsStored)
{
    // The filling differs from the defaults, so rewriting an accepted record with them would be
    // noticed.
    std::vector<uint8_t> stored(kShapePrefsSize, 0x11);
    Add(kShapeType, kShapePrefsId, stored);
    EXPECT_TRUE(load_shape_prefs());
    EXPECT_EQ(Stored(kShapeType, kShapePrefsId), stored);
}

} // namespace
