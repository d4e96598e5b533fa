// layers/mask_records.h: user masks and layer masks.
//
// A mask is an 8-bit plane: documents and image or water-colour floaters own
// user masks (at most 32 each, linked in the owner's `user_masks`); every
// floater can own one layer mask (FloaterRecord::layer_mask), which scales the
// floater's opacity where it is composited: 255 shows the pixel, 0 hides it.
//
// Storage: `mask_pixels` holds four values to a 32-bit element, column x in
// byte x mod 4 of element x / 4 (least significant first), so a 240 x 240
// tile holds 960 mask columns of 240 rows. User masks are their owner's size;
// a layer mask covers its own rectangle (GetBounds). User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "toolkit/circular_list.h"

struct ChannelNode;

constexpr int16_t kMaxUserMasks = 32;        // per owner
constexpr int16_t kMaskNameBytes = 64;       // counted, at most 63 characters
constexpr int32_t kMaskColumnsPerTile = 960; // mask columns of one tile
// LayerMaskRecord::GetRow's window: 960 columns of 240 rows.
constexpr int32_t kMaskWindowBytes = kMaskColumnsPerTile * kTileSide;

// Alerts.
constexpr int16_t kAlertMaskMemory = 11;    // a row buffer cannot be had
constexpr int16_t kAlertMaskUndo = 249;     // the undo step cannot be opened
constexpr int16_t kAlertTooManyMasks = 569; // a 33rd user mask (note alert)

// Script tokens.
constexpr int16_t kTokenNewMask = 269;
constexpr int16_t kTokenDeleteMask = 270;
constexpr int16_t kTokenCopyMask = 273;
constexpr int16_t kTokenCopyMaskToFloater = 274;
constexpr int16_t kTokenNewLayerMask = 329;
constexpr int16_t kTokenDeleteLayerMask = 330;
constexpr int16_t kTokenApplyLayerMask = 331;
constexpr int16_t kTokenNewLayerMaskFromTrans = 332;

// A user mask. The CircularList base is the pair of links (next, prev) in its
// owner's `user_masks`. Allocated with OktNewPtr.
struct MaskRecord : CircularList {
    // 1: a value measures how much is masked (255 fully masked); 0: how much
    // is selected. New user masks 0, layer masks 1.
    uint8_t viewMasked = 0;
    uint8_t mask_visible = 0;               // shown (its channel's eye)
    uint16_t mask_opacity = 0x8000;         // of the display overlay
    uint8_t mask_name[kMaskNameBytes] = {}; // counted string
    uint32_t mask_color = 0xFFFF0000;       // overlay colour 0xRRGGBB
    TileGrid mask_pixels;                   // the values (see above)
};

// A floater's layer mask.
struct LayerMaskRecord : MaskRecord {
    uint8_t layer_mask_flag = 1;    // set at creation, not otherwise read
    uint8_t layer_mask_enabled = 1; // the compositor applies the mask only while set
    uint8_t layer_mask_fill = 255;  // the value of the grid's untouched tiles
    OktRect layer_mask_fit_bounds;  // the floater's bounds when the mask was last fitted
    OktRect layer_mask_rect;        // relative to the top-left of layer_mask_fit_bounds
    // How far each refit moved the values within the grid, summed since the
    // mask was made (values to the right, rows down): an undo step that
    // kept tiles of an older grid finds them there.
    int32_t grid_shift_h = 0, grid_shift_v = 0;

    // The mask's rectangle in picture coordinates.
    OktRect GetBounds() const;
    // layer_mask_fit_bounds relative to the mask's picture top-left.
    OktRect GetOriginRect() const;
    // Multiplies the eight coordinates of both rectangles by `factor`,
    // rounding to nearest (the document was resampled).
    void Resize(double factor);
    // The shared 960 x 240 byte window whose top-left is picture (column, row):
    // the mask's values where it covers the window, layer_mask_fill elsewhere.
    // Valid until the next call.
    const uint8_t* GetRow(int32_t row, int32_t column);
};

// The floater's layer mask when it has one and it is enabled, else null.
inline LayerMaskRecord* applied_layer_mask(const FloaterRecord* floater)
{
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    return mask != nullptr && mask->layer_mask_enabled != 0 ? mask : nullptr;
}

// ---- Records and storage

// A new user mask of `owner` (the document or one of its floaters), named
// `name` (counted string) or a generated name; reads 0 everywhere. Null when
// the owner holds 32 masks already (note alert 569) or memory runs out.
MaskRecord* add_user_mask(DocumentRecord* document, FloaterRecord* owner, const uint8_t* name);
// The defaults of a new user mask; the name copied, or generated in the
// floater style when `owner` is not the document.
void init_user_mask_fields(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask,
                           const uint8_t* name);
