// Undo and redo of what a person does to layers and masks, checked as a
// model: the whole program runs on the headless screen with a new picture,
// and each sequence of the table applies its operations through the
// commands and the stroke driver a person reaches. After every operation
// the whole picture is taken down: the canvas planes, every layer's planes,
// place and attributes, the user masks of the document and of the layers,
// and each layer mask as the compositor sees it over the picture. Each
// operation is then undone and redone on the spot, and at the end the whole
// sequence is undone back to the fresh picture and redone again; after each
// step the picture must equal the one taken when that state first stood.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "color/current_colors.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_creation.h"
#include "layers/mask_records.h"
#include "layers/paint_bucket.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "shell/palette_visibility.h"
#include "tests/shell/flat_round_brush.h"
#include "tests/shell/headless_hands.h"
#include "tests/shell/headless_program_fixture.h"

namespace mask_layer_undo_model_test {
namespace {

using headless_program::dispatch_command;
using headless_program::key;
using headless_program::run_until;

constexpr int16_t kWidth = 400, kHeight = 320;

// ---- The picture taken down

struct PlaneCopy {
    bool valid = false;
    std::vector<uint32_t> elements; // row after row, the grid's whole extent
};

PlaneCopy copy_plane(TileGrid* grid, int16_t height, int16_t width)
{
    PlaneCopy copy;
    copy.valid = grid->valid != 0;
    if (!copy.valid)
        return copy;
    copy.elements.resize(size_t(height) * size_t(width));
    for (int16_t y = 0; y < height; ++y)
        EXPECT_TRUE(tile_grid_get_row(grid, y, 0, width, copy.elements.data() + size_t(y) * size_t(width)));
    return copy;
}

// A user mask's values over its owner.
std::vector<uint8_t> mask_values(MaskRecord* mask, int16_t height, int16_t width)
{
    std::vector<uint8_t> values(size_t(height) * size_t(width));
    for (int16_t y = 0; y < height; ++y)
        EXPECT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, y, 0, width,
                                           values.data() + size_t(y) * size_t(width), 0));
    return values;
}

// A layer mask over the picture as the compositor reads it: its values
// where its rectangle reaches, its fill elsewhere.
std::vector<uint8_t> layer_mask_seen(LayerMaskRecord* mask)
{
    std::vector<uint8_t> values(size_t(kHeight) * size_t(kWidth), mask->layer_mask_fill);
    const OktRect b = mask->GetBounds();
    for (int16_t y = std::max<int16_t>(b.top, 0); y < std::min(b.bottom, kHeight); ++y) {
        const int16_t left = std::max<int16_t>(b.left, 0), right = std::min(b.right, kWidth);
        if (right > left) {
            EXPECT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, int16_t(y - b.top), int16_t(left - b.left),
                                               int16_t(right - left),
                                               values.data() + size_t(y) * size_t(kWidth) + size_t(left), 0));
        }
    }
    return values;
}

struct LayerCopy {
    const FloaterRecord* record = nullptr;
    int16_t type = 0, h = 0, v = 0, height = 0, width = 0;
    // The bounds are recomputed from the pixels when a step is undone, so
    // they are not compared; what must hold is that they take in every
    // painted pixel (the compositor draws a layer inside its bounds only).
    int32_t outside_bounds = 0;
    uint16_t opacity = 0;
    uint8_t mask_in_use = 0, mask_inverted = 0;
    PlaneCopy colour, second, third, fourth;
    std::vector<std::vector<uint8_t>> user_masks;
    bool has_layer_mask = false;
    uint8_t layer_mask_enabled = 0;
    std::vector<uint8_t> layer_mask;
};

struct PictureCopy {
    PlaneCopy colour, second, third, fourth;
    std::vector<std::vector<uint8_t>> user_masks;
    std::vector<LayerCopy> layers; // the tree's order, children after their group
    // Which layer is current after a step is the step's own choice; that it
    // is one of the picture's (or none) must always hold.
    bool current_in_tree = true;
};

