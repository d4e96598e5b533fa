// media/liquid_ink_layer.cpp: the liquid-ink layer record, its work buffers,
// creation, conversion to an image layer, the small rectangle helpers and
// the create_new_liquid_ink_layer command.
#include "media/liquid_ink_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture_changed.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/bare_command.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

// Builds liquid-ink layer records, links them into a picture as an undoable step, and turns them
// into plain image layers. The bound routine and the script command both end in
// liquid_ink_layer_create, which gets a linked layer from liquid_ink_layer_new, then selects it,
// refreshes the interface and records the token. Both record makers go through make_ink_record, so
// planes and default numbers agree. This struct publishes raw pointers into arrays owned by the
// file-local unique_ptrs below, so the two must change together, and liquid_ink_buffers_alloc must
// succeed before the pointers are used.
LiquidInkBuffers liquid_ink_buffers;

namespace {

constexpr int16_t kInkNameStringList = 1;
constexpr size_t kInkNameLimit = 31;

// Owners of the arrays behind liquid_ink_buffers. Growing the rows replaces these arrays, so a row
// pointer taken before a liquid_ink_buffers_alloc call must be read again after it.
std::unique_ptr<float[]> g_volume_rows[2];
std::unique_ptr<uint32_t[]> g_pixel_row;
std::unique_ptr<uint32_t[]> g_mask_row;
std::unique_ptr<uint32_t[]> g_work;

template <class T> std::unique_ptr<T[]> ink_buffer(int32_t entries)
{
    (void)tile_cache_make_room(int32_t(std::min<int64_t>(int64_t(entries) * int64_t(sizeof(T)), INT32_MAX)));
    return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(entries)]);
}

// The layer's name from string 1/624, made unique among the picture's layers.
void name_ink_layer(DocumentRecord* picture, FloaterRecord* layer)
{
    uint8_t pattern[256];
    uint8_t name[256] = {};
    OktGetIndString(pattern, kInkNameStringList, kStringLiquidInkLayerName);
    if (make_unique_floater_name(picture, pattern, name) != 0)
        return;
    // Byte 0 holds the length. A 40-byte name is stored as length 31 followed by its first 31
    // bytes.
    const size_t length = std::min<size_t>(name[0], kInkNameLimit);
    layer->name[0] = uint8_t(length);
    std::memcpy(layer->name + 1, name + 1, length);
}

// A record of height x width with the three planes at their fills, the
// head values of a new layer and the default numbers; null when any plane
// cannot be had (nothing is left allocated).
LiquidInkLayer* make_ink_record(int16_t height, int16_t width)
{
    if (height <= 0 || width <= 0)
        return nullptr;
    void* memory = OktNewPtrClear(int32_t(sizeof(LiquidInkLayer)));
    if (memory == nullptr)
        return nullptr;
    // The record lives in OktNewPtrClear memory, so it is released through free_floater, not
    // delete.
    auto* layer = new (memory) LiquidInkLayer{};
    if (layer_init_image(layer, height, width, kInkColorEmpty) == nullptr)
        return nullptr; // freed by layer_init_image
    layer->type = kFloaterLiquidInk;
    // The volume fill is passed as the bit pattern of -0.5f because the plane holds floats. If
    // this plane fails, the second is not tried, and free_floater gets a record with only some of
    // its planes.
    if (!tile_grid_init(&layer->third_plane, layer, width, height, kInkVolumeEmptyBits, kElementFloat, 1, 0.0,
                        0.0) ||
        !tile_grid_init(&layer->second_plane, layer, width, height, kInkColorEmpty, kElementPacked, 1, 0.0,
                        0.0)) {
        (void)free_floater(layer);
        return nullptr;
    }
    layer->depth = 1;
    layer->opacity = 0xFFFF;
    layer->mask_in_use = 1;
    layer->liquid_ink_threshold = 0.0f;
    layer->liquid_ink_amount = 0.0f;
    // The defaults state the same weights twice, as floats and as 12-bit fractions: 0.3 x 4096 =
    // 1228.8, kept as 1229, and 0.7 x 4096 = 2867.2, kept as 2867.
    layer->set_weights(LiquidInkWeights{});
    return layer;
}

