// text/glyphs/fill_source.h: what paints each pixel of a text fill.
//
// A fill source is one solid colour (kind 0), a pattern of 32-bit pixels tiled from its
// rectangle's top-left corner (kind 1), or a pattern stretched over the stretch rectangle
// (any other kind). FillCursor walks one along a row for the glyph compositing loops.
//
// Byte form, big-endian: the kind as a signed byte; kind 0: the colour (4 bytes, top byte
// first); other kinds: the pattern rectangle (top, left, bottom, right as i16) and its
// width x height pixels, rows top-down. The stretch rectangle is not part of it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/int_rect.h"

class FillSource {
  public:
    // Kind 0 with no pixels; the colour is left unset (0).
    FillSource() = default;
    // Kind 0: top << 24 | red << 16 | green << 8 | blue.
    FillSource(uint8_t top, uint8_t red, uint8_t green, uint8_t blue);
    ~FillSource();
    FillSource(const FillSource&) = delete;
    FillSource& operator=(const FillSource&) = delete;

    void Clear();
    void FreePixels();

    // Releases the old pixels, stores the rectangle and allocates its pixels (not initialized),
    // asking the memory savers once on failure. False, with no pixels, for a rectangle under
    // 1 x 1 or when there is no memory. The kind is not changed.
    bool SetPatternRect(const OktRect& rect);
    bool AllocatePattern(int16_t rows, int16_t columns);
    // Moves the pattern rectangle so that its centre is at the origin.
    void CenterPatternRect();
    void SetStretchRect(const IntRect& rect) { stretch_rect_ = rect; }

    // Copies kind, colour, pattern rectangle and pixels, not the stretch rectangle. False with
    // kind 0 and no pixels when the copy cannot be allocated.
    bool Assign(const FillSource& other);

    uint32_t Sample(int16_t x, int16_t y) const;

    int32_t SerializedSize() const;
    // Writes SerializedSize() bytes at `cursor` and leaves it behind them.
    void Write(uint8_t*& cursor) const;
    // Reads one fill source from [cursor, end) and leaves the cursor behind what was read.
    // False for a pattern whose rectangle is under 1 x 1 or whose pixels run past `end`, or
    // when its pixels cannot be allocated (the kind is then already set, the cursor past
    // it): the caller abandons the fill source.
    bool Read(const uint8_t*& cursor, const uint8_t* end);

    int16_t kind() const { return kind_; }
    void set_kind(int16_t kind) { kind_ = kind; }
    uint32_t colour() const { return colour_; }
    void set_colour(uint32_t colour) { colour_ = colour; }
    const OktRect& pattern_rect() const { return pattern_rect_; }
    const IntRect& stretch_rect() const { return stretch_rect_; }
    uint32_t* pixels() const { return pixels_; }
    int32_t pattern_width() const { return int32_t(pattern_rect_.right) - pattern_rect_.left; }
    int32_t pattern_height() const { return int32_t(pattern_rect_.bottom) - pattern_rect_.top; }

  private:
    size_t pattern_pixel_count() const { return size_t(pattern_width()) * size_t(pattern_height()); }

    int16_t kind_ = 0;
    uint32_t colour_ = 0;
    OktRect pattern_rect_{};
    uint32_t* pixels_ = nullptr;
    IntRect stretch_rect_{};
};

// Walks a fill source (not owned) along a row.
class FillCursor {
  public:
    explicit FillCursor(const FillSource& source) : source_(&source) {}
    void SetPosition(int16_t x, int16_t y) { x_ = x, y_ = y; }
    // The second form's leading argument is ignored.
    void SetPosition(int32_t, int16_t x, int16_t y) { SetPosition(x, y); }
    uint32_t Sample(int16_t dx) const { return source_->Sample(int16_t(x_ + dx), y_); }
    // True when every offset samples the same colour.
    bool Solid() const { return source_->kind() == 0 || source_->pixels() == nullptr; }

  private:
    const FillSource* source_;
    int16_t x_ = 0;
    int16_t y_ = 0;
};

// The thirteen solid fills of the text palette's colour choices, index 0 to 12.
constexpr int kConstantFillSourceCount = 13;
const FillSource& constant_fill_source(int index);
