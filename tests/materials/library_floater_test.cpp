// Items of a block library file: a layer as 120 x 120 tiles with white
// beyond its edges, the 32 x 32 thumbnail's bands, a group as one record per
// member plus its own, the kind fields of patterns and nozzles, replacing an
// item without losing it on failure, deleting, and the refusal of records
// whose counts, tables or members do not hold together.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/support/default_folder.h"
#include "tests/support/front_picture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// 1009 and 31 are both prime, so two pixels of a layer less than 1,009 wide never share a value,
// and a misplaced row or column shows up at once. The mask keeps the top byte 0, as it is in
// kWhite.
uint32_t pattern_pixel(int32_t x, int32_t y)
{
    return uint32_t((y * 1009 + x * 31 + 5) & 0x00FFFFFF);
}

// An opaque layer of height x width at (left, top) holding pattern_pixel.
FloaterRecord* make_layer(int16_t height, int16_t width, int16_t top, int16_t left,
                          uint32_t solid = 0xFFFFFFFF)
{
    // The plane starts filled with 0xFF000000 and every row is then overwritten. A `solid` of
    // 0xFFFFFFFF stands for "use the pattern", so that value itself cannot be asked for as a solid
    // colour.
    FloaterRecord* layer = layer_new_image(height, width, 0xFF000000);
    if (layer == nullptr)
        return nullptr;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int16_t x = 0; x < width; ++x)
            row[size_t(x)] = solid != 0xFFFFFFFF ? solid : pattern_pixel(x, y);
        tile_grid_put_row(&layer->color_plane, y, 0, width, row.data());
    }
    // The position is kept twice, as h and v and as bounds, and the two must agree. Right and
    // bottom are exclusive: a height of 250 at top 7 ends at 257.
    layer->h = left;
    layer->v = top;
    layer->bounds = OktRect{top, left, int16_t(top + height), int16_t(left + width)};
    layer->opacity = 0xFFFF;
    return layer;
}

// Row and column count from the corner of the layer's own pixel plane, not from its place in a
// picture.
std::vector<uint32_t> layer_row(FloaterRecord* layer, int16_t y, int16_t x, int16_t count)
{
    std::vector<uint32_t> out(static_cast<size_t>(count));
    tile_grid_get_row(&layer->color_plane, y, x, count, out.data());
    return out;
}

// Builds a counted name, length byte first and no terminator. The result lives in one of eight
// buffers used in turn, so it holds only until eight further calls; text may be 63 characters at
// most.
const uint8_t* counted(const char* text)
{
    static uint8_t buffers[8][64];
    static int next = 0;
    uint8_t* out = buffers[next++ % 8];
    out[0] = uint8_t(std::strlen(text));
    std::memcpy(out + 1, text, out[0]);
    return out;
}

// Tests get a tile cache, one library file at a time and a list of layers to free. make_file may
// be called again within a test; it closes the old object and creates the file "Items" anew with
// the given type.
class LibraryFloaterTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(init_tile_cache());
    }
    void make_file(uint32_t type)
    {
        portfolio_file_close(file_);
        ASSERT_TRUE(portfolio_file_create(counted("Items"), volume_, dir_, type));
        file_ = portfolio_file_open(counted("Items"), volume_, dir_);
        ASSERT_NE(file_, nullptr);
    }
    void TearDown() override
    {
        // Layers go before the cache is closed, because their pixels are held in its tiles. For
        // the same reason a layer that depends on another cache must not be left in made_.
        for (FloaterRecord* f : made_)
            free_floater(f);
        portfolio_file_close(file_);
        close_tile_cache();
    }
    // Hands a layer over to TearDown and returns it, so the call can wrap an expression. Null is
    // passed through and not recorded. Group members are not kept on their own; they are freed
    // with their group.
    FloaterRecord* keep(FloaterRecord* f)
    {
        if (f != nullptr)
            made_.push_back(f);
        return f;
    }
    // The 'FLOT' payload at `at`, head in native order.
    std::vector<uint8_t> payload_at(RecordAddress at)
    {
        uint32_t type = 0;
        OktHandle h = read_library_floater(file_, at, &type);
        if (h == nullptr)
            return {};
        // The bytes are copied out so that the handle can be disposed of here. An unreadable
        // record gives an empty vector, which the size checks of the callers then report.
        std::vector<uint8_t> out(*h, *h + OktGetHandleSize(h));
        OktDisposeHandle(h);
        EXPECT_EQ(type, kRecordTypeFloater);
        return out;
    }
    static LibraryFloaterRecord head_of(const std::vector<uint8_t>& payload)
    {
        // Copied with memcpy because a byte vector promises no alignment or object of this type.
        LibraryFloaterRecord head;
        std::memcpy(&head, payload.data(), sizeof head);
        return head;
    }
    // Points into `payload` and is valid only as long as that vector lives. For a layer the table
    // holds one block number per tile, row by row; for a group it holds a block and offset pair
    // per member.
    static const int32_t* table_of(const std::vector<uint8_t>& payload)
    {
        return reinterpret_cast<const int32_t*>(payload.data() + kLibraryFloaterRecordSize);
    }
    // Walks the file and collects the heads of all item records, including those of group members,
    // so tests can count what a store or a rollback really left behind.
    std::vector<LibraryFloaterRecord> floater_heads()
    {
        std::vector<LibraryFloaterRecord> heads;
        rewind_library_file(file_);
        uint32_t type = 0;
        RecordAddress at;
        int32_t length = 0;
        while (OktHandle h = next_library_floater(file_, &type, &at, &length)) {
            LibraryFloaterRecord head;
            std::memcpy(&head, *h, sizeof head);
            heads.push_back(head);
            OktDisposeHandle(h);
        }
        return heads;
    }
    // Stores a hand-made 'FLOT' payload (head and table) as it would be written.
    RecordAddress add_record(LibraryFloaterRecord head, const std::vector<int32_t>& table, int32_t cut = 0)
    {
        // `cut` shortens only the length handed to the allocator, not the buffer, so a test can
        // store a record whose head promises more than its payload holds.
        std::vector<uint8_t> bytes(sizeof head + table.size() * 4);
        std::memcpy(bytes.data(), &head, sizeof head);
        if (!table.empty())
            std::memcpy(bytes.data() + sizeof head, table.data(), table.size() * 4);
        RecordAddress at;
        add_attr_record(file_, bytes.data(), int32_t(bytes.size()) - cut, &at, kRecordTypeFloater);
        return at;
    }

    PortfolioFile* file_ = nullptr;
    std::vector<FloaterRecord*> made_;
};

