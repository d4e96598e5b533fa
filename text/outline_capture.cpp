#include "text/outline_capture.h"

#include <cmath>
#include <new>

#include "platform/okt_text.h"
#include "text/glyph_contour.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/font_manager.h"
#include "text/placed_glyph.h"
#include "text/text_alerts.h"
#include "toolkit/memory_savers.h"

namespace {

// Segments a contour's buffer grows by.
constexpr int32_t kSegmentStep = 30;
// A contour's count is 16-bit: a font that gives more segments is refused as memory would be.
constexpr int32_t kMostSegments = 32767;
// The deepest tree the capture builds: the renderers draw no deeper, and a hostile font's
// contours, each enclosing the last, cannot make the walks recurse without end.
constexpr int32_t kMostTreeLevels = 32;
// The message a contour that cannot be finished shows.
constexpr int16_t kCannotFinishMessage = 2;

// The state the outline procedures share through their context.
struct OutlineCapture {
    GrowableArray<GlyphContour*>* shapes = nullptr; // the glyph's contour list
    GlyphContour* current = nullptr;                // owned: the contour being built
    GlyphContour* mark = nullptr;                   // the last contour from before the capture
    uint8_t started = 0;                            // a contour is open
    uint8_t failed = 0;                             // growing a segment buffer failed
    int32_t capacity = 0;                           // segments the current buffer holds
    uint8_t finish_failed = 0;                      // making or finishing a contour failed
    QZOutlinePoint last_point;                      // font units
    FloatAffine transform;                          // font units to layout units
};

OutlineCapture& state(void* context)
{
    return *static_cast<OutlineCapture*>(context);
}

FloatVector2 map(const OutlineCapture& cap, QZOutlinePoint p)
{
    const FloatAffine& m = cap.transform;
    return {float(double(m.a) * p.x + double(m.c) * p.y + m.tx),
            float(double(m.b) * p.x + double(m.d) * p.y + m.ty)};
}

// a x ka + b x kb, in font units.
QZOutlinePoint blend(QZOutlinePoint a, float ka, QZOutlinePoint b, float kb)
{
    return {a.x * ka + b.x * kb, a.y * ka + b.y * kb};
}

// The segment buffer of the contour set to hold n, asking the memory savers once.
bool reserve_segments(GlyphContour* c, int32_t n)
{
    return c->segments.SetCapacity(uint32_t(n)) ||
           (ensure_free_memory() && c->segments.SetCapacity(uint32_t(n)));
}

void drop_segments(GlyphContour* c)
{
    (void)c->segments.SetCount(0);
    (void)c->segments.SetCapacity(0);
    c->count = 0;
}

void open_contour(OutlineCapture& cap)
{
    delete cap.current;
    cap.current = new (std::nothrow) GlyphContour;
    if (cap.current == nullptr && ensure_free_memory())
        cap.current = new (std::nothrow) GlyphContour;
    if (cap.current == nullptr) {
        cap.finish_failed = 1;
        return;
    }
    cap.failed = 0;
    cap.capacity = kSegmentStep;
    if (!reserve_segments(cap.current, cap.capacity))
        cap.failed = 1;
    cap.started = 1;
}

// Makes room for one more segment in an open contour; false (with nothing to add to) when
// there is no contour or its buffer failed.
bool begin_adding(OutlineCapture& cap, QZOutlinePoint p)
{
    cap.last_point = p;
    if (!cap.started)
        open_contour(cap);
    GlyphContour* c = cap.current;
    if (c == nullptr || cap.failed)
        return false;
    c->flags |= kGlyphContourOpen;
    if (c->count < cap.capacity && c->count < kMostSegments)
        return true;
    if (c->count >= kMostSegments || !reserve_segments(c, cap.capacity + kSegmentStep)) {
        drop_segments(c);
        cap.failed = 1;
        return false;
    }
    cap.capacity += kSegmentStep;
    return true;
}

void append_anchor(GlyphContour* c, const FloatVector2& p)
{
    (void)c->segments.Append(ContourSegment{0, p, p, p}); // begin_adding made room
    ++c->count;
}

// The last segment made the cubic to the next anchor through c1 and c2.
void join_last(GlyphContour* c, const FloatVector2& c1, const FloatVector2& c2)
{
    ContourSegment& last = c->segments[uint32_t(c->count - 1)];
    last.flags = (last.flags & ~kContourSegmentKindMask) | kContourSegmentCubic;
    last.control_1 = c1;
    last.control_2 = c2;
}

void move_to(QZOutlinePoint p, int32_t, void* context)
{
    OutlineCapture& cap = state(context);
    if (begin_adding(cap, p))
        append_anchor(cap.current, map(cap, p));
}

int32_t line_to(QZOutlinePoint p, void* context)
{
    OutlineCapture& cap = state(context);
    if (!begin_adding(cap, p))
        return kOutlineCaptureStop;
    GlyphContour* c = cap.current;
    const FloatVector2 end = map(cap, p);
    if (c->count > 0) {
        const FloatVector2 start = c->segments[uint32_t(c->count - 1)].anchor;
        join_last(c, {start.x * (2.0f / 3) + end.x / 3, start.y * (2.0f / 3) + end.y / 3},
                  {start.x / 3 + end.x * (2.0f / 3), start.y / 3 + end.y * (2.0f / 3)});
    }
    append_anchor(c, end);
    return 0;
}

int32_t cubic_to(QZOutlinePoint c1, QZOutlinePoint c2, QZOutlinePoint e, void* context)
{
    OutlineCapture& cap = state(context);
    if (!begin_adding(cap, e))
        return kOutlineCaptureStop;
    GlyphContour* c = cap.current;
    if (c->count > 0)
        join_last(c, map(cap, c1), map(cap, c2));
    append_anchor(c, map(cap, e));
    return 0;
}

int32_t quadratic_to(QZOutlinePoint q, QZOutlinePoint e, void* context)
{
    const QZOutlinePoint from = state(context).last_point;
    return cubic_to(blend(q, 2.0f / 3, from, 1.0f / 3), blend(q, 2.0f / 3, e, 1.0f / 3), e, context);
}

// Ends the open contour on its first anchor and stores the copy of its first segment after
// its last.
void close_contour(OutlineCapture& cap)
{
    GlyphContour* c = cap.current;
    if (c == nullptr || !c->IsOpen() || c->count <= 0)
        return;
    c->flags &= ~kGlyphContourOpen;
    const ContourSegment first = c->segments[0];
    ContourSegment& last = c->segments[uint32_t(c->count - 1)];
    if (last.anchor.x != first.anchor.x || last.anchor.y != first.anchor.y) {
        last.flags = (last.flags & ~kContourSegmentKindMask) | kContourSegmentCubic;
        last.control_2 = first.anchor;
    } else {
        --c->count;
        (void)c->segments.SetCount(uint32_t(c->count));
    }
    if (c->count + 1 != cap.capacity) {
        if (!reserve_segments(c, c->count + 1)) {
            cap.failed = 1;
            return;
        }
        cap.capacity = c->count + 1;
    }
    if (c->count > 0)
        (void)c->segments.Append(c->segments[0]);
}

void take_off(GrowableArray<GlyphContour*>& list, uint32_t index)
{
    const uint32_t n = list.Count();
    for (uint32_t i = index; i + 1 < n; ++i)
        list[i] = list[i + 1];
    (void)list.SetCount(n - 1);
}

// Levels of the tree, counted no further than the capture lets trees grow.
int32_t tree_levels(const GlyphContour& c, int32_t level = 1)
{
    int32_t most = level;
    if (level < kMostTreeLevels)
        for (const GlyphContour* child : c.children) {
            const int32_t l = tree_levels(*child, level + 1);
            most = l > most ? l : most;
        }
    return most;
}

// Puts the finished contour, last in the list, into the first earlier tree that holds its
// first anchor, or else takes in the later contours whose first anchors it holds; answers
// the top-level tree that changed.
GlyphContour* nest(OutlineCapture& cap, GlyphContour* c)
{
    GrowableArray<GlyphContour*>& list = *cap.shapes;
    const FloatVector2 start = c->segments[0].anchor;
    for (uint32_t i = list.Count() - 1; i-- > 0;) {
        GlyphContour* outer = list[i];
        if (outer->ContainsPoint(start) && outer->children.Append(c)) {
            take_off(list, list.Count() - 1);
            return outer;
        }
    }
    for (uint32_t i = list.Count() - 1; i-- > 0;) {
        GlyphContour* inner = list[i];
        if (inner == cap.mark)
            break;
        if (inner->SegmentCount() > 0 && tree_levels(*inner) < kMostTreeLevels &&
            c->ContainsPoint(inner->segments[0].anchor) && c->children.Append(inner))
            take_off(list, i);
    }
    return c;
}

int32_t finish_contour(OutlineCapture& cap)
{
    GlyphContour* c = cap.current;
    cap.current = nullptr;
    close_contour(cap);
    const bool finished = c != nullptr && !cap.failed && c->ComputeBounds();
    if (!finished || !cap.shapes->Append(c)) {
        delete c;
        cap.finish_failed = 1;
        text_message_alert(kCannotFinishMessage);
        return kOutlineCaptureStop;
    }
    if (c->count <= 0) {
        // A contour of one point encloses nothing and is not kept.
        take_off(*cap.shapes, cap.shapes->Count() - 1);
        delete c;
        return 0;
    }
    if (!nest(cap, c)->SetOrientation(0)) {
        cap.finish_failed = 1;
        return kOutlineCaptureStop;
    }
    return 0;
}

int32_t close_path(void* context)
{
    OutlineCapture& cap = state(context);
    if (!cap.started)
        return 0;
    close_contour(cap);
    if (cap.failed)
        return kOutlineCaptureStop;
    cap.started = 0;
    return finish_contour(cap);
}

// trunc(v) within 32 bits; 0 for NaN.
int32_t truncate_to_int32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

// The advance in 16.16 layout units: each component rounded to 16.16 font units, then
// through the transform's linear part.
FixedPoint layout_advance(const FloatAffine& m, const QZGlyphMetrics& metrics)
{
    const auto fixed = [](float v) { return std::isfinite(v) ? std::round(65536.0 * v) : 0.0; };
    const double x = fixed(metrics.horizontalAdvance), y = fixed(metrics.verticalAdvance);
    return {truncate_to_int32(m.a * x + m.c * y), truncate_to_int32(m.b * x + m.d * y)};
}

class ToolkitFontSource final : public OutlineSource {
  public:
    explicit ToolkitFontSource(TQZFont* font) : font_(font) {}
    float Size() override { return font_->GetSize(); }
    QZResult Walk(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics, void* context) override
    {
        return font_->WalkGlyphOutline(procs, code, metrics, context);
    }

