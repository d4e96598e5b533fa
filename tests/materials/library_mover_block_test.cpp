// tests/materials/library_mover_block_test.cpp: the mover's copy and rename
// of items in block-structured libraries and in session files, and the
// checks of its rename dialog.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_mover.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_windows.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "tests/support/default_folder.h"
#include "toolkit/user_abort.h"

namespace {

// Builds the counted form the library calls take for names: a length byte, then the characters,
// with no terminator. "Sand" becomes five bytes, 4 followed by its letters, and an empty text
// becomes a single zero byte. The length is cast to one byte, so a text must stay within 255
// characters.
std::vector<uint8_t> MoverCounted(const std::string& text)
{
    std::vector<uint8_t> out(text.size() + 1);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// Keeps two block-structured files open for the whole of each test. AddLayer and AddGroup write
// records straight into a file, the test calls the mover, and Read, TileValue and the walks look
// at the outcome through the file's own read calls, so neither side of a check depends on the
// mover.
class MoverBlockTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        saved_silent_ = g_alertsSilent;
        g_alertsSilent = 1;
        // Starting from an empty log lets a test take the last entry as the alert its own copy
        // raised.
        clear_alert_log();
        // Make needs the volume and folder of the base fixture, so the base SetUp has to run
        // before this.
        source_ = Make("Source.ptl");
        target_ = Make("Target.ptl");
    }
    void TearDown() override
    {
        // The files are closed before the base fixture tears down, the reverse of the order in
        // SetUp.
        portfolio_file_close(source_);
        portfolio_file_close(target_);
        g_alertsSilent = saved_silent_;
        DefaultFolderTest::TearDown();
    }
    PortfolioFile* Make(const std::string& name)
    {
        const auto counted = MoverCounted(name);
        // The helpers that return a value use EXPECT, because a gtest ASSERT returns without one
        // and compiles only in void functions. A failure here is recorded and the code runs on.
        EXPECT_TRUE(portfolio_file_create(counted.data(), volume_, dir_, kLibraryFileTypePatterns));
        PortfolioFile* file = portfolio_file_open(counted.data(), volume_, dir_);
        EXPECT_NE(file, nullptr);
        return file;
    }
    // A layer item of h x w whose tile t is filled with fill + t; its address.
    RecordAddress AddLayer(PortfolioFile* file, const std::string& name, int16_t h, int16_t w, uint32_t fill,
                           bool top_level, bool thumbnail = true)
    {
        LibraryFloaterRecord head;
        head.height = h;
        head.width = w;
        // Rows and columns follow from the pixel size and fix the length of the block table. A
        // layer of 130 x 250 gets 2 rows and 3 columns, so six tiles.
        head.rows = int16_t(library_tile_count_for(h));
        head.columns = int16_t(library_tile_count_for(w));
        head.flags = top_level ? kFloaterFlagTopLevel : 0;
        const auto counted = MoverCounted(name);
        // The counted name goes in without a length check, so test names have to fit the name
        // field of the record.
        std::memcpy(head.name, counted.data(), counted.size());
        if (thumbnail) {
            // The XOR gives the thumbnail a value unlike the tile fills: for a fill of 0x11000000
            // its pixels are 0x11ABCDEF.
            std::vector<uint32_t> pixels(kLibraryThumbnailSide * kLibraryThumbnailSide, fill ^ 0xABCDEFu);
            // The thumbnail is stored first because its address is written into the head, which is
            // copied into the payload further down.
            add_attr_record(file, pixels.data(), kLibraryThumbnailBytes, &head.thumbnail,
                            kRecordTypeThumbnail);
            EXPECT_NE(head.thumbnail.block, -1);
        }
        const int tiles = head.rows * head.columns;
        // The payload is the head followed by one 4-byte block number for each tile, in tile
        // order.
        std::vector<uint8_t> payload(kLibraryFloaterRecordSize + size_t(tiles) * 4);
        std::vector<uint32_t> tile(kLibraryTileBytes / 4);
        for (int t = 0; t < tiles; ++t) {
            const int32_t block = allocate_blocks(file, 1);
            EXPECT_NE(block, -1);
            // Each tile gets its own value, fill + t, so a tile copied to the wrong place in the
            // table shows up as a wrong value.
            std::fill(tile.begin(), tile.end(), fill + uint32_t(t));
            EXPECT_TRUE(write_tile_block(file, block, tile.data()));
            std::memcpy(payload.data() + kLibraryFloaterRecordSize + size_t(t) * 4, &block, 4);
        }
        // The head is copied only now, when its thumbnail address has been filled in.
        std::memcpy(payload.data(), &head, sizeof head);
        RecordAddress address;
        add_attr_record(file, payload.data(), int32_t(payload.size()), &address, kRecordTypeFloater);
        EXPECT_NE(address.block, -1);
        if (top_level) {
            // The header counts top-level items only. A layer meant as a group member leaves the
            // count alone.
            file->header.item_count += 1;
            EXPECT_TRUE(portfolio_file_write_header(file));
        }
        return address;
    }
    // Stores a group as a head followed by the record addresses of its members. The members must
    // already be in the same file, since an address means something only within its own file.
    RecordAddress AddGroup(PortfolioFile* file, const std::string& name,
                           const std::vector<RecordAddress>& members)
    {
        LibraryFloaterRecord head;
        head.flags = kFloaterFlagGroup | kFloaterFlagTopLevel;
        head.height = 50;
        head.width = 60;
        // In a group the row count holds the number of members, and Read sizes its member list
        // from it.
        head.rows = int16_t(members.size());
        const auto counted = MoverCounted(name);
        std::memcpy(head.name, counted.data(), counted.size());
        std::vector<uint8_t> payload(kLibraryFloaterRecordSize + members.size() * sizeof(RecordAddress));
        std::memcpy(payload.data(), &head, sizeof head);
        std::memcpy(payload.data() + kLibraryFloaterRecordSize, members.data(),
                    members.size() * sizeof(RecordAddress));
        RecordAddress address;
        add_attr_record(file, payload.data(), int32_t(payload.size()), &address, kRecordTypeFloater);
        // The group counts as one item, however many members it has.
        file->header.item_count += 1;
        EXPECT_TRUE(portfolio_file_write_header(file));
        return address;
    }
    // A floater record taken apart. Read fills the table for a layer or the members for a group,
    // and the other vector stays empty.
    struct Item {
        LibraryFloaterRecord head;
        std::vector<int32_t> table;         // layer tiles
        std::vector<RecordAddress> members; // group members
    };
    // Copies a record out of its handle, so the result stays valid after the handle is disposed.
    // If the record can't be read, the test is marked as failed and a default Item with empty
    // vectors comes back, so callers check a vector's size before they index it.
    static Item Read(PortfolioFile* file, RecordAddress address)
    {
        Item item;
        uint32_t type = 0;
        OktHandle payload = read_library_floater(file, address, &type);
        EXPECT_NE(payload, nullptr);
        if (!payload)
            return item;
        EXPECT_EQ(type, kRecordTypeFloater);
        // The head has to be read first: its flags say what follows it, and its rows and columns
        // say how much.
        std::memcpy(&item.head, *payload, sizeof item.head);
        const uint8_t* table = reinterpret_cast<const uint8_t*>(*payload) + kLibraryFloaterRecordSize;
        if (item.head.flags & kFloaterFlagGroup) {
            item.members.resize(size_t(item.head.rows));
            std::memcpy(item.members.data(), table, item.members.size() * sizeof(RecordAddress));
        } else {
            item.table.resize(size_t(item.head.rows) * size_t(item.head.columns));
            std::memcpy(item.table.data(), table, item.table.size() * 4);
        }
        OktDisposeHandle(payload);
        return item;
    }
    // Reduces a tile to one number. A tile of a single fill gives that fill, and a mixed one gives
    // a marker value that no test uses as a fill, so a partly copied tile fails the comparison.
    static uint32_t TileValue(PortfolioFile* file, int32_t block)
    {
        std::vector<uint32_t> tile(kLibraryTileBytes / 4);
        EXPECT_TRUE(read_tile_block(file, block, tile.data()));
        for (uint32_t v : tile)
            if (v != tile[0])
                return 0xDEADDEAD; // not one fill
        return tile[0];
    }
    // The top-level items of the file, by name, in walk order.
    static std::vector<std::string> TopLevelNames(PortfolioFile* file)
    {
        std::vector<std::string> names;
        rewind_library_file(file);
        uint32_t type = 0;
        RecordAddress address;
        int32_t length = 0;
        while (OktHandle payload = next_library_floater(file, &type, &address, &length)) {
            LibraryFloaterRecord head;
            std::memcpy(&head, *payload, sizeof head);
            // Group members are floater records too and turn up in the same walk. Only the flag
            // tells them from the items a user would see in the list.
            if (head.flags & kFloaterFlagTopLevel)
                names.emplace_back(reinterpret_cast<const char*>(head.name + 1), head.name[0]);
            OktDisposeHandle(payload);
        }
        return names;
    }
    // Records of any type but 'FREE' the walk finds.
    static int RecordsInUse(PortfolioFile* file)
    {
        // Thumbnails and group members count here as well as items, so a record left behind by a
        // failed copy changes this number even where TopLevelNames would show nothing.
        int count = 0;
        rewind_library_file(file);
        uint32_t type = 0;
        RecordAddress address;
        int32_t length = 0;
        while (OktHandle payload = next_library_record(file, &type, &address, &length)) {
            ++count;
            OktDisposeHandle(payload);
        }
        return count;
    }
    // Looks an item up by name. A missing name is recorded as a failure and yields a default
    // address, which Read then reports in its turn.
    static RecordAddress AddressOf(PortfolioFile* file, const std::string& name)
    {
        RecordAddress address;
        EXPECT_TRUE(find_library_item_address(file, MoverCounted(name).data(), &address));
        return address;
    }