// The layer's pixels whose transparency differs from its plane's fill
// (painted ones) and that lie outside its bounds.
int32_t painted_outside_bounds(const FloaterRecord& layer, const PlaneCopy& colour)
{
    const uint32_t fill = layer.color_plane.fill;
    int32_t count = 0;
    for (int32_t y = 0; y < layer.height; ++y)
        for (int32_t x = 0; x < layer.width; ++x) {
            const uint32_t element = colour.elements[size_t(y) * size_t(layer.width) + size_t(x)];
            const int32_t px = x + layer.h, py = y + layer.v;
            const bool inside = px >= layer.bounds.left && px < layer.bounds.right &&
                                py >= layer.bounds.top && py < layer.bounds.bottom;
            count += ((element ^ fill) & 0xFF000000u) != 0 && !inside;
        }
    return count;
}

void copy_layers(const FloaterRecord* container, std::vector<LayerCopy>& out)
{
    for (const CircularList* node = container->floaters.next; node != nullptr && node != &container->floaters;
         node = node->next) {
        auto* layer = const_cast<FloaterRecord*>(static_cast<const FloaterRecord*>(node));
        LayerCopy copy;
        copy.record = layer;
        copy.type = layer->type;
        copy.h = layer->h;
        copy.v = layer->v;
        copy.height = layer->height;
        copy.width = layer->width;
        copy.opacity = layer->opacity;
        copy.mask_in_use = layer->mask_in_use;
        copy.mask_inverted = layer->mask_inverted;
        copy.colour = copy_plane(&layer->color_plane, layer->height, layer->width);
        copy.outside_bounds = painted_outside_bounds(*layer, copy.colour);
        copy.second = copy_plane(&layer->second_plane, layer->height, layer->width);
        copy.third = copy_plane(&layer->third_plane, layer->height, layer->width);
        copy.fourth = copy_plane(&layer->fourth_plane, layer->height, layer->width);
        for (MaskRecord* mask : user_masks_of(layer))
            copy.user_masks.push_back(mask_values(mask, layer->height, layer->width));
        if (auto* mask = static_cast<LayerMaskRecord*>(layer->layer_mask)) {
            copy.has_layer_mask = true;
            copy.layer_mask_enabled = mask->layer_mask_enabled;
            copy.layer_mask = layer_mask_seen(mask);
        }
        out.push_back(std::move(copy));
        copy_layers(layer, out);
    }
}

PictureCopy take_down(DocumentRecord* document)
{
    PictureCopy copy;
    copy.colour = copy_plane(&document->color_plane, document->height, document->width);
    copy.second = copy_plane(&document->second_plane, document->height, document->width);
    copy.third = copy_plane(&document->third_plane, document->height, document->width);
    copy.fourth = copy_plane(&document->fourth_plane, document->height, document->width);
    for (MaskRecord* mask : user_masks_of(document))
        copy.user_masks.push_back(mask_values(mask, document->height, document->width));
    copy_layers(document, copy.layers);
    copy.current_in_tree = document->current_floater == nullptr ||
                           std::any_of(copy.layers.begin(), copy.layers.end(), [&](const LayerCopy& layer) {
                               return layer.record == document->current_floater;
                           });
    return copy;
}

// Where two planes first differ and how many elements do.
std::string plane_difference(const char* name, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                             int16_t width)
{
    if (a.size() != b.size())
        return std::string(name) + ": " + std::to_string(a.size()) + " elements against " +
               std::to_string(b.size()) + "\n";
    size_t count = 0, first = 0;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) {
            ++count;
            first = i;
        }
    if (count == 0)
        return {};
    std::ostringstream text;
    text << name << ": " << count << " elements differ, the first at (" << first % size_t(width) << ", "
         << first / size_t(width) << "): " << std::hex << a[first] << " against " << b[first] << "\n";
    return text.str();
}

std::vector<uint32_t> widened(const std::vector<uint8_t>& bytes)
{
    return std::vector<uint32_t>(bytes.begin(), bytes.end());
}

std::string plane_difference(const char* name, const PlaneCopy& a, const PlaneCopy& b, int16_t width)
{
    if (a.valid != b.valid)
        return std::string(name) + ": kept in one picture only\n";
    return plane_difference(name, a.elements, b.elements, width);
}

std::string masks_difference(const char* name, const std::vector<std::vector<uint8_t>>& a,
                             const std::vector<std::vector<uint8_t>>& b, int16_t width)
{
    if (a.size() != b.size())
        return std::string(name) + ": " + std::to_string(a.size()) + " masks against " +
               std::to_string(b.size()) + "\n";
    std::string text;
    for (size_t i = 0; i < a.size(); ++i)
        text += plane_difference((std::string(name) + " " + std::to_string(i)).c_str(), widened(a[i]),
                                 widened(b[i]), width);
    return text;
}