// 250 x 130 needs (250 + 119) / 120 = 3 rows and (130 + 119) / 120 = 2 columns, so the table has
// six entries of 4 bytes behind the 248-byte head.
TEST_F(LibraryFloaterTest, ALayerIsStoredAsTilesWithWhiteBeyondItsEdges)
{
    make_file(kLibraryFileTypePortfolio);
    FloaterRecord* layer = keep(make_layer(250, 130, 7, 5));
    ASSERT_NE(layer, nullptr);
    layer->mask_in_use = 1;
    layer->composite_method = 3;
    layer->opacity = 0x8000;
    RecordAddress at;
    ASSERT_TRUE(write_library_floater(file_, layer, counted("Wide"), true, 0, 0, &at));
    EXPECT_EQ(file_->header.item_count, 1);

    const std::vector<uint8_t> payload = payload_at(at);
    ASSERT_EQ(payload.size(), size_t(248 + 6 * 4));
    const LibraryFloaterRecord head = head_of(payload);
    EXPECT_EQ(head.flags, kFloaterFlagTopLevel | kFloaterFlagMask1);
    EXPECT_EQ(head.height, 250);
    EXPECT_EQ(head.width, 130);
    EXPECT_EQ(head.rows, 3);
    EXPECT_EQ(head.columns, 2);
    EXPECT_EQ(head.kind_field_1, 5) << "a top-level layer's own left edge";
    EXPECT_EQ(head.kind_field_2, 7);
    EXPECT_EQ(head.kind_field_3, 3);
    EXPECT_EQ(head.opacity, 0x8000u);
    EXPECT_EQ(head.version, 0x10000u);
    EXPECT_NE(head.thumbnail.block, -1);
    EXPECT_EQ(head.paths.block, -1);
    EXPECT_EQ(head.reserved_address.block, -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.name + 1), head.name[0]), "Wide");

    const int32_t* table = table_of(payload);
    std::vector<uint32_t> tile(kLibraryTileSide * kLibraryTileSide);
    // Row 0, column 1: ten pixel columns of the layer, 110 white ones.
    ASSERT_TRUE(read_tile_block(file_, table[1], tile.data()));
    for (int x = 0; x < 120; ++x)
        ASSERT_EQ(tile[size_t(x)], x < 10 ? pattern_pixel(120 + x, 0) : kWhite) << "column " << x;
    EXPECT_EQ(tile[size_t(119 * 120 + 9)], pattern_pixel(129, 119));
    // Row 2, column 0: ten pixel rows, 110 white ones.
    ASSERT_TRUE(read_tile_block(file_, table[4], tile.data()));
    EXPECT_EQ(tile[size_t(9 * 120 + 119)], pattern_pixel(119, 249));
    EXPECT_EQ(tile[size_t(10 * 120)], kWhite);
    EXPECT_EQ(tile[size_t(119 * 120 + 119)], kWhite);

    // Read back, placed at its stored edges: the same pixels and attributes.
    const LoadedLibraryItem back = load_library_floater(file_, at, false, 1, true, nullptr);
    ASSERT_NE(back.layer, nullptr);
    keep(back.layer);
    // With the third argument false the stored left and top edges are used again: 7 + 250 = 257
    // and 5 + 130 = 135. The load further down passes true and gets the same size at 0, 0.
    EXPECT_EQ(back.layer->bounds, (OktRect{7, 5, 257, 135}));
    EXPECT_EQ(back.layer->mask_in_use, 1);
    EXPECT_EQ(back.layer->opacity, 0x8000);
    EXPECT_EQ(back.layer->composite_method, 3);
    EXPECT_EQ(back.layer->depth, 1);
    // The first and last rows and the two rows on either side of a tile boundary, each read across
    // the column boundary at 120 as well.
    for (int16_t y : {0, 119, 120, 249})
        EXPECT_EQ(layer_row(back.layer, y, 0, 130), layer_row(layer, y, 0, 130)) << "row " << y;

    const LoadedLibraryItem at_origin = load_library_floater(file_, at, true, 1, true, nullptr);
    ASSERT_NE(at_origin.layer, nullptr);
    keep(at_origin.layer);
    EXPECT_EQ(at_origin.layer->bounds, (OktRect{0, 0, 250, 130}));
}