    PortfolioFile* source_ = nullptr;
    PortfolioFile* target_ = nullptr;
    uint8_t saved_silent_ = 0;
};

TEST_F(MoverBlockTest, ALayerArrivesWithItsTilesAndThumbnailInBlocksOfTheTarget)
{
    // The size gives 2 x 3 tiles with the values 0x11000000 to 0x11000005.
    const RecordAddress from = AddLayer(source_, "Stone", 130, 250, 0x11000000, true);
    ASSERT_TRUE(copy_block_library_item(source_, target_, MoverCounted("Stone").data()));

    const Item copy = Read(target_, AddressOf(target_, "Stone"));
    const Item original = Read(source_, from);
    EXPECT_EQ(copy.head.height, 130);
    EXPECT_EQ(copy.head.width, 250);
    ASSERT_EQ(copy.table.size(), 6u); // 2 rows x 3 columns
    for (size_t t = 0; t < copy.table.size(); ++t) {
        // Block numbers are local to a file, so the copied table has to name blocks of the target.
        // The range check and the tile value together show that each number leads to the right
        // pixels there.
        EXPECT_TRUE(library_block_in_range(target_, copy.table[t]));
        EXPECT_EQ(TileValue(target_, copy.table[t]), 0x11000000u + t);
    }
    // The thumbnail is a record of the target holding the same pixels.
    uint32_t type = 0;
    OktHandle thumbnail = read_library_floater(target_, copy.head.thumbnail, &type);
    OktHandle before = read_library_floater(source_, original.head.thumbnail, &type);
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(type, kRecordTypeThumbnail);
    // The size is settled before the comparison, which would otherwise read past the end of a
    // shorter handle.
    ASSERT_EQ(OktGetHandleSize(thumbnail), kLibraryThumbnailBytes);
    EXPECT_EQ(std::memcmp(*thumbnail, *before, kLibraryThumbnailBytes), 0);
    OktDisposeHandle(thumbnail);
    OktDisposeHandle(before);
    EXPECT_EQ(target_->header.item_count, 1);
    EXPECT_EQ(copy.head.reserved_address.block, -1);
}

