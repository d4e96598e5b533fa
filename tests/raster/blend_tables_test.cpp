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
#include "tests/support/hex_text.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
// whole capacity, so a result names its index. They break the loader's rules
// on purpose, so they are put in place directly.
std::vector<int16_t> handmade_forward_values()
{
    std::vector<int16_t> values(kBlendForwardEntries);
    for (int c = 0; c < kBlendForwardEntries; ++c)
        values[size_t(c)] = int16_t(4 * c);
    values[1] = -3;
    return values;
}

Bytes handmade_back(size_t size = kBlendBackCapacity)
{
    Bytes back(size);
    for (size_t v = 0; v < size; ++v)
        back[v] = uint8_t(v);
    return back;
}

// Tables of the test's own in place of g_blend_tables for one scope.
class ScopedTables {
  public:
    ScopedTables(std::vector<int16_t> forward, Bytes back)
        : saved_(g_blend_tables), forward_(std::move(forward)), back_(std::move(back))
    {
        g_blend_tables = {forward_.data(), back_.data(), int32_t(back_.size())};
    }
    ~ScopedTables() { g_blend_tables = saved_; }
    ScopedTables(const ScopedTables&) = delete;
    ScopedTables& operator=(const ScopedTables&) = delete;

  private:
    BlendTables saved_;
    std::vector<int16_t> forward_;
    Bytes back_;
};

// The smallest sound pair: F[c] = 255 - c, back[v] = 255 - v down to 0, one
// entry past the largest sum 255 + ((255 x 0xFFFF) >> 13) = 2294.
constexpr size_t kSoundBackSize = 2295;
std::vector<int16_t> sound_forward_values()
{
    std::vector<int16_t> values(kBlendForwardEntries);
    for (int c = 0; c < kBlendForwardEntries; ++c)
        values[size_t(c)] = int16_t(255 - c);
    return values;
}
Bytes sound_back(size_t size = kSoundBackSize)
{
    Bytes back(size);
    for (size_t v = 0; v < size; ++v)
        back[v] = uint8_t(v < 255 ? 255 - v : 0);
    return back;
}

class BlendTableLoad : public TempFolderTest {
  protected:
    void TearDown() override { close_open_resource_files(); }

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

    void load_sound_tables()
    {
        open_tables(forward_resource(sound_forward_values()), sound_back());
        ASSERT_TRUE(load_blend_tables());
    }

  private:
    int files_ = 0;
};

TEST_F(BlendTableLoad, TheProgramsTablesAreADensityCurveAndItsInverse)
{
    ASSERT_GT(OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly), 0) << OktResError();
    ASSERT_TRUE(load_blend_tables());
    const int16_t* forward = g_blend_tables.forward;
    const uint8_t* back = g_blend_tables.back;
    ASSERT_EQ(g_blend_tables.back_size, kBlendBackCapacity);
    // One block: the back table first, the forward copy at byte 10240.
    EXPECT_EQ(static_cast<const void*>(forward), static_cast<const void*>(back + kBlendBackCapacity));

    // round(1137 D(c) / D(0)), D the density of ((c / 255)^2.2 + 0.001) / 1.001.
    const auto density = [](int c) { return -std::log10((std::pow(c / 255.0, 2.2) + 0.001) / 1.001); };
    for (int c = 0; c < kBlendForwardEntries; ++c)
        ASSERT_EQ(forward[c], std::lround(1137.0 * density(c) / density(0))) << c;
    EXPECT_EQ(forward[0], 1137);
    EXPECT_EQ(forward[255], 0);
    // Every byte comes back from its own density; beyond black stays black.
    for (int c = 0; c < kBlendForwardEntries; ++c)
        ASSERT_EQ(back[forward[c]], c) << c;
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[kBlendBackCapacity - 1], 0);
    // Mid grey's density doubled is the grey whose reflectance is its square.
    EXPECT_EQ(hex(mix_colors_linear(0x808080, 0x808080, 0xFFFF)), hex(0x00404040));
    // White adds no density; black into black at eight times stays black.
    EXPECT_EQ(hex(mix_colors_linear(0xFF123456, 0x00FFFFFF, 0xFFFF)), hex(0x00123456));
    EXPECT_EQ(hex(mix_colors_linear_x8(0, 0, 0xFFFF)), hex(0));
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
    const ScopedTables tables(handmade_forward_values(), handmade_back());
    const TableMixCase& c = GetParam();
    EXPECT_EQ(hex(c.mix(c.a, c.b, c.w)), hex(c.want));
}

