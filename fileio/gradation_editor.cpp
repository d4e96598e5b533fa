// fileio/gradation_editor.cpp: the gradation editor's nodes: loading them from
// the current gradation, editing them and storing them back.
#include "fileio/gradation_editor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "color/current_colors.h"
#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_memory.h"

namespace {

// Keeps the gradation editor's state and moves it between the current gradation record and the
// editing arrays. Loading turns a record or colour list into n nodes and n - 1 segments, segment i
// joining nodes i and i + 1, and storing packs them back behind the record's head. The editing
// calls change only this shared state, so a caller stores it and then refills the ramp to make an
// edit take effect. Positions are 16.16 fixed point with kOne as 1.0, and the first and last nodes
// are neither removed nor moved.
constexpr int32_t kOne = 0x10000;

// Drops the top byte of the colour, so a node holds 0x00RRGGBB whatever the caller passes.
GradationNode make_node(int32_t position, uint32_t color)
{
    GradationNode node;
    node.position = position;
    node.color = color & 0x00FFFFFF;
    return node;
}

// Mode and midpoint stay at GradationSegment's own defaults; only the flags are set, which also
// leaves the selection bit clear.
GradationSegment straight_rgb_segment()
{
    GradationSegment segment;
    segment.flags = kGradationSegmentStraight;
    return segment;
}

void set_two_current_colors(GradationEditorState& s)
{
    s.count = 2;
    s.nodes[0] = make_node(0, secondary_slot.rgb);
    s.nodes[1] = make_node(kOne, primary_slot.rgb);
    s.segments[0] = straight_rgb_segment();
}

// Needs n of at least 2, because it divides by n - 1. Four colours land at 0, 21845, 43690 and
// 65536: the division rounds down, yet the last node is exactly 1.0.
void spread_colors(GradationEditorState& s, const uint32_t* colors, int32_t n)
{
    s.count = n;
    for (int32_t i = 0; i < n; ++i) {
        s.nodes[size_t(i)] = make_node(int32_t(int64_t(i) * kOne / (n - 1)), colors[i]);
        if (i < n - 1)
            s.segments[size_t(i)] = straight_rgb_segment();
    }
}

void copy_record_nodes(GradationEditorState& s, const GradationHead& head)
{
    const GradationNodeView view = gradation_record_nodes(reinterpret_cast<const uint8_t*>(&head));
    s.count = view.count;
    std::copy(view.nodes, view.nodes + view.count, s.nodes.begin());
    std::copy(view.segments, view.segments + view.count - 1, s.segments.begin());
}

// The selection flags in the nodes and segments follow the selection.
void mark_selection(GradationEditorState& s)
{
    // Both bits are rewritten on every pass, so stale ones vanish. They go into the stored record,
    // and prepare_gradation_items reads the selection back from them.
    for (int32_t i = 0; i < s.count; ++i) {
        GradationNode& node = s.nodes[size_t(i)];
        node.flags = uint8_t((node.flags & ~kGradationNodeSelected) | (i == s.selected_node ? 1 : 0));
        if (i < s.count - 1) {
            GradationSegment& segment = s.segments[size_t(i)];
            segment.flags =
                uint16_t((segment.flags & ~kGradationSegmentSelected) | (i == s.selected_segment ? 1 : 0));
        }
    }
}

// An index of -1 fails too, so callers need no separate test for an empty selection.
bool is_inner(const GradationEditorState& s, int32_t index)
{
    return index > 0 && index < s.count - 1;
}

} // namespace

GradationEditorState& gradation_editor_state()
{
    static GradationEditorState state;
    return state;
}

void prepare_gradation_items()
{
    GradationEditorState& s = gradation_editor_state();
    const GradationHead* head = current_gradation_head();
    if (head != nullptr && head->kind == kGradationEditedPoints) {
        // Here the selection comes from the record's flags, unlike load_edited_gradation, which
        // clears it. If several are flagged the last one wins.
        copy_record_nodes(s, *head);
        s.selected_node = s.selected_segment = -1;
        for (int32_t i = 0; i < s.count; ++i) {
            if (s.nodes[size_t(i)].flags & kGradationNodeSelected)
                s.selected_node = i;
            if (i < s.count - 1 && (s.segments[size_t(i)].flags & kGradationSegmentSelected))
                s.selected_segment = i;
        }
        // At most one of the two selections may stand; a selected node takes precedence over a
        // segment.
        if (s.selected_node >= 0)
            s.selected_segment = -1;
    }
    // Set even when the gradation is of another kind and the editor's nodes were left as they
    // were.
    s.changed = true;
}

