// The pattern, nozzle and portfolio libraries the build writes beside the
// program, read back through the program's own block-file reader: every item
// is found by the walk and by name, with the size, kind fields, tiles and
// thumbnail its BMP picture and manifest line give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "media/nozzle.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace shipped_libraries_test {
namespace {

// The folder is reached from the brush sources by a relative step, and the trailing slash lets
// read_picture append a bare file name.
const std::string kPictures = std::string(LUMARTI_BRUSHES_SOURCE_DIR) + "/../libraries/";

// A 32-bit BMP as pixel words (top byte transparency), rows from the top.
struct Picture {
    int32_t width = 0, height = 0;
    // Rows lie one after another without padding: in a picture 130 wide, pixel (5, 2) is word 2 *
    // 130 + 5 = 265. at() checks no range, so callers compare with width and height first.
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Shifting single bytes gives the same value on any host byte order and needs no alignment. The
// caller must make sure that four bytes exist from `at` on.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Picture read_picture(const std::string& name)
{
    std::ifstream in(kPictures + name, std::ios::binary);
    // A file that can't be opened gives an empty vector here, which the size test below reports.
    // The extra parentheses keep the line from being parsed as a function declaration.
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    // A BMP starts with a 14-byte file header and an information header of at least 40 bytes, so
    // 54 bytes cover the fields read below. The size is tested first because the other conditions
    // index into the bytes.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 32) {
        // The fatal assertions of GoogleTest can't be used in a function that returns a value, so
        // the failure is recorded and an empty 0 x 0 picture goes back.
        ADD_FAILURE() << name << " is not a 32-bit BMP";
        return p;
    }
    // The header says where the pixels start; a longer information header moves them past byte 54.
    const uint32_t offset = le32(b, 10);
    p.width = int32_t(le32(b, 18));
    const auto stored_height = int32_t(le32(b, 22));
    p.height = stored_height < 0 ? -stored_height : stored_height;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        // A BMP with a positive height stores its bottom row first, and a negative height means
        // top row first. With a stored height of 100, row 0 is read from stored row 99; with -100
        // it is stored row 0.
        const int32_t stored_row = stored_height < 0 ? y : p.height - 1 - y;
        for (int32_t x = 0; x < p.width; ++x) {
            // Four-byte pixels already fill the four-byte row alignment of a BMP, so no padding
            // enters the address.
            const size_t at = offset + (size_t(stored_row) * size_t(p.width) + size_t(x)) * 4;
            // The file holds blue, green, red, alpha, and alpha is turned into transparency: bytes
            // 10 20 30 FF (hex) become 0x00302010, an opaque pixel with top byte 0. Without this
            // the words could not be compared with the tiles.
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint32_t(255 - b[at + 3]) << 24 |
                                                                uint32_t(b[at + 2]) << 16 |
                                                                uint32_t(b[at + 1]) << 8 | b[at];
        }
    }
    return p;
}

// What one item must show after reading. The meaning of kind_fields depends on the library type:
// for patterns field 1 is the wrap kind and field 2 the wrap offset, for nozzles field 1 is the
// first count and field 4 the number of ranks.
struct ShippedItem {
    const char* name;
    const char* picture;
    int16_t kind_fields[4]; // record fields 1 to 4
    uint32_t word20;        // opacity, or item width << 16 | item height in nozzle files
};

struct ShippedLibrary {
    const char* file;
    uint32_t type;
    // The walk test pairs the n-th record it meets with the n-th entry here, so reordering this
    // list breaks it even when the same items are present.
    std::vector<ShippedItem> items; // in walk order
};

// The table is built on the first call and then shared by reference, so the tests all check
// against the same expectations.
const std::vector<ShippedLibrary>& shipped_libraries()
{
    static const std::vector<ShippedLibrary> libraries = {
        {"Lumarti8 Patterns.ptl",
         kLibraryFileTypePatterns,
         {{"Bricks", "bricks.bmp", {1, 0, 0, 0}, 0xFFFF},
          {"Checks", "checks.bmp", {1, 0, 0, 0}, 0xFFFF},
          {"Waves", "waves.bmp", {3, 125, 0, 0}, 0xFFFF},
          {"Scales", "scales.bmp", {2, 48, 0, 0}, 0xFFFF}}},
        // Pebbles: 12 items of 40 x 30 in 3 columns and 4 rows, one rank.
        {"Lumarti8 Nozzles.nzl",
         kLibraryFileTypeNozzles,
         {{"Pebbles", "pebbles.bmp", {12, 0, 0, 1}, 40u << 16 | 30u},
          {"Leaves", "leaves.bmp", {4, 2, 0, 2}, 32u << 16 | 32u}}},
        {"Lumarti8 Portfolio.por",
         kLibraryFileTypePortfolio,
         {{"Sun", "sun.bmp", {0, 0, 0, 0}, 0xFFFF},
          {"Tall Tree", "tall_tree.bmp", {0, 0, 0, 0}, 0xFFFF},
          {"Landscape", "landscape.bmp", {0, 0, 0, 0}, 0xFFFF}}},
    };
    return libraries;
}

