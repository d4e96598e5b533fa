// The gradation editor's state: loading the current gradation as nodes,
// adding, removing, dragging and nudging nodes, the keys, the bias slider,
// the straight flag, storing the node record, the ramp, and the bar's
// markers as drawn and as hit.
#include "fileio/gradation_editor.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_memory.h"

namespace gradation_editor_test {
namespace {

// Positions, slider values and biases are 16.16 fixed point, so kOne is 1.0 and 0x8000 is one
// half.
constexpr int32_t kOne = 0x10000;
// The two slots hold different colours so that a test can tell which end of a gradation each one
// reached: the secondary starts it and the primary ends it.
constexpr uint32_t kPrimary = 0x123456, kSecondary = 0xFEDCBA;

// Builds a plain colour list: the head, then four bytes per colour. The head's kind is left at its
// default, while type, order, angle and spirality get distinctive values so that a later store can
// be checked for keeping them. The tests pass the handle to choose_gradation and do not dispose of
// it themselves.
OktHandle colour_record(const std::vector<uint32_t>& colors, int16_t count)
{
    OktHandle h = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * colors.size()));
    GradationHead head;
    head.count = count;
    head.type = kGradationRadial;
    head.order = 2;
    head.angle = 0x12345;
    head.spirality = 0x23456;
    std::memcpy(*h, &head, sizeof head);
    std::memcpy(*h + kGradationHeadSize, colors.data(), 4 * colors.size());
    return h;
}

class GradationEditor : public testing::Test {
  protected:
    // The editor state and the colour slots are global and outlive a test, so both are put back to
    // known values before each one. The slots are initialised first and then given their colours.
    void SetUp() override
    {
        init_color_slots();
        store_slot_color(true, kPrimary);
        store_slot_color(false, kSecondary);
        gradation_editor_state() = GradationEditorState{};
    }
    static GradationEditorState& s() { return gradation_editor_state(); }
    void choose_colours(const std::vector<uint32_t>& colors)
    {
        // A length byte comes before the text. The literal is split because C is a hex digit:
        // written in one piece, the escape would run on and read as the single byte 0x7C.
        const uint8_t name[] = "\x07"
                               "Colours";
        ASSERT_TRUE(choose_gradation(colour_record(colors, int16_t(colors.size())), name));
    }
    // A gradation of `n` nodes evenly spread, loaded and stored.
    void load_nodes(int n)
    {
        // Each node gets its own grey, 0x000000, 0x010101, 0x020202 and so on, so a node can still
        // be recognised by colour after it has moved.
        std::vector<uint32_t> colors;
        for (int i = 0; i < n; ++i)
            colors.push_back(uint32_t(i) * 0x010101);
        choose_colours(colors);
        load_edited_gradation();
        // Storing turns the chosen colour list into a node record, so tests that call this helper
        // start with the editor state and the current record in agreement.
        ASSERT_TRUE(store_edited_gradation());
    }
    // Reads only the first count entries, as what lies beyond them in the node array is not part
    // of the gradation.
    static std::vector<int32_t> positions()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < s().count; ++i)
            out.push_back(s().nodes[size_t(i)].position);
        return out;
    }
};