void load_edited_gradation()
{
    GradationEditorState& s = gradation_editor_state();
    if (current_gradation_head() == nullptr)
        make_two_color_gradation();
    // Fetched again because the call above may just have made the gradation; it can still be null,
    // which the next test covers.
    const GradationHead* head = current_gradation_head();
    // The count is tested before the kind, so a list longer than the fixed arrays is never copied
    // into them.
    if (head == nullptr || head->count == kTwoPointCount || head->count > kGradationMaxNodes)
        set_two_current_colors(s);
    else if (head->kind == kGradationEditedPoints)
        copy_record_nodes(s, *head);
    else if (head->count >= kGradationMinNodes)
        spread_colors(s, gradation_colors(reinterpret_cast<const uint8_t*>(head)), head->count);
    else
        set_two_current_colors(s); // a list of one colour spreads over nothing
    s.selected_node = s.selected_segment = -1;
    mark_selection(s);
    // The one check box stands for all segments, and segment 0 decides how it starts.
    s.straight = (s.segments[0].flags & kGradationSegmentStraight) != 0;
    s.changed = true;
}

bool store_edited_gradation()
{
    GradationEditorState& s = gradation_editor_state();
    if (s.count < kGradationMinNodes || s.count > kGradationMaxNodes)
        return false;
    // Must come before the copies below, so that the record carries the present selection.
    mark_selection(s);
    const size_t size = gradation_node_record_size(s.count);
    OktHandle record = OktNewHandleClear(int32_t(size));
    if (record == nullptr)
        return false;
    GradationHead head;
    // Copied by value before the current record is replaced; the fields not set below keep their
    // old values.
    if (const GradationHead* current = current_gradation_head())
        head = *current;
    else
        head = GradationHead{};
    head.kind = kGradationEditedPoints;
    head.count = int16_t(s.count);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*record);
    std::memcpy(bytes, &head, sizeof head);
    // The nodes follow the head directly and the n - 1 segments follow the nodes, so the segments'
    // offset depends on the count.
    std::memcpy(bytes + kGradationHeadSize, s.nodes.data(), sizeof(GradationNode) * size_t(s.count));
    std::memcpy(bytes + kGradationHeadSize + sizeof(GradationNode) * size_t(s.count), s.segments.data(),
                sizeof(GradationSegment) * size_t(s.count - 1));
    const bool stored = current_gradation_head() != nullptr
                            ? replace_current_gradation_record(record)
                            : choose_gradation(record, reinterpret_cast<const uint8_t*>(""));
    if (stored)
        s.changed = true;
    return stored;
}

bool fill_gradation_ramp()
{
    mark_gradation_ramp_changed();
    return build_gradation_ramp();
}

void gradation_editor_select_node(int32_t index)
{
    GradationEditorState& s = gradation_editor_state();
    // An index out of range drops the node selection but leaves a selected segment alone.
    s.selected_node = index >= 0 && index < s.count ? index : -1;
    if (s.selected_node >= 0) {
        s.selected_segment = -1;
        s.bias_slider = gradation_editor_slider_of_bias(s.nodes[size_t(index)].bias);
    }
    mark_selection(s);
}

void gradation_editor_select_segment(int32_t index)
{
    GradationEditorState& s = gradation_editor_state();
    // The last valid segment is count - 2, since there is one segment fewer than nodes.
    s.selected_segment = index >= 0 && index < s.count - 1 ? index : -1;
    if (s.selected_segment >= 0) {
        s.selected_node = -1;
        s.mode_value = int16_t(s.segments[size_t(index)].mode);
    }
    mark_selection(s);
}

int32_t gradation_editor_add_node(int32_t p, uint32_t color)
{
    GradationEditorState& s = gradation_editor_state();
    if (p <= 0 || p >= kOne || s.count >= kGradationMaxNodes || s.count < kGradationMinNodes)
        return -1;
    // After the last node at or before p; never after the last node.
    int32_t before = 0;
    // Stopping at count - 2 keeps the last node last. With nodes at 0, 0x8000 and 0x10000, p =
    // 0xC000 gives before = 1 and the new node index 2; a node exactly at p stays before the new
    // one.
    while (before < s.count - 2 && s.nodes[size_t(before + 1)].position <= p)
        ++before;
    const int32_t at = before + 1;
    // Copied from the back because source and target overlap one place apart; the count test above
    // guarantees the free place.
    std::copy_backward(s.nodes.begin() + at, s.nodes.begin() + s.count, s.nodes.begin() + s.count + 1);
    // Segment `before` stays and is also copied to `at`, so both halves of the split keep its mode
    // and straight bit.
    std::copy_backward(s.segments.begin() + before, s.segments.begin() + s.count - 1,
                       s.segments.begin() + s.count);
    s.nodes[size_t(at)] = make_node(p, color);
    s.segments[size_t(before)].midpoint = kGradationMidpoint;
    s.segments[size_t(at)].midpoint = kGradationMidpoint;
    ++s.count;
    // Called after the count has grown, since the index is checked against it. It also clears a
    // selection bit copied with the segment.
    gradation_editor_select_node(at);
    return at;
}