TEST_F(LibraryFloaterTest, AnItemPlacedAtAPointInTheFrontPictureKeepsItsPixels)
{
    make_file(kLibraryFileTypePortfolio);
    close_tile_cache(); // the front picture starts its own
    FrontPicture front;
    front.open(300, 400, 0x00FFFFFF);
    FloaterRecord* layer = make_layer(130, 250, 0, 0);
    RecordAddress at;
    ASSERT_TRUE(write_library_floater(file_, layer, counted("Placed"), true, 0, 0, &at));
    const OktPoint point{17, 33}; // v, h
    const LoadedLibraryItem back = load_library_floater(file_, at, true, 1, true, &point);
    ASSERT_NE(back.layer, nullptr);
    // The point gives the top left corner, v before h: 17 + 130 = 147 and 33 + 250 = 283.
    EXPECT_EQ(back.layer->bounds, (OktRect{17, 33, 147, 283}));
    EXPECT_EQ(back.layer->has_margin, 1) << "made for the front picture";
    // The loaded layer has a margin, so its plane does not begin at its bounds. Subtracting v and
    // h turns the picture position 17, 33 into a position within the plane.
    for (int16_t y : {0, 64, 129})
        EXPECT_EQ(layer_row(back.layer, int16_t(y + 17 - back.layer->v), int16_t(33 - back.layer->h), 250),
                  layer_row(layer, y, 0, 250))
            << "row " << y;
    // Both layers are freed by hand before the front picture closes. TearDown would come too late,
    // when the cache they were made with is gone.
    free_floater(back.layer);
    free_floater(layer);
    front.close();
    // TearDown closes a tile cache, so one is started again for it.
    ASSERT_TRUE(init_tile_cache());
}

// The longer side is scaled to 32, the shorter one in proportion and rounded, and the rest is
// split into two white bands, the odd line going to the right or bottom.
TEST_F(LibraryFloaterTest, TheThumbnailKeepsTheItemsShapeBetweenWhiteBands)
{
    struct Case {
        int16_t height, width;
        int32_t first, count; // the coloured columns (tall) or rows (wide)
        bool tall;
    };
    // 100 x 40: c = (1280 + 50) / 100 = 13 columns, 9 white on the left, 10 on the right.
    const Case cases[] = {
        {100, 40, 9, 13, true}, {40, 100, 9, 13, false}, {64, 64, 0, 32, true}, {1, 200, 15, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        FloaterRecord* layer = keep(make_layer(c.height, c.width, 0, 0, 0x00336699));
        ASSERT_NE(layer, nullptr);
        OktHandle thumb = make_library_thumbnail(layer, false);
        ASSERT_NE(thumb, nullptr);
        ASSERT_EQ(OktGetHandleSize(thumb), 4096);
        const auto* px = reinterpret_cast<const uint32_t*>(*thumb);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // For a tall item the bands lie left and right, so the column decides; for a wide
                // one they lie above and below, so the row does.
                const int32_t along = c.tall ? x : y;
                const bool inside = along >= c.first && along < c.first + c.count;
                ASSERT_EQ(px[y * 32 + x], inside ? 0x00336699u : kWhite) << x << ", " << y;
            }
        OktDisposeHandle(thumb);
    }
    // A 32 x 32 item is sampled pixel for pixel.
    FloaterRecord* exact = keep(make_layer(32, 32, 3, 4));
    OktHandle thumb = make_library_thumbnail(exact, false);
    ASSERT_NE(thumb, nullptr);
    const auto* px = reinterpret_cast<const uint32_t*>(*thumb);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(px[y * 32 + x], pattern_pixel(x, y));
    OktDisposeHandle(thumb);
}

