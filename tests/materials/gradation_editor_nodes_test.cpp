// Node gradations (kind 3): the bias curve, the colour between two nodes,
// the hue runs, the orders over a node record and the record's checks.
#include "materials/gradation_editor_nodes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "materials/gradation.h"
#include "materials/gradation_library.h"
#include "platform/okt_memory.h"
#include "raster/pixel_colour.h"

namespace gradation_editor_nodes_test {
namespace {

// 1.0 in 16.16 fixed point, used for positions, biases and mix fractions alike.
constexpr int32_t kOne = 0x10000;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Owns the arrays that a view points into, so a view is good only while this object lives and its
// vectors are not resized. Segment i joins nodes i and i + 1, so there is one segment fewer than
// nodes.
struct Nodes {
    std::vector<GradationNode> nodes;
    std::vector<GradationSegment> segments;
    GradationNodeView view() const
    {
        return GradationNodeView{nodes.data(), segments.data(), int32_t(nodes.size())};
    }
};

GradationNode node(int32_t position, uint32_t color, int32_t bias = 0)
{
    GradationNode n;
    n.position = position;
    n.color = color;
    n.bias = bias;
    return n;
}

GradationSegment segment(uint16_t mode, bool straight)
{
    GradationSegment s;
    s.mode = mode;
    s.flags = straight ? kGradationSegmentStraight : 0;
    return s;
}

// A kind-3 record in machine order of the nodes, with `order`.
OktHandle node_record(const Nodes& n, int16_t order = 0, size_t extra = 0)
{
    const int32_t count = int32_t(n.nodes.size());
    // The size is a 32-byte head, 16 bytes per node and 8 per segment: three nodes take 32 + 48 +
    // 16 = 96. The handle starts cleared, so `extra` bytes at the end are zero.
    OktHandle h = OktNewHandleClear(int32_t(gradation_node_record_size(count) + extra));
    GradationHead head;
    head.kind = kGradationEditedPoints;
    head.count = int16_t(count);
    head.order = order;
    std::memcpy(*h, &head, sizeof head);
    // Records with no nodes or segments have nothing (no buffer) to copy.
    if (!n.nodes.empty())
        std::memcpy(*h + 32, n.nodes.data(), 16 * n.nodes.size());
    if (!n.segments.empty())
        std::memcpy(*h + 32 + 16 * n.nodes.size(), n.segments.data(), 8 * n.segments.size());
    return h;
}

// The cubic from 0 to 1 whose slope is b0 at the start and b1 at the end. It is the floating-point
// reference for gradation_bias_curve.
double curve(double t, double b0, double b1)
{
    return b0 * t + (3 - 2 * b0 - b1) * t * t + (b0 + b1 - 2) * t * t * t;
}

int channel(uint32_t c, int shift)
{
    return int(c >> shift & 0xFF);
}

TEST(GradationBiasCurve, FollowsItsPolynomialAndStaysInsideZeroToOne)
{
    struct Case {
        int32_t b0, b1;
        double (*expected)(double);
    };
    // The expected forms are the cubic with the biases put in: 0 and 0 ease at both ends, 1 and 1
    // give a straight line, and 3 and 0 give 1 - (1 - t)^3.
    const Case cases[] = {
        {0, 0, [](double t) { return 3 * t * t - 2 * t * t * t; }},
        {kOne, kOne, [](double t) { return t; }},
        {3 * kOne, 0, [](double t) { return 3 * t - 3 * t * t + t * t * t; }},
    };
    for (const Case& c : cases)
        for (int32_t t = 0; t <= kOne; t += 0x800)
            EXPECT_NEAR(gradation_bias_curve(t, c.b0, c.b1), c.expected(t / 65536.0) * 65536.0, 2.0)
                << c.b0 << " " << c.b1 << " at " << t;
    // Biases from 0 to 3.0 in steps of 0.25, each pair at 65 places. Within these limits the cubic
    // stays in 0 .. 1; with 4.0 and 0 it would reach about 1.04 at t = 2/3 and the mix would
    // overshoot the end colour.
    for (int32_t b0 = 0; b0 <= 3 * kOne; b0 += 0x4000)
        for (int32_t b1 = 0; b1 <= 3 * kOne; b1 += 0x4000)
            for (int32_t t = 0; t <= kOne; t += 0x400) {
                const int32_t v = gradation_bias_curve(t, b0, b1);
                ASSERT_GE(v, 0);
                // Rounding in fixed point may pass 1.0 by up to two units, so a caller has to cope
                // with a fraction slightly above kOne.
                ASSERT_LE(v, kOne + 2) << b0 << " " << b1 << " " << t;
                ASSERT_NEAR(v, curve(t / 65536.0, b0 / 65536.0, b1 / 65536.0) * 65536.0, 3.0);
            }
    // A damaged record's biases are held to 0..3.0 first.
    EXPECT_EQ(gradation_bias_curve(0x8000, -5 * kOne, 99 * kOne), gradation_bias_curve(0x8000, 0, 3 * kOne));
}

TEST(GradationNodeColours, AStraightRgbSegmentMixesHalfWayAtItsMiddle)
{
    const Nodes n{{node(0, 0x000000), node(kOne, 0xFFFFFF)}, {segment(kGradationMixRgb, true)}};
    const uint32_t middle = gradation_nodes_color_at(n.view(), 0x8000);
    // Half of 255 may round either way, so 127 and 128 are both accepted.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(middle, shift), 127.5, 0.5);
    EXPECT_EQ(middle >> 24, 0u);
    EXPECT_EQ(gradation_nodes_color_at(n.view(), 0), 0x000000u);
    EXPECT_EQ(gradation_nodes_color_at(n.view(), kOne), 0xFFFFFFu);
    EXPECT_EQ(gradation_nodes_color_at(n.view(), -50), 0x000000u) << "before the first node";
}

TEST(GradationNodeColours, TheBiasCurveShapesTheMixUnlessStraight)
{
    // Biases 0 and 0 ease in: at a quarter the curve gives 0.15625.
    Nodes n{{node(0, 0x000000), node(kOne, 0xFFFFFF)}, {segment(kGradationMixRgb, false)}};
    // 3t^2 - 2t^3 at 0.25 is 0.1875 - 0.03125, which makes the channel about 40; the straight
    // segment below gives about 64 at the same place.
    EXPECT_NEAR(channel(gradation_nodes_color_at(n.view(), 0x4000), 8), 0.15625 * 255, 1.0);
    n.segments[0] = segment(kGradationMixRgb, true);
    EXPECT_NEAR(channel(gradation_nodes_color_at(n.view(), 0x4000), 8), 0.25 * 255, 1.0);
    // Near the end the eased fraction passes 0xFFFF: the end colour exactly.
    n.nodes[1].color = 0xABCDEF;
    n.segments[0] = segment(kGradationMixRgb, false);
    // One unit before the end the exact curve is about 65535.99995 in fixed point, so the result
    // is held to be the end colour itself and not a mix one step short of it.
    EXPECT_EQ(gradation_nodes_color_at(n.view(), 0xFFFF), 0xABCDEFu);
}

TEST(GradationNodeColours, TwoNodesAtOnePlaceGiveTheLaterColour)
{
    const Nodes n{{node(0, kRed), node(0x8000, kGreen), node(0x8000, kBlue), node(kOne, 0xFFFFFF)},
                  {segment(1, true), segment(1, true), segment(1, true)}};
    // The segment between the two middle nodes has no width, so the search has to pass over it, as
    // a fraction across it would divide by zero.
    EXPECT_EQ(gradation_nodes_color_at(n.view(), 0x8000), kBlue);
    const uint32_t after = gradation_nodes_color_at(n.view(), 0x8001);
    EXPECT_LE(channel(after, 16), 1) << "from blue toward white, not from green";
}

TEST(GradationNodeColours, FarApartDamagedPositionsDoNotWrap)
{
    // The nodes are 2^32 - 2 apart, which no int32_t holds, so the distances must be worked in 64
    // bits. Position 0 is then exactly half way.
    const Nodes n{{node(INT32_MIN + 1, kRed), node(INT32_MAX, kBlue)}, {segment(1, true)}};
    const uint32_t middle = gradation_nodes_color_at(n.view(), 0);
    EXPECT_NEAR(channel(middle, 16), 127.5, 1.0);
    EXPECT_NEAR(channel(middle, 0), 127.5, 1.0);
}

TEST(GradationHueMix, RisingAndFallingRunOppositeWaysRoundTheCircle)
{
    // Hues are 12 bits on a circle of 4096. Rising from 2730 to 0 runs on to 4096, and the middle
    // is (2730 + 4096) / 2 = 3413; falling runs straight down, and the middle is 2730 / 2 = 1365.
    const HLS12 from{2730, 4095, 2048}, to{0, 4095, 2048};
    EXPECT_EQ(mix_hls12(from, to, 0x8000, false).hue, 3413) << "4096 is added to the end hue";
    EXPECT_EQ(mix_hls12(from, to, 0x8000, true).hue, 1365);
    EXPECT_EQ(mix_hls12(to, from, 0x8000, true).hue, (4096 - 683) % 4096) << "down through 0 from 0";
    // With equal hues only the other two values move, one up and one down, and both meet at 2000.
    const HLS12 half = mix_hls12(HLS12{100, 0, 4000}, HLS12{100, 4000, 0}, 0x8000, false);
    EXPECT_EQ(half.saturation, 2000);
    EXPECT_EQ(half.lightness, 2000);
    // Green to blue: rising passes cyan, falling passes red.
    const uint32_t rising = mix_colors_hls(kGreen, kBlue, 0x8000, false);
    // Falling takes the long way from green to blue, 240 degrees against the 120 of rising, which
    // is why the two middles are so far apart.
    const uint32_t falling = mix_colors_hls(kGreen, kBlue, 0x8000, true);
    EXPECT_LT(channel(rising, 16), 40);
    EXPECT_GT(channel(rising, 8), 200);
    EXPECT_GT(channel(rising, 0), 200);
    EXPECT_GT(channel(falling, 16), 200);
    EXPECT_LT(channel(falling, 8), 40);
    EXPECT_LT(channel(falling, 0), 40);
    // A segment in a hue mode takes the hue mix.
    const Nodes n{{node(0, kGreen), node(kOne, kBlue)}, {segment(kGradationMixHueFalling, true)}};
    EXPECT_EQ(gradation_nodes_color_at(n.view(), 0x8000), falling);
}

class NodeGradation : public testing::Test {
  protected:
    void SetUp() override { init_color_slots(); }
    // Red at 0, green at 0.75, blue at 1.0, the last segment eased: the
    // colour at 0xFFFF is then blue exactly.
    static Nodes three()
    {
        return Nodes{{node(0, kRed), node(0xC000, kGreen), node(kOne, kBlue)},
                     {segment(1, true), segment(1, false)}};
    }
};

TEST_F(NodeGradation, OrdersMapPositionsOntoTheNodes)
{
    const uint8_t name[] = "\x05Nodes";
    struct Case {
        int16_t order;
        int32_t p;
        uint32_t color;
    };
    // Orders 0 and 3 run from the first node to the last and back to front. The middle of order 1
    // is the last colour, that of 2 and 4 the first, and order 5 begins with the last. The
    // positions are chosen to land on a node's colour, so exact equality can be asked for.
    const Case cases[] = {
        {0, 0, kRed},  {0, 0xFFFF, kBlue}, {1, 0x8000, kBlue}, {1, 0, kRed},  {2, 0x8000, kRed},
        {3, 0, kBlue}, {3, 0xFFFF, kRed},  {4, 0x8000, kRed},  {5, 0, kBlue},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(choose_gradation(node_record(three(), c.order), name));
        EXPECT_EQ(gradation_color_at(c.p), c.color) << "order " << c.order << " at " << c.p;
    }
    ASSERT_TRUE(choose_gradation(node_record(three(), 3), name));
    // In order 3 position 0 is blue, as the case above shows, so red here can only come from
    // skipping the order. The ramp below does follow it, and its 8192 entries run from blue to
    // red.
    EXPECT_EQ(gradation_color_at_unordered(0), kRed) << "the bar ignores the order";
    ASSERT_TRUE(build_gradation_ramp());
    EXPECT_EQ(gradation_ramp()[0], kBlue);
    EXPECT_EQ(gradation_ramp()[8191], kRed);
}

TEST_F(NodeGradation, RecordsOutsideTwoToTwentyFourNodesOrShortAreRefused)
{
    const uint8_t name[] = "\x05Nodes";
    struct Case {
        const char* what;
        int32_t nodes;
        int64_t size_change;
        bool chosen;
    };
    const Case cases[] = {
        {"two", 2, 0, true},
        {"twenty four", 24, 0, true},
        {"with bytes to spare", 3, 8, true},
        {"one", 1, 0, false},
        {"twenty five", 25, 0, false},
        {"a segment short", 3, -8, false},
        {"a byte short", 2, -1, false},
    };
    for (const Case& c : cases) {
        Nodes n;
        for (int32_t i = 0; i < c.nodes; ++i) {
            // The nodes are spread evenly from 0 to 1.0. A single node is put at 0, as the
            // division by c.nodes - 1 would be by zero.
            n.nodes.push_back(node(c.nodes > 1 ? int32_t(int64_t(i) * kOne / (c.nodes - 1)) : 0, kRed));
            if (i > 0)
                n.segments.push_back(segment(1, true));
        }
        OktHandle h = node_record(n, 0, c.size_change > 0 ? size_t(c.size_change) : 0);
        // The record is built whole and cut afterwards, so its head still claims nodes or segments
        // that the handle no longer holds. With two nodes the full size is 72, and 71 is refused.
        if (c.size_change < 0)
            OktSetHandleSize(h, int32_t(gradation_node_record_size(c.nodes) + c.size_change));
        EXPECT_EQ(choose_gradation(h, name), c.chosen) << c.what;
    }
}

// A node record is stored big-endian field by field (the flags and the
// unused word as 16-bit pairs, then position, colour and bias; a segment's
// flags, mode and midpoint) and read back to the same bytes.
TEST_F(NodeGradation, TheStoredRecordIsBigEndianAndReadsBackTheSame)
{
    Nodes n = three();
    // Values that differ from byte to byte and from the defaults, so that a field left unswapped
    // or swapped at the wrong width shows up.
    n.nodes[1].bias = 0x18000;
    n.segments[1].mode = kGradationMixHueRising;
    n.segments[1].midpoint = 0x4000;
    OktHandle h = node_record(n, 4);
    // Copied before the conversion, which works in place on the handle.
    const std::vector<uint8_t> machine(*h, *h + OktGetHandleSize(h));
    ASSERT_TRUE(gradation_resource_to_file(kGradationResType, h));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
    const std::vector<uint8_t> head(b, b + 8);
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 3, 0, 0, 0, 3, 0, 4}));
    // The second node, at 32 + 16: position 0xC000, colour 0x00FF00 and bias 0x18000.
    const std::vector<uint8_t> middle(b + 48, b + 64);
    EXPECT_EQ(middle, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0xFF, 0, 0, 1, 0x80, 0}));
    // The second segment, at 32 + 3 x 16 + 8: no straight flag, the hue mode and the midpoint
    // 0x4000.
    const std::vector<uint8_t> second(b + 88, b + 96);
    EXPECT_EQ(second, (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0x40, 0}));
    ASSERT_TRUE(gradation_resource_to_machine(kGradationResType, h));
    EXPECT_EQ(std::vector<uint8_t>(*h, *h + OktGetHandleSize(h)), machine);
    OktDisposeHandle(h);
}

} // namespace
} // namespace gradation_editor_nodes_test