// Makes a length byte followed by the characters, with no closing 0: "Bricks" becomes 6 and six
// letters. The byte limits a name to 255 characters. A temporary result lives to the end of the
// full expression, so its data() may be passed straight to a call.
std::vector<uint8_t> counted(const char* s)
{
    std::vector<uint8_t> out(1, uint8_t(std::strlen(s)));
    out.insert(out.end(), s, s + std::strlen(s));
    return out;
}

// Opens a library file through its volume and folder id.
PortfolioFile* open_library_at(const std::string& path)
{
    OktFileReply reply;
    // Both the result code and the reply's own flag must be good before its fields are used. Each
    // failure in this function gives null, which the tests assert on.
    if (OktPathToFileReply(path.c_str(), &reply) != kOktNoErr || !reply.good)
        return nullptr;
    int16_t volume = 0;
    int32_t folder = 0;
    // portfolio_file_open is given a volume and a folder id, so the single reference number in the
    // reply is first resolved into that pair.
    if (OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != kOktNoErr)
        return nullptr;
    return portfolio_file_open(reply.fName, volume, folder);
}

// A file the build lays out beside the program.
PortfolioFile* open_shipped(const char* file)
{
    return open_library_at(std::string(LUMARTI_RUNTIME_DIR) + "/" + file);
}

// Closes the file when the scope ends, also when a failed ASSERT returns early. It is created
// after the null check, so it holds an open file, and it must not be copied, or the file would be
// closed twice.
struct FileCloser {
    PortfolioFile* file;
    ~FileCloser() { portfolio_file_close(file); }
};

// The reference points into the handle's own memory, so whatever is needed from the record must be
// read before the handle is disposed of.
const LibraryFloaterRecord& head_of(OktHandle payload)
{
    return *reinterpret_cast<const LibraryFloaterRecord*>(*payload);
}