TEST_F(LibraryFloaterTest, BlendingTurnsMaskedPixelsWhiteAndEmptyItemsHaveNoThumbnail)
{
    // The top byte of a pixel is its mask, and 0xFF hides it wholly. Blended against white the
    // colour vanishes, while without blending 0x102030 stays and only the mask byte is cleared.
    FloaterRecord* layer = keep(make_layer(32, 32, 0, 0, 0xFF102030)); // wholly transparent
    layer->mask_in_use = 1;
    OktHandle blended = make_library_thumbnail(layer, true);
    OktHandle plain = make_library_thumbnail(layer, false);
    ASSERT_NE(blended, nullptr);
    ASSERT_NE(plain, nullptr);
    // The white share is 65,535: every channel within the dither of white.
    const uint32_t near_white = reinterpret_cast<const uint32_t*>(*blended)[17];
    // Dither may take a channel one step below 255, hence 0xFE as the lower limit.
    for (int shift : {0, 8, 16})
        EXPECT_GE((near_white >> shift) & 0xFF, 0xFEu) << shift;
    EXPECT_EQ(near_white >> 24, 0u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(*plain)[17], 0x00102030u);
    OktDisposeHandle(blended);
    OktDisposeHandle(plain);

    // Only the bounds are changed and the plane keeps its 32 x 32 pixels, so it is the bounds that
    // decide whether there is anything to draw. First the width is 0, then the height.
    layer->bounds = OktRect{0, 0, 32, 0};
    EXPECT_EQ(make_library_thumbnail(layer, false), nullptr);
    layer->bounds = OktRect{5, 0, 5, 32};
    EXPECT_EQ(make_library_thumbnail(layer, false), nullptr);
}

TEST_F(LibraryFloaterTest, AGroupOfThreeIsFourRecordsAndLoadsBackInOrder)
{
    make_file(kLibraryFileTypePortfolio);
    FloaterRecord* group = keep(new_group_floater());
    ASSERT_NE(group, nullptr);
    const int16_t tops[3] = {10, 20, 30}, lefts[3] = {40, 50, 60};
    for (int i = 0; i < 3; ++i) {
        FloaterRecord* member = make_layer(15, 25, tops[i], lefts[i]);
        ASSERT_NE(member, nullptr);
        // Nine bytes are the length byte and the eight characters of "Member 0"; the digit is
        // therefore name[8], which the check after loading uses.
        std::memcpy(member->name, counted(("Member " + std::to_string(i)).c_str()), 9);
        // The list is circular and its head's `previous` is the last node, so inserting after it
        // appends and keeps the members in order.
        list_insert_after(group->floaters.previous, member);
    }
    // The group's bounds enclose its members: the lowest ends at 30 + 15 = 45 and the rightmost at
    // 60 + 25 = 85, which gives the stored height 35 and width 45.
    group->bounds = OktRect{10, 40, 45, 85};
    group->h = 40;
    group->v = 10;
    RecordAddress at;
    ASSERT_TRUE(write_library_floater(file_, group, counted("Trio"), true, 0, 0, &at));

    const std::vector<LibraryFloaterRecord> heads = floater_heads();
    ASSERT_EQ(heads.size(), 4u);
    int top_level = 0, thumbnails = 0;
    // Three members and the group make four records, but only the group is marked top-level and
    // only it carries a thumbnail. A member with either would appear as an item of its own.
    for (const LibraryFloaterRecord& head : heads) {
        top_level += (head.flags & kFloaterFlagTopLevel) != 0;
        thumbnails += head.thumbnail.block != -1;
    }
    EXPECT_EQ(top_level, 1);
    EXPECT_EQ(thumbnails, 1);
    const std::vector<uint8_t> payload = payload_at(at);
    const LibraryFloaterRecord head = head_of(payload);
    EXPECT_EQ(head.flags, kFloaterFlagGroup | kFloaterFlagTopLevel);
    EXPECT_EQ(head.rows, 3);
    EXPECT_EQ(head.columns, 0);
    EXPECT_EQ(head.height, 35);
    EXPECT_EQ(head.width, 45);
    ASSERT_EQ(payload.size(), size_t(248 + 3 * 8));
    // Each member takes two table words, so the second member's address is in words 2 and 3. Its
    // left edge is stored as 50 - 40 = 10 and its top as 20 - 10 = 10.
    const LibraryFloaterRecord second =
        head_of(payload_at(RecordAddress{table_of(payload)[2], table_of(payload)[3]}));
    EXPECT_EQ(second.kind_field_1, 10) << "left edge less the group's";
    EXPECT_EQ(second.kind_field_2, 10);
    EXPECT_EQ(second.flags & kFloaterFlagTopLevel, 0u);

    const LoadedLibraryItem back = load_library_floater(file_, at, false, 1, true, nullptr);
    ASSERT_NE(back.layer, nullptr);
    keep(back.layer);
    EXPECT_EQ(back.layer->type, kFloaterGroup);
    ASSERT_EQ(list_count(&back.layer->floaters), 3);
    int i = 0;
    for (CircularList* node = back.layer->floaters.next; node != &back.layer->floaters;
         node = node->next, ++i) {
        auto* member = static_cast<FloaterRecord*>(node);
        EXPECT_EQ(member->name[8], uint8_t('0' + i));
        // The group was loaded at depth 1, and its members come one level below it.
        EXPECT_EQ(member->depth, 2);
        // Members come back at their places in the group, the group at its own origin.
        const int16_t top = int16_t(tops[i] - 10), left = int16_t(lefts[i] - 40);
        EXPECT_EQ(member->bounds, (OktRect{top, left, int16_t(top + 15), int16_t(left + 25)}));
        // All members were filled with the same pattern, so the first one serves as the reference
        // for each.
        EXPECT_EQ(layer_row(member, 14, 0, 25),
                  layer_row(static_cast<FloaterRecord*>(group->floaters.next), 14, 0, 25));
    }
    EXPECT_EQ(back.layer->bounds, (OktRect{0, 0, 35, 45}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.layer->name + 1), back.layer->name[0]), "Trio");
}

