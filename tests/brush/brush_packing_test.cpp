// Packing the current brush into one block and back: the block's layout
// byte by byte, a real table's masks surviving the round trip, the live
// block packed again in place, and damaged blocks refused.
#include "brush/brush_packing.h"

#include <cstring>
#include <new>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "tests/brush/dab_builder_fixture.h"
#include "toolkit/le_io.h"

namespace brush_packing_test {

using dab_builder_fixture::DabBuild;

// Returns a copy, so a test can dispose of the handle at once and still examine the bytes, as
// EmptyTableIs644Bytes does.
std::vector<uint8_t> bytes_of(OktHandle h)
{
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + OktGetHandleSize(h));
}

// The block is exactly as long as `bytes`, so a truncated vector gives a handle whose size ends at
// the cut. The caller disposes of it.
OktHandle handle_of(const std::vector<uint8_t>& bytes)
{
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A mask whose coverage bytes count up from `seed`.
OktHandle make_mask(int16_t height, int16_t width, int16_t row, int16_t column, uint8_t seed)
{
    // Four 16-bit fields take 8 bytes and each pixel takes one more, with no row padding: a 2 x 3
    // mask needs 8 + 6 = 14.
    OktHandle h = OktNewHandle(8 + height * width);
    DabMask* mask = new (*h) DabMask{height, width, row, column};
    for (int32_t i = 0; i < height * width; ++i)
        mask->coverage()[i] = uint8_t(seed + i);
    return h;
}

// Slots are filled in list order and the list is not checked against `phases`, so callers pass
// phases * phases entries, with nullptr for a phase that has no mask. A set with `phases` 0 gets
// an empty list.
DabSet* make_set(OktFixed size, int16_t profile, int16_t phases, const std::vector<OktHandle>& masks)
{
    DabSet* set = new (OktNewPtr(sizeof(DabSet))) DabSet;
    set->size = size;
    // Four different values, one negative and one using the high bytes, so that a swapped,
    // narrowed or sign-damaged entry shows up in the packed bytes.
    set->rotation[0] = 0x10000;
    set->rotation[1] = -2;
    set->rotation[2] = 3;
    set->rotation[3] = 0x7FFF0000;
    set->profile = profile;
    set->phases = phases;
    for (size_t k = 0; k < masks.size(); ++k)
        set->masks[k] = masks[k];
    return set;
}

// Makes `sets` the current table. The steps are taken as given, so the caller must keep size_steps
// * angle_steps equal to the number of sets; the small table has 2 * 1 = 2. A count that breaks
// this rule is refused on unpacking.
void install_table(const std::vector<DabSet*>& sets, int16_t size_steps, int16_t angle_steps)
{
    // Has to come before the assignments below, which overwrite the only pointer to the old array.
    free_dab_table();
    auto** array = reinterpret_cast<DabSet**>(OktNewPtr(int32_t(sets.size() * sizeof(DabSet*))));
    std::copy(sets.begin(), sets.end(), array);
    current_dab_table.sets = array;
    current_dab_table.set_count = int16_t(sets.size());
    current_dab_table.size_steps = size_steps;
    current_dab_table.angle_steps = angle_steps;
}

// Each test starts with an empty dab table and a named round variant. The helpers then install a
// table, pack it and, where asked, put the unpacked block in its place. Table and variant are
// globals, so the order of the helper calls matters.
class Packing : public DabBuild {
  protected:
    void SetUp() override
    {
        DabBuild::SetUp();
        free_dab_table();
        current_variant.Copy(round_variant(5.0f));
        current_variant.dab_flags = kDabFlagSinglePixel;
        // The name is stored as a length byte followed by its letters; copying 5 bytes leaves out
        // the literal's terminating zero.
        current_variant.variant_name[0] = 5;
        std::memcpy(current_variant.variant_name + 1, "Round", 5);
    }

    // Sets of one and two phases, one slot without a mask:
    //   set 0: 2 x 3 mask                       item at 652, masters at 932, block at 936
    //   set 1: 1 x 1, none, 2 x 2, 1 x 2 masks  item at 950, masters at 1230, blocks at 1246
    static void install_small_table()
    {
        // The seeds 10, 50, 60 and 70 keep the coverage values of the four masks apart, so a byte
        // read from the wrong mask is recognised by its value.
        install_table({make_set(0x50000, 2, 1, {make_mask(2, 3, 1, 1, 10)}),
                       make_set(0x60000, 3, 2,
                                {make_mask(1, 1, 0, 0, 50), nullptr, make_mask(2, 2, 1, 0, 60),
                                 make_mask(1, 2, 0, 1, 70)})},
                      2, 1);
    }
    // 644 bytes of record and counts, 8 of item offsets, 280 + 4 + 14 = 298 for set 0 and 280 + 16
    // + 9 + 12 + 10 = 327 for set 1.
    static constexpr int32_t kSmallTableBytes = 1277;

    // The packed bytes of the small table.
    static std::vector<uint8_t> packed_small_table()
    {
        // The table stays installed after packing; DamagedBlocksAreOutdated relies on that to see
        // that a refused block leaves it alone.
        install_small_table();
        OktHandle h = pack_new();
        // An empty vector makes the caller's size assertion stop the test before it indexes into
        // the bytes.
        if (h == nullptr)
            return {};
        std::vector<uint8_t> b = bytes_of(h);
        OktDisposeHandle(h);
        return b;
    }

    // Packs the current table, frees it and unpacks the block in its place;
    // the live block, or null when either step failed.
    static OktHandle pack_and_unpack()
    {
        OktHandle h = pack_new();
        if (h == nullptr)
            return nullptr;
        // With the original table gone, the sets and masks a test reads afterwards can only come
        // from the block.
        free_dab_table();
        // After success the table points into the block, so the caller must not dispose of the
        // handle while the table is in use. A refused block is not adopted and is disposed of
        // here.
        if (unpack_brush_record(h))
            return h;
        OktDisposeHandle(h);
        return nullptr;
    }

    // `live` starts as true so that the check fails if PenPack leaves it untouched. A new block
    // belongs to the caller until it is unpacked; null is passed on.
    static OktHandle pack_new()
    {
        bool live = true;
        OktHandle h = PenPack(live);
        EXPECT_FALSE(live);
        return h;
    }
};

TEST_F(Packing, EmptyTableIs644Bytes)
{
    OktHandle h = pack_new();
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> b = bytes_of(h);
    OktDisposeHandle(h);
    // 632 bytes of record, a 4-byte table offset and four 16-bit words: 632 + 4 + 8 = 644.
    ASSERT_EQ(b.size(), 644u);
    EXPECT_EQ(load_le16(&b[0]), 7);
    // Packing adds the bits 0x42 to the variant's own flags.
    EXPECT_EQ(load_le32(&b[72]), uint32_t(kDabFlagSinglePixel) | 0x42);
    EXPECT_EQ(b[4], 5);
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 10), "Round");
    // The offset names the first byte after the counts, even when no item offsets follow there.
    EXPECT_EQ(load_le32(&b[632]), 644u);
    for (int at : {636, 638, 640, 642})
        EXPECT_EQ(load_le16(&b[at]), 0) << at;
    // The record's other fields are the variant's stored form.
    std::vector<uint8_t> record(kVariantRecordBytes);
    write_variant_record(current_variant,
                         std::span<uint8_t, kVariantRecordBytes>(record.data(), record.size()));
    // Comparison starts at 76, just past the flags at 72, because the packed version and flags
    // have their own checks above.
    EXPECT_TRUE(std::equal(record.begin() + 76, record.end(), b.begin() + 76));
}