TEST(ShippedLibraries, WalkFindsEveryItemWithItsPictureSizeAndKindFields)
{
    for (const ShippedLibrary& library : shipped_libraries()) {
        SCOPED_TRACE(library.file);
        PortfolioFile* file = open_shipped(library.file);
        ASSERT_NE(file, nullptr);
        FileCloser closer{file};
        EXPECT_EQ(file->header.file_type, library.type);
        EXPECT_EQ(file->header.item_count, int32_t(library.items.size()));

        // The position of the walk is not passed in, it goes with the file, so it is set back to
        // the start before the first step.
        rewind_library_file(file);
        size_t seen = 0;
        uint32_t type = 0;
        RecordAddress address;
        int32_t length = 0;
        // A null handle ends the loop. Each payload handed out belongs to this test, which
        // disposes of it at the end of the round.
        while (OktHandle payload = next_library_floater(file, &type, &address, &length)) {
            const LibraryFloaterRecord& head = head_of(payload);
            // This must stop the test rather than just report, because an item too many would
            // index past the expected list. Too few items are caught by the count after the loop.
            ASSERT_LT(seen, library.items.size());
            const ShippedItem& item = library.items[seen];
            SCOPED_TRACE(item.name);
            const Picture picture = read_picture(item.picture);
            EXPECT_EQ(type, kRecordTypeFloater);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.name + 1), head.name[0]), item.name);
            EXPECT_EQ(head.flags, kFloaterFlagTopLevel | kFloaterFlagMask1);
            EXPECT_EQ(head.height, picture.height);
            EXPECT_EQ(head.width, picture.width);
            // A started tile counts as a whole one: a height of 250 takes 3 tiles of 120.
            EXPECT_EQ(head.rows, library_tile_count_for(picture.height));
            EXPECT_EQ(head.columns, library_tile_count_for(picture.width));
            // The length takes in the record header, the fixed part and four bytes for each tile
            // number. The 3 x 2 tiles of Waves add 24 bytes to the two fixed sizes.
            EXPECT_EQ(length,
                      kLibraryRecordHeaderSize + kLibraryFloaterRecordSize + head.rows * head.columns * 4);
            EXPECT_EQ(head.kind_field_1, item.kind_fields[0]);
            EXPECT_EQ(head.kind_field_2, item.kind_fields[1]);
            EXPECT_EQ(head.kind_field_3, item.kind_fields[2]);
            EXPECT_EQ(head.kind_field_4, item.kind_fields[3]);
            EXPECT_EQ(head.opacity, item.word20);
            EXPECT_EQ(head.version, kLibraryFloaterVersion);
            EXPECT_EQ(head.paths, kNoRecordAddress);
            EXPECT_NE(head.thumbnail.block, -1);
            OktDisposeHandle(payload);
            ++seen;
        }
        EXPECT_EQ(seen, library.items.size());
        // The walk also has to end without having marked the file as damaged, so that a list cut
        // short by bad data doesn't pass for a complete one.
        EXPECT_EQ(file->damaged, 0);

        // By name: the record, its address and its 32 x 32 thumbnail.
        for (const ShippedItem& item : library.items) {
            const std::vector<uint8_t> name = counted(item.name);
            OktHandle found = find_library_item(file, name.data());
            ASSERT_NE(found, nullptr) << item.name;
            OktDisposeHandle(found);
            RecordAddress at;
            EXPECT_TRUE(find_library_item_address(file, name.data(), &at)) << item.name;
            OktHandle thumbnail = read_library_item_thumbnail(file, name.data());
            ASSERT_NE(thumbnail, nullptr) << item.name;
            EXPECT_EQ(OktGetHandleSize(thumbnail), kLibraryThumbnailBytes);
            OktDisposeHandle(thumbnail);
        }
        // The added blank makes the counted name 7 characters long instead of 6. A lookup that
        // trimmed names or compared just the shorter length would wrongly find Bricks.
        EXPECT_EQ(find_library_item(file, counted("Bricks ").data()), nullptr) << "names compare exactly";
    }
}

