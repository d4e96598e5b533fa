// media/impasto_settings.h: a picture's impasto relief: its lighting
// settings, the depth planes of the canvas and of image layers, the depth
// compositing row functions, and the two row functions that turn composited
// depth into a lit colour row.
//
// A depth plane is a tile grid of 32-bit cells whose low 16 bits are the
// depth: 0 deepest, 0xFFFF highest, 0x8000 flat. A composited depth row
// holds one word per pixel: the summed depth in the low 24 bits on a base of
// 0x80000 (flat), the relief coverage in the top byte (0 none, 255 full).
//
// The settings belong to the picture (DocumentRecord::impasto_settings,
// null until impasto is first used) and are kept in the native file as the
// 702-byte chunk 'EIMP'. The picture's visible byte
// (DocumentRecord::impasto_shown) switches the relief on and off.
// User-interface thread only: the row functions keep the selected depth
// function in process-wide state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/lighting.h"

struct DialogSlider;
struct DocumentRecord;
struct FloaterRecord;
struct OktDialogRecord;
struct PixelMapView;

// ---- Depth plane and composited depth

constexpr uint32_t kImpastoFlatDepth = 0x8000;       // a depth cell's flat value (the plane's fill)
constexpr uint32_t kImpastoDepthMax = 0xFFFF;        // a depth cell's range is 0 .. 0xFFFF
constexpr uint32_t kCompositeDepthFlat = 0x80000;    // the flat composited depth
constexpr uint32_t kCompositeDepthBits = 0x00FFFFFF; // the depth of a composited word
// The offset the compositor passes to the depth functions: flat depth
// replaces with kCompositeDepthFlat.
constexpr int32_t kImpastoReplaceOffset = 0x78000;

// ---- The 'EIMP' chunk and the script commands

constexpr size_t kImpastoChunkBytes = 702;
constexpr int16_t kTokenImpastoLighting = 297;
constexpr int16_t kTokenImpastoToggle = 298;
constexpr int16_t kTokenClearImpasto = 299;
// The undo label of Clear Impasto.
constexpr int16_t kClearImpastoUndoLabel = 299;
// The dialog command rows.
constexpr int16_t kCommandClearImpasto = 57;
constexpr int16_t kCommandImpastoLighting = 159;
constexpr int16_t kCommandCanvasToggleImpasto = 549;

// One light marker of the lighting dialog (16 bytes): its 11 x 11
// rectangle on the preview sphere and the light's colour as 0x00RRGGBB.
struct LightMarker {
    OktRect rect;
    uint32_t color = 0;
    uint32_t reserved = 0;
};

// The slider slots of the lighting dialog's working values and controls.
enum ImpastoSlider : int16_t {
    kSliderBrightness = 0,
    kSliderExposure = 1,
    kSliderConcentration = 2,
    kSliderPreviewBrightness = 3,
    kSliderAmount = 4,
    kSliderShine = 5,
    kSliderPicture = 6,
    kSliderReflection = 7,
    kImpastoSliderCount = 8,
};

// A picture's impasto settings: the lighting record followed by the impasto
// fields. Construction runs the lighting defaults, then the impasto ones;
// destruction frees the light map.
struct ImpastoSettings : LightingSettings {
    float depthScale = 0.006f;         // depth difference to slope factor
    int16_t amount = 100;              // depth amount in percent, 0 .. 200
    int16_t picture = 1638;            // weight of the specular highlight, 12-bit (4096 = 1.0)
    int16_t shine = 4096;              // weight of the diffuse light on the colour, 12-bit
    int16_t reflection = 0;            // weight of the reflection picture (the clone source), 12-bit
    OktPoint dialogPosition{100, 100}; // last position of the lighting dialog (v, h)

    // ---- The lighting dialog's working fields (set while it is open)
    OktDialogRecord* dialogWindow = nullptr; // the open lighting dialog
    LightMarker* lightMarkers = nullptr;     // one per light slot while the dialog is open
    OktRect previewRect;                     // the preview sphere's area in the dialog
    PixelMapView* previewPixels = nullptr;   // the 32-bit pixel map of the preview sphere
    int16_t selectedLight = 0;               // the light the dialog edits
    int16_t previewBrightness = 4096;        // 12-bit scale of the preview sphere
    uint8_t markersShown = 1;                // the markers are shown and can be dragged
    uint8_t previewStale = 1;                // the preview must be recomputed
    int32_t sliderValues[kImpastoSliderCount] = {0, 0, 0, 0x10000, 0, 0, 0, 0}; // 16.16
    DialogSlider* sliders[kImpastoSliderCount] = {};

    // The light map sampled at every pair of slope bytes (255 x 255 entries,
    // x slope outer), made by ShadeRow when first needed and again whenever
    // the light map it was made from changed. Owned.
    mutable LightMapEntry* slopeLight = nullptr;
    mutable const LightMapEntry* slopeLightSource = nullptr; // the light map it was sampled from
    mutable uint32_t slopeLightPrint = 0;                    // and that map's fingerprint