TEST_F(LibraryFloaterTest, StoringUnderAUsedNameReplacesAndAFailedStoreLosesNothing)
{
    make_file(kLibraryFileTypePortfolio);
    FloaterRecord* first = keep(make_layer(20, 30, 0, 0));
    FloaterRecord* second = keep(make_layer(20, 44, 0, 0));
    RecordAddress a, b;
    ASSERT_TRUE(write_library_floater(file_, first, counted("Item"), true, 0, 0, &a));
    ASSERT_TRUE(write_library_floater(file_, second, counted("Item"), true, 0, 0, &b));
    // The new item does not take the old one's address, since the old one still holds its space
    // while the new one is written. Only then does it go, and the item count stays at 1.
    EXPECT_NE(a, b);
    EXPECT_EQ(file_->header.item_count, 1);
    ASSERT_EQ(floater_heads().size(), 1u);
    RecordAddress found;
    ASSERT_TRUE(find_library_item_address(file_, counted("Item"), &found));
    EXPECT_EQ(found, b);
    // A shorter name and one in other case must both miss, so lookup compares the length and every
    // byte.
    EXPECT_FALSE(find_library_item_address(file_, counted("Ite"), &found)) << "names compare exactly";
    EXPECT_FALSE(find_library_item_address(file_, counted("item"), &found));

    // A group whose second member is empty fails after its first member was stored.
    FloaterRecord* group = keep(new_group_floater());
    // The sound member comes first on purpose: its record is already in the file when the second
    // member fails, so the store has something to undo.
    list_insert_after(group->floaters.previous, make_layer(10, 10, 0, 0));
    list_insert_after(group->floaters.previous, layer_new_image(10, 10, 0xFF000000));
    group->bounds = OktRect{0, 0, 10, 10};
    const int32_t free_records = file_->header.free_record_count;
    RecordAddress failed;
    EXPECT_FALSE(write_library_floater(file_, group, counted("Item"), true, 0, 0, &failed));
    EXPECT_EQ(failed.block, -1);
    EXPECT_EQ(file_->header.item_count, 1);
    ASSERT_TRUE(find_library_item_address(file_, counted("Item"), &found));
    EXPECT_EQ(found, b) << "the older item stays";
    EXPECT_EQ(floater_heads().size(), 1u) << "the stored member was taken back";
    // The count may rise but not fall. Space split off for the first member comes back as a free
    // record of its own and need not join the record it was cut from.
    EXPECT_GE(file_->header.free_record_count, free_records);
    const LoadedLibraryItem back = load_library_floater(file_, b, true, 1, true, nullptr);
    ASSERT_NE(back.layer, nullptr);
    keep(back.layer);
    // The width tells the two items apart: 44 is the second layer, 30 would be the first.
    EXPECT_EQ(back.layer->bounds.right, 44);
}