// Every tile holds its part of the picture, byte for byte, and white where
// it passes the picture's edge.
TEST(ShippedLibraries, TilesHoldThePicturePixelsAndWhiteBeyondIt)
{
    for (const ShippedLibrary& library : shipped_libraries()) {
        PortfolioFile* file = open_shipped(library.file);
        ASSERT_NE(file, nullptr) << library.file;
        FileCloser closer{file};
        std::vector<uint32_t> tile(size_t(kLibraryTileSide * kLibraryTileSide));
        for (const ShippedItem& item : library.items) {
            SCOPED_TRACE(item.name);
            const Picture picture = read_picture(item.picture);
            OktHandle payload = find_library_item(file, counted(item.name).data());
            ASSERT_NE(payload, nullptr);
            const LibraryFloaterRecord& head = head_of(payload);
            // The tile table follows the fixed record directly and holds block numbers row by row,
            // so tile (j, k) is entry j * columns + k.
            const auto* table = reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize);
            // Differences are added up per item, so a wrong picture gives one failure with a
            // number instead of one for each of the 14,400 pixels in a tile.
            int32_t mismatches = 0;
            for (int32_t j = 0; j < head.rows; ++j) {
                for (int32_t k = 0; k < head.columns; ++k) {
                    ASSERT_TRUE(read_tile_block(file, table[j * head.columns + k], tile.data()));
                    for (int32_t y = 0; y < kLibraryTileSide; ++y) {
                        for (int32_t x = 0; x < kLibraryTileSide; ++x) {
                            // Tile coordinates are turned into picture coordinates: in Waves, k =
                            // 1 and x = 10 give column 130, one past the last column 129, so white
                            // is expected there.
                            const int32_t px = k * kLibraryTileSide + x, py = j * kLibraryTileSide + y;
                            const uint32_t want = px < picture.width && py < picture.height
                                                      ? picture.at(px, py)
                                                      : kLibraryTileWhite;
                            mismatches += tile[size_t(y * kLibraryTileSide + x)] != want;
                        }
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
            OktDisposeHandle(payload);
        }
    }
}

// Waves is 250 high and 130 wide: 3 x 2 tiles, the last column of tiles
// holding 10 picture columns and 110 white ones; its pixels are opaque.
TEST(ShippedLibraries, ATallPatternIsThreeByTwoTilesWithAWhiteLastColumn)
{
    PortfolioFile* file = open_shipped("Lumarti8 Patterns.ptl");
    ASSERT_NE(file, nullptr);
    FileCloser closer{file};
    OktHandle payload = find_library_item(file, counted("Waves").data());
    ASSERT_NE(payload, nullptr);
    const LibraryFloaterRecord& head = head_of(payload);
    EXPECT_EQ(head.height, 250);
    EXPECT_EQ(head.width, 130);
    // Fatal checks, since the table index used below is right only for a grid two columns wide.
    ASSERT_EQ(head.rows, 3);
    ASSERT_EQ(head.columns, 2);
    const auto* table = reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize);
    std::vector<uint32_t> tile(size_t(kLibraryTileSide * kLibraryTileSide));
    // Entry 1 is row 0, column 1, the upper right tile. Its columns 0 to 9 are picture columns 120
    // to 129, and only its top pixel row is looked at.
    ASSERT_TRUE(read_tile_block(file, table[1], tile.data()));
    for (int32_t x = 0; x < kLibraryTileSide; ++x) {
        const uint32_t p = tile[size_t(x)];
        if (x < 10)
            EXPECT_EQ(p >> 24, 0u) << "column " << x;
        else
            EXPECT_EQ(p, kLibraryTileWhite) << "column " << x;
    }
    OktDisposeHandle(payload);
}

// Tall Tree is 100 high and 40 wide: its thumbnail has (1280 + 50) / 100 = 13
// picture columns, 9 white columns on the left and 10 on the right.
TEST(ShippedLibraries, ATallItemsThumbnailHasWhiteBandsLeftAndRight)
{
    PortfolioFile* file = open_shipped("Lumarti8 Portfolio.por");
    ASSERT_NE(file, nullptr);
    FileCloser closer{file};
    OktHandle thumbnail = read_library_item_thumbnail(file, counted("Tall Tree").data());
    ASSERT_NE(thumbnail, nullptr);
    const auto* pixels = reinterpret_cast<const uint32_t*>(*thumbnail);
    // Counts pixels that aren't white in columns 9 to 21. The last check wants more than a quarter
    // of the band, 104 of its 416 pixels, so a blank thumbnail can't pass.
    int32_t coloured_in_band = 0;
    for (int32_t y = 0; y < kLibraryThumbnailSide; ++y) {
        for (int32_t x = 0; x < kLibraryThumbnailSide; ++x) {
            const uint32_t p = pixels[size_t(y * kLibraryThumbnailSide + x)];
            if (x < 9 || x >= 22)
                EXPECT_EQ(p, kLibraryTileWhite) << x << ", " << y;
            else
                coloured_in_band += p != kLibraryTileWhite;
        }
    }
    // The trunk and crown are there (the band is not all white).
    EXPECT_GT(coloured_in_band, 13 * 32 / 4);
    OktDisposeHandle(thumbnail);
}

// Loaded as layers at the origin, every item gives back its picture pixel for
// pixel, and its kind fields where the program keeps them: a pattern's switch,
// kind and shift, a nozzle's description.
// Sixteen items are more records than block 0 holds: the writer chains a
// record block, and the walk finds every item, in block 0 and in the chain.
TEST(ShippedLibraries, ALibraryPastBlockZeroChainsARecordBlockTheWalkFollows)
{
    PortfolioFile* file = open_library_at(std::string(LUMARTI_COMPILED_FIXTURES_DIR) + "/many_items.ptl");
    ASSERT_NE(file, nullptr);
    FileCloser closer{file};
    // Block 0, a tile block per item, one chained record block.
    EXPECT_EQ(file->header.block_count, 18);
    // A chain head of -1 would mean that no record block follows block 0.
    EXPECT_NE(file->header.chain_head, -1);
    EXPECT_EQ(file->header.item_count, 16);
    std::vector<std::string> names;
    std::vector<int32_t> blocks;
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress address;
    int32_t length = 0;
    while (OktHandle payload = next_library_floater(file, &type, &address, &length)) {
        const LibraryFloaterRecord& head = head_of(payload);
        names.emplace_back(reinterpret_cast<const char*>(head.name + 1), head.name[0]);
        // The block of each record is kept in walk order, which is what shows below that block 0
        // comes first and the chain after it.
        blocks.push_back(address.block);
        OktDisposeHandle(payload);
    }
    EXPECT_EQ(file->damaged, 0);
    ASSERT_EQ(names.size(), 16u);
    // The names are compared as a set, since the walk doesn't meet them in number order. The
    // two-digit numbers make text order equal number order, with "Item 09" before "Item 10".
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sorted[size_t(i)], "Item " + std::string(i < 9 ? "0" : "") + std::to_string(i + 1));
    EXPECT_EQ(blocks.front(), 0);
    EXPECT_EQ(blocks.back(), file->header.chain_head);
    // The first item was stored last, in the chained block, and is found there by name.
    RecordAddress first;
    ASSERT_TRUE(find_library_item_address(file, counted("Item 01").data(), &first));
    EXPECT_EQ(first.block, file->header.chain_head);
    OktHandle thumbnail = read_library_item_thumbnail(file, counted("Item 01").data());
    EXPECT_NE(thumbnail, nullptr);
    OktDisposeHandle(thumbnail);
}

