/*
 * Lays out characters in 36-units-to-the-em space and measures the result. Relayout rebuilds each
 * glyph's outline at a running pen, Justify then shifts whole lines, and UpdateCaretPosition takes
 * the caret and pen from the final glyph positions. Font, tracking and leading changes go through
 * Relayout, while colour and opacity are written straight into the existing shapes. Document
 * bounds are cached per glyph behind bounds_valid, so anything that moves an outline or changes
 * the mapping must clear that flag before bounds are read again.
 */
#include "text/text_placement.h"

#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/okt_fixmath.h"
#include "text/glyph_contour.h"
#include "text/glyphs/baseline_curve.h"
#include "text/glyphs/font_manager.h"
#include "text/outline_capture.h"
#include "text/placement_internal.h"
#include "text/text_alerts.h"
#include "text/text_object_services.h"
#include "toolkit/mb_chars.h"
#include "toolkit/translit_table.h"

namespace {

// Layout units to the em: every outline is captured at this scale.
constexpr float kEm = 36.0f;
constexpr int32_t kEmFixed = 36 << 16;
// The shares of the line height a character cell reaches above and below the baseline.
constexpr float kAscentShare = 0.75f;
constexpr float kDescentShare = 0.25f;
// Trees deeper than this are not looked into: the capture builds none, and a damaged tree
// cannot exhaust the stack.
constexpr int kMostTreeDepth = 32;
// The message of a glyph whose outline the layout could not capture.
constexpr int16_t kOutlineFailedMessage = 164;

// Armed by every font change and disarmed when shown: one announcement per font, whichever
// text placement meets the failure.
bool g_outline_alert_armed = false;

bool is_line_break(const PlacedGlyph& g)
{
    return g.character == kLineBreakCode;
}

float advance_x(const PlacedGlyph& g)
{
    // The advance is 16.16 fixed point: a stored 1179648 is 18 layout units, half an em.
    return float(g.advance.x) / 65536.0f;
}

// The 16.16 layout position of the pen, or the position itself where 16.16 cannot hold it.
float pen_to_fixed_units(float v)
{
    int32_t f = 0;
    return checked_fixed(v, &f) ? float(f) / 65536.0f : v;
}

// Visits a node's own segments before its children's. A node at depth 32 still has its segments
// visited, but its children do not.
template <typename Visit> void for_each_segment(const GlyphContour& c, int depth, Visit& visit)
{
    for (const ContourSegment& s : c.segments)
        visit(s);
    if (depth < kMostTreeDepth)
        for (const GlyphContour* child : c.children)
            for_each_segment(*child, depth + 1, visit);
}

// A copy of the tree moved by v, every node's bounds with it; null when memory is short.
GlyphContour* moved_copy(const GlyphContour& c, const FloatVector2& v, int depth)
{
    const uint32_t n = c.segments.Count();
    std::unique_ptr<GlyphContour> out(new (std::nothrow) GlyphContour);
    // Until release() at the end, the unique_ptr owns the half-made node, so each early return
    // drops it.
    if (!out || !out->segments.SetCount(n))
        return nullptr;
    out->flags = c.flags;
    out->reserved = c.reserved;
    out->stroke_style = c.stroke_style;
    out->fill_colour = c.fill_colour;
    out->stroke_colour = c.stroke_colour;
    out->stroke_width = c.stroke_width;
    out->miter_limit = c.miter_limit;
    out->count = c.count;
    out->fill_opacity = c.fill_opacity;
    out->stroke_opacity = c.stroke_opacity;
    const ContourSegment* from = c.segments.Data();
    ContourSegment* to = out->segments.Data();
    // Anchors and control points all move by the same v, so the outline keeps its shape exactly.
    for (uint32_t i = 0; i < n; ++i)
        to[i] = {from[i].flags, FloatVector2::Sum(from[i].anchor, v), FloatVector2::Sum(from[i].control_1, v),
                 FloatVector2::Sum(from[i].control_2, v)};
    out->bounds = c.bounds;
    out->bounds.OffsetByFloat(v);
    if (depth < kMostTreeDepth && c.children.Count() > 0) {
        // The room for all children is reserved before any is copied, which is why the result of
        // Append in the loop can be ignored.
        if (!out->children.SetCapacity(c.children.Count()))
            return nullptr;
        for (const GlyphContour* child : c.children) {
            GlyphContour* copy = moved_copy(*child, v, depth + 1);
            if (copy == nullptr)
                return nullptr;
            (void)out->children.Append(copy);
        }
    }
    // Ownership passes to the caller, which must append the copy to a shape list or delete it.
    return out.release();
}

// The outlines of one layout pass, captured once per font and character at the layout
// origin and copied to each glyph's pen: running text repeats few characters many times.
// A character whose capture fails is captured at each of its glyphs instead, so that each
// keeps what could be captured of it.
class PassOutlines {
  public:
    // Gives the glyph its outline and advance at the pen; false when it has none.
    bool Build(PlacedGlyph* g, const FloatVector2& pen)
    {
        // The copy and the direct capture below both use this same snapped position, so a glyph
        // lands in the same place by either path.
        const FloatVector2 at{pen_to_fixed_units(pen.x), pen_to_fixed_units(pen.y)};
        const PlacedGlyph* captured = Captured(*g);
        // A copy that runs short of memory falls through to a direct capture, which writes into
        // the glyph itself.
        if (captured != nullptr && Copy(*captured, at, g))
            return true;
        FloatAffine matrix;
        matrix.Set(kEm, 0, 0, kEm, at.x, at.y);
        return BuildOutline(g, g->character, matrix, g->font);
    }

