// raster/picture.h: the pixel side of documents and raster layers.
//
// Documents and the raster layers of the layer tree (image, water-colour and
// liquid-ink layers) are one family of records: a FloaterRecord head (the tree
// node the layers code owns) followed by a pixel side holding the size, a
// reference count and four tiled planes. A DocumentRecord is such a record with
// `is_document` set, extended by the document's own fields. Other subsystems
// keep their own fields in these records; each group below says whose it is.
//
// Records are framework pointer blocks, zeroed at creation, and are released
// with picture_release (or free_floater for layers). User-interface thread
// only; reference counts are not atomic.
#pragma once
#include <cstdint>

#include "layers/floater_transform.h"
#include "platform/okt_types.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_point.h"

class BLEventHandler;
struct DialogSlider;
struct FrameStack;
struct ImpastoSettings;
struct MarqueePools;
struct SavedSelection;
struct OktWindowRecord;
struct WindowObject;
struct ZoomField;
struct NozzleGrid;
class DigitalWet;
struct OktFileSpec;
class ThumbnailCache;
struct ChannelNode;
struct CropRecord;

// FloaterRecord.type
constexpr int16_t kFloaterImage = 0; // image layer, or the canvas of a document
constexpr int16_t kFloaterGroup = 1;
constexpr int16_t kFloaterShape = 2;
constexpr int16_t kFloaterPlugin = 3;
constexpr int16_t kFloaterWaterColor = 4;
constexpr int16_t kFloaterLiquidInk = 5;
constexpr int16_t kFloaterText = 6;

// FloaterRecord.flags
constexpr uint32_t kFloaterFillOn = 0x02;   // a shape's fill is drawn
constexpr uint32_t kFloaterStrokeOn = 0x04; // a shape's stroke is drawn
constexpr uint32_t kFloaterHidden = 0x40;   // not composited

constexpr uint32_t kFloaterMarkedForFlattening = 0x100;
constexpr uint32_t kFloaterWebLinkBits = 0x3C00; // 0x400 to 0x2000
constexpr uint32_t kFloaterLocked = 0x40000;

// FloaterRecord.depth_method
constexpr int16_t kDepthNone = 0;
constexpr int16_t kDepthAdd = 1;
constexpr int16_t kDepthSubtract = 2;
constexpr int16_t kDepthReplace = 3;

// Capacity of a link-text buffer: a counted string of at most 255 characters.
constexpr int16_t kFloaterTextBytes = 256;

// Document sizes are 1 to kPictureMaxSide on each axis; layers only need sizes above 0.
constexpr int16_t kPictureMaxSide = 16382;

// Content margin, in pixels, that layers made for a rectangle keep beyond their content.
constexpr int16_t kLayerMargin = 50;

// Alert shown when the front document cannot be rebuilt at a new size.
constexpr int16_t kAlertResizeFailed = 73;

// Anything a record owns through a virtual deleting destructor.
struct PictureAttachment {
    virtual ~PictureAttachment() = default;
};

// A placed picture's resolution pyramid (layers/image_pyramid.h).
struct ImagePyramid;

// Every tree node: layers of all types and documents. The CircularList base
// is the pair of sibling links (next, previous) in the parent's `floaters`.
struct FloaterRecord : CircularList {
    // ---- head (layers) ----
    int16_t type = kFloaterImage;
    int16_t depth = 0; // nesting level written by the tree walks: 1 at top level
    uint8_t selected = 0;
    uint8_t expanded = 0; // a group shows its children in the layers list
    uint8_t is_document = 0;
    int16_t h = 0, v = 0;       // origin in document coordinates (0 for a document)
    OktRect bounds;             // content rectangle in document coordinates
    uint32_t flags = 0;         // kFloater* bits; a shape's fill and stroke methods in bits 20-31
    uint8_t name[32] = {};      // counted string, at most 31 characters
    uint8_t show_mask = 0;      // shown as grey from the top byte
    void* layer_mask = nullptr; // the layer's mask record (layers), or null
    CircularList floaters;      // child layers

