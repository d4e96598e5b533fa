// fileio/gradation_editor_bar.cpp: the gradation editor's bar: where its
// markers lie and how it is drawn.
#include <algorithm>

#include "fileio/gradation_editor.h"
#include "materials/gradation.h"

namespace {

// Draws the gradation bar with its node and midpoint markers, and tells which of them a point
// hits. Drawing and hit tests take the marker columns from the same positions in the shared editor
// state and use the same box constants, so a click meets what is on screen. Nothing here changes
// that state.
constexpr uint32_t kBarBackground = 0xB0B0B0;
constexpr uint32_t kMarkerLight = 0xFFFFFF;
constexpr uint32_t kMarkerBevel = 0xD2D2D2;
constexpr uint32_t kMarkerShadow = 0x434343;
constexpr uint32_t kMarkerSelected = 0x606060;
constexpr uint32_t kStem = 0x000000;
// Inner nodes this close to the first node are taken before it by a click.
constexpr int32_t kFirstNodeShadow = 7;
// A marker's box: 7 pixels square from 3 left of its column.
constexpr int16_t kMarkerSide = 7, kMarkerHalf = 3;
// The rows of the node markers' and the midpoint markers' boxes (from the
// bar's bottom and top) and of their stems.
constexpr int16_t kNodeBoxFromBottom = -4, kNodeStemRows = 4;
// With the bar on rows 16 to 31, midpoint boxes take rows 2 to 8 and their stems 9 to 17, two rows
// into the bar. Node boxes take rows 28 to 34, with stems on 24 to 27.
constexpr int16_t kMidpointBoxFromTop = -14, kMidpointStemEndFromTop = 2;

// Item-local pixels, cut to the item.
struct Canvas {
    uint32_t* pixels;
    int16_t width, height;

    // Clipping here lets markers be drawn without bounds checks of their own, even when the item
    // is smaller than they need.
    void put(int16_t x, int16_t y, uint32_t color) const
    {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = color;
    }
};

bool marker_column_hits(int16_t marker, int16_t x)
{
    // Covers the columns from marker - 3 to marker + 3, the same seven that draw_marker fills.
    return x >= marker - kMarkerHalf && x < marker - kMarkerHalf + kMarkerSide;
}

// A raised 7 x 7 box: light top and left, shadowed bottom and right, a
// bevel inside them, filled.
void draw_marker(const Canvas& c, int16_t column, int16_t top, bool selected)
{
    const int16_t left = int16_t(column - kMarkerHalf);
    for (int16_t dy = 0; dy < kMarkerSide; ++dy)
        for (int16_t dx = 0; dx < kMarkerSide; ++dx) {
            // Distance to the nearest side, 0 on the rim to 3 in the centre.
            const int16_t edge =
                int16_t(std::min({dx, dy, int16_t(kMarkerSide - 1 - dx), int16_t(kMarkerSide - 1 - dy)}));
            // Tested first on the rim, so the top right and bottom left corners are shadow, not
            // light. The bevel covers only row 1 and column 1 of the inner ring; its other two
            // sides get the fill.
            const bool far_side = dx == kMarkerSide - 1 || dy == kMarkerSide - 1;
            uint32_t color = selected ? kMarkerSelected : kBarBackground;
            if (edge == 0)
                color = far_side ? kMarkerShadow : kMarkerLight;
            else if (edge == 1 && !far_side && (dx == 1 || dy == 1))
                color = kMarkerBevel;
            c.put(int16_t(left + dx), int16_t(top + dy), color);
        }
}

// Row `to` is excluded, so a stem ends just above what begins there.
void draw_stem(const Canvas& c, int16_t column, int16_t from, int16_t to)
{
    for (int16_t y = from; y < to; ++y)
        c.put(column, y, kStem);
}

} // namespace

int32_t gradation_editor_node_at(int16_t x, int16_t y)
{
    const GradationEditorState& s = gradation_editor_state();
    const GradationBar& bar = kGradationBar;
    const int16_t box_top = int16_t(bar.bottom + kNodeBoxFromBottom);
    if (y < box_top || y >= box_top + kMarkerSide)
        return -1;
    const auto hits = [&](int32_t i) { return marker_column_hits(bar.x_of(s.nodes[size_t(i)].position), x); };
    // Where markers overlap, the lowest index wins, except for the first node below. Nodes less
    // than about 356 apart can share a column.
    for (int32_t i = 0; i < s.count; ++i) {
        if (!hits(i))
            continue;
        if (i == 0) {
            int32_t shadowed = -1;
            // The first node cannot be dragged, so an inner node lying on it would otherwise be
            // out of reach. One 6 units away is taken instead of it, one 7 away is not; the last
            // that qualifies wins.
            for (int32_t k = 1; k < s.count - 1; ++k)
                if (s.nodes[size_t(k)].position - s.nodes[0].position < kFirstNodeShadow && hits(k))
                    shadowed = k;
            if (shadowed > 0)
                return shadowed;
        }
        return i;
    }
    return -1;
}

int32_t gradation_editor_segment_at(int16_t x, int16_t y)
{
    const GradationEditorState& s = gradation_editor_state();
    const GradationBar& bar = kGradationBar;
    const int16_t box_top = int16_t(bar.top + kMidpointBoxFromTop);
    if (y < box_top || y >= box_top + kMarkerSide)
        return -1;
    // Overlapping midpoint markers go to the lowest segment.
    for (int32_t i = 0; i < s.count - 1; ++i)
        if (marker_column_hits(bar.x_of(gradation_segment_midpoint_position(s.view(), i)), x))
            return i;
    return -1;
}

bool gradation_editor_in_bar(int16_t x, int16_t y)
{
    const GradationBar& bar = kGradationBar;
    // Right and bottom are excluded: columns 7 to 191 and rows 16 to 31 count.
    return x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom;
}

void draw_gradation_editor_bar(uint32_t* pixels, int16_t width, int16_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const Canvas c{pixels, width, height};
    // Background first, then the bar, then the markers, because the markers overlap the bar's rows
    // and must cover it.
    std::fill(pixels, pixels + size_t(width) * size_t(height), kBarBackground);
    const GradationBar& bar = kGradationBar;
    const GradationEditorState& s = gradation_editor_state();
    for (int16_t x = bar.left; x < bar.right; ++x) {
        // Column 7 samples position 0, column 99 samples 0x8000 and column 191 exactly 0x10000, so
        // both end colours show.
        const uint32_t color = gradation_color_at_unordered(bar.position_of(x)) & 0x00FFFFFF;
        for (int16_t y = bar.top; y < bar.bottom; ++y)
            c.put(x, y, color);
    }
    const int16_t node_box = int16_t(bar.bottom + kNodeBoxFromBottom);
    for (int32_t i = 0; i < s.count; ++i) {
        const int16_t x = bar.x_of(s.nodes[size_t(i)].position);
        draw_stem(c, x, int16_t(node_box - kNodeStemRows), node_box);
        draw_marker(c, x, node_box, i == s.selected_node);
    }
    const int16_t midpoint_box = int16_t(bar.top + kMidpointBoxFromTop);
    // One marker fewer than there are nodes, each at its segment's midpoint rather than at a node.
    for (int32_t i = 0; i < s.count - 1; ++i) {
        const int16_t x = bar.x_of(gradation_segment_midpoint_position(s.view(), i));
        draw_stem(c, x, int16_t(midpoint_box + kMarkerSide), int16_t(bar.top + kMidpointStemEndFromTop));
        draw_marker(c, x, midpoint_box, i == s.selected_segment);
    }
}