  private:
    // The outline at the origin, captured on first use; null when the capture failed.
    const PlacedGlyph* Captured(const PlacedGlyph& g)
    {
        // try_emplace leaves a null entry for a new key, and a failed capture keeps it null. The
        // failure is thereby remembered, and later glyphs with the same font and character go
        // straight to their own capture.
        auto [slot, fresh] = captured_.try_emplace(Key{g.font, g.character});
        if (fresh) {
            FloatAffine matrix;
            matrix.Set(kEm, 0, 0, kEm, 0, 0);
            slot->second.reset(new (std::nothrow) PlacedGlyph);
            if (slot->second && !BuildOutline(slot->second.get(), g.character, matrix, g.font))
                slot->second.reset();
        }
        return slot->second.get();
    }
    // Expects `to` to have no shapes yet, as Relayout ensures: a failure frees everything in its
    // list, so that the direct capture that follows does not add to half a copy.
    static bool Copy(const PlacedGlyph& from, const FloatVector2& at, PlacedGlyph* to)
    {
        for (const GlyphContour* c : from.shapes) {
            GlyphContour* copy = moved_copy(*c, at, 0);
            if (copy == nullptr || !to->shapes.Append(copy)) {
                // When Append failed the copy is still owned here; when the copy itself failed
                // this deletes null, which does nothing.
                delete copy;
                FreeShapes(to);
                return false;
            }
        }
        // The advance is taken over as it is, because only the outline depends on where the pen
        // stands.
        to->advance = from.advance;
        to->bounds_valid = 0;
        return true;
    }

    // Both parts are needed, since the glyphs of one placement each carry their own font pointer.
    struct Key {
        const CFont* font;
        uint32_t character;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            // The multiplication binds tighter than the xor, so the character code is spread over
            // the word before it meets the pointer bits.
            return std::hash<const void*>()(k.font) ^ size_t(k.character) * 0x9E3779B97F4A7C15ull;
        }
    };
    // Lives for one Relayout only, so no outline or font pointer is carried into a later pass.
    std::unordered_map<Key, std::unique_ptr<PlacedGlyph>, KeyHash> captured_;
};

} // namespace

CTextPlacement::CTextPlacement(TextObject* owner, CFont* font, uint32_t fill_colour,
                               DTCurveTransformation* curve)
    : CObjectPlacement(owner, fill_colour, curve), font_(font)
{
    glyphs_.SetGrowthLimit(32768);
}