    ImpastoSettings();
    ~ImpastoSettings();
    ImpastoSettings(const ImpastoSettings&) = delete;
    ImpastoSettings& operator=(const ImpastoSettings&) = delete;

    // Copies the settings themselves (lights, ambient, exposure and the
    // impasto fields) from `other`, leaving this record's light map and
    // dialog fields alone, then prepares the lighting. For the dialog's
    // Cancel.
    void AssignSettings(const ImpastoSettings& other);

    // Builds the light map again from the lights, ambient and exposure
    // (after any change of them). When memory cannot be had, alert 11 is
    // shown and the map stays null: rows are then left unlit.
    void PrepareLighting();

    // The weights ShadePixel takes: specular (picture), diffuse (shine) and
    // reflection.
    SurfaceParameters Surface() const;

    // The 702-byte 'EIMP' chunk of these settings, big-endian.
    void ToChunk(uint8_t out[kImpastoChunkBytes]) const;
    // Reads a chunk made by ToChunk (the buffer is only read) and prepares
    // the lighting. A light count outside 0 .. 20 or a float that is not
    // finite refuses the chunk: false, and the settings are unchanged.
    bool FromChunk(const uint8_t in[kImpastoChunkBytes]);
    // Whether FromChunk would take the chunk.
    static bool ChunkValid(const uint8_t in[kImpastoChunkBytes]);

    // The slopes of each pixel of the composited depth row `current` from
    // its left neighbour (`left` for the first pixel) and the row above
    // (`previous`): x slope in bits 24-31, y slope in bits 16-23, each
    // -127 .. 127; the low 16 bits of `out` are kept.
    void DepthRowToSlopes(const uint32_t* current, const uint32_t* previous, uint32_t* out, uint32_t left,
                          int16_t count) const;
    // The lit colours (0x00RRGGBB) of a row from its colours and slopes;
    // `out` may be `slopes`. The lighting must be prepared.
    void ShadeRow(const uint32_t* colours, const uint32_t* slopes, uint32_t* out, int16_t count) const;
};

// ---- Pictures and layers

// Gives the canvas (a document) or an image layer its depth plane when it
// has none: 32-bit cells, fill 0x8000, range 0 .. 65535, the record's size.
// True when the plane exists or was made.
bool impasto_depth_plane_init(FloaterRecord* record);
// Gives the picture settings (defaults, the default light, the lighting
// prepared) and a canvas depth plane. True at once when it has settings;
// false, leaving it without settings, when they or the plane cannot be had.
bool impasto_ensure(DocumentRecord* picture);
// Gives the picture settings with the default light and the lighting
// prepared, without a depth plane (liquid-ink layers are lit by them). True
// when the picture has or got settings.
bool impasto_ensure_lighting(DocumentRecord* picture);
// Frees the picture's settings (when a picture is released, reverted or its
// creation is unwound).
void impasto_settings_destroy(DocumentRecord* picture);

// Flattens the depth of the front picture's current layer, or of its canvas
// (an undoable step), and records token 299. Nothing without a front
// picture, for a target that is not an image layer or canvas, or without a
// depth plane.
void impasto_clear();
// Marks the whole front picture for redraw when its relief is shown and
// mirrors the reflection picture (a reflection above 0): for when the clone
// source changes.
void impasto_redraw_if_shown();
// Marks the whole front picture for redraw.
void redraw_front_picture();
// The picture shows its relief: it has settings and its visible byte is on
// (the enable rule of the impasto menu items).
bool document_shows_impasto(const DocumentRecord* picture);
// Sets the front picture's visible byte; when it changes, its window's
// content is redrawn. False without a front picture.
bool impasto_set_shown(bool shown);

// ---- Depth compositing

// A depth row function: the layer's depth row `depths` (low 16 bits of each
// cell) enters the composited row `out`; `colours` is the layer's colour
// row (read by replace only) and `offset` the replace offset.
using DepthMethodProc = void (*)(uint32_t* out, const uint32_t* depths, const uint32_t* colours,
                                 int32_t offset, int16_t count);
// The function select_depth_method chose last (none at start).
extern DepthMethodProc g_depth_method;

void depth_method_none_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t offset,
                           int16_t count);
// low 24 bits + d - 0x8000, clamped to 0 .. 0xFFFFFF; top byte kept.
void depth_method_add_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t offset,
                          int16_t count);
// low 24 bits - d + 0x8000, clamped to 0 .. 0xFFFFFF; top byte kept.
void depth_method_subtract_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t offset,
                               int16_t count);
// c = (d + offset) & 0xFFFFFF mixed over the low 24 bits by the colour's
// transparency byte t: t 255 keeps v, t 0 sets c, else ((256 - t) c + t v) >> 8.
void depth_method_replace_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t offset,
                              int16_t count);
// Selects the layer's depth function by its depth method (0 .. 3); any
// other value (or a null layer) leaves the previous selection.
void select_depth_method(const FloaterRecord* layer);

// ---- Recording

// Records token 298 with the visible byte.
void record_impasto_toggle(uint8_t visible);
// Records token 297 with the settings' weights, exposure and lights.
void record_impasto_lighting(const ImpastoSettings& settings);
