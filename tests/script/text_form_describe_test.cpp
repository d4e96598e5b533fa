/*
 * Checks how descriptor rows are built and emitted, by pointing the walk's row callback at a
 * collector and comparing the ParamDescriptor that arrives. The walk state is shared through
 * describe_walk(), so the fixture resets it around each test and opens depth 2, which the builder
 * calls need before a row comes out. One table then holds the expected fields for the builders,
 * and a single parameterized test runs through it.
 */
#include "script/text_form_describe.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Global because the callback receives only the descriptor and its index, with nowhere to pass a
// destination. SetUp empties it so that rows from one test do not reach the next.
std::vector<std::pair<ParamDescriptor, int32_t>> g_describe_rows;

void collect(const ParamDescriptor& d, int32_t index)
{
    g_describe_rows.emplace_back(d, index);
}

class Descriptors : public testing::Test {
  protected:
    void SetUp() override
    {
        g_describe_rows.clear();
        describe_walk() = DescribeWalk{};
        describe_walk().row = collect;
        describe_walk().depth = 2;
        // Without this mark depth 2 would count as closed and the builders would emit nothing.
        describe_walk().opened[2] = 1;
    }
    void TearDown() override { describe_walk() = DescribeWalk{}; }
};

TEST_F(Descriptors, LabelsAreCutTo63Characters)
{
    // A length byte of 70 followed by 70 letters. The letters vary from place to place, so a copy
    // shifted by one byte would not compare equal.
    uint8_t label[71];
    label[0] = 70;
    for (int i = 1; i <= 70; ++i)
        label[i] = uint8_t('a' + i % 26);
    ParamDescriptor d;
    // Fills the descriptor with nonzero bytes first, so the zero checks below hold only if the
    // init call writes those fields itself.
    std::memset(&d, 0xAB, sizeof d);
    describe_param_init(&d, label, 40, 4, kDescribeSlider);
    // The length byte has to be cut together with the text: 70 becomes 63.
    EXPECT_EQ(d.label[0], 63);
    EXPECT_EQ(std::memcmp(d.label + 1, label + 1, 63), 0);
    EXPECT_EQ(d.position, 40);
    EXPECT_EQ(d.size, 4);
    EXPECT_EQ(d.kind, kDescribeSlider);
    EXPECT_EQ(d.depth, 2);
    EXPECT_EQ(d.flags, 0);
    EXPECT_EQ(d.a | d.b | d.c | d.d, 0);
    EXPECT_EQ(d.e, 0.0);
}

TEST_F(Descriptors, OnlyAnOpenedDepthEmitsAndCounts)
{
    describe_param_byte(1, 10);
    describe_walk().depth = 3; // closed
    describe_param_byte(1, 11);
    describe_walk().depth = 40; // outside the table: closed
    describe_param_byte(1, 12);
    describe_walk().depth = 2;
    describe_walk().row = nullptr; // counted without a callback
    describe_param_byte(1, 13);
    describe_walk().row = collect;
    describe_param_byte(1, 14);
    ASSERT_EQ(g_describe_rows.size(), 2u);
    EXPECT_EQ(g_describe_rows[0].first.position, 10);
    // The index counts calls at an opened depth, not rows delivered. Position 10 takes index 0, 11
    // and 12 take none, 13 takes index 1 although no callback is set, and 14 therefore arrives
    // with index 2.
    EXPECT_EQ(g_describe_rows[0].second, 0);
    EXPECT_EQ(g_describe_rows[1].first.position, 14);
    EXPECT_EQ(g_describe_rows[1].second, 2);
}

struct BuilderCase {
    const char* name;
    std::function<void()> build;
    int16_t kind;
    int32_t size;
    int16_t a, b;
    int32_t c, d;
    double e, f;
    uint16_t flags;
};