int16_t tile_rounded(int32_t extent)
{
    // Rounds up to whole tiles: an extent of kTileSide + 1 takes two tiles, and zero or less still
    // takes one. The cap below keeps the result within 16 bits.
    const int32_t tiles = (std::max<int32_t>(extent, 1) + kTileSide - 1) / kTileSide;
    return int16_t(std::min<int32_t>(tiles * kTileSide, INT16_MAX));
}

void create_ink_layer_execute()
{
    (void)liquid_ink_layer_create(0);
}

constexpr BareCommand kCreateInkLayer{"create_new_liquid_ink_layer", kTokenCreateLiquidInkLayer,
                                      kTokenNeedsPicture, "create_new_liquid_ink_layer\n",
                                      create_ink_layer_execute};

bool new_ink_layer_routine(const CommandCall&)
{
    (void)liquid_ink_layer_create(0);
    return true;
}

} // namespace

// ---- Record

LiquidInkWeights LiquidInkLayer::weights() const
{
    LiquidInkWeights w;
    // Copied field by field, so the offsets come from this code and not from the struct's padding,
    // and the byte array needs no float alignment. set_weights must use the same offsets.
    const uint8_t* p = liquid_ink_private + kLiquidInkWeightsOffset;
    std::memcpy(&w.specular, p, 4);
    std::memcpy(&w.diffuse, p + 4, 4);
    std::memcpy(&w.specular12, p + 8, 2);
    std::memcpy(&w.diffuse12, p + 10, 2);
    std::memcpy(&w.reflection12, p + 12, 2);
    return w;
}

void LiquidInkLayer::set_weights(const LiquidInkWeights& w)
{
    uint8_t* p = liquid_ink_private + kLiquidInkWeightsOffset;
    std::memcpy(p, &w.specular, 4);
    std::memcpy(p + 4, &w.diffuse, 4);
    std::memcpy(p + 8, &w.specular12, 2);
    std::memcpy(p + 10, &w.diffuse12, 2);
    std::memcpy(p + 12, &w.reflection12, 2);
}

LiquidInkLayer* as_liquid_ink_layer(FloaterRecord* layer)
{
    // The type field alone decides the downcast, so a record retyped by liquid_ink_layer_convert
    // gives null from then on.
    return layer != nullptr && layer->type == kFloaterLiquidInk ? static_cast<LiquidInkLayer*>(layer)
                                                                : nullptr;
}

const LiquidInkLayer* as_liquid_ink_layer(const FloaterRecord* layer)
{
    return layer != nullptr && layer->type == kFloaterLiquidInk ? static_cast<const LiquidInkLayer*>(layer)
                                                                : nullptr;
}

// ---- Work buffers

bool liquid_ink_buffers_alloc(int32_t layer_width)
{
    // Excluding INT32_MAX keeps layer_width + 1 below from overflowing.
    if (layer_width < 0 || layer_width >= INT32_MAX)
        return false;
    // Once made, the work buffer stays even if the rows then fail, and a later call skips this
    // step.
    if (g_work == nullptr) {
        g_work = ink_buffer<uint32_t>(kLiquidInkWorkEntries);
        if (g_work == nullptr)
            return false;
        liquid_ink_buffers.work = g_work.get();
        liquid_ink_buffers.work_capacity = kLiquidInkWorkEntries;
    }
    // The extra entry holds the right-hand corner of a row's last cell. A 640-wide layer needs 641
    // entries; a 320-wide one after it returns early with the larger rows.
    const int32_t entries = layer_width + 1;
    if (entries <= liquid_ink_buffers.row_capacity)
        return true;
    // All four new rows are made before an old one is released, so a failure part way leaves the
    // published rows usable. The cost is that both sets exist for a moment.
    std::unique_ptr<float[]> first = ink_buffer<float>(entries);
    std::unique_ptr<float[]> second = first != nullptr ? ink_buffer<float>(entries) : nullptr;
    std::unique_ptr<uint32_t[]> pixels = second != nullptr ? ink_buffer<uint32_t>(entries) : nullptr;
    std::unique_ptr<uint32_t[]> mask = pixels != nullptr ? ink_buffer<uint32_t>(entries) : nullptr;
    if (mask == nullptr)
        return false;
    g_volume_rows[0] = std::move(first);
    g_volume_rows[1] = std::move(second);
    g_pixel_row = std::move(pixels);
    g_mask_row = std::move(mask);
    liquid_ink_buffers.volume_rows[0] = g_volume_rows[0].get();
    liquid_ink_buffers.volume_rows[1] = g_volume_rows[1].get();
    liquid_ink_buffers.row = g_pixel_row.get();
    liquid_ink_buffers.mask_row = g_mask_row.get();
    liquid_ink_buffers.row_capacity = entries;
    return true;
}