  private:
    TQZFont* font_; // the CFont's
};

} // namespace

bool BuildOutline(PlacedGlyph* glyph, uint32_t code, const FloatAffine& matrix, CFont* font)
{
    if (font == nullptr || font->toolkit_font() == nullptr)
        return false;
    ToolkitFontSource source(font->toolkit_font());
    return BuildOutline(glyph, code, matrix, source);
}

bool BuildOutline(PlacedGlyph* glyph, uint32_t code, const FloatAffine& matrix, OutlineSource& source)
{
    if (code < 256) {
        uint8_t text[2] = {1, uint8_t(code)};
        OktMacToWinText(text);
        code = text[1];
    }
    const float size = source.Size();
    if (!(size > 0) || !std::isfinite(size))
        return false;
    OutlineCapture cap;
    cap.transform = matrix;
    cap.transform.a /= size;
    cap.transform.b /= size;
    cap.transform.c /= -size;
    cap.transform.d /= -size;
    cap.shapes = &glyph->shapes;
    cap.mark = glyph->shapes.Count() > 0 ? glyph->shapes[glyph->shapes.Count() - 1] : nullptr;
    QZOutlineProcs procs;
    procs.moveTo = move_to;
    procs.lineTo = line_to;
    procs.quadratic = quadratic_to;
    procs.cubic = cubic_to;
    procs.close = close_path;
    QZGlyphMetrics metrics;
    const QZResult result = source.Walk(procs, code, &metrics, &cap);
    delete cap.current; // a contour the font never closed
    // The font's walk answers 0 whatever a procedure answered: a failure is in the flags.
    if (result != 0 || cap.failed || cap.finish_failed)
        return false;
    glyph->advance = layout_advance(cap.transform, metrics);
    glyph->bounds_valid = 0;
    return true;
}

void FreeShapes(PlacedGlyph* glyph)
{
    for (GlyphContour* c : glyph->shapes)
        delete c;
    (void)glyph->shapes.SetCount(0);
}

bool OffsetGlyph(PlacedGlyph* glyph, const FloatVector2& v)
{
    glyph->position = FloatVector2::Sum(glyph->position, v);
    glyph->bounds_valid = 0;
    for (GlyphContour* c : glyph->shapes)
        if (!c->Translate(v))
            return false;
    return true;
}