CTextPlacement::~CTextPlacement()
{
    // The array holds plain pointers, so the glyphs it owns have to be deleted one by one.
    for (PlacedGlyph* g : glyphs_)
        delete g;
}

// ---- Settings

void CTextPlacement::SetOrigin(const FloatVector2& p)
{
    AffineParts parts = parts_;
    parts.tx = double(p.x);
    parts.ty = double(p.y);
    SetTransformParts(parts);
    layout_origin_ = {};
    line_start_x_ = 0;
    line_y_ = 0;
    pen_ = {};
    caret_position_ = {};
    // A selection at the count means the caret stands after the last glyph; UpdateCaretPosition
    // tests for this with selection_start_ >= n.
    selection_start_ = selection_end_ = glyphs_.Count();
}

bool CTextPlacement::SetFont(CFont* font)
{
    font_ = font;
    // Armed before Relayout so that the first glyph to fail in the new font is announced and the
    // following ones stay silent.
    g_outline_alert_armed = true;
    // Relayout captures from each glyph's own font, not from font_, so the new font has to reach
    // every glyph first.
    for (PlacedGlyph* g : glyphs_)
        g->font = font;
    return Relayout();
}

bool CTextPlacement::SetTracking(float em)
{
    tracking_ = em;
    return Relayout();
}

bool CTextPlacement::SetLeading(float em)
{
    leading_ = em;
    return Relayout();
}

bool CTextPlacement::SetJustification(uint8_t justification)
{
    FloatRect old_mark, new_mark, moved;
    // The old mark is read before the curve and the justification change, and the new one after,
    // so that both areas can be redrawn. The redraws are requested even when Justify fails.
    GetOriginMarkBounds(&old_mark);
    if (curve_ != nullptr)
        curve_->SetAlignment(justification);
    justification_ = justification;
    const bool justified = Justify(&moved);
    GetOriginMarkBounds(&new_mark);
    text_object_redraw(owner_, old_mark);
    text_object_redraw(owner_, new_mark);
    return justified;
}

void CTextPlacement::SetFillOpacity(float opacity)
{
    // Kept as well as written into the shapes, because Relayout replaces the shapes and PaintGlyph
    // then paints the new ones from this value. Only the top node of each contour tree is set
    // here.
    fill_opacity_ = opacity;
    for (PlacedGlyph* g : glyphs_)
        for (GlyphContour* c : g->shapes)
            c->fill_opacity = opacity;
}

void CTextPlacement::SetFillColor(uint32_t colour)
{
    for (PlacedGlyph* g : glyphs_) {
        g->colour = colour;
        for (GlyphContour* c : g->shapes)
            c->fill_colour = colour;
    }
    fill_colour_ = colour;
}

void CTextPlacement::PaintGlyph(PlacedGlyph& glyph) const
{
    glyph.colour = fill_colour_;
    for (GlyphContour* c : glyph.shapes) {
        c->fill_colour = fill_colour_;
        c->fill_opacity = fill_opacity_;
    }
}

// ---- Layout

float CTextPlacement::KerningStep(const PlacedGlyph& prev, uint32_t next, bool translated) const
{
    // A glyph without a font has no kerning table to ask, so the pair simply adds nothing.
    if (prev.font == nullptr)
        return 0;
    uint32_t first = prev.character;
    // Only codes below 256 are translated, and none on a Japanese system. Relayout passes false
    // and kerns with the raw codes; CharacterCell passes true.
    if (translated && !g_isJapanese) {
        if (first < 256)
            first = transliterate_char(uint8_t(first), false);
        if (next < 256)
            next = transliterate_char(uint8_t(next), false);
    }
    // The kerning is a 16.16 share of the em: -3277, about -0.05, times 36 gives about -1.8 layout
    // units.
    const int32_t kern = prev.font->GetKerning(uint16_t(first), uint16_t(next));
    return float(OktFixMul(kern, kEmFixed)) / 65536.0f;
}

float CTextPlacement::TrackingStep() const
{
    int32_t tracking = 0;
    // A tracking value that 16.16 cannot hold counts as none. Otherwise 0.1 em gives about 3.6
    // layout units.
    if (!checked_fixed(tracking_, &tracking))
        return 0;
    return float(OktFixMul(kEmFixed, tracking)) / 65536.0f;
}