// An item is 24 bytes of header and 64 slots of 4 bytes, so 280 whatever the phases. Without
// phases the slots are all zero and neither master pointers nor masks follow: 644 + 4 + 280 = 928.
TEST_F(Packing, SetWithoutPhasesIs280Bytes)
{
    install_table({make_set(0x50000, 1, 0, {})}, 1, 1);
    OktHandle h = pack_new();
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> b = bytes_of(h);
    OktDisposeHandle(h);
    ASSERT_EQ(b.size(), 644u + 4 + 280);
    EXPECT_EQ(load_le32(&b[644]), 648u);
    EXPECT_EQ(load_le16(&b[648 + 22]), 0);
    EXPECT_EQ(std::count(b.begin() + 648 + 24, b.end(), 0), 256);
}

TEST_F(Packing, LayoutByteByByte)
{
    const std::vector<uint8_t> b = packed_small_table();
    ASSERT_EQ(b.size(), size_t(kSmallTableBytes));
    EXPECT_EQ(load_le16(&b[636]), 2);
    EXPECT_EQ(load_le16(&b[638]), 2);
    EXPECT_EQ(load_le16(&b[640]), 1);
    // Item offsets count from the start of the block, not from the end of the record.
    EXPECT_EQ(load_le32(&b[644]), 652u);
    EXPECT_EQ(load_le32(&b[648]), 950u);
    // Set 0: header, one slot and master pointer, the block.
    EXPECT_EQ(load_le32(&b[652]), 0x50000u);
    EXPECT_EQ(load_le32(&b[652 + 4]), 0x10000u);
    EXPECT_EQ(load_le32(&b[652 + 8]), uint32_t(-2));
    EXPECT_EQ(load_le32(&b[652 + 16]), 0x7FFF0000u);
    EXPECT_EQ(load_le16(&b[652 + 20]), 2);
    EXPECT_EQ(load_le16(&b[652 + 22]), 1);
    // A slot leads to its mask in two steps, as a handle does: the slot holds the offset of a
    // master pointer (932), and that holds the offset of the mask (936).
    EXPECT_EQ(load_le32(&b[652 + 24]), 932u);
    // The 63 unused slots, 63 * 4 = 252 bytes, are zero.
    EXPECT_EQ(std::count(b.begin() + 652 + 28, b.begin() + 932, 0), 252);
    EXPECT_EQ(load_le32(&b[932]), 936u);
    const std::vector<uint8_t> block0 = {2, 0, 3, 0, 1, 0, 1, 0, 10, 11, 12, 13, 14, 15};
    EXPECT_TRUE(std::equal(block0.begin(), block0.end(), b.begin() + 936));
    // Set 1: four slots, the second master pointer 0 for the missing mask.
    EXPECT_EQ(load_le16(&b[950 + 22]), 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(load_le32(&b[950 + 24 + 4 * k]), 1230u + 4 * k) << k;
    EXPECT_EQ(load_le32(&b[1230]), 1246u);
    EXPECT_EQ(load_le32(&b[1234]), 0u);
    // Masks follow each other without alignment padding, so odd offsets occur: the 1 x 1 mask
    // takes 9 bytes and 1246 + 9 = 1255. The missing mask takes no space.
    EXPECT_EQ(load_le32(&b[1238]), 1255u);
    EXPECT_EQ(load_le32(&b[1242]), 1267u);
    const std::vector<uint8_t> blocks1 = {1, 0, 1, 0, 0, 0, 0, 0, 50,             // 1 x 1
                                          2, 0, 2, 0, 1, 0, 0, 0, 60, 61, 62, 63, // 2 x 2
                                          1, 0, 2, 0, 0, 0, 1, 0, 70, 71};        // 1 x 2
    EXPECT_TRUE(std::equal(blocks1.begin(), blocks1.end(), b.begin() + 1246));
}

TEST_F(Packing, UnpackPointsIntoTheBlock)
{
    install_small_table();
    OktHandle h = pack_and_unpack();
    ASSERT_NE(h, nullptr);
    const DabTable& t = current_dab_table;
    EXPECT_EQ(t.packed_dab_handle, h);
    ASSERT_EQ(t.set_count, 2);
    EXPECT_EQ(t.size_steps, 2);
    EXPECT_EQ(t.angle_steps, 1);
    const char* block = *h;
    const DabSet* s1 = t.set(1, 0);
    EXPECT_EQ(s1->size, 0x60000);
    EXPECT_EQ(s1->profile, 3);
    EXPECT_EQ(s1->rotation[1], -2);
    EXPECT_EQ(s1->mask(1), nullptr);
    ASSERT_NE(s1->mask(2), nullptr);
    // The mask is used where it lies in the block instead of being copied out, which is why the
    // handle has to outlive the table.
    EXPECT_EQ(reinterpret_cast<const char*>(s1->mask(2)), block + 1255);
    EXPECT_EQ(s1->mask(2)->row(1)[1], 63);
    EXPECT_EQ(t.set(0, 0)->mask(0)->row(1)[2], 15);
    // Bounds of the masks about their centres: rows -1..1, columns -1..2.
    EXPECT_EQ(t.largest_height, 2);
    EXPECT_EQ(t.largest_width, 3);
    // A mask reaches from -row to height - row and from -column to width - column. The 2 x 3 mask
    // centred at 1, 1 gives -1..1 and -1..2, and the other three lie within that.
    EXPECT_EQ(t.union_rect, (OktRect{-1, -1, 1, 2}));
    EXPECT_EQ(current_variant.version_number, 7);
    EXPECT_EQ(current_variant.dab_flags, uint32_t(kDabFlagSinglePixel) | 0x42);
    // Unpacking also makes the variant the last built one, so the unpacked masks count as up to
    // date.
    EXPECT_FALSE(current_variant.Differs(last_built_variant));
}

TEST_F(Packing, BuiltMasksSurviveTheRoundTrip)
{
    BrushVariant v = round_variant(7.0f);
    // Lets the radius vary, so that the build makes more than one set, as asserted below.
    v.min_radius_fraction = 0.3f;
    ASSERT_EQ(build(v), kDabBuildDone);
    const DabTable& built = current_dab_table;
    ASSERT_GT(built.set_count, 1);
    // Copied out now, because pack_and_unpack frees the built table; `built` and `t` name the same
    // global. An empty vector stands for a missing mask.
    std::vector<std::vector<uint8_t>> masks;
    for (int32_t i = 0; i < built.set_count; ++i)
        for (int32_t k = 0; k < built.sets[i]->phases * built.sets[i]->phases; ++k)
            masks.push_back(built.sets[i]->mask(k) ? mask_bytes(*built.sets[i]->mask(k))
                                                   : std::vector<uint8_t>{});
    const int16_t count = built.set_count, largest_height = built.largest_height;
    const OktRect bounds = built.union_rect;

    ASSERT_NE(pack_and_unpack(), nullptr);
    const DabTable& t = current_dab_table;
    ASSERT_EQ(t.set_count, count);
    EXPECT_EQ(t.largest_height, largest_height);
    EXPECT_EQ(t.union_rect, bounds);
    size_t n = 0;
    for (int32_t i = 0; i < t.set_count; ++i)
        for (int32_t k = 0; k < t.sets[i]->phases * t.sets[i]->phases; ++k, ++n)
            EXPECT_EQ(t.sets[i]->mask(k) ? mask_bytes(*t.sets[i]->mask(k)) : std::vector<uint8_t>{}, masks[n])
                << "set " << i << " phase " << k;
    // Catches a set that came back with fewer phases, which the loop alone would pass over.
    EXPECT_EQ(n, masks.size());
    EXPECT_FALSE(brush_needs_rebuild());
}

TEST_F(Packing, LiveBlockPacksAgainInPlace)
{
    install_small_table();
    OktHandle h = pack_new();
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> stored = bytes_of(h);
    ASSERT_TRUE(unpack_brush_record(h));
    // A change in the record alone: packing again must write it while leaving the table's bytes as
    // they are.
    current_variant.opacity = 0.25f;
    bool live = false;
    OktHandle again = PenPack(live);
    EXPECT_TRUE(live);
    // The live handle itself comes back, so there is still one block and the table goes on
    // pointing into it.
    EXPECT_EQ(again, h);
    const std::vector<uint8_t> repacked = bytes_of(again);
    ASSERT_EQ(repacked.size(), stored.size());
    EXPECT_TRUE(std::equal(stored.begin() + 632, stored.end(), repacked.begin() + 632));
    BrushVariant read;
    ASSERT_TRUE(read_variant_record(repacked, read));
    EXPECT_EQ(read.opacity, 0.25f);
    EXPECT_EQ(read.version_number, 7);
    // Unpacking the live block again keeps it: its masks are still readable.
    ASSERT_TRUE(unpack_brush_record(again));
    EXPECT_EQ(current_dab_table.packed_dab_handle, h);
    EXPECT_EQ(current_dab_table.set(1, 0)->mask(3)->row(0)[1], 71);
}

TEST_F(Packing, NoMemoryPacksNothing)
{
    install_small_table();
    const int64_t budget = OktMemoryBudget();
    // 64 bytes above what is in use is far too little for the 1277-byte block.
    OktSetMemoryBudget(OktLiveBytes() + 64);
    bool live = true;
    OktHandle h = PenPack(live);
    // Restored before the checks, so that the limit doesn't outlast the one call under test.
    OktSetMemoryBudget(budget);
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(live);
}

struct DamageCase {
    const char* name;
    int32_t at;    // byte offset; -1 truncates to `value` bytes
    int32_t bytes; // 2 or 4
    // For a 2-byte field only the low 16 bits are written, so 0xFFFF stands for -1.
    uint32_t value;
};
// Offsets follow the small table's layout and must change with it. Several values just miss the
// end at 1277: an item at 1200 needs 280 bytes, a slot's pointer at 1275 needs 4, a mask header at
// 1272 needs 8, and three rows of two at 1267 end at 1281. Side 16 would need 256 of the 64 slots.
const DamageCase kDamage[] = {
    {"table_offset_field", 632, 4, 648},
    {"negative_count", 636, 2, 0xFFFF},
    {"count_not_steps_product", 636, 2, 3},
    {"item_past_the_end", 648, 4, 1200},
    {"side_of_three", 950 + 22, 2, 3},
    {"side_of_sixteen", 950 + 22, 2, 16},
    {"side_of_zero", 950 + 22, 2, 0},
    {"slot_past_the_end", 950 + 24 + 12, 4, 1275},
    {"master_pointer_past_the_end", 1242, 4, 1272},
    {"mask_rows_past_the_end", 1267, 2, 3},
    {"mask_without_rows", 1246, 2, 0},
    {"negative_mask_width", 1248, 2, 0xFFFE},
    {"centre_below_the_mask", 1255 + 4, 2, 3},
    {"centre_left_of_the_mask", 1267 + 6, 2, 0xFFFF},
    {"truncated_before_the_table", -1, 0, 643},
    {"truncated_item_header", -1, 0, 931},
    {"truncated_last_mask", -1, 0, 1276},
};

TEST_F(Packing, DamagedBlocksAreOutdated)
{
    const std::vector<uint8_t> good = packed_small_table();
    ASSERT_EQ(good.size(), size_t(kSmallTableBytes));
    // The undamaged bytes must pass first; otherwise the refusals below would prove nothing about
    // the damage.
    OktHandle copy = handle_of(good);
    EXPECT_TRUE(packed_brush_is_sound(copy));
    OktDisposeHandle(copy);
    const DabSet* const* sets_before = current_dab_table.sets;
    for (const DamageCase& c : kDamage) {
        std::vector<uint8_t> bad = good;
        if (c.at < 0)
            bad.resize(size_t(c.value));
        else if (c.bytes == 2)
            store_le16(&bad[size_t(c.at)], uint16_t(c.value));
        else
            store_le32(&bad[size_t(c.at)], c.value);
        OktHandle damaged = handle_of(bad);
        EXPECT_FALSE(packed_brush_is_sound(damaged)) << c.name;
        EXPECT_FALSE(unpack_brush_record(damaged)) << c.name;
        // The same array as before means that the refusal came before the current table was
        // touched.
        EXPECT_EQ(current_dab_table.sets, sets_before) << c.name;
        EXPECT_EQ(current_dab_table.packed_dab_handle, nullptr) << c.name;
        OktDisposeHandle(damaged);
    }
}

} // namespace brush_packing_test