TEST_F(MoverBlockTest, AGroupArrivesWithEachMemberCopied)
{
    // A layer of 100 x 100 has one tile and one of 100 x 130 has two. Neither is top-level, so
    // they are reachable only through the group.
    const RecordAddress a = AddLayer(source_, "A", 100, 100, 0x22000000, false, false);
    const RecordAddress b = AddLayer(source_, "B", 100, 130, 0x33000000, false, false);
    AddGroup(source_, "Pair", {a, b});
    ASSERT_TRUE(copy_block_library_item(source_, target_, MoverCounted("Pair").data()));

    const Item group = Read(target_, AddressOf(target_, "Pair"));
    ASSERT_EQ(group.members.size(), 2u);
    // The members are read from the target at the addresses in the copied group, so addresses
    // carried over from the source unchanged would fail here.
    const Item first = Read(target_, group.members[0]);
    const Item second = Read(target_, group.members[1]);
    EXPECT_EQ(first.head.flags & kFloaterFlagTopLevel, 0u);
    ASSERT_EQ(first.table.size(), 1u);
    ASSERT_EQ(second.table.size(), 2u);
    EXPECT_EQ(TileValue(target_, first.table[0]), 0x22000000u);
    // The second tile of the second member, 0x33000000 + 1, shows that a member's whole table came
    // across and not just its first block.
    EXPECT_EQ(TileValue(target_, second.table[1]), 0x33000001u);
    EXPECT_EQ(TopLevelNames(target_), std::vector<std::string>{"Pair"});
}