// Loading makes layers whose pixels are read through tile grids, so the tile cache has to be up
// before each test. The current nozzle is global and is reset afterwards, so that nothing of it
// reaches a later test.
class ShippedLibraryItems : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(init_tile_cache()); }
    void TearDown() override
    {
        g_current_nozzle = LibraryNozzleState{};
        close_tile_cache();
    }
};

TEST_F(ShippedLibraryItems, LoadAsLayersWithTheirPicturesAndKindSettings)
{
    for (const ShippedLibrary& library : shipped_libraries()) {
        PortfolioFile* file = open_shipped(library.file);
        ASSERT_NE(file, nullptr) << library.file;
        FileCloser closer{file};
        for (const ShippedItem& item : library.items) {
            SCOPED_TRACE(item.name);
            const Picture picture = read_picture(item.picture);
            RecordAddress address;
            ASSERT_TRUE(find_library_item_address(file, counted(item.name).data(), &address));
            // Cleared before each load, so the nozzle values checked below can only come from this
            // item and not from the one before it.
            g_current_nozzle = LibraryNozzleState{};
            const LoadedLibraryItem loaded = load_library_floater(file, address, true, 1, true, nullptr);
            ASSERT_NE(loaded.layer, nullptr);
            FloaterRecord* layer = loaded.layer;
            EXPECT_EQ(layer->bounds.bottom - layer->bounds.top, picture.height);
            EXPECT_EQ(layer->bounds.right - layer->bounds.left, picture.width);
            std::vector<uint32_t> row(size_t(picture.width));
            int32_t mismatches = 0;
            for (int32_t y = 0; y < picture.height; ++y) {
                // The picture starts at (content_h, content_v) within the plane, not necessarily
                // at its corner, so both offsets are added when a row is fetched.
                ASSERT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(layer->content_v + y),
                                              layer->content_h, int16_t(picture.width), row.data()));
                for (int32_t x = 0; x < picture.width; ++x)
                    mismatches += row[size_t(x)] != picture.at(x, y);
            }
            EXPECT_EQ(mismatches, 0);
            // Waves, for example, must arrive with wrapping on, kind 3 and offset 125.
            if (library.type == kLibraryFileTypePatterns) {
                EXPECT_EQ(layer->wrap_on, 1);
                EXPECT_EQ(layer->wrap_kind, item.kind_fields[0]);
                EXPECT_EQ(layer->wrap_offset, item.kind_fields[1]);
            }
            if (library.type == kLibraryFileTypeNozzles) {
                const NozzleDescription& d = g_current_nozzle.description;
                EXPECT_EQ(d.ranks, item.kind_fields[3]);
                EXPECT_EQ(d.counts[0], item.kind_fields[0]);
                EXPECT_EQ(d.cell_width, int16_t(item.word20 >> 16));
                EXPECT_EQ(d.cell_height, int16_t(item.word20 & 0xFFFF));
                // Columns and rows aren't listed in the table above; they follow from the picture
                // size divided by the cell size packed in word20, the width in the upper 16 bits
                // and the height in the lower.
                EXPECT_EQ(g_current_nozzle.columns, picture.width / int32_t(item.word20 >> 16));
                EXPECT_EQ(g_current_nozzle.rows, picture.height / int32_t(item.word20 & 0xFFFF));
            }
            release_floater(layer);
        }
    }
}

} // namespace
} // namespace shipped_libraries_test