TEST_F(LibraryFloaterTest, DeletingFreesEverythingForTheNextStore)
{
    make_file(kLibraryFileTypePortfolio);
    FloaterRecord* layer = keep(make_layer(130, 250, 0, 0));
    RecordAddress at;
    ASSERT_TRUE(write_library_floater(file_, layer, counted("Gone"), true, 0, 0, &at));
    const int32_t blocks = file_->header.block_count;
    // delete_library_item reports that the item exists but leaves it in place, as the unchanged
    // count shows; remove_library_item is the call that takes it out.
    EXPECT_TRUE(delete_library_item(file_, counted("Gone"))) << "only asks";
    EXPECT_EQ(file_->header.item_count, 1);
    OktHandle thumb = read_library_item_thumbnail(file_, counted("Gone"));
    OktHandle made = make_library_thumbnail(layer, false);
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(OktGetHandleSize(thumb), 4096);
    EXPECT_EQ(std::memcmp(*thumb, *made, 4096), 0);
    OktDisposeHandle(thumb);
    OktDisposeHandle(made);

    EXPECT_TRUE(remove_library_item(file_, counted("Gone")));
    EXPECT_EQ(file_->header.item_count, 0);
    // 130 x 250 is 2 rows by 3 columns of tiles, and each tile has a block of its own that returns
    // to the free-block list.
    EXPECT_EQ(file_->header.free_block_count, 6) << "the six tiles";
    EXPECT_FALSE(delete_library_item(file_, counted("Gone")));
    EXPECT_FALSE(remove_library_item(file_, counted("Gone")));
    EXPECT_EQ(read_library_item_thumbnail(file_, counted("Gone")), nullptr);
    // The same layer needs the same number of tiles and records of the same lengths, so the second
    // store fits wholly into what was freed and the file must not grow.
    ASSERT_TRUE(write_library_floater(file_, layer, counted("Back"), true, 0, 0, &at));
    EXPECT_EQ(file_->header.block_count, blocks) << "freed blocks are taken again";
    EXPECT_EQ(file_->header.free_block_count, 0);
}

TEST_F(LibraryFloaterTest, AnItemsPathsRecordIsReadWithItAndFreedWithIt)
{
    make_file(kLibraryFileTypePortfolio);
    const int32_t tile = allocate_blocks(file_, 1);
    ASSERT_EQ(tile, 1);
    std::vector<uint32_t> words(8, 0x12345678);
    RecordAddress paths;
    // 32 bytes of payload, 48 with the header. The words are no valid path data, so this record
    // can be found but gives the layer no paths.
    add_attr_record(file_, words.data(), 32, &paths, kRecordTypePaths);
    ASSERT_NE(paths.block, -1);
    LibraryFloaterRecord head;
    head.flags = kFloaterFlagTopLevel;
    head.height = head.width = 10;
    head.rows = head.columns = 1;
    head.opacity = 0xFFFF;
    // The first address names a block past the file. The second leaves 57,856 - 57,850 = 6 bytes,
    // too few for a 16-byte record header. The third names a real record whose content does not
    // parse. None of them may cost the item its pixels.
    for (const RecordAddress named : {RecordAddress{99, 0}, RecordAddress{0, 57850}, paths}) {
        SCOPED_TRACE(testing::Message() << named.block << ", " << named.offset);
        head.paths = named;
        const LoadedLibraryItem item =
            load_library_floater(file_, add_record(head, {tile}), true, 1, true, nullptr);
        ASSERT_NE(keep(item.layer), nullptr) << "paths that cannot be read leave the layer as it is";
        EXPECT_TRUE(list_is_empty(&item.layer->paths));
    }
    rewind_library_file(file_);
    RecordAddress at;
    uint32_t type = 0;
    int32_t length = 0;
    RecordAddress owner = kNoRecordAddress;
    while (OktHandle h = next_library_floater(file_, &type, &at, &length)) {
        // The addresses made in the loop above were not kept, so the item that names the real
        // paths record is looked up by that field. Every handle is disposed of, match or not.
        if (reinterpret_cast<const LibraryFloaterRecord*>(*h)->paths == paths)
            owner = at;
        OktDisposeHandle(h);
    }
    ASSERT_NE(owner.block, -1);
    const int32_t free_records = file_->header.free_record_count;
    EXPECT_TRUE(delete_library_floater(file_, owner, false));
    EXPECT_EQ(file_->header.free_record_count, free_records + 2) << "the item's record and its paths";
    RecordHeader freed;
    ASSERT_TRUE(read_record_header(file_, paths, &freed));
    EXPECT_EQ(freed.type, kRecordTypeFree);
    EXPECT_EQ(freed.length, 48u);
}