TEST_F(MoverBlockTest, ACopyOverAnItemOfTheSameNameLeavesOneItemTheNewOne)
{
    // Both layers have the same name and size and differ only in fill, so the pixels tell which of
    // them survived.
    AddLayer(source_, "Stone", 60, 60, 0x44000000, true);
    AddLayer(target_, "Stone", 60, 60, 0x55000000, true);
    ASSERT_TRUE(copy_block_library_item(source_, target_, MoverCounted("Stone").data()));
    EXPECT_EQ(TopLevelNames(target_), std::vector<std::string>{"Stone"});
    const Item copy = Read(target_, AddressOf(target_, "Stone"));
    ASSERT_EQ(copy.table.size(), 1u);
    EXPECT_EQ(TileValue(target_, copy.table[0]), 0x44000000u);
    // The old item leaves the count and the new one joins it, so it stays at 1.
    EXPECT_EQ(target_->header.item_count, 1);
}

TEST_F(MoverBlockTest, AFailedCopyLeavesTheTargetAsItWasWithAlert246)
{
    // A layer whose second tile names a block the source does not have.
    AddLayer(target_, "Stone", 60, 60, 0x55000000, true);
    // This is a copy of the header, not a reference, so the later changes to the target's header
    // don't reach it.
    const FileHeader before = target_->header;
    const int records_before = RecordsInUse(target_);
    const RecordAddress bad = AddLayer(source_, "Stone", 60, 130, 0x66000000, true);
    Item item = Read(source_, bad);
    // The first tile stays readable and only the second names a block past the end of the source,
    // so a copy that goes tile by tile fails after it has already taken something from the target.
    item.table[1] = source_->header.block_count + 5;
    // The payload has the length of the one it replaces, the head and two 4-byte block numbers, so
    // it can be written at the same address.
    std::vector<uint8_t> payload(kLibraryFloaterRecordSize + 8);
    std::memcpy(payload.data(), &item.head, sizeof item.head);
    std::memcpy(payload.data() + kLibraryFloaterRecordSize, item.table.data(), 8);
    ASSERT_TRUE(write_record_data(source_, bad, kRecordTypeFloater, payload.data(), int32_t(payload.size())));

    EXPECT_FALSE(copy_block_library_item(source_, target_, MoverCounted("Stone").data()));
    // Taking the last entry of an empty log would be undefined, so this check has to stop the
    // test.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kLibraryAlertNotStored);
    // The old item stays whole; what the copy took is given back.
    EXPECT_EQ(TopLevelNames(target_), std::vector<std::string>{"Stone"});
    EXPECT_EQ(TileValue(target_, Read(target_, AddressOf(target_, "Stone")).table[0]), 0x55000000u);
    EXPECT_EQ(target_->header.item_count, before.item_count);
    EXPECT_EQ(RecordsInUse(target_), records_before);
    // The target may have grown during the attempt, so the number of blocks in use is compared,
    // total less free, rearranged into sums. If the file went from 20 blocks to 24, for example,
    // the free count must have risen by 4 as well.
    EXPECT_EQ(target_->header.free_block_count + before.block_count,
              before.free_block_count + target_->header.block_count);
}