// Unlinks the mask from its owner's list and frees it.
void remove_user_mask(DocumentRecord* document, MaskRecord* mask);
// The record's user masks in list order.
std::vector<MaskRecord*> user_masks_of(const FloaterRecord* owner);
// A document's channel nodes (from the last), then every user mask of the
// record (from the last).
void free_channels_and_masks(FloaterRecord* record);
// Drops the mask's cached thumbnails, clears its grid and frees the record (null accepted).
void free_mask_record(MaskRecord* mask);
// free_mask_record on the floater's layer mask; the floater's layer_mask becomes null.
void free_layer_mask(FloaterRecord* floater);
// The values of a user mask or layer mask given untyped (a channel's mask); null for null.
TileGrid* mask_record_plane(void* mask);

// Row access (not inverted): `count` values of `row` from column `x`, into or
// from byte `lane` (0 least significant) of 32-bit words, or into bytes.
void mask_read_row_to_lane(MaskRecord* mask, int16_t row, int16_t x, int16_t count, uint32_t* buffer,
                           int16_t lane);
void mask_read_row(MaskRecord* mask, int16_t row, int16_t x, int16_t count, uint8_t* buffer);
void mask_write_row_from_lane(MaskRecord* mask, int16_t row, int16_t x, int16_t count, const uint32_t* buffer,
                              int16_t lane);
// Sets every value of `rect` (mask coordinates) to 255, tile by tile.
void fill_mask_rect_full(MaskRecord* mask, const OktRect& rect);
// The mask bilinearly sampled at (x, y) in 16.16 picture coordinates,
// clamped to the document; the value in the top byte.
uint32_t sample_mask_bilinear(const DocumentRecord* document, MaskRecord* mask, int32_t x, int32_t y);
// The value at (x, y), the point wrapped by the document's edge mode or
// clamped to it; in the top byte; 0 when its tile cannot be had.
uint32_t read_mask_value_wrapped(const FloaterRecord* document, MaskRecord* mask, int32_t x, int32_t y);

// ---- Layer masks

// Gives the floater a new layer mask covering the union of `a` and `b`
// (picture coordinates), every value `fill`. False when it has one already
// or memory runs out (nothing made).
bool create_layer_mask(FloaterRecord* floater, const OktRect& a, const OktRect& b, uint8_t fill);
// create_layer_mask with the floater's bounds as `a`.
bool create_layer_mask_over_floater(FloaterRecord* floater, const OktRect& rect, uint8_t fill);
// Gives `destination` a copy of the source's layer mask, grown to `rect`.
// True when both share one mask already; false when the source has none.
bool copy_layer_mask(const FloaterRecord* source, FloaterRecord* destination, const OktRect& rect);
// The source's transparency as the destination's layer mask (255 - t); with
// `make_opaque` the source's pixels that are not fully clear become opaque.
bool layer_mask_from_transparency(FloaterRecord* source, FloaterRecord* destination, const OktRect& rect,
                                  bool make_opaque);
// Scales the floater's transparency by its layer mask: t = 255 - (((255 - t) x m) >> 8).
// False when it has no layer mask or a buffer cannot be had.
bool apply_layer_mask_to_pixels(FloaterRecord* floater);
// Refits the layer mask after the floater moved or changed size so that it
// covers the floater's bounds (and `required` after a pure move). False with
// the mask unchanged on failure.
bool fit_layer_mask_to_bounds(FloaterRecord* floater, const OktRect& required);
// Whether the document's current channel's mask is the floater's layer mask.
bool layer_mask_is_current_channel(const FloaterRecord* floater, const DocumentRecord* document);
// The picture origin painting uses for `target` (null: the stroke's target
// layer): its layer mask's picture top-left while a layer-mask channel was
// current at the stroke's start, else its origin.
int16_t target_origin_x(const FloaterRecord* target);
int16_t target_origin_y(const FloaterRecord* target);

// ---- Commands (the front document)

void new_mask_command();
// Deletes the current channel's mask (a document or floater mask; a layer
// mask goes to delete_layer_mask) as an undo step.
void delete_current_mask();
void delete_channel(DocumentRecord* document, ChannelNode* node);
// Dialog 171: duplicates the current channel into a new mask or a chosen channel.
void duplicate_mask_dialog();
// Copies the current channel into `destination`, or a new mask when `is_new`.
void duplicate_channel(bool is_new, ChannelNode* destination);
// The current mask channel's values become the current floater's transparency.
void copy_to_floater_mask();
void layer_mask_new();
// `floater` null: the front document's current floater.
void new_layer_mask_from_transparency(FloaterRecord* floater);
void layer_mask_apply();
void delete_layer_mask();
void layer_mask_toggle_enabled();

// Binds the commands above under their command-table routine names.
void bind_mask_commands();

// ---- Tokens

// Token 269 or 270 for the node (nothing when it is not in its list).
void record_new_mask(ChannelNode* node);
void record_delete_mask(ChannelNode* node);
// Token 273; `destination` is ignored when `is_new`.
void record_copy_mask(ChannelNode* source, bool is_new, ChannelNode* destination);
