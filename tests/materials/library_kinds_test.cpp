// The library kinds: the kind table, the two forms of library names, the
// playback lookup of a library and the in-use tests.
#include "materials/library_kinds.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_item_list.h"
#include "materials/library_lookup.h"
#include "platform/okt_resources.h"
#include "script/player.h"
#include "shell/program_folder.h"
#include "tests/support/temp_folder.h"

namespace library_kinds_test {

// Checks the rules library code shares across kinds: each kind's types, the change of a library
// name between its recorded and file forms, the folder playback takes a library from, whether a
// file is in use, and the size of the item grid. The name tests keep the localized resource file
// open, since their expected texts are read from it. The playback tests replace a real kind with
// callbacks that read and change a fake one. Search folders, the abort flag and the registered
// libraries are shared program state, so the fixtures put them back after each test.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return OktFourCC(c);
}

// Takes as many characters as the length byte says and needs no terminator.
std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The localized resource library, for the texts of the kinds.
class WithTexts : public testing::Test {
  protected:
    void SetUp() override
    {
        file_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(file_, 0);
    }
    void TearDown() override { OktCloseResFile(file_); }
    // Expected texts are read from the resource file and not spelled out, so a test checks which
    // list and index the code picks, whatever the wording there.
    static std::string entry(int16_t list, int16_t index)
    {
        // Room for the length byte and the 255 characters it can count.
        uint8_t out[256];
        OktGetIndString(out, list, index);
        return text(out);
    }
    int16_t file_ = -1;
};

// One expected row of the kind table. A second_type of 0 means the kind has only one file type.
struct KindCase {
    LibraryKind kind;
    uint32_t file_type, second_type, item_type;
    bool new_shown, block;
    const char* extension;
};
const KindCase kKinds[] = {
    {1, fourcc("QWPP"), 0, fourcc("QWPG"), false, false, ".PAP"},
    {2, fourcc("QWPF"), 0, fourcc("QWKT"), true, false, ".FRS"},
    {3, fourcc("QWBL"), fourcc("QWST"), fourcc("BLKS"), false, false, ".BLK"},
    {4, fourcc("P4SD"), fourcc("QWSE"), fourcc("RECS"), true, true, ".SSD"},
    {5, fourcc("PICD"), 0, fourcc("PICT"), true, true, ".POR"},
    {6, fourcc("QWGZ"), fourcc("QWST"), fourcc("QWRI"), false, false, ".GRD"},
    {7, fourcc("QWWZ"), fourcc("QWST"), fourcc("QWWI"), false, false, ".WEV"},
    {8, fourcc("QWLZ"), fourcc("QWST"), fourcc("LITE"), true, false, ".LIT"},
    {9, fourcc("PATL"), 0, fourcc("PICT"), false, true, ".PTL"},
    {10, fourcc("NOZL"), 0, fourcc("PICT"), true, true, ".NZL"},
};

