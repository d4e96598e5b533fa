// tests/palettes/test_font.h: a real outline font of the system in a glyph cache of its own,
// with the metrics the palette text is measured by.
#pragma once
#include <cstdint>

#include "platform/okt_fixmath.h"
#include "shapes/raster/scan_converter.h"
#include "text/glyphs/font_manager.h"
#include "toolkit/font_list.h"
#include "toolkit/qz_string.h"

namespace test_font {

class TestFont {
  public:
    TestFont()
    {
        (void)make_shared_scan_converter();
        manager_.Init(font_list_instance(), g_scan_converter);
        font_ = manager_.FindFont(TQZString255("DejaVu Sans"));
    }
    CFont* get() const { return font_; }
    // Per em, 16.16.
    int32_t advance(uint16_t c) const
    {
        int32_t ox = 0, oy = 0, ax = 0, ay = 0;
        font_->GetGlyphMetrics(c, &ox, &oy, &ax, &ay);
        return ax;
    }
    int32_t kerning(uint16_t a, uint16_t b) const { return font_->GetKerning(a, b); }
    // What the palette text advances by for c at the size.
    int32_t at(uint16_t c, int32_t size) const { return OktFixMul(advance(c), size); }

  private:
    FontManager manager_;
    CFont* font_ = nullptr;
};

} // namespace test_font
