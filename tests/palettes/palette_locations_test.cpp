// The palette-locations record: its stored bytes, what makes one unusable,
// the card-row limits and the standard layout.
#include "palettes/palette_locations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "palettes/palette_locations_internal.h"
#include "platform/okt_memory.h"

namespace {

// The values are picked to expose mistakes in the encoding: negative coordinates, numbers above
// 255, and fields that differ from their neighbours. The version and count are not set here,
// although sample_bytes expects 6 and 2.
PaletteLocations sample_record()
{
    PaletteLocations record;
    record.header.frame = {20, 0, 1000, 1600};
    record.header.color_set = {-3, 4, 300, 500};
    record.header.color_set_shown = 1;
    record.header.frame_stack = {10, 20, 110, 120};
    record.header.palettes_hidden = 1;
    record.header.compact_colors = 1;
    PaletteLocationEntry tools;
    tools.palette_number = 1;
    tools.closed = 1;
    tools.shown = 1;
    tools.shown_before_hide = 0;
    tools.state = 2;
    tools.content = {40, 1500, 440, 1560};
    PaletteLocationEntry group;
    group.palette_number = 6;
    group.kind = kFloatingPaletteEntry;
    group.shown = 1;
    group.shown_before_hide = 1;
    group.content = {100, 200, 400, 402};
    group.rows[0] = {1, 1, 1, 17, 0};
    // Four different bytes in the card number show the byte order, and the menu id of -1 checks
    // that the sign is kept.
    group.rows[1] = {0x01020304, 0, 1, -1, 150};
    group.scroll_offset = 48;
    record.entries = {tools, group};
    return record;
}

// The documented layout, written out byte by byte.
std::vector<uint8_t> sample_bytes()
{
    // Starts as zeros, so only the bytes up to the last used field of each part need to be spelled
    // out; unused rows and padding stay 0.
    std::vector<uint8_t> b(kLocationsHeaderSize + 2 * kPaletteEntrySize, 0);
    // Two-byte values are stored high byte first: 1000 is 0x03 0xE8 and -3 is 0xFF 0xFD.
    const uint8_t header[] = {0,    6,    0, 2,                                // version, count
                              0,    20,   0, 0,  0x03, 0xE8, 0x06, 0x40,       // frame
                              0xFF, 0xFD, 0, 4,  0x01, 0x2C, 0x01, 0xF4, 1, 0, // shown, reserved
                              0,    10,   0, 20, 0,    110,  0,    120,        // frame stack
                              1,    1,    0, 0};
    std::memcpy(b.data(), header, sizeof header);
    uint8_t* e = b.data() + kLocationsHeaderSize;
    // These 18 bytes are the fixed front of an entry: number, kind, four single bytes, state and
    // the content rectangle. The card rows start at offset 18.
    const uint8_t tools[] = {0, 1, 0, 0, 1, 0, 1, 0, 0, 2, 0, 40, 0x05, 0xDC, 0x01, 0xB8, 0x06, 0x18};
    std::memcpy(e, tools, sizeof tools);
    e += kPaletteEntrySize;
    // Each row takes 10 bytes: a four-byte card number, the two bytes for open and shown, then two
    // values of two bytes each.
    const uint8_t group[] = {0,    6,    0,    1,    0, 0, 1,    1,    0, 0,  0, 100, 0, 200,
                             0x01, 0x90, 0x01, 0x92, 0, 0, 0,    1,    1, 1,  0, 17,  0, 0, // row 1
                             1,    2,    3,    4,    0, 1, 0xFF, 0xFF, 0, 150};             // row 2
    std::memcpy(e, group, sizeof group);
    // The scroll offset follows the 40 rows: 18 + 40 x 10 = 418, high byte first.
    e[418] = 0;
    e[419] = 48;
    return b;
}

TEST(PaletteLocationsRecord, WritesTheDocumentedBytes)
{
    EXPECT_EQ(encode_palette_locations(sample_record()), sample_bytes());
}

TEST(PaletteLocationsRecord, ReadsBackWhatItWrote)
{
    const std::vector<uint8_t> bytes = sample_bytes();
    PaletteLocations record;
    ASSERT_TRUE(decode_palette_locations(bytes.data(), bytes.size(), &record));
    ASSERT_EQ(record.entries.size(), 2u);
    EXPECT_EQ(record.header.color_set.top, -3);
    EXPECT_EQ(record.entries[1].rows[1].palette_number, 0x01020304);
    EXPECT_EQ(record.entries[1].rows[1].menu_id, -1);
    EXPECT_EQ(record.entries[1].scroll_offset, 48);
    // Encoding the result again covers the fields that are not checked one by one: a value lost or
    // changed in reading would alter the bytes.
    EXPECT_EQ(encode_palette_locations(record), bytes);
}

struct RejectCase {
    const char* name;
    size_t offset; // a byte to change, or past the end for none
    uint8_t value;
    long size_change;
};

// Offsets 1 and 3 are the low bytes of version and count. A count of 3 or 1 does not fit two
// stored entries, so the length has to match the count exactly in both directions. 9999 lies past
// the end, so those cases change only the length.
const RejectCase kRejectCases[] = {
    {"Version5", 1, 5, 0},
    {"Version7", 1, 7, 0},
    {"CountOneMore", 3, 3, 0},
    {"CountOneLess", 3, 1, 0},
    {"OneByteShort", 9999, 0, -1},
    {"OneByteLong", 9999, 0, 1},
    {"HeaderOnlyWithCount", 9999, 0, -long(2 * kPaletteEntrySize)},
};

class PaletteLocationsReject : public testing::TestWithParam<RejectCase> {};

TEST_P(PaletteLocationsReject, LeavesTheRecordAlone)
{
    const RejectCase& c = GetParam();
    std::vector<uint8_t> bytes = sample_bytes();
    if (c.offset < bytes.size())
        bytes[c.offset] = c.value;
    // The change can be negative, so the sum is made in signed long and converted afterwards.
    bytes.resize(size_t(long(bytes.size()) + c.size_change));
    PaletteLocations record;
    // A marker no stored record here uses: finding 77 afterwards shows that a refused record
    // leaves the caller's fields as they were.
    record.header.count = 77;
    EXPECT_FALSE(decode_palette_locations(bytes.data(), bytes.size(), &record));
    EXPECT_EQ(record.header.count, 77);

    // The same bytes go through the handle check too, so the two ways of judging a record cannot
    // drift apart.
    OktHandle handle = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*handle, bytes.data(), bytes.size());
    // An EXPECT, not an ASSERT, so that the handle is still disposed of when the check fails.
    EXPECT_FALSE(palette_state_ok(handle));
    OktDisposeHandle(handle);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteLocationsReject, testing::ValuesIn(kRejectCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PaletteLocationsRecord, NullHandleAndEmptyRecordAreAccepted)
{
    // A null handle stands for having no record, which is not an error.
    EXPECT_TRUE(palette_state_ok(nullptr));
    // With no entries the record is the header alone with a count of 0. That separates it from the
    // HeaderOnlyWithCount case, where the count still says 2.
    const std::vector<uint8_t> empty = encode_palette_locations({});
    ASSERT_EQ(empty.size(), kLocationsHeaderSize);
    OktHandle handle = OktNewHandle(int32_t(empty.size()));
    std::memcpy(*handle, empty.data(), empty.size());
    EXPECT_TRUE(palette_state_ok(handle));
    OktDisposeHandle(handle);
}

TEST(PaletteLocationsCardRows, RowsEndAtTheFirstZeroRowOrAfterForty)
{
    PaletteLocationEntry entry;
    EXPECT_EQ(palette_card_row_count(entry), 0);
    for (int i = 0; i < kPaletteCardRowSlots; ++i)
        entry.rows[i].palette_number = i + 1;
    // In memory all 40 slots may hold cards, so counting must stop at the end of the array and not
    // wait for a zero row.
    EXPECT_EQ(palette_card_row_count(entry), 40);
    entry.rows[5].palette_number = 0;
    // The rows after index 5 still hold cards, but the zero row hides them from the count.
    EXPECT_EQ(palette_card_row_count(entry), 5);
}

TEST(PaletteLocationsCardRows, SavingKeepsAtMost39CardsAndTheEndingRow)
{
    PaletteLocationEntry entry;
    entry.kind = kFloatingPaletteEntry;
    entry.scroll_offset = 0x1234;
    for (int i = 0; i < kPaletteCardRowSlots; ++i)
        entry.rows[i] = {i + 1, 1, 1, int16_t(100 + i), 0};
    uint8_t bytes[kPaletteEntrySize];
    // Fills the buffer with a value other than 0, so the zero checks pass only if the encoder
    // writes the ending row itself.
    std::memset(bytes, 0xAA, sizeof bytes);
    encode_palette_entry(entry, bytes);
    // Row 40 (offset 18 + 39 x 10) is the ending row: all zeros.
    for (size_t i = 18 + 39 * kPaletteCardRowSize; i < 418; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    // The last card kept is row index 38, at 18 + 380 = 398. Its number is four bytes, so 39 is in
    // the byte at 401.
    EXPECT_EQ(bytes[18 + 38 * kPaletteCardRowSize + 3], 39);
    EXPECT_EQ(bytes[418], 0x12);
    EXPECT_EQ(bytes[419], 0x34);
    const PaletteLocationEntry back = decode_palette_entry(bytes);
    // All 40 slots went in and 39 come back: the last slot is given up so that a stored entry has
    // a zero row at its end.
    EXPECT_EQ(palette_card_row_count(back), kPaletteSavedCardLimit);
}

TEST(PaletteLocationsCardRows, RowsAfterTheEndingRowAreNotWritten)
{
    PaletteLocationEntry entry;
    entry.rows[0] = {3, 1, 1, 18, 0};
    // Row 1 is left at zero, so it ends the list and this card must not reach the stored bytes.
    entry.rows[2] = {4, 1, 1, 19, 0};
    uint8_t bytes[kPaletteEntrySize];
    encode_palette_entry(entry, bytes);
    // Covers the 390 bytes from the second row to the scroll offset. ASSERT stops at the first
    // wrong byte, so one mistake does not bring hundreds of messages.
    for (size_t i = 18 + kPaletteCardRowSize; i < 418; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(StandardPaletteLayout, CascadesTheFirstThreeAndHoldsTheNineGroups)
{
    const PaletteLocations layout = standard_palette_layout();
    ASSERT_EQ(layout.entries.size(), 12u);
    EXPECT_EQ(layout.header.version, kPaletteLocationsVersion);
    EXPECT_EQ(layout.header.count, 12);
    // Each step goes 18 down and 6 to the left, and the size stays 100 x 100.
    const OktRect cascade[] = {{100, 100, 200, 200}, {118, 94, 218, 194}, {136, 88, 236, 188}};
    for (int i = 0; i < 3; ++i) {
        const PaletteLocationEntry& e = layout.entries[size_t(i)];
        EXPECT_EQ(e.palette_number, i + 1);
        EXPECT_EQ(e.kind, kCompiledPaletteEntry);
        EXPECT_EQ(e.closed, 0);
        EXPECT_EQ(e.shown, 1);
        EXPECT_EQ(e.state, 1);
        EXPECT_EQ(e.content, cascade[i]) << "palette " << i + 1;
    }
    // Group numbers, their first card, how many cards and whether shown.
    struct Group {
        int16_t number;
        int32_t first_card;
        int cards;
        uint8_t shown;
    };
    const Group groups[] = {{6, 1, 6, 1},   {7, 30, 2, 1},  {8, 4, 5, 0},   {9, 34, 2, 0}, {10, 36, 1, 0},
                            {11, 32, 1, 0}, {12, 37, 1, 0}, {13, 38, 1, 0}, {14, 7, 1, 0}};
    int rows = 0;
    for (size_t g = 0; g < 9; ++g) {
        // The three compiled palettes come first, so group g is entry 3 + g.
        const PaletteLocationEntry& e = layout.entries[3 + g];
        EXPECT_EQ(e.palette_number, groups[g].number);
        EXPECT_EQ(e.kind, kFloatingPaletteEntry);
        EXPECT_EQ(e.rows[0].palette_number, groups[g].first_card);
        EXPECT_EQ(palette_card_row_count(e), groups[g].cards);
        EXPECT_EQ(e.shown, groups[g].shown) << "group " << g + 1;
        // The groups carry an all-zero rectangle, unlike the three palettes above.
        EXPECT_EQ(e.content, OktRect{});
        // The added 1 is the zero row that ends each group: 20 cards and 9 ending rows make 29.
        rows += palette_card_row_count(e) + 1;
    }
    EXPECT_EQ(rows, 29);
    // Spot checks of the table's rows: card 31 (Channels), open beside the
    // Layers card, card 33 (Nozzles) with the art materials, and card 38
    // (Tracker).
    EXPECT_EQ(layout.entries[4].rows[1].palette_number, 31);
    EXPECT_EQ(layout.entries[4].rows[1].menu_id, 176);
    EXPECT_EQ(layout.entries[4].rows[1].open, 1);
    EXPECT_EQ(layout.entries[4].rows[1].shown, 1);
    EXPECT_EQ(layout.entries[5].rows[4].palette_number, 33);
    EXPECT_EQ(layout.entries[5].rows[4].menu_id, -1);
    EXPECT_EQ(layout.entries[5].rows[4].open, 0);
    EXPECT_EQ(layout.entries[5].rows[4].shown, 0);
    EXPECT_EQ(layout.entries[10].rows[0].open, 1);
    EXPECT_EQ(layout.entries[10].rows[0].shown, 0);
    // The art-material cards and the portfolios head with their own palette
    // menus, never another palette's or a menu-bar submenu.
    const struct {
        // Both are indexes from 0, with entry counted over the whole layout: {5, 0, 4, 38} is the
        // first card of palette 8, card 4 with menu 38.
        size_t entry, row;
        int32_t card;
        int16_t menu;
    } kTitleMenus[] = {
        {3, 1, 2, 227}, {3, 3, 8, -1},   {5, 0, 4, 38},   {5, 1, 3, 37},   {5, 2, 5, 39},
        {5, 3, 6, 40},  {6, 0, 34, 542}, {6, 1, 35, 228}, {10, 0, 38, 54},
    };
    for (const auto& c : kTitleMenus) {
        EXPECT_EQ(layout.entries[c.entry].rows[c.row].palette_number, c.card);
        EXPECT_EQ(layout.entries[c.entry].rows[c.row].menu_id, c.menu) << "card " << c.card;
    }
}

TEST(StandardPaletteLayout, KeptRecordAnswersTheLoadersQueries)
{
    // The queries below answer from the record this call keeps, so it has to come first.
    init_standard_palette_layout();
    uint8_t entry[kPaletteEntrySize];
    // Makes sure the bytes checked below were written by the query and were not there before.
    std::memset(entry, 0xEE, sizeof entry);
    ASSERT_TRUE(saved_palette_entry(2, entry));
    // Stored bytes again: offset 1 is the low byte of the palette number and offset 6 is the shown
    // mark.
    EXPECT_EQ(entry[1], 2);
    EXPECT_EQ(entry[6], 1);
    uint8_t header[kLocationsHeaderSize];
    ASSERT_TRUE(saved_locations_header(header));
    EXPECT_EQ(header[1], 6);
    EXPECT_EQ(header[3], 12);
    // The compiled palettes keep the loader's places under the standard layout.
    OktRect rect{};
    // Refused although the kept entry for palette 1 does hold a rectangle, so callers must handle
    // false even while a record is kept.
    EXPECT_FALSE(saved_palette_position(1, &rect));
    // After this the queries report false and do not answer from the old record.
    free_saved_palette_locations();
    EXPECT_FALSE(saved_palette_entry(2, entry));
    EXPECT_FALSE(saved_locations_header(header));
}

} // namespace