std::string difference(const PictureCopy& a, const PictureCopy& b)
{
    std::string text = plane_difference("canvas colour", a.colour, b.colour, kWidth) +
                       plane_difference("canvas second", a.second, b.second, kWidth) +
                       plane_difference("canvas depth", a.third, b.third, kWidth) +
                       plane_difference("canvas fourth", a.fourth, b.fourth, kWidth) +
                       masks_difference("document mask", a.user_masks, b.user_masks, kWidth);
    if (a.current_in_tree != b.current_in_tree)
        text += "the current layer is not in the picture\n";
    if (a.layers.size() != b.layers.size())
        return text + std::to_string(a.layers.size()) + " layers against " + std::to_string(b.layers.size()) +
               "\n";
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const LayerCopy& x = a.layers[i];
        const LayerCopy& y = b.layers[i];
        const std::string at = "layer " + std::to_string(i) + " ";
        if (x.record != y.record || x.type != y.type)
            text += at + "is another layer\n";
        if (x.h != y.h || x.v != y.v || x.height != y.height || x.width != y.width) {
            std::ostringstream place;
            place << at << "at (" << x.h << ", " << x.v << ") " << x.width << " x " << x.height
                  << " against (" << y.h << ", " << y.v << ") " << y.width << " x " << y.height << "\n";
            text += place.str();
        }
        if (x.outside_bounds != y.outside_bounds)
            text += at + std::to_string(x.outside_bounds) + " painted pixels outside its bounds against " +
                    std::to_string(y.outside_bounds) + "\n";
        if (x.opacity != y.opacity || x.mask_in_use != y.mask_in_use || x.mask_inverted != y.mask_inverted)
            text += at + "attributes differ\n";
        text += plane_difference((at + "colour").c_str(), x.colour, y.colour, x.width);
        text += plane_difference((at + "second").c_str(), x.second, y.second, x.width);
        text += plane_difference((at + "depth").c_str(), x.third, y.third, x.width);
        text += plane_difference((at + "fourth").c_str(), x.fourth, y.fourth, x.width);
        text += masks_difference((at + "mask").c_str(), x.user_masks, y.user_masks, x.width);
        if (x.has_layer_mask != y.has_layer_mask || x.layer_mask_enabled != y.layer_mask_enabled)
            text += at + "layer mask made, deleted or switched\n";
        else
            text += plane_difference((at + "layer mask").c_str(), widened(x.layer_mask),
                                     widened(y.layer_mask), kWidth);
    }
    return text;
}

// ---- What a person does

enum class Act : uint8_t {
    kNewLayer,      // create_floater_for_rect over `rect` (New Layer over a rectangular selection)
    kStroke,        // a brush stroke from `from` to `to` with the current channel
    kCommand,       // the named command
    kSelectChannel, // a click on the channel list's row of (kind, index)
    kSelectCanvas,  // the canvas made current
    kBucket,        // the paint bucket clicked at `from`, as its script token plays it
    kMaskingOff,    // the current layer's mask view set to off (Set Floater Mask View Mode)
};

struct Operation {
    Act act;
    OktRect rect{};                // kNewLayer
    OktPoint from{}, to{};         // kStroke: picture (v, h)
    const char* command = nullptr; // kCommand
    uint32_t kind = 0;             // kSelectChannel
    int16_t index = 0;
    uint32_t colour = 0x000000; // the current colour
};

Operation new_layer(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    return {Act::kNewLayer, OktRect{top, left, bottom, right}};
}
Operation stroke(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint32_t colour = 0x000000)
{
    Operation op{Act::kStroke};
    op.from = OktPoint{y0, x0};
    op.to = OktPoint{y1, x1};
    op.colour = colour;
    return op;
}
// A command, with `colour` the current colour (Fill lays it).
Operation command(const char* name, uint32_t colour = 0x000000)
{
    Operation op{Act::kCommand};
    op.command = name;
    op.colour = colour;
    return op;
}
Operation channel(uint32_t kind, int16_t index)
{
    Operation op{Act::kSelectChannel};
    op.kind = kind;
    op.index = index;
    return op;
}
Operation canvas()
{
    return {Act::kSelectCanvas};
}
Operation masking_off()
{
    return {Act::kMaskingOff};
}
Operation bucket(int16_t x, int16_t y, uint32_t colour)
{
    Operation op{Act::kBucket};
    op.from = OktPoint{y, x};
    op.colour = colour;
    return op;
}