// What the four kind fields and the opacity word hold depends on the type of the file. A portfolio
// keeps left, top and composite method there; a patterns file keeps the wrap kind, the offset and
// the two pattern lengths; a nozzle file keeps the counts per rank and the number of ranks.
TEST_F(LibraryFloaterTest, PatternAndNozzleItemsCarryTheirKindFields)
{
    make_file(kLibraryFileTypePatterns);
    FloaterRecord* pattern = keep(make_layer(50, 101, 0, 0));
    pattern->wrap_on = 1;
    pattern->wrap_kind = 2;
    pattern->wrap_offset = 51;
    pattern->pattern_length3 = 7;
    pattern->pattern_length4 = 9;
    RecordAddress at;
    ASSERT_TRUE(write_library_floater(file_, pattern, counted("Bricks"), true, 0, 0, &at));
    LibraryFloaterRecord head = head_of(payload_at(at));
    EXPECT_EQ(head.kind_field_1, 2);
    EXPECT_EQ(head.kind_field_2, 51);
    EXPECT_EQ(head.kind_field_3, 7);
    EXPECT_EQ(head.kind_field_4, 9);
    LoadedLibraryItem back = load_library_floater(file_, at, true, 1, false, nullptr);
    // With the fifth argument false the result arrives in `picture` instead of `layer`. It has to
    // be given back with picture_release and must not go into made_.
    ASSERT_NE(back.picture, nullptr);
    EXPECT_EQ(back.picture->wrap_on, 1);
    EXPECT_EQ(back.picture->wrap_kind, 2);
    EXPECT_EQ(back.picture->wrap_offset, 51);
    EXPECT_EQ(back.picture->pattern_length3, 7);
    EXPECT_EQ(back.picture->pattern_length4, 9);
    EXPECT_EQ(layer_row(back.picture, 49, 0, 101), layer_row(pattern, 49, 0, 101));
    EXPECT_NE(back.picture->nozzle_grid, nullptr) << "a pattern gets its pyramid";
    picture_release(back.picture);

    make_file(kLibraryFileTypeNozzles);
    // Nozzle data travels through this global and not through the layer: storing reads the
    // description from it and loading fills it in.
    g_current_nozzle = LibraryNozzleState{};
    g_current_nozzle.description.ranks = 2;
    g_current_nozzle.description.counts[0] = 3;
    g_current_nozzle.description.counts[1] = 4;
    g_current_nozzle.description.cell_width = 20;
    g_current_nozzle.description.cell_height = 15;
    // 60 x 60 holds 60 / 20 = 3 items across and 60 / 15 = 4 down, which agrees with the counts
    // set above.
    FloaterRecord* nozzle = keep(make_layer(60, 60, 0, 0));
    ASSERT_TRUE(write_library_floater(file_, nozzle, counted("Leaves"), true, 0, 0, &at));
    head = head_of(payload_at(at));
    // The opacity word carries the item size, width in the upper 16 bits and height in the lower.
    EXPECT_EQ(head.opacity, (20u << 16) | 15u);
    EXPECT_EQ(head.kind_field_1, 3);
    EXPECT_EQ(head.kind_field_2, 4);
    // The third rank is not in use, and its count is stored as 1.
    EXPECT_EQ(head.kind_field_3, 1);
    EXPECT_EQ(head.kind_field_4, 2);
    // Cleared so that the values checked below can only come from the record.
    g_current_nozzle = LibraryNozzleState{};
    back = load_library_floater(file_, at, true, 1, true, nullptr);
    ASSERT_NE(back.layer, nullptr);
    keep(back.layer);
    EXPECT_EQ(g_current_nozzle.description.ranks, 2);
    EXPECT_EQ(g_current_nozzle.description.counts[1], 4);
    EXPECT_EQ(g_current_nozzle.description.cell_width, 20);
    EXPECT_EQ(g_current_nozzle.description.cell_height, 15);
    EXPECT_EQ(g_current_nozzle.columns, 3);
    EXPECT_EQ(g_current_nozzle.rows, 4);
    EXPECT_EQ(back.layer->opacity, 0xFFFF) << "the item size is no opacity";
}

