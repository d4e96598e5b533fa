// The blend tables: the program's own tables as compiled into its resource
// file, the table mixes on small tables worked by hand, and damaged tables.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/blend_tables.h"
#include "raster/pixel_colour.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// 'DTAB' 1 as stored: big-endian 16-bit values.
Bytes forward_resource(const std::vector<int16_t>& values)
{
    Bytes bytes;
    for (int16_t v : values) {
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
        bytes.push_back(uint8_t(v));
    }
    return bytes;
}

// Small tables whose mixes can be worked by hand: F[c] = 4c except F[1] = -3
// (a negative value, to show the floors), and back[v] = v modulo 256 over the
// whole capacity, so a result names its index.
Bytes handmade_forward()
{
    std::vector<int16_t> values(kBlendForwardEntries);
    for (int c = 0; c < kBlendForwardEntries; ++c)
        values[size_t(c)] = int16_t(4 * c);
    values[1] = -3;
    return forward_resource(values);
}

Bytes handmade_back(size_t size = kBlendBackCapacity)
{
    Bytes back(size);
    for (size_t v = 0; v < size; ++v)
        back[v] = uint8_t(v);
    return back;
}

class BlendTableLoad : public TempFolderTest {
  protected:
    void TearDown() override
    {
        while (OktCurResFile() != 0)
            OktCloseResFile(OktCurResFile());
    }

    // Opens a resource file holding the 'DTAB' resources given (a missing one
    // is left out) on top of the chain.
    void open_tables(const std::optional<Bytes>& forward, const std::optional<Bytes>& back)
    {
        OktResFileModel model;
        for (const auto& [id, data] : {std::pair{int16_t(1), forward}, std::pair{int16_t(2), back}}) {
            if (!data)
                continue;
            OktResItem item;
            item.type = OktFourCC("DTAB");
            item.id = id;
            item.data = *data;
            model.items.push_back(item);
        }
        Bytes file;
        ASSERT_EQ(OktSerializeResFile(model, file), OktResFileStatus::Ok);
        const std::string name = "tables" + std::to_string(++files_) + ".rsrc";
        ASSERT_TRUE(write_file_bytes(Path(name), file));
        ASSERT_GT(OktOpenResFile(Path(name).c_str(), kOktResReadOnly), 0) << OktResError();
    }

    void load_handmade_tables()
    {
        open_tables(handmade_forward(), handmade_back());
        ASSERT_TRUE(load_blend_tables());
    }

  private:
    int files_ = 0;
};

TEST_F(BlendTableLoad, TheProgramsTablesAreAPowerLawAndItsInverse)
{
    ASSERT_GT(OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly), 0) << OktResError();
    ASSERT_TRUE(load_blend_tables());
    const int16_t* forward = g_blend_tables.forward;
    const uint8_t* back = g_blend_tables.back;
    ASSERT_EQ(g_blend_tables.back_size, kBlendBackCapacity);
    // One block: the back table first, the forward copy at byte 10240.
    EXPECT_EQ(static_cast<const void*>(forward), static_cast<const void*>(back + kBlendBackCapacity));

    // max(c, round(1137 (c / 255)^2.2)): the power law, one level per byte at the dark end.
    for (int c = 0; c < kBlendForwardEntries; ++c) {
        const long want = std::max(long(c), std::lround(1137.0 * std::pow(c / 255.0, 2.2)));
        ASSERT_EQ(forward[c], want) << c;
    }
    // Every byte comes back from its own level, and the table rises to 255
    // and stays there.
    for (int c = 0; c < kBlendForwardEntries; ++c)
        ASSERT_EQ(back[forward[c]], c) << c;
    for (int v = 1; v < kBlendBackCapacity; ++v)
        ASSERT_GE(back[v], back[v - 1]) << v;
    EXPECT_EQ(back[forward[255]], 255);
    EXPECT_EQ(back[kBlendBackCapacity - 1], 255);
    // The largest index any mix forms: the times-eight mix of white into white.
    EXPECT_LT(forward[255] + ((forward[255] * 0xFFFF) >> 13), kBlendBackCapacity);
    EXPECT_EQ(hex(mix_colors_linear_x8(0xFFFFFF, 0xFFFFFF, 0xFFFF)), hex(0x00FFFFFF));
    // Adding black's light changes nothing.
    EXPECT_EQ(hex(mix_colors_linear(0xFF123456, 0x00000000, 0xFFFF)), hex(0x00123456));
}