    // ---- pixel side ----
    uint8_t has_margin = 0;               // planes keep a margin; refitted by layer_trim
    int16_t ref_count = 0;                // holders beyond the first
    int16_t height = 0, width = 0;        // pixels; planes cover it in whole tiles
    int16_t content_h = 0, content_v = 0; // left and top of `bounds` in layer coordinates
    TileGrid color_plane;                 // packed pixels; always valid
    TileGrid second_plane;                // optional planes, by type (see the layer types)
    TileGrid third_plane;                 // a document's impasto depth plane
    TileGrid fourth_plane;
    OktRect marked_rect; // layer coordinates; follows origin moves of layer_trim
    CircularList paths;

    // ---- selection bytes (selections) ----
    // On a document, `draw_limit_on` is the mask mode being on (painting limited
    // by the selection), `draw_limit_outside` its painting-inside byte and
    // `has_selection` the selection being active (layers/selection_state.h).
    uint8_t selection_outline_rebuild = 0;
    uint8_t marquee_traced = 0;     // an outline was traced from the mask bytes
    uint8_t draw_limit_outside = 0; // limit by 255 - top byte instead of the top byte
    uint8_t draw_limit_on = 0;      // painting limited by the canvas top bytes
    uint8_t has_selection = 0;
    OktRect operation_rect; // what an image operation works on, in this record's coordinates
    OktRect marquee_bounds; // bounds of the selected mask pixels as last traced; empty when none
    OktRect selection_rect; // a rectangular selection; also the operations' working rectangle

    CircularList annotations; // plain blocks disposed with the record
    uint8_t wrap_on = 0;
    int16_t wrap_kind = 0;   // 1 tile, 2 brick rows, 3 brick columns
    int16_t wrap_offset = 0; // pixels
    CircularList user_masks;
    NozzleGrid* nozzle_grid = nullptr;       // owned
    PictureAttachment* attachment = nullptr; // owned
    uint8_t changed = 0;                     // changed since saved
    uint8_t bounds_dirty = 0;                // `bounds` must be recomputed (layer_update_bounds)
    DigitalWet* wet_paint = nullptr;         // the wet-paint cells (media/digital_wet.h); owned

    // ---- layer tail (layers; a document leaves it zero except `resolution`) ----
    uint8_t mask_inverted = 0, mask_in_use = 0;
    int16_t composite_method = 0;
    uint16_t opacity = 0;    // 0 draws nothing, 0xFFFF full
    float resolution = 0.0f; // pixels per inch; a document's resolution too
    int16_t unit_codes[3] = {};
    // The pending transform (layers/floater_transform.h); kTransformNone: none.
    uint8_t transform_kind = kTransformNone;
    FloaterRecord* transform_source = nullptr; // kTransformSource: the untransformed source (one use)
    ImagePyramid* transform_pyramid = nullptr; // kTransformPyramid: the shared pyramid (one reference)
    FloaterTransform transform;                // the current map from the source onto the document
    // On a transform source: how many hold it (the tree or an undo record
    // counted once, each transformed floater once); freed when the last goes.
    int16_t use_count = 0;
    int16_t transform_mark = 0;          // 1 once made as a transformed floater; undone with the transform
    int16_t transform_interpolation = 0; // kTransformNearest, kTransformBilinear; other values render nothing
    uint8_t transform_retain_mask = 0;   // the outline follows the source's own paths
    uint8_t transform_applied = 0;