struct Sequence {
    const char* name;
    std::vector<Operation> operations;
};

constexpr uint32_t kDocumentMask = kChannelKindDocumentMask, kLayerMask = kChannelKindLayerMask;

const Sequence kSequences[] = {
    {"stroke_on_the_canvas", {stroke(30, 40, 120, 60)}},
    {"new_layer_and_a_stroke_on_it", {new_layer(20, 20, 200, 300), stroke(10, 100, 150, 110, 0x3366CC)}},
    // The document mask filled, directly and by strokes: its values come
    // back, and no canvas tile changes.
    {"document_mask_filled", {command("New Mask"), channel(kDocumentMask, 1), command("Fill", 0xFFFFFF)}},
    {"document_mask_stroke",
     {command("New Mask"), channel(kDocumentMask, 1), stroke(10, 30, 380, 50, 0xFFFFFF),
      stroke(100, 250, 300, 250, 0x808080)}},
    // A layer mask stroke that reaches past the layer's left edge, then
    // another inside it.
    {"refitted_layer_mask",
     {new_layer(20, 20, 200, 300), command("Layer Mask New"), channel(kLayerMask, 1),
      stroke(-10, 100, 60, 100), stroke(150, 150, 200, 150)}},
    // The layer and its layer mask painted in turn; the mask strokes cross
    // a row of tiles.
    {"layer_and_its_mask_painted_in_turn",
     {new_layer(20, 20, 300, 300), command("Layer Mask New"), channel(kLayerMask, 1), stroke(40, 50, 250, 50),
      channel(0, 0), stroke(40, 60, 250, 80, 0x884400), channel(kLayerMask, 1), stroke(60, 40, 60, 280)}},
    // The layer painted past the picture's edge after its mask was: the
    // layer's bounds outgrow the mask's rectangle, which is refitted.
    {"layer_outgrows_its_mask",
     {new_layer(20, 20, 300, 300), command("Layer Mask New"), channel(kLayerMask, 1),
      stroke(40, 250, 250, 250), channel(0, 0), stroke(-40, 100, 100, 20, 0x0044AA), channel(kLayerMask, 1),
      stroke(30, 260, 200, 260)}},
    // The paint bucket on the canvas, a document mask, a layer and its layer mask.
    {"bucket_fills",
     {stroke(0, 100, 399, 100), bucket(20, 20, 0x0055AA), command("New Mask"), channel(kDocumentMask, 1),
      bucket(30, 200, 0xFFFFFF), new_layer(20, 20, 300, 300), bucket(40, 40, 0x00AA55),
      command("Layer Mask New"), channel(kLayerMask, 1), bucket(40, 40, 0x000000)}},
    {"layer_mask_filled",
     {new_layer(20, 20, 200, 300), stroke(30, 40, 150, 40), command("Layer Mask New"), channel(kLayerMask, 1),
      command("Fill")}},
    {"layer_mask_deleted_and_applied",
     {new_layer(40, 40, 300, 280), stroke(50, 60, 280, 70, 0xCC3300), command("Layer Mask New"),
      channel(kLayerMask, 1), stroke(60, 60, 200, 65), command("Layer Mask Apply"), command("Layer Mask New"),
      command("Layer Mask Delete")}},
    {"layer_mask_from_transparency",
     {new_layer(40, 40, 300, 280), stroke(50, 60, 280, 70, 0x00AA00),
      command("Layer Mask New From Transparency")}},
    {"mask_copied_to_the_layer",
     {new_layer(20, 20, 200, 300), stroke(30, 40, 180, 45, 0xAA00AA), command("New Mask"),
      channel(kDocumentMask, 1), stroke(0, 40, 250, 40, 0xFFFFFF), command("Copy To Floater Mask")}},
    // Into a layer whose mask is off: the copy turns it on.
    {"mask_copied_to_a_layer_shown_without_its_mask",
     {new_layer(20, 20, 200, 300), stroke(30, 40, 180, 45, 0xAA00AA), masking_off(), command("New Mask"),
      channel(kDocumentMask, 1), stroke(0, 40, 250, 40, 0xFFFFFF), command("Copy To Floater Mask")}},
    {"mask_inverted_cleared_and_deleted",
     {command("New Mask"), channel(kDocumentMask, 1), stroke(10, 30, 300, 30, 0xFFFFFF),
      command("Invert Mask"), channel(kDocumentMask, 1), command("Clear Mask"), channel(kDocumentMask, 1),
      command("Delete Mask")}},
    // The canvas's own selection mask inverted; a layer mask inverted and cleared.
    {"canvas_mask_inverted", {stroke(10, 30, 300, 30), command("Invert Mask")}},
    {"layer_mask_inverted_and_cleared",
     {new_layer(20, 20, 300, 300), command("Layer Mask New"), channel(kLayerMask, 1), stroke(30, 40, 280, 60),
      command("Invert Mask"), channel(kLayerMask, 1), command("Clear Mask")}},
    {"layers_made_and_deleted",
     {new_layer(20, 20, 200, 300), stroke(30, 30, 190, 290, 0x0000FF), new_layer(100, 100, 380, 200),
      stroke(100, 150, 380, 150, 0xFF0000), command("Delete Floater"), canvas(), stroke(0, 310, 399, 310)}},
    // New Layer, a stroke on it, both undone, the canvas filled and then
    // painted: the freed layer is never asked for again.
    {"layer_undone_then_canvas_painted",
     {new_layer(20, 20, 200, 300), stroke(30, 40, 150, 40, 0x3366CC), command("Undo"), command("Undo"),
      command("Fill", 0x336699), stroke(30, 200, 350, 210)}},
};

