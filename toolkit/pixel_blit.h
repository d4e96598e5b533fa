// toolkit/pixel_blit.h: rectangle blits and effects on untiled pixel-map views.
//
// Maps are PixelMapView records: 8-bit single channel, 16-bit 5-5-5 or 32-bit packed pixels
// (alpha in the top byte). Rects are in the map's rows from the top whatever its row order: a
// bottom-up map is addressed through its signed row step. Every operation clips its rects to
// the maps, fills and inversions also to `fill_limit`, copies to `source_limit` and
// `dest_limit`. An operation answers false when a map's format is not one it handles or
// nothing is left to do after clipping. Hot loops run a row at a time.
// User-interface thread only (the object's settings are plain members).
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/pix_rect.h"
#include "toolkit/pixel_blend.h"

struct PixelMapView;

class TQZPixelFX {
  public:
    static constexpr PixRect kWholeRange{-32768, -32768, 32767, 32767};
    // The most 1-2-1 passes a blur makes, whatever its radius.
    static constexpr int32_t kMaxBlurPasses = 32;

    virtual ~TQZPixelFX() = default;

    PixRect source_limit = kWholeRange;
    PixRect dest_limit = kWholeRange;
    PixRect fill_limit = kWholeRange;
    // When set, 32-bit fills and CopyWithCombine pass each value through it.
    PixelCombineProc combine = nullptr;
    // The fraction of each destination pixel that a fill or blend keeps (1.0 or more: they do
    // nothing); the incoming value's weight is 256 x (1 - transparency) out of 256.
    float transparency = 0.0f;
    uint32_t reserved = 0;

    // Fills: 8- and 16-bit maps take the value (its low byte, its low 16 bits); 32-bit maps
    // take its alpha byte (01), its colour bytes (10) or both (11), through the combine
    // procedure and the transparency.
    bool FillRect01(PixelMapView& map, const PixRect& rect, uint32_t value) const;
    bool FillRect10(PixelMapView& map, const PixRect& rect, uint32_t value) const;
    bool FillRect11(PixelMapView& map, const PixRect& rect, uint32_t value) const;
    // FillRect11 without the combine procedure: all four bytes toward the value.
    bool BlendRect(PixelMapView& map, const PixRect& rect, uint32_t value) const;
    // Every byte of an 8-bit map; the alpha byte and / or the colour bytes of a 32-bit map.
    bool InvertRect(PixelMapView& map, const PixRect& rect, bool alpha, bool colour) const;
    // Two-colour gradient across a 32-bit rect (left to right, or top to bottom when
    // `vertical`), colour i of n being lerp_rgb_float(from, to, i x (1 / n)).
    bool FillGradient(PixelMapView& map, const PixRect& rect, uint32_t from, uint32_t to,
                      bool vertical) const;

    // Moves a rect by (dx, dy) within the map, keeping overlapping areas intact.
    bool ScrollRect(PixelMapView& map, const PixRect& rect, int32_t dx, int32_t dy) const;
    // Rect copies between maps of the same format (8- or 32-bit for the weighted ones). The
    // source rect and the destination rect have equal sizes, except for StretchCopy.
    bool CopyRect(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                  const PixRect& to) const;
    // Each pixel moved toward the source by the 8-bit mask map's value at the source position
    // (255 the whole way, 0 not at all).
    bool CopyRectMasked(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                        const PixRect& to, const PixelMapView& mask) const;
    // Into a rect of another size, interpolating between neighbouring source pixels and rows
    // at 16.16 steps by the high byte of the fraction; equal sizes copy.
    bool StretchCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                     const PixRect& to) const;
    // StretchCopy into the rect at `origin` of the source size x factor (rounded).
    bool ScaledCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                    const FixedPoint& origin, float factor) const;
    // Every byte moved toward the source by the transparency's weight.
    bool BlendCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                   const PixRect& to) const;
    // 32-bit: each source pixel through the combine procedure (when set) with the destination
    // pixel, then all four bytes moved toward the result by the transparency's weight.
    bool CopyWithCombine(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                         const PixRect& to) const;

    // 1-2-1 passes along rows and columns, ceil(radius) of them (at most kMaxBlurPasses); the
    // rect's edge pixels count as their own outer neighbours.
    bool Blur8(PixelMapView& map, const PixRect& rect, float radius) const;
    bool Blur32(PixelMapView& map, const PixRect& rect, float radius) const;

    // Anti-aliased line of one colour between two pixels of a 32-bit map, both inside the map
    // and inside `limit` when given (else nothing); the alpha bytes are kept.
    bool DrawLine(PixelMapView& map, const FixedPoint& a, const FixedPoint& b, uint32_t colour,
                  const PixRect* limit) const;
    // The same with every weight scaled by the opacity (0..1).
    bool DrawLineWithOpacity(PixelMapView& map, const FixedPoint& a, const FixedPoint& b, uint32_t colour,
                             float opacity, const PixRect* limit) const;

    // Into a map of the same depth and half the size (16- and 32-bit, more than 1 x 1
    // pixels): each pixel the mean of a vertical pair of every second column.
    bool HalveInto(const PixelMapView& source, PixelMapView& destination) const;
    // Rows between an 8-bit and a 32-bit map over their common size: grey g becomes
    // 0x00gggggg; a 32-bit pixel becomes (red + green + blue) / 3.
    bool ConvertRows(const PixelMapView& source, PixelMapView& destination) const;

  private:
    bool fill(PixelMapView& map, const PixRect& rect, uint32_t value, uint32_t mask,
              PixelCombineProc proc) const;
    bool clip_pair(const PixelMapView& source, PixRect* from, const PixelMapView& destination,
                   PixRect* to) const;
    uint32_t weight() const; // 0..256
};

// Both maps have pixels and equal depth and bytes per pixel.
bool pixel_maps_same_format(const PixelMapView& a, const PixelMapView& b);
// Equal base, width, height, depth and row order.
bool pixel_maps_same_geometry(const PixelMapView& a, const PixelMapView& b);

// Clips a source rect S (within its limit) and a destination rect D (within its), moving the
// other rect's edges by the same amounts, or by amounts scaled by the ratio of their sizes
// (the source's right and bottom rounded up); false when nothing remains.
bool clip_copy_rects(PixRect* s, const PixRect& s_limit, PixRect* d, const PixRect& d_limit);