TEST_F(GradationEditor, LoadsEachKindOfGradationAsNodes)
{
    make_two_color_gradation();
    load_edited_gradation();
    ASSERT_EQ(s().count, 2) << "the two-point gradation";
    EXPECT_EQ(s().nodes[0].color, kSecondary);
    EXPECT_EQ(s().nodes[1].color, kPrimary);
    EXPECT_EQ(s().nodes[1].position, kOne);
    EXPECT_EQ(s().segments[0].flags, kGradationSegmentStraight);
    EXPECT_EQ(s().segments[0].mode, kGradationMixRgb);
    EXPECT_EQ(s().segments[0].midpoint, 0x8000);
    EXPECT_TRUE(s().straight);
    EXPECT_EQ(s().selected_node, -1);

    choose_colours({0xFF0000, 0x00FF00, 0x0000FF});
    load_edited_gradation();
    EXPECT_EQ(positions(), (std::vector<int32_t>{0, 0x8000, kOne})) << "a list spreads evenly";
    EXPECT_EQ(s().nodes[2].color, 0x0000FFu);
    EXPECT_EQ(s().nodes[1].bias, 0);

    struct Case {
        const char* what;
        size_t colors;
    };
    // Lists of 30 and of 1 cannot become nodes, so loading falls back to the two slot colours. The
    // list's own 0x777777 matches neither slot, which shows that nothing was taken from it.
    for (const Case& c : {Case{"a list longer than 24", 30}, Case{"a list of one colour", 1}}) {
        choose_colours(std::vector<uint32_t>(c.colors, 0x777777));
        load_edited_gradation();
        ASSERT_EQ(s().count, 2) << c.what;
        EXPECT_EQ(s().nodes[0].color, kSecondary) << c.what;
        EXPECT_EQ(s().nodes[1].color, kPrimary) << c.what;
    }

    load_nodes(24);
    const uint8_t name[] = "\x05Nodes";
    ASSERT_TRUE(choose_gradation(gradation_current_record_copy(), name));
    // Choosing a node record may already fill the state, so the count is cleared to prove that the
    // load itself brings back all 24 nodes, the largest number allowed.
    s().count = 0;
    load_edited_gradation();
    EXPECT_EQ(s().count, 24) << "a gradation of 24 nodes opens with all 24";
}

TEST_F(GradationEditor, StoresANodeRecordKeepingTheHeadsOtherFields)
{
    choose_colours({0xFF0000, 0x00FF00, 0x0000FF});
    load_edited_gradation();
    ASSERT_TRUE(store_edited_gradation());
    const GradationHead* head = current_gradation_head();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->kind, kGradationEditedPoints);
    EXPECT_EQ(head->count, 3);
    EXPECT_EQ(head->type, kGradationRadial);
    EXPECT_EQ(head->order, 2);
    EXPECT_EQ(head->angle, 0x12345);
    EXPECT_EQ(head->spirality, 0x23456);
    OktHandle copy = gradation_current_record_copy();
    ASSERT_NE(copy, nullptr);
    // The nodes start at byte 32 and take 16 bytes each, followed by one 8-byte segment fewer than
    // there are nodes. For three nodes that is 32 + 48 + 16 = 96, which equals 3 * 24 + 24.
    EXPECT_EQ(size_t(OktGetHandleSize(copy)), size_t(3 * 24 + 24));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*copy);
    GradationNode middle;
    // The second node, one 16-byte entry past the start of the nodes.
    std::memcpy(&middle, bytes + 32 + 16, sizeof middle);
    EXPECT_EQ(middle.position, 0x8000);
    EXPECT_EQ(middle.color, 0x00FF00u);
    GradationSegment second;
    // The second segment lies after all three nodes and the first segment, at 32 + 48 + 8 = 88,
    // and so fills the last 8 bytes of the record.
    std::memcpy(&second, bytes + 32 + 3 * 16 + 8, sizeof second);
    EXPECT_EQ(second.flags, kGradationSegmentStraight);
    EXPECT_EQ(second.midpoint, 0x8000);
    // The copy belongs to the test, so it is released here.
    OktDisposeHandle(copy);
    EXPECT_TRUE(s().changed);
    EXPECT_EQ(current_gradation_name()[0], 7) << "the name stays";
}

TEST_F(GradationEditor, TheRampTakesTheNodesAndRepeatsTheEnd)
{
    choose_colours({0xFF0000, 0x0000FF});
    load_edited_gradation();
    ASSERT_TRUE(store_edited_gradation());
    // The chosen head carries order 2, so the order is set to 0 before the ramp is filled. The
    // ramp then makes a single run from red at entry 0 to blue at entry 4096, and the rest stays
    // blue.
    store_gradation_order(0);
    ASSERT_TRUE(fill_gradation_ramp());
    const uint32_t* ramp = gradation_ramp();
    EXPECT_EQ(ramp[0], 0xFF0000u);
    for (int i : {4096, 4097, 6000, 8191})
        EXPECT_EQ(ramp[i], 0x0000FFu) << i;
    // Halfway along a straight segment red is 255 / 2 = 127.5, so the tolerance of 1 accepts
    // rounding either way.
    EXPECT_NEAR(int(ramp[2048] >> 16 & 0xFF), 127, 1);
}

