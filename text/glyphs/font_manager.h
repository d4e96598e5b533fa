// text/glyphs/font_manager.h: the glyph cache over the system's outline fonts.
//
// One CFont wraps each toolkit font: glyph outlines as contour trees, metrics and pair kerning,
// stored for a font size of 1 in 16.16 (y downward), built on first use; and small 8-bit
// coverage bitmaps per exact point size and sub-pixel phase, for drawing captions. One
// FontManager holds every CFont of the program. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/cqueue.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

class CFont;
class CScanConverter;
class TFontList;
class TQZFont;
class TQZString;
struct CScaledBitmapCache;
struct PixelMapView;

// The most bitmaps a font keeps before it reuses or frees the oldest.
constexpr int32_t kGlyphBitmapLimit = 1000;
constexpr int32_t kGlyphBitmapLimitDoubleByte = 8000;
// The most coverage bytes a cached bitmap holds (its capacity is a 16-bit multiple of 16);
// larger glyphs are filled from their outlines instead.
constexpr int32_t kGlyphBitmapMostBytes = 32752;

// One rendered glyph: a block holding this head and then width x height coverage bytes
// (0 no ink .. 255 full), rows top-down.
struct GlyphBitmap : CQueue {
    CScaledBitmapCache* owner = nullptr; // the size node whose slot holds it
    int16_t phase = 0;
    int16_t capacity = 0; // coverage bytes the block holds, a multiple of 16
    IntRect rect;         // whole pixels from the pen's pixel; right and bottom exclusive
    uint8_t* Coverage() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// The bitmaps of one glyph at one point size, by sub-pixel phase.
struct CScaledBitmapCache : CQueue {
    int32_t size_key = 0; // 16.16 points
    GlyphBitmap* slots[8] = {};
};

struct GlyphEntry {
    CFont* owner = nullptr;
    uint8_t built = 0;
    CQueue contours; // top-level CShape contours; holes below their outer contour
    int32_t origin_x = 0, origin_y = 0;
    int32_t advance_x = 0, advance_y = 0; // 16.16 at size 1, y downward
    IntRect bounds;                       // 16.16 at size 1; the empty accumulator without contours
    IntRect ink_rect;
    float ink_area = 0;
    CQueue sizes; // CScaledBitmapCache nodes, newest first

    GlyphEntry();
    void Build(uint16_t ch, CFont* font);
    void Free(CFont* font);
};

class FontManager {
  public:
    FontManager() = default;
    FontManager(TFontList* font_list, CScanConverter* converter);
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Over a (new) font list and converter; the fonts already held stay.
    void Init(TFontList* font_list, CScanConverter* converter);
    void AddSystemFonts();
    // The font of that full name (case-insensitive), else the font list's answer for it (its
    // default font for a name it does not know); null when there is none.
    CFont* FindFont(const TQZString& name);
    CFont* FindOrAddFont(TQZFont* font);
    // Frees every font.
    void Clear();

    const CQueue& fonts() const { return fonts_; }

  private:
    CFont* NewFont(TQZFont* font);

    TFontList* font_list_ = nullptr;
    CScanConverter* converter_ = nullptr;
    CQueue fonts_;
};

class CFont : public CQueue {
  public:
    CFont(TQZFont* font, CScanConverter* converter);
    ~CFont() override;

    // The glyph's top-level contour list, or null when the entry can't be had.
    CQueue* GetGlyphShape(uint16_t ch);
    void ReleaseGlyph(uint16_t) {}
    // Origin x, y (0, 0) and advance x, y, 16.16 at size 1; all 0 without an entry.
    void GetGlyphMetrics(uint16_t ch, int32_t* origin_x, int32_t* origin_y, int32_t* advance_x,
                         int32_t* advance_y);
    // The pair's kerning at size 1, 16.16; 0 in double-byte mode.
    int32_t GetKerning(uint16_t first, uint16_t second);
    // Draws the glyph at the pen (16.16 pixels; the size is 16.16 points = pixels per em) and
    // advances the pen by the glyph's advance; the pen stays when there is no entry, or no
    // bitmap to draw.
    void DrawChar(PixelMapView& destination, uint16_t ch, int32_t size, FixedPoint* pen, uint32_t colour,
                  int32_t opacity, int16_t method, const IntRect* clip);

    bool SupportsScript(int16_t script);
    int16_t GetScript();

    GlyphEntry* GetGlyph(uint16_t ch);
    bool EnsureGlyph(uint16_t ch);
    // The bitmap for the pen's sub-pixel phase at the size, and the pen's whole pixel.
    GlyphBitmap* GetScaledBitmap(uint16_t ch, int32_t size, const FixedPoint& pen, int16_t* pixel_x);
    GlyphBitmap* RenderScaledBitmap(uint16_t ch, int32_t size, int16_t phase, int16_t shift);

    int32_t AddRef();
    int32_t Release();
    int32_t AddSize(int32_t size);
    int32_t RemoveSize(int32_t size);
    bool IsBlankGlyph(uint16_t ch);
    IntRect GetGlyphBounds(uint16_t ch);
    IntRect GetGlyphInkRect(uint16_t ch);
    float GetGlyphInkArea(uint16_t ch);
    struct Stats {
        int32_t references, sizes, built_entries, size_nodes, bitmaps, bitmap_bytes;
    };
    void GetStats(Stats* out);

    TQZFont* toolkit_font() const { return font_; }
    bool double_byte() const { return double_byte_ != 0; }
    int32_t bitmap_count() const { return bitmap_count_; }
    const CQueue& bitmaps() const { return bitmaps_; }

    // Unlinks a bitmap from the font's list and frees it (its slot is the caller's).
    void FreeBitmap(GlyphBitmap* bitmap);

  private:
    GlyphEntry* Entry(uint16_t ch);
    void FreeSizeBitmaps(int32_t size);
    void DrawOutline(PixelMapView& destination, GlyphEntry* entry, int32_t size, const FixedPoint& pen,
                     uint32_t colour, int32_t opacity, int16_t method, const IntRect* clip);
    bool BitmapFits(const GlyphEntry& entry, int32_t size) const;
    template <typename F> void ForEachEntry(F f);

    TQZFont* font_ = nullptr;
    GlyphEntry* single_ = nullptr;
    uint8_t double_byte_ = 0;
    GlyphEntry** table_ = nullptr;
    CScanConverter* converter_ = nullptr;
    CQueue bitmaps_; // oldest first
    int32_t bitmap_count_ = 0;
    int32_t references_ = 0;
    CQueue sizes_; // size-client nodes
};

// Scripts and code pages of the system's text: script -1 is the system script, -2 the
// keyboard script.
int32_t script_to_codepage(int16_t script);
int16_t codepage_to_script(int32_t codepage);
int32_t charset_to_codepage(int32_t charset);