TEST_F(MoverBlockTest, RenameTakesTheFirstTopLevelItemOfTheName)
{
    // The group member of the same name is stored before the top-level item, so a search that
    // ignored the top-level flag would meet the member first and rename it.
    const RecordAddress member = AddLayer(target_, "Stone", 40, 40, 1, false, false);
    AddGroup(target_, "Pair", {member});
    AddLayer(target_, "Stone", 40, 40, 2, true, false);
    ASSERT_TRUE(
        rename_block_library_item(target_, MoverCounted("Stone").data(), MoverCounted("Pebble").data()));
    std::vector<std::string> names = TopLevelNames(target_);
    // Sorting keeps the check independent of the order in which the walk meets the records.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Pair", "Pebble"}));
    EXPECT_EQ(Read(target_, member).head.name[0], 5); // the member keeps "Stone"
    // The member still bears this name, but no top-level item does, so the rename finds nothing.
    EXPECT_FALSE(rename_block_library_item(target_, MoverCounted("Stone").data(), MoverCounted("X").data()));
}

TEST_F(MoverBlockTest, CopyRefusesOneFileOnBothSidesAndAMissingItem)
{
    AddLayer(source_, "Stone", 40, 40, 1, true, false);
    // The item does exist in this file, so the refusal comes from both sides being the same file.
    EXPECT_FALSE(copy_block_library_item(source_, source_, MoverCounted("Stone").data()));
    EXPECT_FALSE(copy_block_library_item(source_, target_, MoverCounted("None").data()));
    EXPECT_TRUE(TopLevelNames(target_).empty());
}

// ---- Session files

class MoverSessionTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        saved_silent_ = g_alertsSilent;
        g_alertsSilent = 1;
        source_ = Make("Source.ssd");
        target_ = Make("Target.ssd");
    }
    void TearDown() override
    {
        // Make returns null when a file can't be opened and SetUp goes on regardless, so each
        // pointer is checked before it is closed.
        if (source_)
            (void)session_file_close(source_);
        if (target_)
            (void)session_file_close(target_);
        g_alertsSilent = saved_silent_;
        DefaultFolderTest::TearDown();
    }
    SessionFile* Make(const std::string& name)
    {
        const auto counted = MoverCounted(name);
        EXPECT_TRUE(session_file_create(counted.data(), volume_, dir_));
        SessionFile* file = session_file_open(counted.data(), volume_, dir_, kOktPermReadWrite);
        EXPECT_NE(file, nullptr);
        return file;
    }
    // Writes a complete entry through a stream: bind, create, write, end, then name and flush. The
    // ASSERTs leave only this helper, not the test that called it.
    void AddEntry(SessionFile* file, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        auto stream = std::make_unique<SessionFileStream>();
        ASSERT_TRUE(session_file_bind_session(stream.get(), file));
        ASSERT_TRUE(session_file_new_entry(file, stream.get()));
        // The index is kept from the open stream because the entry gets its name only after the
        // stream has ended.
        const int16_t entry = stream->entry;
        ASSERT_TRUE(session_file_write(stream.get(), bytes.data(), int32_t(bytes.size()), false));
        ASSERT_TRUE(session_file_end(stream.get(), true));
        session_file_rename_entry(file, entry, MoverCounted(name).data());
        ASSERT_TRUE(session_file_flush(file));
    }
    // Returns the whole content of an entry, or an empty vector if there is none of that name. The
    // tests compare with non-empty content, so a missing entry can't pass for a copied one.
    std::vector<uint8_t> EntryBytes(SessionFile* file, const std::string& name)
    {
        const int16_t index = session_file_find_entry(file, MoverCounted(name).data());
        if (index < 0)
            return {};
        std::vector<uint8_t> bytes(size_t(session_file_entry_size(file, index)));
        auto stream = std::make_unique<SessionFileStream>();
        EXPECT_TRUE(session_file_bind_session(stream.get(), file));
        EXPECT_TRUE(session_file_open_entry(file, stream.get(), index, nullptr));
        EXPECT_TRUE(session_file_read(stream.get(), bytes.data(), int32_t(bytes.size())));
        (void)session_file_end(stream.get(), false);
        return bytes;
    }

    SessionFile* source_ = nullptr;
    SessionFile* target_ = nullptr;
    uint8_t saved_silent_ = 0;
};

