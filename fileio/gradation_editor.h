// fileio/gradation_editor.h: the gradation editor (Edit Gradient, dialog 32):
// the current gradation as colour nodes along a bar, written back as a node
// gradation (kind 3) on every change so that the palettes follow live.
//
// The editing state (nodes, segments, selection, the dialog's straight flag,
// bias slider and colour-mode values) outlives the dialog; the operations
// below change it without touching the screen, and the dialog shows what they
// did. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "materials/gradation_editor_nodes.h"
#include "platform/okt_types.h"

// Dialog 32 and its items.
constexpr int16_t kGradationEditorDialog = 32;
constexpr int16_t kGradEditItemOk = 1;
constexpr int16_t kGradEditItemCancel = 2;
constexpr int16_t kGradEditItemBar = 3;
constexpr int16_t kGradEditItemBias = 4;
constexpr int16_t kGradEditItemModeLabel = 5;
constexpr int16_t kGradEditItemMode = 6;
constexpr int16_t kGradEditItemStraight = 7;
// The colour-mode pop-up's menu; the bias slider's label (string list 2).
constexpr int16_t kGradEditModeMenu = 129;
constexpr int16_t kGradEditBiasLabelList = 2, kGradEditBiasLabelItem = 100;

// The bar inside the bar item (item-local pixels): top 16, left 7, bottom 32, right 192.
struct GradationBar {
    int16_t top = 16, left = 7, bottom = 32, right = 192;

    constexpr int16_t width() const { return int16_t(right - left); }
    // The column of position p (16.16).
    constexpr int16_t x_of(int32_t p) const
    {
        return int16_t(left + ((int64_t(p) * (width() - 1) + 0x8000) >> 16));
    }
    // The position of column x (16.16); not held to the bar.
    constexpr int32_t position_of(int16_t x) const
    {
        return int32_t((int64_t(x - left) << 16) / (width() - 1));
    }
};
constexpr GradationBar kGradationBar{};

struct GradationEditorState {
    std::array<GradationNode, kGradationMaxNodes> nodes{};
    std::array<GradationSegment, kGradationMaxNodes> segments{};
    int32_t count = 0;
    int32_t selected_node = -1;     // -1: none; at most one of the two
    int32_t selected_segment = -1;  // -1: none
    bool straight = false;          // the dialog's check box
    OktFixed bias_slider = 0x10000; // 0..0x10000: bias = 0x30000 - 3 x value
    int16_t mode_value = 1;         // the colour-mode pop-up: 1 RGB, 2 hue rising, 3 hue falling
    bool changed = false;           // the bar and the ramp want rebuilding
    bool open = false;              // dialog 32 is up

    GradationNodeView view() const { return GradationNodeView{nodes.data(), segments.data(), count}; }
};
GradationEditorState& gradation_editor_state();

// ---- The named operations

// The command "Edit Gradient": loads the current gradation for editing and
// runs dialog 32.
void edit_gradation_command();
// Binds "edit_gradation_command" (a start-up step).
void bind_gradation_editor_commands();
// A press at `local` (the dialog's coordinates) in the bar item of the open
// editor: selects and drags a node, selects a segment, or adds a node there
// (the primary colour with `option`, else the gradation's colour at that
// place) and drags it.
void gradation_editor_click(OktPoint local, bool option);
// Copies the current gradation's nodes and segments into the editor when it
// is a node gradation, and marks the gradation changed (a gradation was chosen).
void prepare_gradation_items();
// While the editor is open and a node is selected: that node takes the
// current colour; the gradation is stored, its ramp and the bar rebuilt.
void redraw_edited_gradation();
// Writes the nodes and segments into the current gradation as a node
// gradation of 24 + 24n bytes (the head's other fields kept; a new record
// when there is none) and marks the gradation changed. False when memory runs out.
bool store_edited_gradation();
// Rebuilds the current gradation's ramp: entries 0 to 4,096 the colour at
// i x 16, the rest the colour at 1.0. False when it cannot be had.
bool fill_gradation_ramp();

// ---- Editing (state only)

// Makes the current gradation (the two-point one when there is none) the
// editor's nodes: a node gradation's own; evenly spread colours of a colour
// list of 2 to 24; otherwise (the two-point gradation, a longer list, a list
// of fewer than 2) the secondary colour at 0 and the primary at 1.0. Nothing
// selected; straight from segment 0.
void load_edited_gradation();
// Selects node i (clearing a segment selection; the slider takes its bias)
// or segment i (clearing the node selection; the pop-up takes its mode); -1
// selects nothing.
void gradation_editor_select_node(int32_t index);
void gradation_editor_select_segment(int32_t index);
// Adds a node at position p (16.16) with `color` after the node before p:
// bias 0, the split segment's straight bit and mode copied, both midpoints
// 0x8000; the new node is selected. -1, nothing added, at 0, at 1.0 or past
// and with 24 nodes already.
int32_t gradation_editor_add_node(int32_t p, uint32_t color);
// Removes the selected node unless it is the first or the last (with the
// segment that follows it). True when one was removed.
bool gradation_editor_remove_selected();
// Moves the selected inner node by `steps` bar pixels, held within 0 and
// 1.0, without reordering. True when it moved.
bool gradation_editor_nudge_selected(int32_t steps);
// Drags inner node i to position p (held within 0 and 1.0), swapping places
// with each inner neighbour it passes; the selection moves with it. The
// node's index afterwards.
int32_t gradation_editor_drag_node(int32_t index, int32_t p);
// The key-down of character `key`: 1 (Home) the first node, 4 (End) the
// last, 9 (Tab) the next (the first after the last, or with none selected),
// 8 and 127 remove, 28 and 29 nudge left and right. True when the key was
// the editor's.
bool gradation_editor_key(uint8_t key);
// The bias slider moved: the selected node's bias = 0x30000 - 3 x value
// (only with a node selected and straight off). True when a bias changed.
bool gradation_editor_set_bias_from_slider(OktFixed value);
// The slider value that shows a bias: 0x10000 - bias / 3.
OktFixed gradation_editor_slider_of_bias(int32_t bias);
// The pop-up chose `mode` for the selected segment. True when one was selected.
bool gradation_editor_set_segment_mode(int16_t mode);
// The straight check box: bit 1 of every segment set or cleared.
void gradation_editor_set_straight(bool on);

// ---- The bar (item-local pixels)

// The node whose marker holds (x, y), or -1. A hit on the first node goes to
// the last inner node lying less than 7/65536 from it, if any.
int32_t gradation_editor_node_at(int16_t x, int16_t y);
// The segment whose midpoint marker holds (x, y), or -1.
int32_t gradation_editor_segment_at(int16_t x, int16_t y);
// True when (x, y) lies on the bar itself.
bool gradation_editor_in_bar(int16_t x, int16_t y);
// Draws the bar item into `pixels` (width x height, rows `width` apart):
// 0xB0B0B0 around the bar, each bar column the gradation's unordered colour
// there, the node markers below and the midpoint markers above.
void draw_gradation_editor_bar(uint32_t* pixels, int16_t width, int16_t height);