INSTANTIATE_TEST_SUITE_P(Cases, TableMix, testing::ValuesIn(kTableMixCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BlendBack, IndexesOutsideTheTableAreClampedToIt)
{
    const ScopedTables tables(handmade_forward_values(), Bytes{7, 8, 9});
    // Indexes 2039 (white into white) and 8 stop at the last entry; -3 at the first.
    EXPECT_EQ(hex(mix_colors_linear(0xFFFFFF, 0xFFFFFF, 0xFFFF)), hex(0x00090909));
    EXPECT_EQ(hex(mix_colors_linear(0x020001, 0x000000, 0)), hex(0x00090707));
    EXPECT_EQ(hex(mix_colors_linear_curve(0xFFFFFF, 0x000000, 0x8000)), hex(0x00090909));
}

TEST_F(BlendTableLoad, ABackTableBeyondTheCapacityIsTakenUpToIt)
{
    open_tables(forward_resource(sound_forward_values()), sound_back(kBlendBackCapacity + 100));
    ASSERT_TRUE(load_blend_tables());
    EXPECT_EQ(g_blend_tables.back_size, kBlendBackCapacity);
}

TEST_F(BlendTableLoad, TheSmallestSoundTablesLoad)
{
    load_sound_tables();
    EXPECT_EQ(g_blend_tables.back_size, int32_t(kSoundBackSize));
    // 100 + floor(155 x 0x8000 / 65536) = 177 -> 78.
    EXPECT_EQ(hex(mix_colors_linear(0x9B9B9B, 0x646464, 0x8000)), hex(0x004E4E4E));
}

// Sound tables with one change each.
Bytes forward_with(int c, int16_t value)
{
    std::vector<int16_t> values = sound_forward_values();
    values[size_t(c)] = value;
    return forward_resource(values);
}
Bytes back_with(size_t v, uint8_t value)
{
    Bytes back = sound_back();
    back[v] = value;
    return back;
}

// One byte short of 256 values.
Bytes short_forward()
{
    Bytes forward = forward_resource(sound_forward_values());
    forward.pop_back();
    return forward;
}

struct DamagedCase {
    const char* name;
    std::optional<Bytes> forward, back;
};
const DamagedCase kDamagedCases[] = {
    {"forward_missing", std::nullopt, sound_back()},
    {"back_missing", forward_resource(sound_forward_values()), std::nullopt},
    {"forward_short", short_forward(), sound_back()},
    {"back_empty", forward_resource(sound_forward_values()), Bytes{}},
    // A negative density would let a deposit's sum fall below the table.
    {"negative_density", forward_with(255, -1), sound_back()},
    // Densities must fall at every byte: equal neighbours, and a rise.
    {"density_flat", forward_with(200, 54), sound_back()},
    {"density_rising", forward_with(0, 100), sound_back()},
    // The largest sum, 255 + 2039 = 2294, must lie inside the back table.
    {"back_short_of_largest_sum", forward_resource(sound_forward_values()), sound_back(kSoundBackSize - 1)},
    // A byte that does not come back from its own density.
    {"back_not_inverse", forward_resource(sound_forward_values()), back_with(55, 199)},
    // A back table that rises beyond the densities it inverts.
    {"back_rising", forward_resource(sound_forward_values()), back_with(2000, 1)},
};

class DamagedTables : public BlendTableLoad, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedTables, AreRefusedAndTheTablesInUseStay)
{
    load_sound_tables();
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