// Each step undone and redone as soon as it is made, or the sequence made
// whole first (the state a step starts from is then the one the person
// left, not the one a redo gives back).
enum class Pace : uint8_t { kStepByStep, kWholeFirst };

class MaskLayerUndoModel : public headless_hands::BrushProgramTest,
                           public testing::WithParamInterface<std::tuple<Sequence, Pace>> {
  protected:
    void SetUp() override
    {
        BrushProgramTest::SetUp();
        saved_levels_ = undo_levels();
        ASSERT_TRUE(start_program());
        undo_set_levels(kUndoPoolSize);
        toggle_hide_palettes();
        new_document_settings().width = kWidth;
        new_document_settings().height = kHeight;
        key(kOktKeyN, 'n', kOktCmdKey);
        ASSERT_TRUE(
            run_until([] { return front_document() != nullptr && front_document_window() != nullptr; }));
        document_ = front_document();
        ASSERT_EQ(document_->width, kWidth);
        ASSERT_EQ(document_->height, kHeight);
        ASSERT_NO_FATAL_FAILURE(choose_flat_round_brush(6.0f));
    }
    void TearDown() override
    {
        undo_set_levels(saved_levels_);
        BrushProgramTest::TearDown();
    }

    // A stroke as the brush tool drives it: the paint procedures for the
    // target, then the driver, a point every 4 pixels of the path.
    static void paint(const Operation& op)
    {
        set_current_color(op.colour, 0);
        select_paint_procs();
        const auto at = [](double x, double y) {
            StrokePoint p;
            p.x = int32_t(x * 65536.0);
            p.y = int32_t(y * 65536.0);
            p.pressure = p.wheel = 0x10000;
            return p;
        };
        const double dx = op.to.h - op.from.h, dy = op.to.v - op.from.v;
        const int steps = std::max(1, int(std::max(std::abs(dx), std::abs(dy)) / 4));
        ASSERT_TRUE(stroke_start(at(op.from.h, op.from.v)));
        for (int i = 1; i <= steps; ++i)
            stroke_add_point(at(op.from.h + dx * i / steps, op.from.v + dy * i / steps));
        stroke_end();
    }

    void apply(const Operation& op)
    {
        switch (op.act) {
        case Act::kNewLayer:
            ASSERT_NE(create_floater_for_rect(document_, op.rect.left, op.rect.top,
                                              int16_t(op.rect.right - op.rect.left),
                                              int16_t(op.rect.bottom - op.rect.top), false),
                      nullptr);
            break;
        case Act::kStroke:
            paint(op);
            break;
        case Act::kCommand:
            set_current_color(op.colour, 0);
            dispatch_command(op.command);
            break;
        case Act::kSelectChannel: {
            ChannelNode* node = find_channel_by_kind_index(op.kind, op.index);
            ASSERT_NE(node, nullptr);
            click_channel(node, false);
            break;
        }
        case Act::kSelectCanvas:
            dispatch_command("Deselect All Floaters");
            break;
        case Act::kMaskingOff:
            set_floater_item_masking(0);
            break;
        case Act::kBucket: {
            set_current_color(op.colour, 0);
            const FloaterRecord* layer = document_->current_floater;
            const OktPoint at{int16_t(op.from.v - (layer != nullptr ? layer->v : 0)),
                              int16_t(op.from.h - (layer != nullptr ? layer->h : 0))};
            if (paint_bucket_click(at, 1))
                finish_pending_bucket_fill();
            break;
        }
        }
    }

    // Undo or Redo as the Edit menu gives them.
    void step(bool undo) { dispatch_command(undo ? "Undo" : "Redo"); }

    void expect_picture(const PictureCopy& want, const std::string& when)
    {
        const std::string seen = difference(take_down(document_), want);
        EXPECT_TRUE(seen.empty()) << when << ":\n" << seen;
    }

    DocumentRecord* document_ = nullptr;
    int16_t saved_levels_ = kUndoDefaultLevels;
};