TEST(LibraryKindTable, EveryKindHasItsTypesButtonAndExtension)
{
    for (const KindCase& c : kKinds) {
        const LibraryKindRow* row = library_kind_row(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        EXPECT_EQ(library_file_type(c.kind), c.file_type) << c.kind;
        EXPECT_EQ(row->file_types[1], c.second_type) << c.kind;
        EXPECT_EQ(library_item_resource_type(c.kind), c.item_type) << c.kind;
        EXPECT_EQ(row->new_shown, c.new_shown) << c.kind;
        EXPECT_EQ(library_kind_is_block(c.kind), c.block) << c.kind;
        EXPECT_STREQ(row->new_extension, c.extension) << c.kind;
        EXPECT_TRUE(library_kind_accepts_type(c.kind, c.file_type)) << c.kind;
        // QWST is shared: kinds 3, 6, 7 and 8 must accept it and the other six must refuse it.
        EXPECT_EQ(library_kind_accepts_type(c.kind, fourcc("QWST")), c.second_type == fourcc("QWST"))
            << c.kind;
    }
}

TEST(LibraryKindTable, OtherNumbersHaveNoFileTypeAndPictureItems)
{
    // 0 and 11 are the numbers just outside the table's 1 to 10.
    for (const LibraryKind kind : {LibraryKind(0), LibraryKind(11), LibraryKind(-1), LibraryKind(300)}) {
        EXPECT_EQ(library_kind_row(kind), nullptr) << kind;
        EXPECT_EQ(library_file_type(kind), 0u) << kind;
        EXPECT_EQ(library_item_resource_type(kind), fourcc("PICT")) << kind;
        // The file type of such a kind is 0, so a bare comparison of types would accept 0 here. It
        // must be refused.
        EXPECT_FALSE(library_kind_accepts_type(kind, 0)) << kind;
    }
}

TEST_F(WithTexts, KindNamesComeFromTheirListsAndLightingHasNone)
{
    // Each entry is a kind, then the string list and index that hold its name. Kinds 11 and 12
    // have names although the table has no row for them.
    const std::pair<LibraryKind, std::pair<int16_t, int16_t>> kNames[] = {
        {1, {400, 36}}, {2, {1, 289}}, {3, {400, 25}},  {4, {400, 28}},   {5, {1, 233}},    {6, {400, 27}},
        {7, {400, 26}}, {9, {1, 358}}, {10, {400, 29}}, {11, {400, 135}}, {12, {400, 136}},
    };
    for (const auto& [kind, where] : kNames) {
        uint8_t out[256] = {};
        library_kind_name(kind, out);
        EXPECT_EQ(text(out), entry(where.first, where.second)) << kind;
        // Without this check, a text that is absent would pass, since both sides would be empty.
        EXPECT_NE(out[0], 0) << "kind " << kind << " has an empty name";
    }
    for (const LibraryKind kind : {LibraryKind(8), LibraryKind(0), LibraryKind(13)}) {
        // Filled beforehand to show that a kind without a name leaves the caller's buffer
        // untouched. Kind 8 is such a case although it has a table row.
        uint8_t out[256] = "\x04keep";
        library_kind_name(kind, out);
        EXPECT_EQ(text(out), "keep") << kind;
    }
}

// ---- Name forms

TEST_F(WithTexts, ListThreeAliasPairsMapBothWays)
{
    for (int k = 0; k < kLibraryAliasPairs; ++k) {
        // Pairs lie next to each other in list 3: the recorded name first, the file's name one
        // index later.
        const int16_t first = int16_t(kLibraryAliasFirst + 2 * k);
        const std::string recorded = entry(3, first), file = entry(3, int16_t(first + 1));
        // Two empty entries would map to each other and prove nothing.
        ASSERT_FALSE(recorded.empty()) << first;
        ASSERT_FALSE(file.empty()) << first + 1;
        Counted name(file);
        library_name_for_recording(name.bytes);
        EXPECT_EQ(text(name.bytes), recorded) << "pair " << k;
        // Works on the buffer just converted, so the name makes a full round trip. A name found in
        // a pair is replaced by the file's entry as it stands; the type matters only for names
        // outside the pairs.
        library_name_for_playback(name.bytes, fourcc("QWPP"));
        EXPECT_EQ(text(name.bytes), file) << "pair " << k;
    }
}

TEST_F(WithTexts, NamesOutsideThePairsKeepTheirFormAndGainTheExtension)
{
    Counted name("My Papers");
    library_name_for_recording(name.bytes);
    EXPECT_EQ(text(name.bytes), "My Papers");
    // The extension comes from the file type: QWPP is kind 1, whose extension is .PAP.
    library_name_for_playback(name.bytes, fourcc("QWPP"));
    EXPECT_EQ(text(name.bytes), "My Papers.PAP");
    // Case is ignored when a name is matched against a pair.
    Counted shouting(entry(3, 81));
    // Starts at 1 to leave the length byte alone.
    for (int i = 1; i <= shouting.bytes[0]; ++i)
        shouting.bytes[i] = uint8_t(std::toupper(shouting.bytes[i]));
    library_name_for_recording(shouting.bytes);
    // Entry 81 is the file's name and 80 its recorded partner, which comes back in its own stored
    // case and not in capitals.
    EXPECT_EQ(text(shouting.bytes), entry(3, 80));
}

TEST_F(WithTexts, AKindsOwnAliasReplacesTheDefaultLibrary)
{
    // The portfolio's pair: 26 recorded, 27 the file.
    Counted name(entry(3, 27));
    // The same mapping, but with the pair's two indexes given by the caller.
    library_alias_for_recording(name.bytes, 26, 27);
    EXPECT_EQ(text(name.bytes), entry(3, 26));
    library_alias_for_playback(name.bytes, 26, 27, fourcc("PICD"));
    EXPECT_EQ(text(name.bytes), entry(3, 27));
    Counted other("Mine");
    // "Mine" matches neither name of the pair, so it only gains the extension of PICD.
    library_alias_for_playback(other.bytes, 26, 27, fourcc("PICD"));
    EXPECT_EQ(text(other.bytes), "Mine.POR");
    EXPECT_EQ(entry(3, 43), "Network") << "the collaboration folder";
}

// ---- Playback lookup

// A pretend kind: which folders' libraries hold the item, the current
// library, and the libraries opened.
struct FakeKind {
    std::vector<int32_t> holding; // folder ids whose library holds the item
    std::string current_name = "Current.ptl";
    // Volume 1, folder 100. The tests tell folders apart by these ids alone.
    LibraryFolderRef current{1, 100};
    bool open_fails = false;
    struct Opened {
        std::string name;
        int32_t folder;
    };
    std::vector<Opened> opened;
};
// The callbacks capture nothing and reach the test's state through this pointer, so they may run
// only between SetUp and TearDown.
FakeKind* g_fake = nullptr;
uint8_t g_current_name[256];

LibraryLookupKind fake_lookup()
{
    LibraryLookupKind kind;
    kind.kind = kLibraryKindPatterns;
    // Only the folder decides. The library and item names are ignored, so a test controls the
    // search through `holding` alone.
    kind.holds = [](const uint8_t*, int16_t, int32_t folder, const uint8_t*) {
        for (int32_t f : g_fake->holding)
            if (f == folder)
                return true;
        return false;
    };
    kind.current_name = [] {
        // The name is copied to a global because the callback returns a pointer, and the local `c`
        // is gone by the time the caller reads it.
        Counted c(g_fake->current_name);
        std::memcpy(g_current_name, c.bytes, sizeof g_current_name);
        return static_cast<const uint8_t*>(g_current_name);
    };
    kind.current_folder = [] { return g_fake->current; };
    kind.open = [](const uint8_t* name, int16_t volume, int32_t folder) {
        // A failed open records nothing and leaves the current library as it was.
        if (g_fake->open_fails)
            return false;
        g_fake->opened.push_back({text(name), folder});
        // A successful open also makes the library current.
        g_fake->current_name = text(name);
        g_fake->current = {volume, folder};
        return true;
    };
    return kind;
}

class PlaybackLookup : public testing::Test {
  protected:
    void SetUp() override
    {
        // The search folders belong to the whole program, so they are saved here and put back in
        // TearDown.
        std::copy(std::begin(library_search_folders), std::end(library_search_folders), saved_);
        // Slot 0 the list-3/65 folder, then "Ver 6", "Ver 5", "Ver 4".
        library_search_folders[0] = {1, 65};
        library_search_folders[1] = {1, 6};
        library_search_folders[2] = {1, 5};
        // kAbsentVolume marks a folder that does not exist, so there is no "Ver 4" to search.
        library_search_folders[3] = {kAbsentVolume, 0};
        g_fake = &fake_;
        playback_state().abort = 0;
        // Below 7, so the legacy folders take part in the search unless a test raises the version.
        player_.script_version = 6;
    }
    void TearDown() override
    {
        std::copy(std::begin(saved_), std::end(saved_), library_search_folders);
        g_fake = nullptr;
        playback_state().abort = 0;
    }
    LibraryLookupResult find(const char* library)
    {
        Counted name(library), item("Bricks");
        return find_library_for_playback(fake_lookup(), name.bytes, item.bytes, &player_);
    }
    FolderLocation saved_[kLibrarySearchFolders];
    FakeKind fake_;
    ScriptPlayer player_;
};

TEST_F(PlaybackLookup, AnOldScriptFindsItsLibraryInVer5WhenVer6LacksTheItem)
{
    // Folders 65 and 100 hold the item too, so the result shows that "Ver 5" is preferred to both
    // once "Ver 6" has failed.
    fake_.holding = {5, 65, 100};
    EXPECT_EQ(find("Old.ptl"), LibraryLookupResult::Select);
    ASSERT_EQ(fake_.opened.size(), 1u);
    EXPECT_EQ(fake_.opened[0].name, "Old.ptl");
    EXPECT_EQ(fake_.opened[0].folder, 5);
    EXPECT_EQ(playback_state().abort, 0);
}

TEST_F(PlaybackLookup, TheCurrentLibraryInTheFoundFolderIsKept)
{
    fake_.holding = {6};
    fake_.current_name = "old.PTL"; // names compare without case
    // Folder and name must both match for the open library to be kept. Here the name differs only
    // in case, so nothing is opened.
    fake_.current = {1, 6};
    EXPECT_EQ(find("Old.ptl"), LibraryLookupResult::Select);
    EXPECT_TRUE(fake_.opened.empty());
}

TEST_F(PlaybackLookup, ANewScriptOpensAnotherLibraryInTheCurrentFolder)
{
    player_.script_version = 7;
    // Folder 5 holds the item as well, which would win for a version 6 script.
    fake_.holding = {5, 100};
    EXPECT_EQ(find("Other.ptl"), LibraryLookupResult::Select);
    ASSERT_EQ(fake_.opened.size(), 1u);
    EXPECT_EQ(fake_.opened[0].folder, 100) << "legacy folders are for scripts before version 7";
}

TEST_F(PlaybackLookup, AnOldScriptWithNoLegacyFolderUsesTheCurrentFolder)
{
    // With every slot absent, the current folder is the only place left to look.
    for (FolderLocation& f : library_search_folders)
        f = {kAbsentVolume, 0};
    fake_.holding = {100};
    EXPECT_EQ(find("Other.ptl"), LibraryLookupResult::Select);
    ASSERT_EQ(fake_.opened.size(), 1u);
    EXPECT_EQ(fake_.opened[0].folder, 100);
}

TEST_F(PlaybackLookup, ALibraryThatWillNotOpenStopsThePlayback)
{
    fake_.holding = {5};
    // The item is found in folder 5, but its library will not open. The caller gets Fail and the
    // abort flag is set as well.
    fake_.open_fails = true;
    EXPECT_EQ(find("Old.ptl"), LibraryLookupResult::Fail);
    EXPECT_EQ(playback_state().abort, 1);
}

// ---- Open libraries and the in-use tests

PortfolioFile* g_pattern_file = nullptr;
// Read by the getter at each query, so a test can change what is open without registering again.
// -1 means no file.
int16_t g_paper_file = -1;

class InUse : public testing::Test {
  protected:
    // Registrations and mover sides outlive a test. A getter left behind would make a file look in
    // use in the next one.
    void TearDown() override
    {
        register_open_block_library(kLibraryKindPatterns, nullptr);
        register_open_resource_library(kLibraryKindPaper, nullptr);
        set_mover_block_file(1, nullptr);
        set_mover_block_file(2, nullptr);
    }
    // Only their addresses are compared.
    alignas(8) unsigned char a_[8] = {}, b_[8] = {};
    // These point at plain bytes and not at a real library, so nothing may read through them.
    PortfolioFile* a() { return reinterpret_cast<PortfolioFile*>(a_); }
    PortfolioFile* b() { return reinterpret_cast<PortfolioFile*>(b_); }
};

TEST_F(InUse, ABlockFileIsInUseWhenAKindHasItOpenOrBothSidesShowIt)
{
    EXPECT_FALSE(is_library_file_in_use(nullptr));
    EXPECT_FALSE(is_library_file_in_use(a()));
    g_pattern_file = a();
    // The registry keeps a getter and not a file, so the answer follows whatever g_pattern_file
    // holds when asked.
    register_open_block_library(kLibraryKindPatterns, [] { return g_pattern_file; });
    EXPECT_EQ(open_block_library(kLibraryKindPatterns), a());
    EXPECT_TRUE(is_library_file_in_use(a()));
    EXPECT_FALSE(is_library_file_in_use(b()));
    set_mover_block_file(1, b());
    EXPECT_FALSE(is_library_file_in_use(b())) << "one side only";
    set_mover_block_file(2, b());
    EXPECT_TRUE(is_library_file_in_use(b()));
    // Both sides are now null and so equal to each other and to the argument. A bare comparison
    // would report a null file as in use.
    set_mover_block_file(1, nullptr);
    set_mover_block_file(2, nullptr);
    EXPECT_FALSE(is_library_file_in_use(nullptr)) << "two empty sides are not a file in use";
    // Kinds outside the table register nothing.
    register_open_block_library(0, [] { return g_pattern_file; });
    EXPECT_EQ(open_block_library(0), nullptr);
}

TEST_F(InUse, AResourceFileIsInUseWhenARegisteredKindHasItOpen)
{
    // -1 is also what a kind with nothing open reports, as the last check here shows, so it must
    // never count as a file in use.
    EXPECT_FALSE(is_library_resource_file_in_use(-1));
    EXPECT_FALSE(is_library_resource_file_in_use(4321));
    g_paper_file = 4321;
    register_open_resource_library(kLibraryKindPaper, [] { return g_paper_file; });
    EXPECT_TRUE(is_library_resource_file_in_use(4321));
    EXPECT_FALSE(is_library_resource_file_in_use(4322));
    EXPECT_EQ(open_resource_library(kLibraryKindGradations), -1);
}

// ---- The item list's grid

TEST(LibraryListGrid, FortyOneItemsTwoHundredPixelsWideGiveNineRows)
{
    const OktRect rect{0, 0, 199, 199}; // 200 x 200: 5 columns, 5 visible rows
    const LibraryListGrid grid = library_list_grid(rect, 41);
    EXPECT_EQ(grid.columns, 5);
    EXPECT_EQ(grid.visible_rows, 5);
    // 41 items in 5 columns are 8 full rows and one more. This is above the 5 visible rows, so the
    // items set the count.
    EXPECT_EQ(grid.rows, 9);
    EXPECT_EQ(library_list_grid(rect, 0).rows, 5) << "no items: the visible rows";
    EXPECT_EQ(library_list_grid(rect, 25).rows, 5);
    // 25 items fill the 5 by 5 cells exactly; the 26th needs a sixth row.
    EXPECT_EQ(library_list_grid(rect, 26).rows, 6);
    // 0 to 38 is 39 pixels, one short of a cell. The call must cope with zero columns, even with 3
    // items to place, and not divide by them.
    EXPECT_EQ(library_list_grid(OktRect{0, 0, 199, 38}, 3).columns, 0) << "narrower than a cell";
}

} // namespace library_kinds_test