TEST_F(GradationEditor, AddsNodesBetweenTheEndsUpToTwentyFour)
{
    load_nodes(2);
    // None of these are the loaded defaults. Splitting a segment must hand its mode and its eased
    // flag to both halves, but put the midpoint back to 0x8000 instead of copying 0x3000.
    s().segments[0].mode = kGradationMixHueFalling;
    s().segments[0].midpoint = 0x3000;
    s().segments[0].flags = 0; // eased
    EXPECT_EQ(gradation_editor_add_node(0, 0xAAAAAA), -1) << "at the very start";
    EXPECT_EQ(gradation_editor_add_node(kOne, 0xAAAAAA), -1) << "at the very end";
    // The result is the new node's index in position order. The next node, at 0x4000, also gets 1
    // because it goes in before this one and pushes it to 2.
    EXPECT_EQ(gradation_editor_add_node(0x8000, 0xAAAAAA), 1);
    EXPECT_EQ(gradation_editor_add_node(0x4000, 0xBBBBBB), 1) << "after the node before it";
    EXPECT_EQ(gradation_editor_add_node(0xC000, 0xCCCCCC), 3);
    EXPECT_EQ(positions(), (std::vector<int32_t>{0, 0x4000, 0x8000, 0xC000, kOne}));
    EXPECT_EQ(s().selected_node, 3);
    // Adding a node selects it and takes the selected flag off the earlier one: node 1 was
    // selected when it was added at 0x4000.
    EXPECT_EQ(s().nodes[3].flags, kGradationNodeSelected);
    EXPECT_EQ(s().nodes[1].flags, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s().segments[size_t(i)].mode, kGradationMixHueFalling) << i;
        EXPECT_EQ(s().segments[size_t(i)].flags & kGradationSegmentStraight, 0) << i;
        EXPECT_EQ(s().segments[size_t(i)].midpoint, 0x8000) << i;
        EXPECT_EQ(s().nodes[size_t(i)].bias, 0);
    }
    // The count runs from 5 to 23 here, giving positions 0x500 to 0x1700. All are distinct and
    // strictly between the ends, so none is refused for its place.
    while (s().count < kGradationMaxNodes)
        ASSERT_GE(gradation_editor_add_node(0x100 * s().count, 0x010101), 0);
    // 0x7777 lies well inside the gradation, so only the full node array can be the reason for
    // this refusal.
    EXPECT_EQ(gradation_editor_add_node(0x7777, 0x010101), -1) << "no 25th node";
    EXPECT_EQ(s().count, 24);
}

TEST_F(GradationEditor, TheEndsCannotBeRemovedOrDragged)
{
    load_nodes(4); // 0, 1/3, 2/3, 1
    const std::vector<int32_t> before = positions();
    for (int32_t end : {0, 3}) {
        gradation_editor_select_node(end);
        // Removing and nudging report false for an end node, while dragging reports the index
        // unchanged.
        EXPECT_FALSE(gradation_editor_remove_selected());
        EXPECT_FALSE(gradation_editor_nudge_selected(5));
        EXPECT_EQ(gradation_editor_drag_node(end, 0x8000), end);
    }
    EXPECT_EQ(positions(), before);

    // The three segments now have different modes, so the mode left at index 1 shows which one
    // went. Removing node 1 drops segment 1, which starts at that node, and segment 2 moves down
    // into its place.
    s().segments[1].mode = kGradationMixHueRising;
    s().segments[2].mode = kGradationMixHueFalling;
    gradation_editor_select_node(1);
    EXPECT_TRUE(gradation_editor_remove_selected());
    ASSERT_EQ(s().count, 3);
    EXPECT_EQ(s().nodes[1].position, before[2]);
    EXPECT_EQ(s().segments[1].mode, kGradationMixHueFalling) << "the removed node's segment went with it";
    EXPECT_EQ(s().selected_node, -1);
}

