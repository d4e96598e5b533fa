// The resources the dab builder reads, from the compiled files of the
// runtime folder: the bristle pattern and the out-of-memory message.
#include "brush/dab_builder.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "shell/main_event_loop.h"
#include "tests/brush/dab_builder_fixture.h"
#include "tests/support/temp_folder.h"

namespace dab_builder_resources_test {
namespace {

using dab_builder_fixture::DabBuild;

TEST_F(DabBuild, BristlePatternComesFromTheProgramResources)
{
    // The fixture loaded it: 256 bristles over the unit square, as thick on
    // the mean as they are apart (mean sqrt(w) one step of the 16 x 16 grid).
    const BristleTable table = bristle_table();
    ASSERT_EQ(table.count, 256);
    EXPECT_EQ(table.sqrt_count, 16.0);
    EXPECT_NEAR(table.mean_sqrt_weight, 1.0 / 16, 1e-6);
    for (int32_t i = 0; i < table.count; ++i) {
        ASSERT_GE(table.points[i].x, 0.0);
        ASSERT_LT(table.points[i].x, 1.0);
        ASSERT_GE(table.points[i].y, 0.0);
        ASSERT_LT(table.points[i].y, 1.0);
    }
}

TEST_F(DabBuild, BristlePatternIsReadFromTheProgramFileWhateverIsCurrent)
{
    // A current file with a pattern of its own (one bristle) does not hide
    // the program's, and stays current.
    const int16_t program = OktCurResFile();
    TempFolder dir;
    std::vector<uint8_t> empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(dir / "other.rsr", empty.data(), empty.size()));
    const int16_t other = OktOpenResFile((dir / "other.rsr").c_str(), kOktResReadWrite);
    ASSERT_GT(other, 0);
    const uint8_t one[14] = {0, 1, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0};
    OktHandle h = OktNewHandle(sizeof one);
    std::memcpy(*h, one, sizeof one);
    OktAddResource(h, OktFourCC("PST2"), 1, nullptr);

    const int16_t saved = app_res_file;
    app_res_file = program;
    EXPECT_TRUE(load_bristle_table());
    EXPECT_EQ(bristle_table().count, 256);
    EXPECT_EQ(OktCurResFile(), other);
    // Without a recorded program file the chain from the current file serves.
    app_res_file = 0;
    EXPECT_TRUE(load_bristle_table());
    EXPECT_EQ(bristle_table().count, 1);
    app_res_file = saved;
    OktCloseResFile(other);
}

TEST_F(DabBuild, PatternDataAreTakenOnlyWhole)
{
    // Two bristles: (0.5, 0.25) of weight 1/4, (0.75, 0) of weight 1/16;
    // a fifth byte past them is not read.
    const uint8_t two[27] = {0,    2, 0x80, 0, 0, 0, 0x40, 0, 0,    0, 0x40, 0, 0,   0,
                             0xC0, 0, 0,    0, 0, 0, 0,    0, 0x10, 0, 0,    0, 0x77};
    ASSERT_TRUE(install_bristle_pattern(two, 26));
    BristleTable table = bristle_table();
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.points[0].x, 0.5);
    EXPECT_EQ(table.points[0].y, 0.25);
    EXPECT_EQ(table.points[1].x, 0.75);
    EXPECT_EQ(table.points[1].y, 0.0);
    EXPECT_DOUBLE_EQ(table.mean_sqrt_weight, (0.5 + 0.25) / 2);
    EXPECT_DOUBLE_EQ(table.sqrt_count, std::sqrt(2.0));

    // Short of a bristle, of the count, or a negative length: the pattern in
    // use stays.
    for (int32_t length : {25, 1, 0, -1}) {
        EXPECT_FALSE(install_bristle_pattern(two, length)) << length;
        EXPECT_EQ(bristle_table().points, table.points) << length;
        EXPECT_EQ(bristle_table().count, 2) << length;
    }
    EXPECT_TRUE(load_bristle_table());
}

TEST_F(DabBuild, ProgramPatternDrawsBristlesAsThickAsTheyAreApart)
{
    // Speckle scale 4 sets bristles 4 pixels apart; factor 0.5 makes each a
    // disc of radius 2 pixels, so the dab is speckled: inside it some pixels
    // are full and some are bare, neither kind the rule.
    BrushVariant v = round_variant(24);
    v.dab_type = kDabStaticBristle;
    v.factor = 0.5f;
    v.rand_rad = 0;
    v.speckle_scale = 4;
    v.scale_size = 1;
    ASSERT_EQ(build(v), kDabBuildDone);
    const DabMask& mask = *only_mask();
    int32_t inside = 0, full = 0, bare = 0;
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) {
            const int32_t dx = x - mask.center_col, dy = y - mask.center_row;
            if (dx * dx + dy * dy >= 20 * 20)
                continue;
            ++inside;
            full += mask.row(y)[x] == 255;
            bare += mask.row(y)[x] == 0;
        }
    EXPECT_GT(full * 10, inside) << full << " of " << inside;
    EXPECT_GT(bare * 10, inside) << bare << " of " << inside;
    EXPECT_LT(full * 10, inside * 9) << full << " of " << inside;
}

TEST_F(DabBuild, OutOfMemoryMessageExists)
{
    uint8_t text[256] = {};
    OktGetIndString(text, 1, 11);
    EXPECT_GT(text[0], 0);
}

} // namespace
} // namespace dab_builder_resources_test
