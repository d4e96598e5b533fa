// brush/captured_dab.h: the captured dab, an 8-bit grey image that variants
// of dab type Captured use as their dab: taken from a rectangular selection
// of the canvas (Capture Brush), kept beside the variant as its captured dab
// image, and sampled by the dab builder.
//
// User-interface thread only.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

class TQZString;

// The captured dab of the current variant: one coverage byte per pixel (0 no
// paint to 255 full), `width` bytes a row from the top, in the relocatable
// block `handle` (pixels points at its data). Empty: no handle, null
// pixels, both sizes 0.
struct CapturedDabBitmap {
    const uint8_t* pixels = nullptr;
    int32_t height = 0;
    int32_t width = 0;
    OktHandle handle = nullptr; // owned
};
extern CapturedDabBitmap captured_dab;

// The command row and script token of Capture Brush, and its registration flags.
constexpr int16_t kCaptureBrushCommand = 46;
constexpr int16_t kCaptureBrushToken = 124;
constexpr uint16_t kCaptureBrushTokenFlags = 10;

// Disposes the pixels; the captured dab is empty afterwards.
void free_captured_dab();
// Makes `pixels` (height x width coverage bytes; taken) the captured dab,
// freeing the old one. A handle smaller than height x width bytes, or a side
// of 0 or less, is refused: it is disposed and the dab is left empty.
void set_captured_dab(OktHandle pixels, int32_t height, int32_t width);
// Reads the captured dab image file at `path` (a JPEG, colour turned grey)
// into the captured dab; the dab is left empty when there is no such file or
// it cannot be read.
void read_captured_dab(const TQZString& path);
// Called by the dab builder for dab type 3 with no captured dab: reads the
// captured dab image of the current category and variant when it exists.
void load_captured_dab();

// The bilinear coverage of the captured dab at (x, y), 16.16 in bitmap
// pixels (pixel centres at one half). The point is first held half a pixel
// in from each edge, so its 2 x 2 neighbourhood lies in the bitmap; 15-bit
// fractions. A dab one pixel wide or high samples only itself on that axis.
class CapturedDabBilinear {
  public:
    explicit CapturedDabBilinear(const CapturedDabBitmap& dab)
        : pixels_(dab.pixels), width_(dab.width),
          // Held to 0 .. size - 1 pixel less one step; a bitmap one pixel
          // across has no neighbour on that axis and repeats its own, and
          // any larger one always has both neighbours of the held point.
          max_x_(std::max<int64_t>(int64_t(dab.width) * 65536 - 65537, 0)),
          max_y_(std::max<int64_t>(int64_t(dab.height) * 65536 - 65537, 0)),
          right_step_(dab.width > 1 ? 1 : 0), down_step_(dab.height > 1 ? dab.width : 0)
    {
    }
    uint8_t at(OktFixed x, OktFixed y) const
    {
        const int64_t sx = std::clamp<int64_t>(int64_t(x) - 0x8000, 0, max_x_);
        const int64_t sy = std::clamp<int64_t>(int64_t(y) - 0x8000, 0, max_y_);
        const uint8_t* p = pixels_ + (sy >> 16) * width_ + (sx >> 16);
        const int32_t fx = int32_t(sx >> 1) & 0x7FFF, fy = int32_t(sy >> 1) & 0x7FFF;
        const int32_t top_left = p[0], top_right = p[right_step_];
        const int32_t left = top_left + (((p[down_step_] - top_left) * fy * 2) >> 16);
        const int32_t right = top_right + (((p[down_step_ + right_step_] - top_right) * fy * 2) >> 16);
        return uint8_t(left + (((right - left) * fx * 2) >> 16));
    }

  private:
    const uint8_t* pixels_;
    int64_t width_;
    int64_t max_x_, max_y_;
    int32_t right_step_, down_step_;
};

inline bool captured_dab_loaded()
{
    return captured_dab.pixels != nullptr && captured_dab.width > 0 && captured_dab.height > 0;
}

// The captured dab sampled at one point; 0 when no bitmap is loaded.
inline uint8_t sample_captured_dab(OktFixed x, OktFixed y)
{
    return captured_dab_loaded() ? CapturedDabBilinear(captured_dab).at(x, y) : 0;
}

// The captured dab sampled at `count` points (xs[k], ys[k]) into out[k],
// each exactly as sample_captured_dab; zeros when no bitmap is loaded. The
// dab builder's rows come this way.
void sample_captured_dab_row(const OktFixed* xs, const OktFixed* ys, int32_t count, uint8_t* out);

// The coverage of one canvas pixel (0x00RRGGBB or with any top byte): the
// mean of red, green and blue (integer division) XOR 255, so dark paint
// covers. `count` pixels of `row` into `out`.
void capture_coverage_row(const uint32_t* row, int32_t count, uint8_t* out);

// Capture Brush: the front document's rectangular selection, on the canvas
// with no current layer, becomes the captured dab and the current variant's
// dab (dab type 3); the dab is rebuilt and the variant's changes saved. A
// capture without a front document, on a layer or without a rectangular
// selection does nothing and records nothing.
void capture_brush();

// Binds capture_brush to its command row (start-up).
void bind_capture_brush_command();

// The script handler of the keyword "capture_brush" (token 124, no argument).
uint8_t script_capture_brush(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
