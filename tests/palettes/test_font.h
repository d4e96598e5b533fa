// tests/palettes/test_font.h: a font of known advances and one kerning rule,
// recording what the palette text asks of it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_fixmath.h"
#include "text/text_services.h"

namespace test_font {

constexpr uint32_t kUnfilled = 0xDEADBEEF;

// Advances per em: 'i' and '.' a quarter, characters of two bytes a whole
// em, the rest half. Every pair ending in 'V' kerns by -1/8 em. Outlines
// advance (ax, 1/16 em) so vertical advances show.
class TestFont : public CFont {
  public:
    struct Drawn {
        uint16_t character;
        int32_t size, x, y;
        uint32_t color;
        int32_t coverage;
        int16_t mode;
        bool cached; // through DrawChar, else as an outline
    };
    static constexpr int32_t kKerning = -0x2000;
    static constexpr int32_t kOutlineRise = 0x1000;

    int32_t Kerning(uint16_t, uint16_t second) override { return second == 'V' ? kKerning : 0; }
    int32_t Advance(uint16_t c) override
    {
        if (c > 0xFF)
            return 0x10000;
        return c == 'i' || c == '.' ? 0x4000 : 0x8000;
    }
    GlyphOutline* GetOutline(uint16_t c) override
    {
        auto* outline = new GlyphOutline;
        outline->contours.resize(1);
        outline->contours[0].color = kUnfilled;
        outline->advance = FixedPoint{Advance(c), kOutlineRise};
        pending_.push_back(c);
        return outline;
    }
    void ReleaseOutline(GlyphOutline* outline) override
    {
        outline_colors.push_back(outline->contours[0].color);
        delete outline;
    }
    void DrawChar(PixelMapView&, uint16_t c, int32_t size, FixedPoint* pen, uint32_t color, int32_t coverage,
                  int16_t mode) override
    {
        drawn.push_back({c, size, pen->x, pen->y, color, coverage, mode, true});
        pen->x += OktFixMul(size, Advance(c));
    }
    // The characters asked for as outlines, in order.
    const std::vector<uint16_t>& outlines() const { return pending_; }

    std::vector<Drawn> drawn;
    std::vector<uint32_t> outline_colors; // each outline's colour as it was released

  private:
    std::vector<uint16_t> pending_;
};

} // namespace test_font