// Slider limits are held as 16.16 fixed point: -2 becomes -131072 and 0.5f becomes 32768. The
// Double row expects -81919 for -1.25, not -81920, which is what adding one half and truncating
// toward zero gives. FloatSlider and UnsignedRange share kind 9. In the token and extended rows
// the last two arguments set flag bits 1 and 2.
const BuilderCase kBuilders[] = {
    {"Byte", [] { describe_param_byte(5, 100); }, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {"Checkbox", [] { describe_param_checkbox(5, 100); }, 2, 2, 0, 0, 0, 0, 0, 0, 0},
    {"Short", [] { describe_param_short(5, 100, 4); }, 3, 2, 5, 4, 0, 0, 0, 0, 0},
    {"ShortRange", [] { describe_param_short_range(5, 100, -3, 9); }, 5, 2, -3, 9, 0, 0, 0, 0, 0},
    {"Slider", [] { describe_param_slider(5, 100, -65536, 0x20000, 1, 3); }, 6, 4, 5, 3, -65536, 0x20000, 0,
     0, 0},
    {"Double", [] { describe_param_double(5, 100, -1.25, 2.5, 0.1, 3); }, 7, 12, 5, 3, -81919, 163840, -1.25,
     2.5, 0},
    {"ShortSlider", [] { describe_param_short_slider(5, 100, -2, 300, 4); }, 8, 2, 5, 4, -131072, 300 << 16,
     0, 0, 0},
    {"FloatSlider", [] { describe_param_float_slider(5, 100, 0.5f, 8.0f, 0.5f, 3); }, 9, 4, 5, 3, 32768,
     8 << 16, 0.5, 8.0, 0},
    {"UnsignedRange", [] { describe_param_ushort_range(5, 100, 1, 65535, 1, 4); }, 9, 4, 5, 4, 1, 65535, 0, 0,
     0},
    {"LongPair", [] { describe_param_long_pair(5, 100, 7, -7); }, 10, 4, 0, 0, 7, -7, 0, 0, 0},
    {"LongRange", [] { describe_param_long_range(5, 100, -9, 9); }, 11, 4, 0, 0, -9, 9, 0, 0, 0},
    {"LongBounds", [] { describe_param_long_bounds(5, 100, 0, 1 << 30); }, 12, 4, 0, 0, 0, 1 << 30, 0, 0, 0},
    {"Float", [] { describe_param_float(5, 100, -1.5f, 1.5f); }, 13, 4, 0, 0, 0, 0, -1.5, 1.5, 0},
    {"Double4", [] { describe_param_double4(5, 100, 0.0, 360.0); }, 14, 12, 0, 0, 0, 0, 0.0, 360.0, 0},
    {"Long", [] { describe_param_long(5, 100); }, 15, 4, 5, 0, 0, 0, 0, 0, 0},
    {"Bytes", [] { describe_param_bytes(5, 100, 34); }, 16, 34, 0, 0, 0, 0, 0, 0, 0},
    {"Block", [] { describe_param_block(5, 100, 400); }, 17, 400, 0, 0, 0, 0, 0, 0, 0},
    {"Text", [] { describe_param_text(5, 100, 9); }, 20, 9, 0, 0, 0, 0, 0, 0, 0},
    {"TokenRowOpenedSelected", [] { describe_token_row(35, 100, 8, false, true, true); }, 0, 8, 0, 0, 0, 0, 0,
     0, 3},
    {"TokenRowClosed", [] { describe_token_row(35, 100, 8, true, false, false); }, 0, 8, 0, 0, 0, 0, 0, 0, 0},
    {"Extended32Row", [] { describe_extended_row(12, 100, true, true, false); }, 18, 12, 0, 0, 0, 0, 0, 0, 1},
    {"Extended16Row", [] { describe_extended_row(12, 100, false, false, true); }, 18, 10, 0, 0, 0, 0, 0, 0,
     2},
};

// Adds only the parameter interface, because Descriptors already derives from testing::Test and
// TestWithParam would bring in that base a second time.
class Builders : public Descriptors, public testing::WithParamInterface<BuilderCase> {};

TEST_P(Builders, FillTheirKindsFields)
{
    const BuilderCase& c = GetParam();
    c.build();
    // Stops the test here if no row came out, since the next line reads element 0.
    ASSERT_EQ(g_describe_rows.size(), 1u);
    const ParamDescriptor& d = g_describe_rows[0].first;
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.position, 100);
    EXPECT_EQ(d.size, c.size);
    // The depth comes from the walk state set in SetUp; no builder in the table is given one.
    EXPECT_EQ(d.depth, 2);
    EXPECT_EQ(d.a, c.a);
    EXPECT_EQ(d.b, c.b);
    EXPECT_EQ(d.c, c.c);
    EXPECT_EQ(d.d, c.d);
    EXPECT_EQ(d.e, c.e);
    EXPECT_EQ(d.f, c.f);
    EXPECT_EQ(d.flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Table, Builders, testing::ValuesIn(kBuilders),
                         [](const testing::TestParamInfo<BuilderCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