TEST_F(GradationEditor, ADraggedNodeSwapsWithTheInnerNeighboursItPasses)
{
    load_nodes(5); // 0, 0.25, 0.5, 0.75, 1
    const uint32_t dragged = s().nodes[1].color;
    gradation_editor_select_node(1);
    // On its way to 0xE000 the node passes those at 0x8000 and 0xC000, so its index goes from 1 to
    // 3. A caller that keeps dragging must use the returned index.
    EXPECT_EQ(gradation_editor_drag_node(1, 0xE000), 3);
    EXPECT_EQ(positions(), (std::vector<int32_t>{0, 0x8000, 0xC000, 0xE000, kOne}));
    EXPECT_EQ(s().nodes[3].color, dragged);
    EXPECT_EQ(s().selected_node, 3) << "the selection moves with it";
    // The position is held at kOne, and the node shares that place with the last one without
    // swapping with it, so it keeps index 3.
    EXPECT_EQ(gradation_editor_drag_node(3, 2 * kOne), 3) << "never past the last node";
    EXPECT_EQ(s().nodes[3].position, kOne);
    EXPECT_EQ(s().nodes[4].position, kOne);
    // Going back it passes both inner nodes but not the first, so it ends at index 1 with its
    // position held at 0.
    EXPECT_EQ(gradation_editor_drag_node(3, -kOne), 1) << "nor before the first";
    EXPECT_EQ(s().nodes[1].position, 0);
}

TEST_F(GradationEditor, KeysSelectRemoveAndNudge)
{
    load_nodes(4);
    // A nudge moves the node by one pixel of the bar, whose first and last columns stand for 0 and
    // kOne, hence the width less one.
    const int32_t step = kOne / (kGradationBar.width() - 1);
    struct Case {
        uint8_t key;
        int32_t selected, count;
    };
    // The rows run in order on the same state, each starting from the selection the one before it
    // left. Key 9 selects the next node and wraps from the last to the first, 1 and 4 go to the
    // first and last, and 8 and 127 remove the selected node. Key 8 here meets an end node, so the
    // count stays at 4.
    const Case cases[] = {
        {9, 0, 4}, {9, 1, 4},    {4, 3, 4}, {9, 0, 4}, {1, 0, 4},   {8, 0, 4},
        {9, 1, 4}, {127, -1, 3}, {9, 0, 3}, {9, 1, 3}, {'a', 1, 3},
    };
    for (const Case& c : cases) {
        // The result tells whether the key is one of the editor's, not whether anything changed:
        // key 8 on an end node still returns true.
        EXPECT_EQ(gradation_editor_key(c.key), c.key != 'a') << int(c.key);
        EXPECT_EQ(s().selected_node, c.selected) << int(c.key);
        EXPECT_EQ(s().count, c.count) << int(c.key);
    }
    const int32_t at = s().nodes[1].position;
    EXPECT_TRUE(gradation_editor_key(29));
    EXPECT_EQ(s().nodes[1].position, at + step);
    EXPECT_TRUE(gradation_editor_key(28));
    EXPECT_TRUE(gradation_editor_key(28));
    EXPECT_EQ(s().nodes[1].position, at - step);
    // 10 is less than one step from the start, so a nudge left without a limit would make the
    // position negative.
    s().nodes[1].position = 10;
    EXPECT_TRUE(gradation_editor_key(28));
    EXPECT_EQ(s().nodes[1].position, 0) << "held within 0";
}

TEST_F(GradationEditor, TheSliderSetsTheBiasAsThreeLessThreeTimesItsValue)
{
    load_nodes(3);
    // Loading marks the gradation straight, which would make the slider refuse for that reason and
    // hide the check on the missing selection.
    s().straight = false;
    EXPECT_FALSE(gradation_editor_set_bias_from_slider(0x8000)) << "no node selected";
    gradation_editor_select_node(1);
    EXPECT_EQ(s().bias_slider, kOne) << "a new node's bias 0 shows as the full slider";
    struct Case {
        OktFixed slider;
        int32_t bias;
    };
    // The bias is 3 - 3 * slider: 0x8000 gives 0x30000 - 0x18000 = 0x18000, and 0x5555 gives
    // 0x30000 - 0xFFFF. Each value must also convert back exactly, so that selecting a node again
    // shows the slider where it was left.
    for (const Case& c :
         {Case{0, 0x30000}, Case{kOne, 0}, Case{0x8000, 0x18000}, Case{0x5555, 0x30000 - 0xFFFF}}) {
        EXPECT_TRUE(gradation_editor_set_bias_from_slider(c.slider));
        EXPECT_EQ(s().nodes[1].bias, c.bias) << c.slider;
        EXPECT_EQ(gradation_editor_slider_of_bias(c.bias), c.slider) << c.bias;
    }
    gradation_editor_set_straight(true);
    EXPECT_FALSE(gradation_editor_set_bias_from_slider(0)) << "straight segments have no bias";
    // The refused call leaves the bias from the last case in place.
    EXPECT_EQ(s().nodes[1].bias, 0x30000 - 0xFFFF);
}