    // ---- layer attributes (layers) ----
    // The link or note text: a 256-byte counted-string buffer made on demand
    // (layers/floater_lifecycle.h), or null. A document's is its canvas note.
    uint8_t* link_text = nullptr;
    int16_t depth_method = 0; // kDepth*
    // The background-masking pair beside the item-masking pair (mask_in_use, mask_inverted).
    uint8_t background_masking_on = 0, background_masking_inverted = 0;
    uint8_t painted_mask = 0; // the selection mask was painted rather than built from the paths
    uint8_t mask_built = 0;
    uint8_t feather_on = 0;
    int32_t feather_amount = 0; // 16.16
    uint8_t row_blender_set = 0;
    // A group's or plug-in floater's rendering as an image layer (owned), and whether it is out of date.
    FloaterRecord* rendered_copy = nullptr;
    uint8_t rendered_copy_stale = 0;
    // The mask-view bytes; a document's are those of its channels.
    uint8_t mask_view_shown = 0, composite_hidden = 0, mask_overlay = 0;
    // A liquid-ink layer's parameters and a water-colour layer's (wet media).
    float liquid_ink_threshold = 0.0f, liquid_ink_amount = 0.0f;
    uint8_t liquid_ink_private[44] = {};
    int32_t liquid_ink_value = 0;
    // A water-colour layer's dry flag and wet rectangle (media/watercolor_layer.h).
    uint8_t water_color_dry = 0;
    OktRect water_color_wet_rect; // layer coordinates, bottom and right exclusive

    // ---- pattern (art materials) ----
    // The pattern switch, kind and shift in pixels are wrap_on, wrap_kind and
    // wrap_offset above; these are the rest of a pattern's fields.
    int32_t pattern_fraction = 0; // the shift as a fraction of the width or height, 16.16
    int16_t pattern_length3 = 0;  // the two further pattern lengths, pixels
    int16_t pattern_length4 = 0;
};

// A document's rulers (shell/rulers.h draws and edits them; the 'RULR' chunk keeps them).
struct RulerSettings {
    uint8_t shown = 0;    // a 15-pixel ruler band at the top and the left of the view
    int16_t unit = 2;     // unit kind 1..5 (shell/dialog_units.h); inches at first
    int32_t origin_x = 0; // the rulers' zero, 16.16 picture coordinates
    int32_t origin_y = 0;
    uint8_t snap = 0; // points snap to the ruler ticks
};

// One guide (shell/guides.h), a node of one of GuideSettings' two lists.
// Allocated with OktNewPtr and owned by the document.
struct Guide {
    CircularList links;
    int32_t position = 0; // 16.16 picture coordinate: x of a vertical guide, y of a horizontal one
    uint32_t color = 0;   // 0x00RRGGBB
    uint8_t locked = 0;   // 1: the guide cannot be dragged
};

// A document's guides. Each list is in ascending order of position from
// head->next; equal positions keep their order of insertion.
struct GuideSettings {
    uint8_t shown = 0, snap = 0;
    CircularList vertical;   // guides at a horizontal position
    CircularList horizontal; // guides at a vertical position
};

// The guide whose links `node` is (the links come first).
inline Guide* guide_of(CircularList* node)
{
    return reinterpret_cast<Guide*>(node);
}
inline const Guide* guide_of(const CircularList* node)
{
    return reinterpret_cast<const Guide*>(node);
}

// The auxiliary record {0, 0, 1}.
struct PictureAuxRecord {
    int32_t words[3] = {0, 0, 1};
};

struct DocumentRecord : FloaterRecord {
    // ---- document tail ----
    ThumbnailCache* thumbnail_cache = nullptr; // palettes; may be null
    uint8_t undo_off = 0;                      // no undo step opens, nothing saved for undo
    CircularList undo_list;                    // newest first
    CircularList redo_list;                    // most recently undone first
    FloaterRecord* current_floater = nullptr;  // null: the canvas
    // Set by floating a selection: the source pixels were cleared; the
    // current floater is the floated selection. Making the canvas current clears both.
    uint8_t floating_source_cleared = 0, floating_selection = 0;
    // The current floater's masking flags (mask in use, inverted), mirrored
    // for the masking controls.
    uint8_t current_masking_transparency = 0, current_masking_inverted = 0;
    uint32_t paper_color = 0; // packed pixel that erased canvas shows (the shell's)

