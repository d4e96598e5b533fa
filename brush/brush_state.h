// brush/brush_state.h: the state derived from the current variant that the
// brush engine shares: the paint colours the dab procedures deposit, the
// colour the dab engines paint with, the dab's grain and opacity factors, the
// method predicates and the dab work buffers.
//
// The current-colour code (color/current_colors.h) decides the colours and
// writes them here; the brush code only reads them. User-interface thread only.
#pragma once
#include "brush/stroke_state.h"
#include "platform/okt_types.h"

#include <cstdint>

// The primary and secondary paint colours, 0x00RRGGBB: the current colours,
// or their printable equivalents while printable colours only is on. They are
// the first two words of the paint record.
inline uint32_t& primary_color = dab_paint_record.primary_color;
inline uint32_t& secondary_color = dab_paint_record.secondary_color;

void set_paint_color(uint32_t rgb);
void set_secondary_paint_color(uint32_t rgb);

// The dab engines' context colour: the primary slot's colour as the user
// chose it (never the printable equivalent); 0 until it is first set.
uint32_t engine_context_color();
// Copies the primary slot's colour into the engines' context and, when the
// current variant's dab type is 4 to 22 and an engine is current, prepares
// that engine again so its bristles take the new colour.
void set_engine_color();

// ---- The dab's grain and opacity factors

// Stores the dab's grain amount (16.16, 0..1.0) in the paint record with its
// derived forms: a x 16447, x 516, x 258 and x 257, each rounded (+ 0x8000 >> 16),
// and the 16-bit fraction (a itself below 1.0, else 0xFFFF).
void set_dab_grain(int32_t grain);
// The same for the dab's opacity.
void set_dab_opacity(int32_t opacity);

// ---- Method predicates

// True when the current variant paints by building density: the stroke type
// is not the image hose, the dab is static (or Rendered with the
// PatternOpacity source), and the method is 3, 6, 9, 10, 19 to 24 or 35 to 37.
bool method_is_subtractive();

// ---- Dab work buffers

// The per-stroke scratch that the colour-well, directional-grain, clone and
// drop procedures use, sized from the built dab. A block whose allocation
// failed is null.
struct DabWorkBuffers {
    int32_t width = 0;                // largest mask width w (the row length of the planes)
    int32_t height = 0;               // largest mask height h
    int32_t bounds_width = 0;         // width bw of the union rectangle of the masks
    int32_t bounds_height = 0;        // its height bh
    uint32_t* plane_a = nullptr;      // w x h pixels
    uint32_t* plane_b = nullptr;      // w x h pixels
    uint8_t* row_table = nullptr;     // 16 x h + 8 bytes
    uint8_t* row_bytes = nullptr;     // h bytes
    uint32_t* bounds_planes[4] = {};  // bw x bh words each
    uint8_t* bordered_mask = nullptr; // (w + 2) x (h + 2) bytes
    uint8_t* mask = nullptr;          // w x h bytes
};
extern const DabWorkBuffers& dab_work_buffers;

// (Re)allocates the work buffers for a dab table whose largest mask is
// largest_width x largest_height and whose masks, centred on the origin, fit
// in bounds. Every old block is freed first. Called after every dab build and
// whenever a pre-built brush is loaded.
void alloc_dab_work_buffers(int32_t largest_width, int32_t largest_height, OktRect bounds);
