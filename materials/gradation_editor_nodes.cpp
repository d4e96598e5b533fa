// materials/gradation_editor_nodes.cpp: the colour of a node gradation.
#include "materials/gradation_editor_nodes.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_fixmath.h"

namespace {

// Works out the colour of a node gradation at a 16.16 position. A view is laid over the raw
// record, the segment around the position is found, and the fraction along it is bent by the
// nodes' biases unless the segment is straight. The two node colours are then mixed in RGB or, by
// hue direction, in HLS, where a full hue turn is 4,096.
constexpr int32_t kHueTurn = 4096;

// first + (difference x 16 x t >> 16) / 16, the 12-bit mix of one component.
int32_t mix_component(int32_t first, int32_t second, int32_t t)
{
    // 64 bits, as a difference of 4,096 x 16 x 0x10000 would overflow 32. From 100 to 200 at t =
    // 0x8000: 800, then / 16 = 50, giving 150.
    const int64_t scaled = (int64_t(second - first) * 16 * t) >> 16;
    return first + int32_t(scaled / 16);
}

} // namespace

// The view points into the record and owns nothing, so the record must stay in place while it is
// used. The segments follow the 16-byte nodes: with 3 nodes they start at byte 80.
GradationNodeView gradation_record_nodes(const uint8_t* record)
{
    int16_t count = 0;
    std::memcpy(&count, record + 4, sizeof count);
    GradationNodeView view;
    view.nodes = reinterpret_cast<const GradationNode*>(record + 32);
    view.segments = reinterpret_cast<const GradationSegment*>(record + 32 + 16 * size_t(count));
    view.count = count;
    return view;
}

// Needs a node after i. Adding 0x8000 rounds to nearest: from 100 to 201 at midpoint 0x8000 gives
// 151.
int32_t gradation_segment_midpoint_position(const GradationNodeView& view, int32_t i)
{
    const int64_t from = view.nodes[i].position, to = view.nodes[i + 1].position;
    const int64_t midpoint = std::clamp(view.segments[i].midpoint, 0, 0x10000);
    return int32_t(from + (((to - from) * midpoint + 0x8000) >> 16));
}

int32_t gradation_bias_curve(int32_t t, int32_t b0, int32_t b1)
{
    // A stored record's biases are held to their range before the products.
    b0 = std::clamp(b0, 0, kGradationMaxBias);
    b1 = std::clamp(b1, 0, kGradationMaxBias);
    const int32_t t2 = OktFixMul(t, t);
    const int32_t t3 = OktFixMul(t2, t);
    // A cubic from 0 to 1 whose end slopes are b0 and b1. With both at 1.0 the higher terms vanish
    // and t comes back unchanged. Steep biases can overshoot: below 0 is cut here, above 1 is left
    // to the caller.
    const int32_t curve =
        OktFixMul(b0, t) + OktFixMul(3 * 0x10000 - 2 * b0 - b1, t2) + OktFixMul(b0 + b1 - 2 * 0x10000, t3);
    return curve < 0 ? 0 : curve;
}

uint32_t gradation_nodes_color_at(const GradationNodeView& view, int32_t a)
{
    if (view.count < 1)
        return 0;
    const int32_t last = view.count - 1;
    int32_t i = 0;
    // The >= steps past nodes sharing a position, so the last of them wins.
    while (i < last && a >= view.nodes[i + 1].position)
        ++i;
    const GradationNode& from = view.nodes[i];
    if (i == last || a <= from.position)
        return from.color & 0x00FFFFFF;
    // Here from.position < a < to.position: the span is never empty. The
    // fraction is taken in 64 bits, as a damaged record's far-apart
    // positions would wrap 32.
    const GradationNode& to = view.nodes[i + 1];
    const int64_t span = int64_t(to.position) - from.position;
    const GradationSegment& segment = view.segments[i];
    int32_t t = int32_t(((int64_t(a) - from.position) << 16) / span);
    if ((segment.flags & kGradationSegmentStraight) == 0)
        t = gradation_bias_curve(t, from.bias, to.bias);
    if (t > 0xFFFF)
        return to.color & 0x00FFFFFF;
    switch (segment.mode) {
    case kGradationMixHueRising:
        return mix_colors_hls(from.color, to.color, t, false);
    case kGradationMixHueFalling:
        return mix_colors_hls(from.color, to.color, t, true);
    default:
        return mix_colors_dithered(from.color, to.color, uint32_t(t));
    }
}

HLS12 mix_hls12(const HLS12& a, const HLS12& b, int32_t t, bool falling)
{
    // One end is moved by a turn so the hue runs the requested way. Rising from 3,900 to 100 aims
    // at 4,196 and passes 4,048 halfway; falling from 100 to 3,900 aims at -196, and its halfway
    // -48 wraps to 4,048.
    int32_t end_hue = b.hue;
    if (!falling && end_hue < a.hue)
        end_hue += kHueTurn;
    if (falling && end_hue > a.hue)
        end_hue -= kHueTurn;
    int32_t hue = mix_component(a.hue, end_hue, t) % kHueTurn;
    if (hue < 0)
        hue += kHueTurn;
    HLS12 mixed;
    mixed.hue = int16_t(hue);
    mixed.lightness = int16_t(mix_component(a.lightness, b.lightness, t));
    mixed.saturation = int16_t(mix_component(a.saturation, b.saturation, t));
    return mixed;
}

uint32_t mix_colors_hls(uint32_t a, uint32_t b, int32_t t, bool falling)
{
    HLS12 first, second;
    rgb_to_hls12(a, &first);
    rgb_to_hls12(b, &second);
    return hls12_to_rgb(mix_hls12(first, second, t, falling)) & 0x00FFFFFF;
}