bool gradation_editor_remove_selected()
{
    GradationEditorState& s = gradation_editor_state();
    const int32_t index = s.selected_node;
    if (!is_inner(s, index))
        return false;
    std::copy(s.nodes.begin() + index + 1, s.nodes.begin() + s.count, s.nodes.begin() + index);
    // Drops the segment after the node, so the one before it now spans the gap. Removing node 1 of
    // 4 leaves segment 0 joining old nodes 0 and 2, with its own mode and midpoint.
    std::copy(s.segments.begin() + index + 1, s.segments.begin() + s.count - 1, s.segments.begin() + index);
    --s.count;
    s.selected_node = -1;
    mark_selection(s);
    return true;
}

bool gradation_editor_nudge_selected(int32_t steps)
{
    GradationEditorState& s = gradation_editor_state();
    if (!is_inner(s, s.selected_node))
        return false;
    GradationNode& node = s.nodes[size_t(s.selected_node)];
    // One bar column: 65536 / 184 = 356.
    const int32_t step = kOne / (kGradationBar.width() - 1);
    const int32_t moved = std::clamp(node.position + steps * step, 0, kOne);
    if (moved == node.position)
        return false;
    node.position = moved;
    return true;
}

int32_t gradation_editor_drag_node(int32_t index, int32_t p)
{
    GradationEditorState& s = gradation_editor_state();
    if (!is_inner(s, index))
        return index;
    s.nodes[size_t(index)].position = std::clamp(p, 0, kOne);
    const int32_t position = s.nodes[size_t(index)].position;
    // The bounds 1 and count - 2 keep the end nodes in place, and equal positions do not swap.
    // Dragging node 1 of 0, 0x4000, 0x8000, 0x10000 to 0xA000 swaps it with node 2 and returns 2,
    // the index to use for the next drag step. Segments stay where they are.
    while (index > 1 && position < s.nodes[size_t(index - 1)].position) {
        std::swap(s.nodes[size_t(index)], s.nodes[size_t(index - 1)]);
        --index;
    }
    while (index < s.count - 2 && position > s.nodes[size_t(index + 1)].position) {
        std::swap(s.nodes[size_t(index)], s.nodes[size_t(index + 1)]);
        ++index;
    }
    if (s.selected_node >= 0)
        s.selected_node = index;
    mark_selection(s);
    return index;
}

bool gradation_editor_key(uint8_t key)
{
    GradationEditorState& s = gradation_editor_state();
    switch (key) {
    case 1:
        gradation_editor_select_node(0);
        return true;
    case 4:
        gradation_editor_select_node(s.count - 1);
        return true;
    case 9:
        gradation_editor_select_node(
            s.selected_node >= 0 && s.selected_node < s.count - 1 ? s.selected_node + 1 : 0);
        return true;
    case 8:
    case 127:
        (void)gradation_editor_remove_selected();
        // True means the key was taken, even if the selected node was an end node and nothing was
        // removed.
        return true;
    case 28:
    case 29:
        (void)gradation_editor_nudge_selected(key == 28 ? -1 : 1);
        return true;
    default:
        return false;
    }
}

bool gradation_editor_set_bias_from_slider(OktFixed value)
{
    GradationEditorState& s = gradation_editor_state();
    // The slider value is kept even when no node can take it.
    s.bias_slider = std::clamp(value, 0, kOne);
    if (s.selected_node < 0 || s.straight)
        return false;
    // The slider runs against the bias: 0x10000 gives 0, 0x8000 gives 0x18000 and 0 gives 0x30000.
    s.nodes[size_t(s.selected_node)].bias = kGradationMaxBias - 3 * s.bias_slider;
    return true;
}

OktFixed gradation_editor_slider_of_bias(int32_t bias)
{
    // Inverse of the formula above: bias 0x18000 gives 0x8000. A bias outside the slider's range
    // shows as the nearest end.
    return std::clamp(kOne - bias / 3, 0, kOne);
}

bool gradation_editor_set_segment_mode(int16_t mode)
{
    GradationEditorState& s = gradation_editor_state();
    if (mode < int16_t(kGradationMixRgb) || mode > int16_t(kGradationMixHueFalling))
        return false;
    // Remembered before the selection test, so the pop-up keeps the choice with no segment
    // selected.
    s.mode_value = mode;
    if (s.selected_segment < 0)
        return false;
    s.segments[size_t(s.selected_segment)].mode = uint16_t(mode);
    return true;
}

void gradation_editor_set_straight(bool on)
{
    GradationEditorState& s = gradation_editor_state();
    s.straight = on;
    for (int32_t i = 0; i < s.count - 1; ++i) {
        GradationSegment& segment = s.segments[size_t(i)];
        // Only the straight bit changes; the selection bit and any others survive.
        segment.flags = uint16_t(on ? segment.flags | kGradationSegmentStraight
                                    : segment.flags & ~kGradationSegmentStraight);
    }
}