bool is_command(const Operation& op, const char* name)
{
    return op.act == Act::kCommand && std::strcmp(op.command, name) == 0;
}

// A change of the current channel or layer is no step of its own.
bool undoable(const Operation& op)
{
    return op.act != Act::kSelectChannel && op.act != Act::kSelectCanvas && !is_command(op, "Undo") &&
           !is_command(op, "Redo");
}

TEST_P(MaskLayerUndoModel, EveryStepUndoesAndRedoesToThePictureItLeft)
{
    const Sequence& sequence = std::get<0>(GetParam());
    const bool step_by_step = std::get<1>(GetParam()) == Pace::kStepByStep;
    // The model of the two lists: each step as the pictures before and after it.
    struct Step {
        PictureCopy before, after;
    };
    std::vector<Step> undo_list, redo_list;
    PictureCopy now = take_down(document_);
    for (size_t i = 0; i < sequence.operations.size(); ++i) {
        const Operation& op = sequence.operations[i];
        const std::string name = "operation " + std::to_string(i);
        ASSERT_NO_FATAL_FAILURE(apply(op));
        PictureCopy after = take_down(document_);
        if (is_command(op, "Undo") && !undo_list.empty()) {
            expect_picture(undo_list.back().before, name + " (Undo)");
            redo_list.push_back(std::move(undo_list.back()));
            undo_list.pop_back();
        } else if (is_command(op, "Redo") && !redo_list.empty()) {
            expect_picture(redo_list.back().after, name + " (Redo)");
            undo_list.push_back(std::move(redo_list.back()));
            redo_list.pop_back();
        } else if (undoable(op)) {
            // Each operation of the table changes the picture: one that
            // changed nothing would be a step that undoes nothing.
            EXPECT_FALSE(difference(after, now).empty()) << name << " changed nothing";
            if (step_by_step) {
                step(true);
                expect_picture(now, name + " undone");
                step(false);
                expect_picture(after, name + " redone");
            }
            undo_list.push_back({now, after});
            redo_list.clear();
        }
        now = std::move(after);
    }
    // Everything still on the undo list undone, then redone, step by step.
    for (size_t k = undo_list.size(); k-- > 0;) {
        step(true);
        expect_picture(undo_list[k].before, "undone back before step " + std::to_string(k));
    }
    for (size_t k = 0; k < undo_list.size(); ++k) {
        step(false);
        expect_picture(undo_list[k].after, "redone up to step " + std::to_string(k));
    }
    expect_picture(now, "the whole sequence redone");
}

INSTANTIATE_TEST_SUITE_P(Sequences, MaskLayerUndoModel,
                         testing::Combine(testing::ValuesIn(kSequences),
                                          testing::Values(Pace::kStepByStep, Pace::kWholeFirst)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == Pace::kStepByStep ? "_step_by_step"
                                                                                 : "_whole_first");
                         });

} // namespace
} // namespace mask_layer_undo_model_test