void liquid_ink_buffers_free()
{
    for (auto& row : g_volume_rows)
        row.reset();
    g_pixel_row.reset();
    g_mask_row.reset();
    g_work.reset();
    // Zeroing the capacities along with the pointers makes the next liquid_ink_buffers_alloc start
    // afresh; a stale row_capacity would make it return early with freed rows.
    liquid_ink_buffers = LiquidInkBuffers{};
}

// ---- Creating

LiquidInkLayer* liquid_ink_layer_new(DocumentRecord* picture)
{
    if (picture == nullptr)
        return nullptr;
    // Returning here skips the undo step and the list insertion, since the layer is already in the
    // picture.
    if (picture->brush_creator_canvas != 0)
        if (LiquidInkLayer* existing = as_liquid_ink_layer(find_first_wet_layer(picture, kFloaterLiquidInk)))
            return existing;
    OktRect grown{0, 0, picture->height, picture->width};
    // A negative inset grows the rectangle: a picture 800 wide spans -50 to 850, an extent of 900.
    OktInsetRect(&grown, -kLiquidInkMargin, -kLiquidInkMargin);
    const int16_t height = tile_rounded(int32_t(grown.bottom) - grown.top);
    const int16_t width = tile_rounded(int32_t(grown.right) - grown.left);
    LiquidInkLayer* layer = make_ink_record(height, width);
    // Linked into the picture and its undo step only once every plane and
    // buffer exists: a failure leaves nothing half made behind.
    if (layer == nullptr || !liquid_ink_buffers_alloc(width)) {
        // The record exists when only the work buffers failed; it is not linked yet, so freeing it
        // is enough.
        if (layer != nullptr)
            (void)free_floater(layer);
        (void)alert_message(kLiquidInkOutOfMemoryAlert);
        return nullptr;
    }
    layer->has_margin = 1;
    // The bounds stay at the grown rectangle, while the planes were rounded up to whole tiles and
    // may reach past it.
    layer->bounds = grown;
    layer->h = grown.left;
    layer->v = grown.top;
    layer->content_h = kLiquidInkMargin;
    layer->content_v = kLiquidInkMargin;
    layer->changed = 1;
    name_ink_layer(picture, layer);
    // The node before the list head is the last layer, so this appends.
    list_insert_after(picture->floaters.previous, layer);
    (void)undo_begin_objects(kTokenCreateLiquidInkLayer);
    (void)undo_note_object_added(layer, nullptr);
    // Closed at once, so creation is an undo step of its own.
    undo_close_step();
    return layer;
}

LiquidInkLayer* liquid_ink_layer_new_for_rect(DocumentRecord* picture, const OktRect* rect)
{
    // Stays empty when both arguments are null, and the size check below then returns null.
    OktRect area{0, 0, 0, 0};
    if (rect != nullptr)
        area = *rect;
    else if (picture != nullptr)
        area = OktRect{0, 0, picture->height, picture->width};
    const int32_t height = int32_t(area.bottom) - area.top, width = int32_t(area.right) - area.left;
    // The differences are taken in 32 bits so that an oversized one is rejected here: edges at
    // -20000 and 20000 give 40000, which would not fit the 16-bit size.
    if (height <= 0 || width <= 0 || height > INT16_MAX || width > INT16_MAX)
        return nullptr;
    // Unlike liquid_ink_layer_new, this uses the exact size, with no margin or tile rounding, and
    // leaves the work buffers alone. The caller owns the unlinked record.
    LiquidInkLayer* layer = make_ink_record(int16_t(height), int16_t(width));
    if (layer == nullptr)
        return nullptr;
    layer->bounds = area;
    layer->h = area.left;
    layer->v = area.top;
    return layer;
}

