// layers/selection_marquee_bitmaps.h: drawing the marquee outline into the
// front window.
//
// The outline's segments are rasterised once into a one-bit bitmap covering
// the window's drawing area (rebuilt only when the outline, the view or the
// window changes). Each redraw then walks the area in bands of 40 rows: the
// band bitmap gets the outline's rows ANDed with a diagonal stripe pattern
// and is XORed onto the window. A fresh draw first clears the outline's
// pixels to white and XORs the draw pattern; a step XORs the difference
// between two neighbouring phases, which moves the stripes on by one phase
// without redrawing the outline. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct OktPixMap;

// A one-bit bitmap: rows of `row_bytes` bytes (whole 32-bit words), bit x of
// a row being bit (0x80 >> (x & 7)) of byte x >> 3, covering `bounds`.
struct OutlineBitmap {
    uint8_t* base = nullptr;
    int16_t row_bytes = 0;
    OktRect bounds{};
};

// ((width + 31) >> 3) with the low two bits cleared: rows padded to 32-bit words.
constexpr int16_t outline_row_bytes(int16_t width)
{
    return int16_t(((width + 31) >> 3) & ~3);
}

constexpr int16_t kMarqueeBandRows = 40;

// The stripe patterns, one 32-bit row per phase: each draw row is the one
// before rotated left by one bit; each step row is draw row r XOR draw row
// r + 1 (mod 8).
extern const uint32_t kMarqueeDrawPattern[8];
extern const uint32_t kMarqueeStepPattern[8];

// The outline bitmap (covering the last clip) and the band bitmap (40 rows of
// the clip's width, bounds (0, 0, 40, width)).
const OutlineBitmap& marquee_outline_bitmap();
const OutlineBitmap& marquee_band_bitmap();
// Frees both bitmaps (the next redraw allocates them again).
void free_marquee_bitmaps();

// Makes the bitmaps fit `clip` (window coordinates), clears the outline
// bitmap and draws the front document's outline into it; then the bitmap is
// current. False, nothing drawn, when a bitmap cannot be allocated or there
// is no front document.
bool render_marquee_bitmaps(const OktRect& clip);
// Draws the segments of `list` (16.16 picture coordinates of `document`)
// into `bitmap`, in window coordinates relative to its bounds.
void rasterize_marquee_segments(const DocumentRecord& document, const CircularList* list,
                                const OutlineBitmap& bitmap);
// Draws the outline over `window_map` inside `clip` in 40-row bands, with
// the current `marquee_phase`: step 0 clears the outline's pixels to white
// and XORs the draw pattern; step 1 XORs the step pattern.
void draw_marquee_bands(const OutlineBitmap& band, const OutlineBitmap& outline, const OktPixMap* window_map,
                        const OktRect& clip, int16_t step);