TEST_F(LibraryFloaterTest, RecordsThatDoNotHoldTogetherAreRefused)
{
    make_file(kLibraryFileTypeNozzles);
    const int32_t tile = allocate_blocks(file_, 1);
    ASSERT_EQ(tile, 1);
    // A 10 x 10 layer with one tile and one rank of 5 x 5 items. It must load first; only then
    // does a refusal below prove that the single change caused it.
    LibraryFloaterRecord layer;
    layer.height = 10;
    layer.width = 10;
    layer.rows = 1;
    layer.columns = 1;
    layer.opacity = (5u << 16) | 5u;
    layer.kind_field_4 = 1;
    const LoadedLibraryItem sound =
        load_library_floater(file_, add_record(layer, {tile}), true, 1, true, nullptr);
    ASSERT_NE(keep(sound.layer), nullptr) << "the sound record the cases below damage";

    struct Case {
        const char* name;
        void (*change)(LibraryFloaterRecord*, std::vector<int32_t>*, int32_t* cut);
    };
    const Case cases[] = {
        {"rows not (h + 119) / 120",
         [](LibraryFloaterRecord* h, std::vector<int32_t>*, int32_t*) { h->rows = 2; }},
        {"columns not (w + 119) / 120",
         [](LibraryFloaterRecord* h, std::vector<int32_t>* t, int32_t*) {
             // The table grows along with the count, so its length still matches and only the
             // wrong column count is left to object to: (10 + 119) / 120 is 1.
             h->columns = 2;
             t->push_back(1);
         }},
        {"table past the payload",
         [](LibraryFloaterRecord*, std::vector<int32_t>*, int32_t* cut) { *cut = 4; }},
        {"head cut short", [](LibraryFloaterRecord*, std::vector<int32_t>*, int32_t* cut) { *cut = 100; }},
        {"0 high",
         [](LibraryFloaterRecord* h, std::vector<int32_t>* t, int32_t*) {
             // Rows and table follow the height, as (0 + 119) / 120 = 0, so that nothing but the
             // empty layer itself is at fault.
             h->height = 0;
             h->rows = 0;
             t->clear();
         }},
        {"tile past the file",
         [](LibraryFloaterRecord*, std::vector<int32_t>* t, int32_t*) { (*t)[0] = 99; }},
        {"tile in block 0", [](LibraryFloaterRecord*, std::vector<int32_t>* t, int32_t*) { (*t)[0] = 0; }},
        {"nozzle item 0 wide",
         [](LibraryFloaterRecord* h, std::vector<int32_t>*, int32_t*) { h->opacity = 5; }},
        {"nozzle of 4 ranks",
         [](LibraryFloaterRecord* h, std::vector<int32_t>*, int32_t*) { h->kind_field_4 = 4; }},
        {"negative member count",
         [](LibraryFloaterRecord* h, std::vector<int32_t>* t, int32_t*) {
             h->flags = kFloaterFlagGroup;
             h->rows = -1;
             h->columns = 0;
             t->clear();
         }},
        {"members past the payload",
         [](LibraryFloaterRecord* h, std::vector<int32_t>* t, int32_t*) {
             // Five members need 5 * 8 = 40 bytes of table, but the payload holds a single address
             // of 8 bytes.
             h->flags = kFloaterFlagGroup;
             h->rows = 5;
             h->columns = 0;
             *t = {0, 164};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the sound head and table, so one change never
        // carries over into the next.
        LibraryFloaterRecord head = layer;
        std::vector<int32_t> table{tile};
        int32_t cut = 0;
        c.change(&head, &table, &cut);
        const RecordAddress at = add_record(head, table, cut);
        // The allocator does not look into a payload, so the damaged item is stored without
        // complaint and the refusal has to come from the load.
        ASSERT_NE(at.block, -1);
        const LoadedLibraryItem item = load_library_floater(file_, at, true, 1, true, nullptr);
        EXPECT_EQ(item.layer, nullptr);
        EXPECT_EQ(item.picture, nullptr);
    }

    // A group that names itself as its member: refused, not followed for ever.
    LibraryFloaterRecord group;
    group.flags = kFloaterFlagGroup | kFloaterFlagTopLevel;
    group.rows = 2;
    // The record's address is known only after it has been stored. It is therefore written with
    // zeros first and then overwritten in place with a payload of the same length, 248 + 16 bytes,
    // whose two entries both name the record itself.
    const RecordAddress self = add_record(group, {0, 0, 0, 0});
    std::vector<int32_t> table{self.block, self.offset, self.block, self.offset};
    std::vector<uint8_t> bytes(248 + 16);
    std::memcpy(bytes.data(), &group, 248);
    std::memcpy(bytes.data() + 248, table.data(), 16);
    ASSERT_TRUE(write_record_data(file_, self, kRecordTypeFloater, bytes.data(), int32_t(bytes.size())));
    EXPECT_FALSE(load_library_floater(file_, self, true, 1, true, nullptr));
    EXPECT_TRUE(delete_library_floater(file_, self, true)) << "its own record is freed once";
    // The address still points at a record, but its type has changed, so the type has to be
    // checked before the payload is read as an item.
    EXPECT_FALSE(load_library_floater(file_, self, true, 1, true, nullptr)) << "now a free record";
    EXPECT_FALSE(load_library_floater(file_, RecordAddress{-1, 0}, true, 1, true, nullptr));
    EXPECT_FALSE(load_library_floater(file_, RecordAddress{0, 57850}, true, 1, true, nullptr));
}

} // namespace