bool CTextPlacement::Relayout()
{
    line_start_x_ = layout_origin_.x;
    line_y_ = layout_origin_.y;
    pen_ = caret_position_ = layout_origin_;
    const float tracking = TrackingStep();
    const PlacedGlyph* prev = nullptr;
    PassOutlines outlines;
    for (PlacedGlyph* g : glyphs_) {
        // Build appends to the glyph's shape list, so the outlines of the last pass must go first.
        FreeShapes(g);
        // The first glyph of a line has a break before it and is not kerned, so each line starts
        // exactly at line_start_x_.
        if (prev != nullptr && !is_line_break(*prev))
            pen_.x += KerningStep(*prev, g->character, false);
        // Taken after kerning and before the advance, so the stored position is the same pen at
        // which the outline is built.
        g->position = pen_;
        g->bounds_valid = 0;
        if (is_line_break(*g)) {
            // With leading 1.5 the next baseline lies 54 units lower. The break keeps its position
            // at the end of the old line, and only the pen moves on.
            line_y_ += kEm * leading_;
            pen_ = {line_start_x_, line_y_};
        } else {
            // Only a successful build moves the pen, so the glyph after a failed one starts at the
            // same place, apart from kerning.
            if (outlines.Build(g, pen_)) {
                pen_.x += advance_x(*g) + tracking;
            } else if (g_outline_alert_armed) {
                g_outline_alert_armed = false;
                text_message_alert(kOutlineFailedMessage);
            }
        }
        caret_position_ = pen_;
        // New outlines do not carry the placement's colour and opacity yet, so they are painted
        // after every build.
        PaintGlyph(*g);
        prev = g;
    }
    // Needed before Justify, which refreshes bounds_ only when some line really moved.
    UpdateBounds();
    FloatRect moved;
    if (!Justify(&moved))
        return false;
    UpdateCaretPosition();
    return true;
}

bool CTextPlacement::Justify(FloatRect* moved)
{
    *moved = kEmptyPlacementRect;
    const uint32_t n = glyphs_.Count();
    // Each turn handles one line: i is its first glyph and j its break, or n on the last line. An
    // empty line has j equal to i and is skipped, so its break stays where it is.
    for (uint32_t i = 0; i < n;) {
        uint32_t j = i;
        while (j < n && !is_line_break(*glyphs_[j]))
            ++j;
        if (j > i) {
            // Measured from the glyphs' present positions, so Justify can run again without a new
            // layout. The end leaves out the tracking after the last glyph, so that gap does not
            // push centred or right-aligned text aside.
            const float start = glyphs_[i]->position.x;
            const float end = glyphs_[j - 1]->position.x + advance_x(*glyphs_[j - 1]);
            const float reference = justification_ == 0   ? start
                                    : justification_ == 1 ? (start + end) / 2
                                                          : end;
            // For a line from 0 to 100 with the layout origin at 0, d is 0 for left, -50 for
            // centre and -100 for right. Any justification other than 0 or 1 counts as right.
            const float d = layout_origin_.x - reference;
            if (d != 0) {
                // The bounds are joined before and again after the shift, so `moved` covers both
                // the place the line left and the one it took.
                for (uint32_t k = i; k < j; ++k)
                    moved->UnionWith(GlyphBounds(*glyphs_[k]));
                // The line's own break moves with it.
                for (uint32_t k = i; k < (j < n ? j + 1 : j); ++k)
                    if (!OffsetGlyph(glyphs_[k], {d, 0}))
                        return false;
                for (uint32_t k = i; k < j; ++k)
                    moved->UnionWith(GlyphBounds(*glyphs_[k]));
            }
        }
        i = j + 1;
    }
    // When no line had to move, the bounds from before still hold and are not recomputed.
    if (!moved->IsEmpty())
        UpdateBounds();
    UpdateCaretPosition();
    return true;
}