TEST_F(GradationEditor, StraightAndTheColourModeReachTheSegments)
{
    load_nodes(3);
    gradation_editor_set_straight(false);
    EXPECT_EQ(s().segments[0].flags & kGradationSegmentStraight, 0);
    EXPECT_EQ(s().segments[1].flags & kGradationSegmentStraight, 0);
    gradation_editor_set_straight(true);
    EXPECT_EQ(s().segments[1].flags & kGradationSegmentStraight, kGradationSegmentStraight);
    EXPECT_FALSE(gradation_editor_set_segment_mode(2)) << "no segment selected";
    gradation_editor_select_segment(1);
    EXPECT_EQ(s().selected_node, -1);
    EXPECT_TRUE(gradation_editor_set_segment_mode(kGradationMixHueRising));
    EXPECT_EQ(s().segments[1].mode, kGradationMixHueRising);
    EXPECT_EQ(s().segments[0].mode, kGradationMixRgb);
    // Segment 1 is still selected, so it is the value 4 that is refused.
    EXPECT_FALSE(gradation_editor_set_segment_mode(4)) << "not a mode";
    gradation_editor_select_node(2);
    EXPECT_EQ(s().selected_segment, -1) << "one selection at a time";
}

TEST_F(GradationEditor, TheBarShowsTheNodesAndTheirMarkers)
{
    store_slot_color(false, 0x000000);
    store_slot_color(true, 0xFFFFFF);
    make_two_color_gradation();
    load_edited_gradation();
    ASSERT_TRUE(store_edited_gradation());
    ASSERT_EQ(gradation_editor_add_node(0x8000, 0xFF0000), 1);
    ASSERT_TRUE(store_edited_gradation());
    const GradationBar& bar = kGradationBar;
    const int16_t w = 200, h = 40;
    // The fill is a colour the bar never expects, so a pixel that drawing leaves untouched shows
    // up in the checks.
    std::vector<uint32_t> px(size_t(w * h), 0xDEADBEEF);
    draw_gradation_editor_bar(px.data(), w, h);
    const auto at = [&](int x, int y) { return px[size_t(y * w + x)]; };
    EXPECT_EQ(at(0, 0), 0xB0B0B0u);
    EXPECT_EQ(at(bar.left, bar.top + 2), 0x000000u) << "the bar starts black";
    // The right edge is exclusive: right - 1 is the last column of the gradation, and right
    // already shows the background.
    EXPECT_EQ(at(bar.right - 1, bar.top + 2), 0xFFFFFFu) << "and ends white";
    EXPECT_EQ(at(bar.x_of(0x8000), bar.top + 2), 0xFF0000u) << "through the red node";
    EXPECT_EQ(at(bar.right, bar.top + 2), 0xB0B0B0u);
    // The selected node's marker below the bar is filled dark, the others light,
    // each with a black stem into the bar.
    const int16_t mid = bar.x_of(0x8000), last = bar.x_of(kOne);
    EXPECT_EQ(at(mid, bar.bottom - 1), 0x606060u);
    EXPECT_EQ(at(last, bar.bottom - 1), 0xB0B0B0u);
    // The marker box spans 3 pixels either side of its centre, from bottom - 4 to bottom + 2. The
    // hit checks below use the same limits, with mid + 4 and bottom + 3 just outside.
    EXPECT_EQ(at(mid - 3, bar.bottom - 4), 0xFFFFFFu) << "a light top-left edge";
    EXPECT_EQ(at(mid + 3, bar.bottom + 2), 0x434343u) << "a dark bottom-right edge";
    EXPECT_EQ(at(mid, bar.bottom - 6), 0x000000u);
    // The first segment now runs from 0 to 0x8000 with its midpoint at one half, so its marker
    // stands at 0x4000. The second segment's stands at 0xC000.
    EXPECT_EQ(at(bar.x_of(0x4000), bar.top - 11), 0xB0B0B0u) << "a midpoint marker";
    EXPECT_EQ(at(bar.x_of(0x4000), bar.top - 5), 0x000000u) << "with its stem";

    // Hits: the markers' boxes, the midpoints' boxes, the bar itself.
    EXPECT_EQ(gradation_editor_node_at(mid, bar.bottom), 1);
    EXPECT_EQ(gradation_editor_node_at(int16_t(mid + 3), int16_t(bar.bottom + 2)), 1);
    EXPECT_EQ(gradation_editor_node_at(int16_t(mid + 4), bar.bottom), -1);
    EXPECT_EQ(gradation_editor_node_at(mid, int16_t(bar.bottom + 3)), -1);
    EXPECT_EQ(gradation_editor_node_at(bar.left, bar.bottom), 0);
    EXPECT_EQ(gradation_editor_segment_at(bar.x_of(0xC000), int16_t(bar.top - 10)), 1);
    EXPECT_EQ(gradation_editor_segment_at(bar.x_of(0xC000), int16_t(bar.top - 7)), -1);
    EXPECT_TRUE(gradation_editor_in_bar(bar.left, bar.top));
    EXPECT_FALSE(gradation_editor_in_bar(bar.right, bar.top));
    // A node dragged onto the first one is still the one a click there takes.
    s().nodes[1].position = 5;
    EXPECT_EQ(gradation_editor_node_at(bar.left, bar.bottom), 1);
    s().nodes[1].position = 7;
    EXPECT_EQ(gradation_editor_node_at(bar.left, bar.bottom), 0);
}

