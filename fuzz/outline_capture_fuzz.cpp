// fuzz/outline_capture_fuzz.cpp: a glyph's outline captured from a font that hands the five
// outline procedures whatever the input says, in any order, with any numbers (a damaged or
// hostile font file). Every contour the capture keeps must be closed, with its copy of the
// first segment after the last; the trees are then measured, tested, moved and turned into
// shapes.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "layers/shape_floater.h"
#include "text/glyph_contour.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/glyph_render.h"
#include "text/outline_capture.h"
#include "text/placed_glyph.h"
#include "toolkit/user_abort.h"

namespace {

// A coordinate: a 16-bit number of sixty-fourths, or after the word 0x7FFF any float's bits.
float number(FuzzInput& in)
{
    const uint16_t w = in.Word();
    if (w != 0x7FFF)
        return float(int16_t(w)) / 64;
    uint32_t bits = uint32_t(in.Word()) << 16;
    bits |= in.Word();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QZOutlinePoint point(FuzzInput& in)
{
    const float x = number(in);
    return {x, number(in)};
}

class FuzzFont final : public OutlineSource {
  public:
    explicit FuzzFont(FuzzInput& in) : in_(in)
    {
        const uint8_t s = in_.Byte();
        size_ = s == 0xFF ? number(in_) : float(s + 1) / 4;
        advance_ = point(in_);
        result_ = in_.Byte() == 0xEE ? 0x80010002 : 0;
    }
    float Size() override { return size_; }
    QZResult Walk(const QZOutlineProcs& procs, uint32_t, QZGlyphMetrics* metrics, void* context) override
    {
        // Two steps at most per input byte, so the walk ends.
        while (in_.RestSize() > 0) {
            switch (in_.Byte() % 5) {
            case 0:
                procs.moveTo(point(in_), 0, context);
                break;
            case 1:
                (void)procs.lineTo(point(in_), context);
                break;
            case 2: {
                const QZOutlinePoint q = point(in_);
                (void)procs.quadratic(q, point(in_), context);
                break;
            }
            case 3: {
                const QZOutlinePoint c1 = point(in_), c2 = point(in_);
                (void)procs.cubic(c1, c2, point(in_), context);
                break;
            }
            default:
                (void)procs.close(context);
                break;
            }
        }
        metrics->horizontalAdvance = advance_.x;
        metrics->verticalAdvance = advance_.y;
        return result_;
    }

  private:
    FuzzInput& in_;
    float size_ = 1;
    QZOutlinePoint advance_;
    QZResult result_ = 0;
};

void check_closed(const GlyphContour& c, int depth)
{
    fuzz_check(depth < 32, "capture trees are at most 32 levels deep");
    fuzz_check(!c.IsOpen() && c.count > 0, "a kept contour is closed and has segments");
    fuzz_check(c.segments.Count() == uint32_t(c.count) + 1, "a closed contour stores its count and one more");
    fuzz_check(std::memcmp(&c.segments[0], &c.segments[uint32_t(c.count)], sizeof(ContourSegment)) == 0,
               "the entry after the last is a copy of the first");
    for (const GlyphContour* child : c.children)
        check_closed(*child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    FuzzInput in(data, size);
    const uint8_t m = in.Byte();
    FloatAffine matrix;
    matrix.Set(36, 0, 0, 36, 0, 0);
    if (m & 1) {
        float v[6];
        for (float& f : v)
            f = number(in);
        matrix.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    FuzzFont font(in);
    PlacedGlyph glyph;
    glyph.advance = {0x1234, 0x5678};
    const bool built = BuildOutline(&glyph, 'a', matrix, font);
    fuzz_check(built || (glyph.advance == FixedPoint{0x1234, 0x5678}),
               "a failed capture keeps the old advance");
    for (GlyphContour* c : glyph.shapes) {
        check_closed(*c, 0);
        (void)c->ComputeBounds();
        (void)c->Orientation();
        (void)c->ContainsPoint(c->segments[0].anchor);
        (void)c->ContainsPoint({1, -1});
        PlacementMapper moved;
        moved.offset = {float(m), -3.5f};
        ShapeRecord* shape = c->ToShape(moved);
        if (shape != nullptr)
            free_shape_floater(shape);
    }
    (void)OffsetGlyph(&glyph, {0.5f, -2});
    for (const GlyphContour* c : glyph.shapes)
        check_closed(*c, 0);
    return 0;
}