TEST_F(MoverSessionTest, AnEntryIsCopiedByteForByteInPiecesAndReplacesOneOfItsName)
{
    std::vector<uint8_t> script(1000);
    // The values wrap at 256: index 37 gives 259, stored as 3. As 7 is odd, 256 bytes in a row are
    // all different, so bytes shifted by a few places don't match.
    for (size_t i = 0; i < script.size(); ++i)
        script[i] = uint8_t(i * 7);
    AddEntry(source_, "Walk", script);
    // The entry to be replaced is far shorter than the new one, 3 bytes against 1000, so leftovers
    // of its size or content would show.
    AddEntry(target_, "Walk", {1, 2, 3});
    ASSERT_TRUE(copy_session_library_item(source_, target_, MoverCounted("Walk").data()));
    EXPECT_EQ(EntryBytes(target_, "Walk"), script);
    // One used entry means that the old one was replaced and not kept beside the copy.
    EXPECT_EQ(session_file_used_count(target_), 1);
    EXPECT_EQ(EntryBytes(source_, "Walk"), script);

    ASSERT_TRUE(
        rename_session_library_item(target_, MoverCounted("Walk").data(), MoverCounted("Run").data()));
    EXPECT_EQ(EntryBytes(target_, "Run"), script);
    EXPECT_FALSE(rename_session_library_item(target_, MoverCounted("Walk").data(), MoverCounted("X").data()));
    EXPECT_FALSE(copy_session_library_item(source_, target_, MoverCounted("Missing").data()));
    // The entry is there in the source, so this refusal is about the file being on both sides.
    EXPECT_FALSE(copy_session_library_item(source_, source_, MoverCounted("Walk").data()));
}

// ---- The rename checks and the kinds' settings