void CTextPlacement::UpdateCaretPosition()
{
    const uint32_t n = glyphs_.Count();
    if (n == 0) {
        // Without glyphs there is no position to read, so the caret falls back to the layout
        // origin and a stale selection is cleared.
        caret_position_ = layout_origin_;
        selection_start_ = selection_end_ = 0;
    } else if (selection_start_ >= n) {
        const PlacedGlyph& last = *glyphs_[n - 1];
        // After a final break the caret belongs on the line that break opened, whose baseline the
        // layout left in line_y_. After any other glyph it stands one advance and one tracking
        // step further on, where the next glyph would go before kerning.
        caret_position_ =
            is_line_break(last)
                ? FloatVector2{layout_origin_.x, line_y_}
                : FloatVector2{last.position.x + advance_x(last) + TrackingStep(), last.position.y};
    } else {
        caret_position_ = glyphs_[selection_start_]->position;
    }
    // The next character is placed from the pen, so it has to follow the caret.
    pen_ = caret_position_;
}

// ---- Geometry

PlacementMapper CTextPlacement::GlyphMapper(const PlacedGlyph& glyph, const FloatVector2& offset) const
{
    // The reference point is the middle of the advance on the baseline: a glyph at x 10 with
    // advance 20 has it at x 20.
    return {this, offset, {glyph.position.x + advance_x(glyph) / 2, glyph.position.y}};
}

const FloatRect& CTextPlacement::GlyphBounds(PlacedGlyph& glyph) const
{
    // The cache lives in the glyph, which is why a const method can fill it. Callers get a
    // reference into the glyph, and the next recomputation overwrites what it refers to.
    if (glyph.bounds_valid)
        return glyph.bounds;
    FloatRect b = kEmptyPlacementRect;
    const auto bound = [&b](const FloatVector2& q) {
        b.left = q.x < b.left ? q.x : b.left;
        b.right = q.x > b.right ? q.x : b.right;
        b.top = q.y < b.top ? q.y : b.top;
        b.bottom = q.y > b.bottom ? q.y : b.bottom;
    };
    FloatVector2 origin;
    // On a straight mapping the affine matrix and one offset serve for every point, which saves a
    // mapper call for each of them.
    if (MapsStraight(&origin)) {
        // The mapping MapPoint makes of a straight curve, the reference aside.
        const FloatAffine& m = affine_;
        // Control points are included without solving for the extremes of the curve. A Bézier
        // curve stays within the hull of its points, so the box may be larger than the outline but
        // does not cut it.
        auto extend = [&](const ContourSegment& s) {
            for (const FloatVector2* p : {&s.anchor, &s.control_1, &s.control_2})
                bound({(m.a * p->x + m.c * p->y + m.tx) + origin.x,
                       (m.b * p->x + m.d * p->y + m.ty) + origin.y});
        };
        for (const GlyphContour* c : glyph.shapes)
            for_each_segment(*c, 0, extend);
    } else {
        const PlacementMapper mapper = GlyphMapper(glyph, {});
        auto extend = [&](const ContourSegment& s) {
            for (const FloatVector2* p : {&s.anchor, &s.control_1, &s.control_2}) {
                FloatVector2 q;
                mapper.MapPoint(*p, &q);
                bound(q);
            }
        };
        for (const GlyphContour* c : glyph.shapes)
            for_each_segment(*c, 0, extend);
    }
    glyph.bounds = b;
    // Set for a glyph without shapes too, so its empty box is also computed only once.
    glyph.bounds_valid = 1;
    return glyph.bounds;
}

void CTextPlacement::UpdateBounds()
{
    bounds_ = kEmptyPlacementRect;
    for (PlacedGlyph* g : glyphs_)
        bounds_.UnionWith(GlyphBounds(*g));
}

void CTextPlacement::InvalidateGlyphBounds()
{
    // Only marks the boxes as stale; each is computed again when GlyphBounds next asks for it.
    for (PlacedGlyph* g : glyphs_)
        g->bounds_valid = 0;
}

void CTextPlacement::GetGlyphBounds(FloatRect* out)
{
    UpdateBounds();
    *out = bounds_;
}

