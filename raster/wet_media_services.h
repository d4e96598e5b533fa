// raster/wet_media_services.h: the wet-media objects a picture record may own,
// and the impasto services compositing calls, until the wet-media code
// exists. Nothing can create these objects yet; the record only destroys
// what it owns.
//
// Impasto paint has depth: a document's depth plane (and that of a floater
// with depth) holds 32-bit depths, 0x8000 flat. Compositing combines them
// into depth rows (one word per pixel: the depth in the low 24 bits, neutral
// 0x080000, and the shading coverage in the top byte) and has the impasto
// settings turn depth lines into slopes and slopes into lit colours. Until
// the lighting exists the surface is lit as flat: no slopes, and each colour
// comes back as it was (top byte 0). User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

struct ImpastoSettings {
    // The document shows its impasto lighting (the document's display flag,
    // kept here until the document record carries it).
    uint8_t shown = 0;

    // The x and y slopes of each pixel of the depth line `current` from its
    // left neighbour (`left` for the first) and the line above (`previous`).
    void DepthRowToSlopes(const uint32_t* current, const uint32_t* previous, uint32_t* out, uint32_t left,
                          int16_t count) const;
    // The lit colours of a run from its colours and slopes; `out` may be `slopes`.
    void ShadeRow(const uint32_t* colours, const uint32_t* slopes, uint32_t* out, int16_t count) const;
};

// Depth methods: how a floater's depth enters a depth row.
constexpr int16_t kDepthMethodNone = 0;
constexpr int16_t kDepthMethodAdd = 1;
constexpr int16_t kDepthMethodSubtract = 2;
constexpr int16_t kDepthMethodReplace = 3;

// A depth method over a run: `depths` (32-bit, 0x8000 flat) and the layer's
// `colours` enter `out` at the 16.16 `scale`.
using DepthMethodProc = void (*)(uint32_t* out, const uint32_t* depths, const uint32_t* colours,
                                 int32_t scale, int16_t count);
// The method select_depth_method chose last.
extern DepthMethodProc g_depth_method;

// Adds depth - 0x8000 to the low 24 bits of each word of `out`, clamped to
// 0 .. 0xFFFFFF, keeping the top byte; `colours` and `scale` are not used.
void depth_method_add_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t scale,
                          int16_t count);
// Sets g_depth_method from the floater's depth method; a method that is
// not built yet adds nothing.
void select_depth_method(const FloaterRecord* layer);

// Turn a water-colour or liquid-ink layer into an image layer. No wet layer
// can be converted yet: nothing changes (false; the caller tells the user).
bool watercolor_layer_convert(FloaterRecord* layer);
bool liquid_ink_layer_convert(FloaterRecord* layer);

// Redraws the impasto view of the documents that show it, after what it is
// lit from changed (the clone source serves as its reflection). No impasto
// view is drawn yet: nothing.
void impasto_redraw_if_shown();