bool liquid_ink_layer_create(int16_t selection_flag)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    LiquidInkLayer* layer = liquid_ink_layer_new(document);
    if (layer == nullptr)
        return false;
    select_floater(document, layer, 1, 0, selection_flag == 0 ? 1 : 0);
    update_ui_for_current_floater(1);
    update_dynamic_floaters_above(document, layer);
    set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    // Reached only after success, so a failed creation records nothing.
    record_token(kTokenCreateLiquidInkLayer);
    return true;
}

// ---- Converting

bool liquid_ink_layer_convert(FloaterRecord* record)
{
    LiquidInkLayer* layer = as_liquid_ink_layer(record);
    DocumentRecord* document = front_document();
    if (layer == nullptr || document == nullptr)
        return false;
    FloaterRecord* copy = duplicate_floater(layer, nullptr);
    if (copy == nullptr) {
        (void)alert_message(kLiquidInkOutOfMemoryAlert);
        return false;
    }
    // The copy is an image layer: the rendered pixels alone.
    tile_grid_free(&copy->second_plane);
    tile_grid_free(&copy->third_plane);
    // With the type changed, liquid_ink_render_all passes the copy by, so its colour plane now
    // holds the picture itself and is no longer a cache.
    copy->type = kFloaterImage;
    copy->liquid_ink_threshold = 0.0f;
    copy->liquid_ink_amount = 0.0f;
    std::fill(std::begin(copy->liquid_ink_private), std::end(copy->liquid_ink_private), uint8_t(0));
    copy->liquid_ink_value = 0;
    copy->depth = layer->depth;
    // Taken before the list and selection change, because the failure branch below may clear the
    // current layer.
    const bool was_current = document->current_floater == layer;
    layer->selected = 0;
    copy->selected = was_current ? 1 : 0;
    // Inserted while the old layer is still linked, which gives the copy its place in the stacking
    // order.
    list_insert_after(layer, copy);
    (void)undo_note_object_added(copy, nullptr);
    if (!undo_note_object_deleted(layer, nullptr)) {
        // No step keeps the old layer: it goes now.
        list_unlink(layer);
        // The document must stop pointing at the old layer before it is freed.
        if (was_current)
            set_current_floater(document, nullptr);
        (void)free_floater(layer);
    }
    update_dynamic_floaters_above(document, copy);
    if (was_current)
        set_current_floater(document, copy);
    rebuild_channel_list();
    refresh_layers_palette();
    update_menus();
    return true;
}

// ---- Small helpers

int16_t floor_to_short2(float value)
{
    // Only NaN differs from itself. It is caught first because clamp would pass it through, and
    // converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    const float f = std::floor(value);
    // Clamping before the cast keeps it in range: 40000.7 gives 32767, and -1.5 floors to -2.
    return int16_t(std::clamp(f, float(INT16_MIN), float(INT16_MAX)));
}

int16_t ceil_to_short2(float value)
{
    if (!(value == value))
        return 0;
    const float c = std::ceil(value);
    // Rounds toward positive infinity before saturating: 1.2 gives 2, and -1.5 gives -1.
    return int16_t(std::clamp(c, float(INT16_MIN), float(INT16_MAX)));
}

bool rects_disjoint(const OktRect& a, const OktRect& b)
{
    // Right and bottom edges are exclusive, so a rectangle ending at 10 and one starting at 10 are
    // disjoint.
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

bool point_outside_rect(const OktPoint& point, const OktRect& rect)
{
    // Same half-open rule: with left 0 and right 10, h = 0 is inside and h = 10 is outside.
    return point.h < rect.left || point.h >= rect.right || point.v < rect.top || point.v >= rect.bottom;
}

// ---- Script

uint8_t script_create_new_liquid_ink_layer(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag)
{
    return bare_handler<kCreateInkLayer>(op, session, header, context, flag);
}

void bind_liquid_ink_layer_commands()
{
    // The routine is bound under a different string from the script command's name, so changing
    // one does not change the other.
    bind_command_routine("liquid_ink_layer_create", new_ink_layer_routine);
}