void CTextPlacement::GetFillBounds(FloatRect* out)
{
    GetGlyphBounds(out);
    ExpandByBlur(out, false);
}

void CTextPlacement::GetShadowBounds(FloatRect* out)
{
    GetGlyphBounds(out);
    // The blur margin is added around the shadow's shifted place, and the flag true picks the
    // shadow's blur instead of the fill's.
    out->OffsetByFloat(shadow_offset_);
    ExpandByBlur(out, true);
}

void CTextPlacement::GetUnitScale(float* ux, float* uy) const
{
    // Maps the layout origin and the points one unit right of and below it, then inverts the
    // distances. If one layout unit spans 2 document units, the scale is 0.5.
    const PlacementMapper m{this, {}, layout_origin_};
    FloatVector2 p0, px, py;
    m.MapPoint(layout_origin_, &p0);
    m.MapPoint({layout_origin_.x + 1, layout_origin_.y}, &px);
    m.MapPoint({layout_origin_.x, layout_origin_.y + 1}, &py);
    *ux = 1.0f / std::hypot(px.x - p0.x, px.y - p0.y);
    *uy = 1.0f / std::hypot(py.x - p0.x, py.y - p0.y);
}

FloatRect CTextPlacement::CharacterCell(uint32_t i) const
{
    const PlacedGlyph& g = *glyphs_[i];
    const float h = kEm * leading_;
    float w = 0;
    if (!is_line_break(g)) {
        w = advance_x(g);
        if (i + 1 < glyphs_.Count()) {
            const PlacedGlyph& next = *glyphs_[i + 1];
            // Tracking counts only between two characters of a line, so the last cell before a
            // break ends without it.
            if (!is_line_break(next))
                w += TrackingStep();
            w += KerningStep(g, next.character, true);
        }
    }
    // With leading 1 the line height is 36, so a baseline at 100 gives a cell from 73 to 109.
    return {g.position.x, g.position.y - kAscentShare * h, g.position.x + w,
            g.position.y + kDescentShare * h};
}

void CTextPlacement::GetTextBox(FloatRect* out) const
{
    const float h = kEm * leading_;
    float sx = 0, sy = 0;
    GetPixelSize(&sx, &sy);
    const uint32_t n = glyphs_.Count();
    FloatRect box = kEmptyPlacementRect;
    if (n == 0) {
        // An empty text still gets a box one line high and at least up to one pixel past the
        // caret.
        box = {layout_origin_.x, layout_origin_.y - kAscentShare * h,
               std::fmax(layout_origin_.x, caret_position_.x + sx), line_y_ + kDescentShare * h};
    } else {
        for (uint32_t i = 0; i < n; ++i)
            box.UnionWith(CharacterCell(i));
        const PlacedGlyph& last = *glyphs_[n - 1];
        if (is_line_break(last)) {
            // A final break opens a line that has no glyph to give it a cell, so a cell of zero
            // width is added one line further down. With leading 1 and the break at 0, it reaches
            // from 9 to 45.
            const float y = last.position.y + h;
            box.UnionWith({layout_origin_.x, y - kAscentShare * h, layout_origin_.x, y + kDescentShare * h});
        }
    }
    box.left -= 3 * sx;
    box.right += 3 * sx;
    box.top -= 3 * sy;
    box.bottom += 3 * sy;
    *out = box;
}

size_t CTextPlacement::GetText(char* buffer, size_t capacity) const
{
    // Without room for even the terminator, nothing is written.
    if (capacity == 0)
        return 0;
    size_t used = 0;
    for (const PlacedGlyph* g : glyphs_) {
        const bool two = g_isJapanese && g->character > 0xFF;
        // Leaves a byte for the terminator and never splits a double-byte code. With capacity 4
        // and 2 bytes used, a two-byte code stops the loop, while a single byte still fits.
        if (used + (two ? 2 : 1) >= capacity)
            break;
        if (two)
            buffer[used++] = char(uint8_t(g->character >> 8));
        buffer[used++] = char(uint8_t(g->character));
    }
    buffer[used] = 0;
    return used;
}