    // ---- view (written by the shell, read by raster/view_mapping) ----
    int32_t zoom = 0x10000;                         // 16.16 scale from picture to window
    int32_t view_height = 0, view_width = 0;        // window pixels of the picture area
    OktRect window_rect;                            // mapped rectangles are clipped to it
    OktRect visible_rect;                           // window coordinates
    FixedPoint window_origin;                       // 16.16
    FixedPoint picture_origin;                      // 16.16
    int32_t rotation_angle = 0;                     // 16.16 radians
    int32_t rotation[4] = {0x10000, 0, 0, 0x10000}; // m0..m3, 16.16
    ViewTransforms transforms;                      // window_to_picture, picture_to_window

    ImpastoSettings* impasto_settings = nullptr; // wet media; owned

    // ---- document window (the shell's); window_rect is its content
    // rectangle, visible_rect the part of it that the picture covers ----
    OktWindowRecord* window = nullptr;     // null while no window is open
    WindowObject* window_object = nullptr; // the document kind's window object
    DialogSlider* zoom_slider = nullptr;   // null for a brush-creator canvas
    int32_t zoom_slider_value = 0;         // log10 of the zoom, 16.16
    ZoomField* zoom_field = nullptr;       // the typed zoom percentage; null until first used
    // The scroll state, each pair (v, h): the content rectangle's position
    // within the scroll extent, that position plus the content size, the
    // whole extent, and how far the picture may scroll out of the window.
    int32_t view_scroll_origin[2] = {}, view_scroll_end[2] = {};
    int32_t view_scroll_extent[2] = {}, view_scroll_margin[2] = {};
    int16_t view_scroll_unit = 1; // pixels per scroll-bar unit
    uint8_t brush_creator_canvas = 0;
    BLEventHandler* brush_creator_handler = nullptr; // owned
    int16_t frame_zoomed_before_full_screen = 0, window_zoomed_before_full_screen = 0;
    uint8_t impasto_shown = 0;         // impasto lighting is displayed
    FrameStack* frame_stack = nullptr; // the movie shown in this window, or null
    uint8_t output_preview = 0;        // shown through the output-preview plug-in
    uint8_t sample_layer = 0;          // the dropper samples the current channel, not the composite
    uint8_t is_pattern = 0;            // the document is an art-material pattern
    uint8_t marquee_visible = 0;       // the selection's marquee is to be shown
    uint8_t selection_from_paths = 0;  // the selection is drawn by the path code
    int16_t save_format = 0;           // the file kind Save writes
    uint8_t save_option = 0;           // the save-option byte the writer reads

    // ---- file ----
    int16_t file_volume = 0;
    int32_t file_parent = 0;
    uint8_t file_name[256] = {}; // counted string

    // ---- units and display (the resolution is FloaterRecord::resolution) ----
    int16_t display_units[2] = {};

    // ---- mosaic ----
    CircularList mosaic_tile_nodes;
    CircularList mosaic_tiles;
    int32_t mosaic_value_a = 0, mosaic_value_b = 0; // scaled with the picture by a resize

    RulerSettings* ruler_settings = nullptr; // owned
    GuideSettings* guides = nullptr;         // owned, with its guides

    // ---- channels and marquee (selections) ----
    OktRect selection_window_rect;          // selection_rect in the window, clipped to its content
    uint8_t rect_selection = 0;             // the selection is exactly selection_rect
    int16_t channel_counter = 0;            // the mask-name counter: the number the next generated name takes
    int16_t shape_counter = 0;              // the number of the last default shape name given
    int16_t blend_counter = 0;              // the number of the last blend group name given
    CircularList channels;                  // the channel list (layers/channel_list.h)
    ChannelNode* current_channel = nullptr; // the node with `selected` set
    int16_t channel_list_scroll = 0;        // the Channels palette's first shown row
    MarqueePools* marquee_pools = nullptr;
    SavedSelection* reselect_state = nullptr; // owned: what Deselect kept for Reselect

    PictureAuxRecord* aux_record = nullptr; // owned
    CropRecord* crop_rect_record = nullptr; // owned: the crop tool's rectangle (layers/crop_tool.h)

    int16_t layers_list_first_row = 0; // the first visible row of the layers list, never below 0
};

// ---- creation and release ----------------------------------------------------