TEST(MoverRenameRefusal, NamesOverThirtyOneOrUsedOnTheSideAreRefused)
{
    // The list below holds bare pointers into these two vectors, so they must outlive the calls
    // that use it.
    const auto stone = MoverCounted("Stone"), sand = MoverCounted("Sand");
    const uint8_t* names[] = {stone.data(), sand.data()};
    struct Case {
        std::string name;
        int16_t refusal;
    } cases[] = {
        {"Stone", 604},              // its own present name
        {"Sand", 604},               // another item's
        {"stone", 0},                // names compare byte for byte
        {"Ston", 0},                 // a prefix is another name
        {std::string(31, 'a'), 0},   // 31 characters fit
        {std::string(32, 'a'), 335}, // 32 do not
        {"", -1},                    // OK is dimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(mover_rename_refusal(MoverCounted(c.name).data(), names, 2), c.refusal) << c.name;
}

// A cell's name is at most 63 bytes, however many the cell holds; the byte
// after the name's buffer is never written.
TEST(MoverCellName, CellsGiveAtMostSixtyThreeBytes)
{
    // The window and list calls below run against this backend, so it is installed before them and
    // taken away last.
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{480, 640}));
    const OktRect content{40, 40, 340, 440};
    // The title is a counted string too: a length byte of 1, then one letter.
    OktWindowRecord* window = OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x01W"),
                                            false, kOktDocumentProc, kOktInFront, false, 0);
    ASSERT_NE(window, nullptr);
    OktSetPort(window);
    // The data bounds give three cells, {0, 0} to {0, 2}. The ends are exclusive, so {5, 0} lies
    // outside.
    const OktRect view{0, 0, 200, 200}, data{0, 0, 1, 3};
    OktList* list = OktLNew(&view, &data, OktPoint{40, 40}, 0, window, false, false, false, true);
    ASSERT_NE(list, nullptr);
    const std::string long_name(100, 'n');
    OktLSetCell(long_name.data(), int16_t(long_name.size()), OktCell{0, 0}, list);
    OktLSetCell("Sand", 4, OktCell{0, 1}, list);
    struct Case {
        OktCell cell;
        std::string name;
    } cases[] = {
        {{0, 0}, std::string(63, 'n')}, // cut to 63
        {{0, 1}, "Sand"},
        {{0, 2}, ""}, // an empty cell
        {{5, 0}, ""}, // outside the list
    };
    for (const Case& c : cases) {
        // There is room for the length byte, the longest name and one guard byte. With a limit of
        // 63 that makes 65 bytes, the guard at index 64.
        uint8_t buffer[kMoverCellNameMax + 2];
        // The pattern shows a write to the guard byte. It also means that an empty or outside cell
        // must have its length byte set to 0, as a buffer left untouched would claim a name of 165
        // bytes.
        std::memset(buffer, 0xA5, sizeof buffer);
        mover_cell_name(list, c.cell, buffer);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]), c.name);
        EXPECT_EQ(buffer[kMoverCellNameMax + 1], 0xA5) << "written past the name";
    }
    // Teardown runs backwards: the list goes before the window it was made in, and the port and
    // backend are cleared once nothing uses them.
    OktLDispose(list);
    OktDisposeWindow(window);
    OktSetPort(nullptr);
    OktSetBackend(nullptr);
}

TEST(MoverKindSettings, KindsTakeTheirStorageTypesAndTexts)
{
    // Kinds run from 1 to 10, and the numbers on either side give null instead of settings.
    EXPECT_EQ(mover_kind_settings(0, false), nullptr);
    EXPECT_EQ(mover_kind_settings(11, false), nullptr);
    const MoverKindSettings* paper = mover_kind_settings(1, false);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->item_type, OktFourCC("QWPG"));
    EXPECT_EQ(paper->file_type, OktFourCC("QWPP"));
    EXPECT_STREQ(paper->extension, ".PAP");
    EXPECT_EQ(paper->title, 126);
    EXPECT_EQ(paper->rename_title, 151);
    // For kind 4 the flag chooses between two kinds of file. With it set the items live in a
    // session file, without it in a resource file, and mover_storage below has to agree with the
    // settings.
    EXPECT_EQ(mover_kind_settings(4, true)->file_type, OktFourCC("P4SD"));
    EXPECT_STREQ(mover_kind_settings(4, true)->extension, ".SSD");
    EXPECT_EQ(mover_kind_settings(4, false)->file_type, OktFourCC("QWSE"));
    EXPECT_STREQ(mover_kind_settings(4, false)->extension, ".SSK");
    EXPECT_EQ(mover_kind_settings(10, false)->kind_text, 85);
    EXPECT_EQ(mover_storage(4, true), MoverStorage::kSession);
    EXPECT_EQ(mover_storage(4, false), MoverStorage::kResource);
    for (LibraryKind kind : {5, 9, 10})
        EXPECT_EQ(mover_storage(kind, false), MoverStorage::kBlock);
    uint32_t types[2] = {};
    // The result is the number of types written to the array. Kind 6 offers two, so the caller
    // must provide room for both.
    EXPECT_EQ(mover_offered_file_types(6, false, types), 2);
    EXPECT_EQ(types[0], OktFourCC("QWGZ"));
    EXPECT_EQ(types[1], OktFourCC("QWST"));
    // Only one type is offered here, so the second slot is not looked at.
    EXPECT_EQ(mover_offered_file_types(9, false, types), 1);
    EXPECT_EQ(types[0], OktFourCC("PATL"));
}

} // namespace