// The table mixes on the handmade tables (F[c] = 4c, F[1] = -3, back[v] = v & 0xFF).
struct TableMixCase {
    const char* name;
    uint32_t (*mix)(uint32_t, uint32_t, uint32_t);
    uint32_t a, b, w, want;
};
const TableMixCase kTableMixCases[] = {
    // 40 + floor(80 x 0x8000 / 65536) = 80 per channel.
    {"linear_half", mix_colors_linear, 0xFF0A0A0A, 0x00141414, 0x8000, 0x00505050},
    // 400 + floor(-3 x 0x8000 / 65536) = 400 - 2 = 398 (142): floored, not truncated.
    {"linear_floors_negative_values", mix_colors_linear, 0x00000064, 0x00000001, 0x8000, 0x0000008E},
    // 40 + floor(80 x 0x8000 / 8192) = 360 (104).
    {"linear_x8_half", mix_colors_linear_x8, 0x000A0A0A, 0x00141414, 0x8000, 0x00686868},
    // 400 + floor(-3 x 0x8001 / 8192) = 400 - 13 = 387 (131).
    {"linear_x8_floors_negative_values", mix_colors_linear_x8, 0x00000064, 0x00000001, 0x8001, 0x00000083},
    // w = 0x8000: W2 = 16384 x 16384 >> 14 = 16384, W1 = 16383 x 16384 >> 14 = 16383.
    // 100 -> 200: mid = 100 + 25 = 125, 500 + floor(800 x 16383 / 65536) = 699 (187).
    {"curve_half_up", mix_colors_linear_curve, 0x00000064, 0x000000C8, 0x8000, 0x000000BB},
    // 201 -> 100: mid = 201 + floor(-101 x 16384 / 65536) = 201 - 26 = 175,
    // 700 + floor(400 x 16383 / 65536) = 799 (31).
    {"curve_half_down_floors", mix_colors_linear_curve, 0x000000C9, 0x00000064, 0x8000, 0x0000001F},
    // The ends give the colours without the tables (through them a would be 4a).
    {"curve_weight_0_is_a", mix_colors_linear_curve, 0xFF102030, 0x00405060, 0, 0x00102030},
    {"curve_weight_ffff_is_b", mix_colors_linear_curve, 0xFF102030, 0x80405060, 0xFFFF, 0x00405060},
    // Only the low 16 bits of the weight count.
    {"curve_weight_is_16_bits", mix_colors_linear_curve, 0xFF102030, 0x00405060, 0x10000, 0x00102030},
};

class TableMix : public BlendTableLoad, public testing::WithParamInterface<TableMixCase> {};

TEST_P(TableMix, GivesTheWorkedValue)
{
    load_handmade_tables();
    const TableMixCase& c = GetParam();
    EXPECT_EQ(hex(c.mix(c.a, c.b, c.w)), hex(c.want));
}

INSTANTIATE_TEST_SUITE_P(Cases, TableMix, testing::ValuesIn(kTableMixCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BlendTableLoad, AShortBackTableIsReadOnlyWhereItHasEntries)
{
    open_tables(handmade_forward(), Bytes{7, 8, 9});
    ASSERT_TRUE(load_blend_tables());
    EXPECT_EQ(g_blend_tables.back_size, 3);
    // Indexes 2039 (white into white) and 8 stop at the last entry; -3 at the first.
    EXPECT_EQ(hex(mix_colors_linear(0xFFFFFF, 0xFFFFFF, 0xFFFF)), hex(0x00090909));
    EXPECT_EQ(hex(mix_colors_linear(0x020001, 0x000000, 0)), hex(0x00090707));
    EXPECT_EQ(hex(mix_colors_linear_curve(0xFFFFFF, 0x000000, 0x8000)), hex(0x00090909));
}

TEST_F(BlendTableLoad, ABackTableBeyondTheCapacityIsTakenUpToIt)
{
    open_tables(handmade_forward(), handmade_back(kBlendBackCapacity + 100));
    ASSERT_TRUE(load_blend_tables());
    EXPECT_EQ(g_blend_tables.back_size, kBlendBackCapacity);
    // Index 10200 + floor(1020 x 0xFFFF / 8192) = 18359 stops at 10239 (255).
    Bytes forward = handmade_forward();
    forward[2 * 255] = uint8_t(10200 >> 8);
    forward[2 * 255 + 1] = uint8_t(10200 & 0xFF);
    open_tables(forward, handmade_back(kBlendBackCapacity + 100));
    ASSERT_TRUE(load_blend_tables());
    EXPECT_EQ(hex(mix_colors_linear_x8(0x0000FF, 0x0000FF, 0xFFFF)), hex(0x000000FF));
}

// One byte short of 256 values.
Bytes short_forward()
{
    Bytes forward = handmade_forward();
    forward.pop_back();
    return forward;
}

struct DamagedCase {
    const char* name;
    std::optional<Bytes> forward, back;
};
const DamagedCase kDamagedCases[] = {
    {"forward_missing", std::nullopt, handmade_back()},
    {"back_missing", handmade_forward(), std::nullopt},
    {"forward_short", short_forward(), handmade_back()},
    {"back_empty", handmade_forward(), Bytes{}},
};

class DamagedTables : public BlendTableLoad, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedTables, AreRefusedAndTheTablesInUseStay)
{
    load_handmade_tables();
    TearDown(); // closes the good file: the damaged one must stand alone
    const BlendTables before = g_blend_tables;
    const uint32_t mixed = mix_colors_linear(0x0A0A0A, 0x141414, 0x8000);

    open_tables(GetParam().forward, GetParam().back);
    EXPECT_FALSE(load_blend_tables());
    EXPECT_EQ(g_blend_tables.forward, before.forward);
    EXPECT_EQ(g_blend_tables.back, before.back);
    EXPECT_EQ(g_blend_tables.back_size, before.back_size);
    EXPECT_EQ(hex(mix_colors_linear(0x0A0A0A, 0x141414, 0x8000)), hex(mixed));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedTables, testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
