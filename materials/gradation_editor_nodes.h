// materials/gradation_editor_nodes.h: the node form of a gradation (kind 3),
// as the gradation editor writes it, and the colour it gives at a position.
//
// A kind-3 record is the 32-byte head, n nodes of 16 bytes, then n - 1
// segments of 8 bytes, segment i running from node i to node i + 1: 24 + 24n
// bytes in all, 2 <= n <= 24. In memory the record is in machine order (the
// resource layer swaps it). Pure functions on caller data, except that the
// RGB mix draws from the process-wide dither noise (raster/pixel_colour.h):
// user-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/pixel_colour.h"

constexpr int32_t kGradationMaxNodes = 24;
constexpr int32_t kGradationMinNodes = 2;

// Node flags and segment flags.
constexpr uint8_t kGradationNodeSelected = 0x01;
constexpr uint16_t kGradationSegmentSelected = 0x0001;
constexpr uint16_t kGradationSegmentStraight = 0x0002; // no bias curve

// Segment colour modes.
constexpr uint16_t kGradationMixRgb = 1;
constexpr uint16_t kGradationMixHueRising = 2;
constexpr uint16_t kGradationMixHueFalling = 3;

// The midpoint of a new segment, and the largest bias (3.0 in 16.16).
constexpr int32_t kGradationMidpoint = 0x8000;
constexpr int32_t kGradationMaxBias = 0x30000;

struct GradationNode {
    uint8_t flags = 0;
    uint8_t unused_byte = 0;
    uint16_t unused_word = 0;
    int32_t position = 0; // 16.16, 0 to 0x10000
    uint32_t color = 0;   // 0x00RRGGBB
    int32_t bias = 0;     // 16.16, 0 to 3.0: the slope of the colour change here
};
static_assert(sizeof(GradationNode) == 16);

struct GradationSegment {
    uint16_t flags = 0;
    uint16_t mode = kGradationMixRgb;
    int32_t midpoint = kGradationMidpoint; // 16.16
};
static_assert(sizeof(GradationSegment) == 8);

// The bytes a kind-3 record of n nodes takes: the head, the nodes, the segments.
constexpr size_t gradation_node_record_size(int32_t n)
{
    return 32 + 16 * size_t(n) + 8 * size_t(n - 1);
}
static_assert(gradation_node_record_size(2) == 24 + 24 * 2);

// Nodes and their segments as the colour rule reads them: `count` nodes and
// count - 1 segments.
struct GradationNodeView {
    const GradationNode* nodes = nullptr;
    const GradationSegment* segments = nullptr;
    int32_t count = 0;
};

// The view over a kind-3 record in machine order whose size has been checked
// (gradation_record_fits).
GradationNodeView gradation_record_nodes(const uint8_t* record);

// The position of segment i's midpoint marker: pos(i) + (pos(i + 1) -
// pos(i)) x midpoint (16.16), the midpoint held within 0..1.0.
int32_t gradation_segment_midpoint_position(const GradationNodeView& view, int32_t i);

// The bias curve over t (16.16, 0..0x10000) with slope b0 at the start and b1
// at the end (16.16, 0..3.0): b0 t + (3 - 2 b0 - b1) t^2 + (b0 + b1 - 2) t^3,
// each product in 16.16. Biases outside 0..3.0 (a damaged record's) are
// held to it; the result is never below 0.
int32_t gradation_bias_curve(int32_t t, int32_t b0, int32_t b1);

// The colour of the nodes at position a (16.16) without any order: the node
// at or before a; between two nodes the segment's mix by the (biased)
// fraction of the way. Two nodes at one position give the later node's
// colour. Top byte 0; black for a view without nodes.
uint32_t gradation_nodes_color_at(const GradationNodeView& view, int32_t a);

// The 12-bit mix of two hue, lightness and saturation triples by t
// (0..0xFFFF): each component first + (difference x 16 x t >> 16) / 16, the
// hue running upward from a's to b's (4096 added to b's when it is below
// a's) or, falling, downward (4096 taken off when it is above), then taken
// modulo 4096.
HLS12 mix_hls12(const HLS12& a, const HLS12& b, int32_t t, bool falling);
// Hue, lightness and saturation of a and b on the 12-bit scale, mixed by t
// (0..0xFFFF): the hue runs upward from a's to b's (falling: downward),
// through 4095 to 0 when it must.
uint32_t mix_colors_hls(uint32_t a, uint32_t b, int32_t t, bool falling);
