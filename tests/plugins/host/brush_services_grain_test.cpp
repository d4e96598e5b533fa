// The grain lookup of the brush services: the bytes at a picture position
// shifted by the dab's grain offset and wrapped to the paper, through a
// pointer that is always good for the whole count.
#include "plugins/host/brush_services.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "toolkit/random.h"

namespace brush_services_grain_test {

// Checks grain lookups against a model worked out byte by byte. The fixture installs a small paper
// whose bytes come from a formula, and the tests settle the dab's grain offset with a randomize
// call before they ask for a run. The expected bytes apply the same formula at the position minus
// that offset, wrapped to the paper. A pointer check then tells whether a run lies directly in the
// grain buffer or had to be supplied from elsewhere.
constexpr int kWidth = 70; // a grain-buffer row holds 70 + 240 bytes
constexpr int kRows = 3;

// Values rise by 3 per column and 7 per row within 40..199, so a run shifted by one row or column
// cannot match. Row 2, column 69 gives 40 + 221 % 160 = 101.
uint8_t texture(int32_t row, int32_t column)
{
    return uint8_t(40 + (row * 7 + column * 3) % 160);
}

// The C++ remainder keeps the sign of x, so n is added before the second remainder: wrap(-8, 3)
// goes from -2 to 1.
int32_t wrap(int32_t x, int32_t n)
{
    return ((x % n) + n) % n;
}

class BrushGrainTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The paper is global state; replacing it drops the offsets an earlier test has set.
        current_paper() = CurrentPaper{};
        PaperHeader header;
        header.width = kWidth;
        header.rows = kRows;
        std::vector<uint8_t> bytes(kPaperHeaderSize);
        write_paper_header(header, bytes.data(), true);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kWidth; ++c)
                bytes.push_back(texture(r, c));
        OktHandle resource = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(resource, nullptr);
        std::memcpy(*resource, bytes.data(), bytes.size());
        ASSERT_TRUE(install_paper_resource(resource, false));
    }

    // True when [p, p + count) lies inside one row of the grain buffer.
    static bool inside_one_buffer_row(const uint8_t* p, int32_t count)
    {
        const uint8_t* start = grain_buffer();
        const size_t stride = current_paper().stride;
        if (p < start || p >= start + stride * kRows)
            return false;
        // The integer division rounds down to the start of the row that holds p; a run ending
        // exactly at the row's end still counts as inside.
        const size_t row_start = size_t(p - start) / stride * stride;
        return size_t(p - start) + size_t(count) <= row_start + stride;
    }
};

struct GrainCase {
    const char* name;
    int16_t x, y, count;
    bool in_buffer; // the run fits the buffer's repeated row
};

class GrainRuns : public BrushGrainTest, public testing::WithParamInterface<GrainCase> {};

TEST_P(GrainRuns, EveryByteIsTheShiftedWrappedTextureAndThePointerHoldsTheCount)
{
    const GrainCase& c = GetParam();
    current_paper().offset_row = 1;
    current_paper().offset_column = 5;
    // The call copies the paper's offsets into the dab's offset, so it has to follow the two
    // assignments above.
    ASSERT_EQ(klwRandomizeGrainOffset(), kKlwNoError);
    EXPECT_EQ(dab_grain_offset(), (OktPoint{1, 5})) << "without random grain: the paper's own position";
    const uint8_t* run = klwGetPaperGrainAt(c.x, c.y, c.count);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(inside_one_buffer_row(run, c.count), c.in_buffer);
    for (int32_t i = 0; i < c.count; ++i)
        ASSERT_EQ(run[i], texture(wrap(c.y - 1, kRows), wrap(c.x + i - 5, kWidth))) << "byte " << i;
}

// A run fits while its shifted, wrapped start column plus the count is at most 310.
// NegativePosition starts at -123 - 5 = -128, which wraps to 12, and 12 + 200 fits;
// FillsTheRowTail starts at 0 and ends exactly at 310.
INSTANTIATE_TEST_SUITE_P(Cases, GrainRuns,
                         testing::Values(GrainCase{"Short", 10, 0, 4, true},
                                         GrainCase{"JustBelow150", 3, 2, 149, true},
                                         GrainCase{"FillsTheRowTail", 5, 1, 310, true},
                                         GrainCase{"OneBeyondTheRowTail", 5, 1, 311, false},
                                         GrainCase{"NegativePosition", -123, -7, 200, true},
                                         GrainCase{"LongerThanManyPapers", 69, 4, 2000, false}),
                         [](const testing::TestParamInfo<GrainCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(BrushGrainTest, NoRunWithoutACount)
{
    EXPECT_EQ(klwGetPaperGrainAt(0, 0, 0), nullptr);
    EXPECT_EQ(klwGetPaperGrainAt(0, 0, -5), nullptr);
}

TEST_F(BrushGrainTest, RandomGrainPicksAPositionWithinThePaperPerDab)
{
    const uint32_t saved_flags = current_variant.behavior_flags;
    const int32_t saved_state = g_randomState;
    const uint8_t saved_seeded = g_randomSeeded;
    current_variant.behavior_flags |= kBehaviorRandomGrainLookup;
    g_randomSeeded = 1;
    g_randomState = 987654;
    // The column is drawn before the row, and swapping the two lines would predict another offset.
    // A word of 0x8000 would pick column 0x8000 * 70 >> 16 = 35.
    const int32_t h = (random_word() * kWidth) >> 16;
    const int32_t v = (random_word() * kRows) >> 16;
    // Rewinds the generator so that the service draws the same two words.
    g_randomState = 987654;
    ASSERT_EQ(klwRandomizeSourceOffset(), kKlwNoError);
    EXPECT_EQ(dab_grain_offset(), (OktPoint{int16_t(v), int16_t(h)}));
    const uint8_t* run = klwGetPaperGrainAt(0, 0, 3);
    ASSERT_NE(run, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run[i], texture(wrap(-v, kRows), wrap(i - h, kWidth))) << i;
    current_variant.behavior_flags = saved_flags;
    g_randomState = saved_state;
    g_randomSeeded = saved_seeded;
}

} // namespace brush_services_grain_test
