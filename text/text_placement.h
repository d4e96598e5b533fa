// text/text_placement.h: the characters of one text layer laid out in lines.
//
// Layout space has 36 units to the em, x to the right and y downward; a glyph's position is
// its origin on the baseline. The line height is 36 x leading, and a character's cell reaches
// 0.75 of it above the baseline and 0.25 below. Each layout pass captures every glyph's
// outline from its font at its pen position (36 units to the em) and places it by pen, pair
// kerning and tracking, breaking lines at code 13 and then justifying each line about the
// layout origin. Size, aspect, slant, rotation and position come from the placement's
// transform, not from the layout. The caret and the selection are character indices.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "text/object_placement.h"
#include "text/placed_glyph.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/growable_array.h"

class CFont;

// The character that breaks a line.
constexpr uint32_t kLineBreakCode = 13;

class CTextPlacement : public CObjectPlacement {
  public:
    // `owner` may be null (see CObjectPlacement); `font` may be null until SetFont.
    CTextPlacement(TextObject* owner, CFont* font, uint32_t fill_colour, DTCurveTransformation* curve);
    ~CTextPlacement() override;

    // The glyphs in text order, owned: the editing code inserts and removes them.
    GrowableArray<PlacedGlyph*>& glyphs() { return glyphs_; }
    const GrowableArray<PlacedGlyph*>& glyphs() const { return glyphs_; }
    bool IsEmpty() const { return glyphs_.Count() == 0; }

    // The transform origin becomes p, and the layout origin, the line start, the pen and
    // the caret (0, 0); the selection becomes (count, count).
    void SetOrigin(const FloatVector2& p);
    // Each lays out again; false when that failed.
    bool SetFont(CFont* font);
    bool SetTracking(float em);
    bool SetLeading(float em);
    // 0 left, 1 centre, 2 right about the layout origin; the curve starts the text at 0, a
    // half or the whole of its length. False when a glyph could not be moved.
    bool SetJustification(uint8_t justification);
    // Given to every glyph and its shapes, then kept.
    void SetFillOpacity(float opacity);
    void SetFillColor(uint32_t colour);

    // Captures every outline and places it; false when justifying failed. A glyph whose
    // outline cannot be captured keeps what was captured of it and does not advance the pen;
    // the first such glyph after a font change is announced (message 164).
    bool Relayout();
    // Moves each line to the justification; `moved` receives the document area that moved.
    bool Justify(FloatRect* moved);
    // The caret at the selection start; the pen follows it.
    void UpdateCaretPosition();

    // Document bounds of the glyphs; of the fill (grown by its blur); of the shadow (moved by
    // its offset, grown by its blur).
    void GetGlyphBounds(FloatRect* out);
    void GetFillBounds(FloatRect* out);
    void GetShadowBounds(FloatRect* out);
    // The box of the text in layout units: the union of the character cells, grown by three
    // pixel sizes on every side.
    void GetTextBox(FloatRect* out) const;
    // A glyph's cached document bounds, computed when stale.
    const FloatRect& GlyphBounds(PlacedGlyph& glyph) const;
    // The characters as a C string of at most `capacity` bytes with its terminator, a
    // double-byte code as two bytes (lead byte first) on a double-byte system; the bytes
    // written, without the terminator.
    size_t GetText(char* buffer, size_t capacity) const;

    // ---- The objects of the placement (placement_render.cpp); the glyph centre is each
    // glyph's reference point.
    bool RenderMaskAt(const FloatVector2& offset, PixelMapView& view, const IntRect& rect,
                      const FloatAffine& m) override;
    bool DrawShadow(PixelMapView& view, const IntRect& rect, const FloatAffine& m,
                    bool transparency) override;
    bool RenderShadowMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m) override;
    bool DrawFill(PixelMapView& view, const IntRect& rect, const FloatAffine& m, bool transparency) override;
    bool RenderFillMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m) override;
    void GetUnitScale(float* ux, float* uy) const override;
    void UpdateBounds() override;
    void InvalidateGlyphBounds() override;

    // Every glyph contour tree as a shape record in the group layer's child list (after its
    // head), named by its character: in the fill's method, or in the shadow's method, colour
    // and opacity moved by the shadow offset. False when a shape could not be made; those
    // made stay in the group.
    bool ToShapes(FloaterRecord* group);
    bool ToShadowShapes(FloaterRecord* group);

    uint8_t justification() const { return justification_; }
    float tracking() const { return tracking_; }
    float leading() const { return leading_; }
    CFont* font() const { return font_; }
    FloatVector2 layout_origin() const { return layout_origin_; }
    float line_y() const { return line_y_; }
    FloatVector2 pen() const { return pen_; }
    FloatVector2 caret_position() const { return caret_position_; }
    uint32_t selection_start() const { return selection_start_; }
    uint32_t selection_end() const { return selection_end_; }
    float fill_opacity() const { return fill_opacity_; }
    uint32_t fill_colour() const { return fill_colour_; }

  private:
    // The pair's kerning in layout units in the font of the earlier glyph; the cell geometry
    // first translates single-byte codes to the system set (`translated`).
    float KerningStep(const PlacedGlyph& prev, uint32_t next, bool translated) const;
    // 36 x tracking, as the 16.16 product the layout has always used.
    float TrackingStep() const;
    // The cell of glyph i: x to x + w, 0.75 of the line above the baseline to 0.25 below.
    FloatRect CharacterCell(uint32_t i) const;
    PlacementMapper GlyphMapper(const PlacedGlyph& glyph, const FloatVector2& offset) const;
    // Gives glyph i the fill opacity and colour, into its shapes.
    void PaintGlyph(PlacedGlyph& glyph) const;
    bool ShapesOf(FloaterRecord* group, bool shadow);
    // `draw` (tree, mapper) for every contour tree of every glyph, the mapper moved by the
    // offset; false at the first tree it fails.
    template <typename Draw> bool ForEachTree(const FloatVector2& offset, Draw draw);

    GrowableArray<PlacedGlyph*> glyphs_{GrowableFill::Zero};
    uint8_t justification_ = 0;
    float tracking_ = 0;
    float leading_ = 1.0f;
    CFont* font_ = nullptr; // the font manager's
    FloatVector2 layout_origin_;
    float line_start_x_ = 0;
    float line_y_ = 0;
    FloatVector2 pen_;
    FloatVector2 caret_position_;
    uint32_t selection_start_ = 0;
    uint32_t selection_end_ = 0;
};