// A new document of height x width (1 to 16382 each) with every colour-plane
// element `fill`, or null (nothing allocated for a bad size). `source` (a
// grid record to adopt) is normally null. Leaves the busy cursor on when asked to show it.
DocumentRecord* picture_new(int16_t height, int16_t width, const OktFileSpec* file, const TileGrid* source,
                            uint32_t fill, uint8_t show_busy);
DocumentRecord* picture_new_default(int16_t height, int16_t width, const OktFileSpec* file, uint32_t fill,
                                    uint8_t show_busy);

// A new image layer of height x width (both above 0) filled with `fill`, or null.
FloaterRecord* layer_new_image(int16_t height, int16_t width, uint32_t fill);
// The same on an existing record, which it does not zero; on failure the record is freed and null returned.
FloaterRecord* layer_init_image(FloaterRecord* record, int16_t height, int16_t width, uint32_t fill);
// A layer for `rect`; with a source picture it covers rect and the source's bounds
// with 50-pixel margins in whole tiles, and `has_margin` set.
FloaterRecord* layer_new_for_rect(const FloaterRecord* source, OktRect rect, uint32_t fill);

// Disposes every annotation block and empties the list.
void layer_free_pointer_list(FloaterRecord* record);
// Drops one reference; frees the record at the last one. Null is ignored.
void picture_release(FloaterRecord* record);
// Frees a layer record by its type (through the layers code).
void release_floater(FloaterRecord* record);

// Rebuilds the front document at a new size, or only drops its undo history
// when the size is the same and `force` is clear. The new planes are made
// before anything is discarded: on failure (alert 73, null) the document is
// exactly as it was. Null without a front document.
DocumentRecord* picture_reset_size(int16_t height, int16_t width, uint8_t force);

// ---- content bounds and trimming ----------------------------------------------

// Tile range (inclusive) of cells not uniform with the fill under `mask`; false when there is none.
bool tile_grid_content_tiles(const TileGrid* grid, int16_t* first_row, int16_t* first_column,
                             int16_t* last_row, int16_t* last_column, uint32_t mask);
// The layer's content tile range: colour plane under 0xFF000000, united with a valid third plane.
bool layer_content_bounds(const FloaterRecord* layer, int16_t* first_row, int16_t* first_column,
                          int16_t* last_row, int16_t* last_column);
// Narrows *rect (grid elements) to the elements that differ from the fill under
// `mask`; false, *rect unchanged, when none does or no buffer can be had.
bool tile_grid_content_rect(TileGrid* grid, OktRect* rect, uint32_t mask);
// Recomputes `bounds` from the content and clears `bounds_dirty`.
void layer_update_bounds(FloaterRecord* layer, uint8_t skip_mask_fit);
// Refits a margin layer's planes so that they reach 50 to 289 pixels beyond each
// document edge. All planes change together or none does.
void layer_trim(FloaterRecord* layer, int16_t document_height, int16_t document_width);
void layer_trim_current(FloaterRecord* layer);

// ---- filling and copying -----------------------------------------------------

// Fills `rect` (layer coordinates) of every plane the layer type uses. Without
// `whole_pixel` the colour plane keeps each element's top byte. Does nothing
// when no row buffer can be had.
void layer_fill_rect(FloaterRecord* layer, OktRect rect, uint32_t color, uint8_t whole_pixel,
                     uint8_t show_progress);
// Copies colour elements of `source_rect` of `source` to (dest_left, dest_top) of
// `dest`, taking (source & mask) | (dest & ~mask); clipped to both layers.
void copy_layer_rect(OktRect source_rect, int16_t dest_left, int16_t dest_top, uint32_t mask,
                     FloaterRecord* source, FloaterRecord* dest);
// Fills the tile area beyond `width` and `height` with the interface background.
void picture_pad_edge_tiles(DocumentRecord* document);

// ---- the auxiliary record ----------------------------------------------------

void picture_new_aux_record(DocumentRecord* document);
void picture_free_aux_record(DocumentRecord* document);

// True when the user has acted (a click, a key other than a space, or a space
// for the text tool on a text layer); other spaces are taken out of the queue.
bool input_event_pending();
