// raster/pixel_map_view.h: plain, untiled pixel buffers of the rendering
// engine (shape fill and stroke, glyphs, dab caching, the mixer pad).
//
// A view either owns its pixels (made by a creator from a size, one engine
// block, top-down) or looks at pixels that belong to something else (an
// alias, a sub-rectangle, or a buffer a caller describes field by field and
// then calls Recompute). Three kinds: 8-bit coverage or grey, 32-bit packed
// pixels (red 16-23, green 8-15, blue 0-7, top byte transparency), 16-bit
// 5-5-5 pixels (bit 15 a flag, red 10-14, green 5-9, blue 0-4).
//
// Row y (0 at the top) lies at base + rowStep x (topDown ? y : y + 1 - height):
// base is the lowest-addressed row in both directions. Widths, row counts and
// row steps in the engine's loops are 16-bit quantities. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct PixelMapView {
    void* base = nullptr; // lowest-addressed row; null: no pixels
    int32_t rowBytes = 0; // positive
    int32_t width = 0;
    int32_t height = 0;    // always stored as the absolute value
    int32_t depth = 0;     // 8, 16 or 32
    int32_t stepDepth = 0; // equal to depth; 0: no row step (every row the same memory)
    int32_t bytesPerPixel = 0;
    int32_t topDown = 0;    // 1: row 0 at base; 0: rows run upward in memory
    int32_t rowPad = 0;     // derived: rowBytes - width x bytesPerPixel
    int32_t rowUsed = 0;    // derived: width x bytesPerPixel
    int32_t rowStep = 0;    // derived: +rowBytes top-down, -rowBytes bottom-up, 0 without a step
    int32_t rowAdvance = 0; // derived: rowStep - rowUsed
    uint32_t aux = 0;       // not read by the engine
    uint8_t valid = 0;      // 1 once the view describes pixels
    uint32_t aux2 = 0;      // not read by the engine
    uint8_t ownsPixels = 0; // 1: Release frees base

    // ---- Life cycle
    void Clear(); // valid, base, aux2 and ownsPixels cleared; the rest stays
    // Owning top-down views for the rectangle's size (taken as 16-bit values),
    // one engine block of height x rowBytes bytes. The view is valid even when
    // the pixels could not be allocated: callers test base. A size that is
    // negative or too large for an engine block gives a valid, empty view
    // (width and height 0) with a null base and no allocation.
    PixelMapView* Create8(const IntRect& rect);
    PixelMapView* Create32(const IntRect& rect);
    PixelMapView* Create16(const IntRect& rect);
    // A non-owning copy of a valid source (null or invalid: this is invalid).
    PixelMapView* Alias(const PixelMapView* source);
    // Makes `out` look at `rect` moved by -offset within this view; no clipping.
    void SubView(const FixedPoint& offset, const IntRect& rect, PixelMapView* out) const;
    // Frees owned pixels; the view is left invalid and not owning, its other
    // fields as they were. A released view is not used again.
    void Release();
    // Describes a caller's pixels (not owned unless `owns`): the height taken
    // as its absolute value, the derived fields recomputed, the view valid.
    void InitOver(void* new_base, int32_t row_bytes, int32_t new_width, int32_t new_height, int32_t new_depth,
                  int32_t bits, int32_t bytes_per_pixel, bool top_down, bool owns);
    // Recomputes the derived fields from the primary ones (for callers that
    // describe a buffer of their own field by field).
    void Recompute();

    // ---- 8-bit views
    void Fill8(uint8_t value);
    uint8_t* RowPointer8(int32_t y) const;
    // count pixels of row y from column x, the view repeating in both
    // directions; nothing on an empty view.
    void ReadRowWrapped(int16_t y, int16_t x, int16_t count, uint8_t* destination) const;
    // Copies this view's width x height pixels into the target. Views over
    // the same memory with the same row step are copied in an order that
    // reads every row before it is overwritten, in either row direction.
    void CopyTo(PixelMapView* target) const;
    // True when the row steps agree and the memory spans of the two views
    // (lowest row to the end of the highest) meet: a coarse test, true also
    // for side-by-side parts of the same rows.
    bool Overlaps(const PixelMapView& other) const;
    uint8_t GetPixel8(int16_t x, int16_t y) const; // 0 outside
    // 0 outside the view (a NaN coordinate counts as outside).
    uint8_t SampleNearest8(float x, float y) const;
    uint8_t SampleBilinear8(float x, float y) const;
    // Unites the other view's coverage into this one, over the other's size.
    void UnionCoverage8(const PixelMapView& other);
    // 255 minus each coverage byte into the top byte of the 32-bit target's pixel.
    void CoverageToMaskByte(PixelMapView* target) const;

    // ---- Coverage blurs (radius in 16.16 pixels, angle in 16.16 radians).
    // Passes of step s need 2s <= width and 2s <= height; a view enlarged
    // by blur_margin on every side always has room (raster/coverage_blur.h).
    // The motion blurs exchange `base` with a temporary made like Create8's
    // (Create32's, Create16's): the view must own such a block for its size.
    void Blur8(int32_t radius);
    void MotionBlur8(int32_t radius, int32_t angle);
    // A full 1-2-1 pass of step s: vertically into t, horizontally back.
    // Neighbours outside the view count 0 (a 32-bit top byte: 255).
    void SmoothStep8(PixelMapView* t, int16_t step);
    // The same vertical pass, then the fraction f / 65536 of the way from
    // each pixel toward the horizontal 1-2-1 value of t.
    void SmoothStepFrac8(PixelMapView* t, int16_t step, int32_t fraction);
    // Directional passes from this view into `target`.
    void MotionSmoothStep8(PixelMapView* target, int16_t step, int32_t angle) const;
    void MotionSmoothStepFrac8(PixelMapView* target, int16_t step, int32_t angle, int32_t fraction) const;
    // Two bilinear samples, at (x, y) plus and minus the 16.16 offset, summed: 0..510.
    int32_t MotionPairSample8(int16_t x, int16_t y, int32_t vx, int32_t vy) const;

    // ---- 32-bit views
    void Fill32(uint32_t value);
    void InvertColors32();
    void MixToward32(uint32_t color, int32_t weight); // weight clamped to 0..0xFFFF
    void SetMaskByte32(uint8_t value);
    void FillMarker32();                                 // Fill32(0x8D908F00)
    void MaskByteToCoverage(PixelMapView* target) const; // into an 8-bit target
    void ReadRowWrapped32(int16_t y, int16_t x, int16_t count, uint32_t* destination) const;
    // The view repeats in both directions, every other copy mirrored.
    void ReadRowMirrored32(int16_t y, int16_t x, int16_t count, uint32_t* destination) const;
    // As Overlaps, the row steps compared after a shift right by one.
    bool Overlaps32(const PixelMapView& other) const;
    void CopyTo32(PixelMapView* target) const;
    // No range test in the 32-bit and 16-bit point reads and samplers. The
    // samplers that take `out` store their result there and return it.
    uint32_t GetPixel32(int16_t x, int16_t y) const;
    uint32_t SampleNearest32(float x, float y) const;
    // All four bytes by 15-bit weights; the last column and row wrap to the first.
    uint32_t SampleBilinearWrap32(float x, float y, uint32_t* out) const;
    // 16.16 points. Quarter-pixel weights on bytes divided by 4 (results are
    // multiples of 4), and 8-bit weights truncating two bytes at a time; both
    // return four equal neighbours unchanged, and the last column and row
    // repeat the edge.
    uint32_t SampleQuarter32(const FixedPoint& point, uint32_t* out) const;
    uint32_t SampleFrac32(const FixedPoint& point, uint32_t* out) const;
    // direction: 0 down the rows and 1 across the columns (strongest at the
    // top or left), 2 and 3 likewise strongest at the bottom or right; other
    // values do nothing. b and c are the amounts at the two ends (1.0 the
    // whole colour); a 32-bit channel that overshoots wraps in its byte. The
    // InRect forms tint a view showing `area` of a gradient spanning
    // `gradient`, with the very weights the whole gradient would have.
    void GradientTint32(uint32_t color, int16_t direction, double b, double c, int16_t shape);
    void GradientTintInRect32(uint32_t color, int16_t direction, double b, double c, int16_t shape,
                              const IntRect& area, const IntRect& gradient);
    // The coverage blurs on every byte; the pair sample is halved per byte.
    void Blur32(int32_t radius);
    void MotionBlur32(int32_t radius, int32_t angle);
    void SmoothStep32(PixelMapView* t, int16_t step);
    void SmoothStepFrac32(PixelMapView* t, int16_t step, int32_t fraction);
    void MotionSmoothStep32(PixelMapView* target, int16_t step, int32_t angle) const;
    void MotionSmoothStepFrac32(PixelMapView* target, int16_t step, int32_t angle, int32_t fraction) const;
    uint32_t MotionPairSample32(int16_t x, int16_t y, int32_t vx, int32_t vy) const;

    // ---- Compositing through views (opacity 16.16, 0x10000 full)
    // This 8-bit coverage view composites a colour into the 32-bit target.
    void CompositeColorRows8(PixelMapView* target, uint32_t color, int16_t method, int32_t opacity) const;
    void CompositeColorBehind8(PixelMapView* target, uint32_t color, int32_t ignored, int32_t opacity) const;
    // This 32-bit source view into the 32-bit target.
    void CompositeRowsCov8(const PixelMapView& coverage, PixelMapView* target, int16_t method,
                           int32_t opacity) const;
    void CompositeRowsTrans(PixelMapView* target, int16_t method, int32_t opacity) const;
    // This view's top bytes give the coverage of a colour.
    void CompositeColorMaskRows(PixelMapView* target, int16_t method, int32_t opacity, uint32_t color) const;
    void CompositeBehindCov8(const PixelMapView& coverage, PixelMapView* target, int32_t ignored,
                             int32_t opacity) const;
    void CompositeBehind(PixelMapView* target, int32_t ignored, int32_t opacity) const;
    // This 32-bit view is the target.
    void CompositeColorBehind32(uint32_t color, int32_t opacity);
    void CompositeOverCov8(const PixelMapView& source, const PixelMapView& coverage, int32_t opacity);
    void CompositeColorOverCov8(const PixelMapView& coverage, int32_t opacity, uint32_t color);

    // ---- 16-bit (5-5-5) views
    uint16_t* RowPointer16(int32_t y) const;
    void Fill16(uint16_t value);
    void MixToward16(uint16_t color, int32_t weight);     // weight clamped to 0..0xFFFF; flags cleared
    void SetFlagBit16(uint8_t value);                     // bit 15 from the low bit of value
    void FlagBitToCoverage16(PixelMapView* target) const; // 255 where flagged, 0 elsewhere
    void ReadRowWrapped16(int16_t y, int16_t x, int16_t count, uint16_t* destination) const;
    void ReadRowMirrored16(int16_t y, int16_t x, int16_t count, uint16_t* destination) const;
    void CopyTo16(PixelMapView* target) const;
    bool Overlaps16(const PixelMapView& other) const;
    uint16_t GetPixel16(int16_t x, int16_t y) const;
    uint16_t SampleNearest16(float x, float y) const;
    // Per 5-bit channel as SampleBilinearWrap32; the flag follows the nearer pixels.
    uint16_t SampleBilinear16(float x, float y, uint16_t* out) const;
    // As the 32-bit tints; a 5-bit channel that overshoots saturates.
    void GradientTint16(uint16_t color, int16_t direction, double b, double c, int16_t shape);
    void GradientTintInRect16(uint16_t color, int16_t direction, double b, double c, int16_t shape,
                              const IntRect& area, const IntRect& gradient);
    // The coverage blurs on the three 5-bit channels; each result keeps the
    // flag bit of the view's pixel it replaces, and a pair sample has none.
    void Blur16(int32_t radius);
    void MotionBlur16(int32_t radius, int32_t angle);
    void SmoothStep16(PixelMapView* t, int16_t step);
    void SmoothStepFrac16(PixelMapView* t, int16_t step, int32_t fraction);
    void MotionSmoothStep16(PixelMapView* target, int16_t step, int32_t angle) const;
    void MotionSmoothStepFrac16(PixelMapView* target, int16_t step, int32_t angle, int32_t fraction) const;
    uint16_t MotionPairSample16(int16_t x, int16_t y, int32_t vx, int32_t vy) const;
    void CompositeRows16Cov8(const PixelMapView& coverage, PixelMapView* target, int16_t method,
                             int32_t opacity) const;
    void CompositeRows16Flag(PixelMapView* target, int16_t method, int32_t opacity) const;
    void CompositeColorRows16Flag(PixelMapView* target, int16_t method, int32_t opacity,
                                  uint16_t color) const;
    // This 16-bit view is the target, over the coverage view's size.
    void CompositeOver16Cov8(const PixelMapView& source, const PixelMapView& coverage, int32_t opacity);
    void CompositeColorOver16Cov8(const PixelMapView& coverage, int32_t opacity, uint16_t color);
};

// Stores value into count consecutive words; count 0 stores nothing.
void fill_pixels(uint32_t* address, uint16_t count, uint32_t value);
// The ramp shapes of the gradient tints: 1 smooth step, 2 ease in, 3 ease out,
// any other code linear.
double gradient_shape(int16_t shape, double t);