// The colour code calls redraw_edited_gradation when the current colour
// changes: while the editor is open the selected node takes it, stored.
TEST_F(GradationEditor, TheSelectedNodeFollowsTheCurrentColourWhileOpen)
{
    load_nodes(3);
    gradation_editor_select_node(1);
    // Reads the second node from the stored record rather than from the editor state, and fetches
    // the head anew on each call, so it shows whether a redraw really stored the colour.
    const auto stored_middle = [] {
        GradationNode node;
        std::memcpy(&node, reinterpret_cast<const uint8_t*>(current_gradation_head()) + 32 + 16, sizeof node);
        return node.color;
    };
    const uint32_t before = stored_middle();
    store_slot_color(true, 0x00A0B0);
    redraw_edited_gradation();
    EXPECT_EQ(stored_middle(), before) << "the editor is not open";
    s().open = true;
    redraw_edited_gradation();
    EXPECT_EQ(s().nodes[1].color, 0x00A0B0u);
    EXPECT_EQ(stored_middle(), 0x00A0B0u);
    // The middle node sits exactly at 0x8000, so the colour looked up there is its own, with
    // nothing mixed in.
    EXPECT_EQ(gradation_color_at_unordered(0x8000), 0x00A0B0u);
    gradation_editor_select_node(-1);
    store_slot_color(true, 0x111111);
    redraw_edited_gradation();
    EXPECT_EQ(stored_middle(), 0x00A0B0u) << "no node selected";
    s().open = false;
}

TEST_F(GradationEditor, ChoosingANodeGradationCopiesItsNodesIn)
{
    load_nodes(6);
    gradation_editor_select_node(2);
    // The selection must be made before this store, because the record is what carries it across
    // the reset below.
    ASSERT_TRUE(store_edited_gradation());
    OktHandle copy = gradation_current_record_copy();
    // Emptying the state shows that choose_gradation alone refills it, selection included, with no
    // call to load_edited_gradation.
    s() = GradationEditorState{};
    const uint8_t name[] = "\x05Nodes";
    ASSERT_TRUE(choose_gradation(copy, name));
    EXPECT_EQ(s().count, 6);
    EXPECT_EQ(s().selected_node, 2);
    EXPECT_TRUE(s().changed);
}

} // namespace
} // namespace gradation_editor_test
