// brush/softdab_services.h: what the soft circular dabs ask of the wet-media
// and tonal-effects code, which is not built yet, by their final names.
//
// - The liquid-ink layer is a raster layer record of type kFloaterLiquidInk;
//   the renderers need only its planes, size and origin, which the layer
//   record already has, so the stand-in record adds nothing to it.
// - The liquid-ink buffers are the real thing in small: row buffers as wide
//   as the widest layer seen, and the 30000-entry work buffer.
// - FloatBlur::Run, the colour smoothing, is not available: it leaves the
//   plane unchanged and says so (a radius below 2 is no work, and succeeds).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/picture.h"

struct FloatPlane;

// A liquid-ink layer: its colour plane holds the rendered ink, its second
// plane the ink colour (packed pixels, fill 0xFF000000), its third plane the
// ink volume (32-bit floats, fill -0.5 for no ink); h and v are its origin in
// the document.
struct LiquidInkLayer : FloaterRecord {};

// The ink volume of an empty pixel, and its bits as a plane's fill.
constexpr float kInkVolumeEmpty = -0.5f;
constexpr uint32_t kInkVolumeEmptyBits = 0xBF000000u;

// The work buffer's entries: room for two planes of 15000 entries.
constexpr int32_t kLiquidInkWorkEntries = 30000;

// The buffers the soft dab renderers share (so they are not re-entrant).
struct LiquidInkBuffers {
    uint32_t* row = nullptr;      // the plane row being changed
    uint32_t* mask_row = nullptr; // the canvas row under it
    int32_t row_capacity = 0;     // entries of each row buffer
    uint32_t* work = nullptr;     // the smoothing renderers' planes
    int32_t work_capacity = 0;    // entries of the work buffer
};
extern LiquidInkBuffers liquid_ink_buffers;

// Makes the row buffers hold at least layer_width + 1 entries (they only
// grow) and allocates the work buffer once. False, the buffers as they were,
// when memory cannot be had.
bool liquid_ink_buffers_alloc(int32_t layer_width);
// Frees every buffer (the process's end, and tests).
void liquid_ink_buffers_free();

// The blur of the tonal effects over a plane of packed pixels held in a
// float plane record. Not available: false, the plane unchanged, unless the
// radius is below 2, which leaves a plane unchanged by definition (true).
struct FloatBlur {
    static bool Run(FloatPlane& plane, float radius);
};
