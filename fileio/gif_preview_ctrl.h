// fileio/gif_preview_ctrl.h: the export preview that shows a picture in the
// colours a GIF of the chosen options would have, inside a dialog item.
//
// SetOptions renders the whole picture once into a 32-bit pixel map of its
// size (palette, mapping and transparency exactly as the GIF writer does
// them, with a grid of half-value lines every 8 pixels over the transparent
// area); the base control pans over it and DrawArea copies the visible
// part. User-interface thread only.
#pragma once
#include <cstdint>

#include "fileio/preview_ctrl.h"
#include "platform/okt_types.h"

struct OktPixMap;
struct OktPort;

// The GIF form of the preview interface: one operation more.
class IGIFPreviewCtrl : public virtual IPreviewCtrl {
  public:
    // Stores the options and renders: colour bits 1..8 or 9 for the colour
    // set, the colour-set flag, bits a channel of the quantizer tables, the
    // dither, transparency and grey flags and the mask threshold.
    virtual void SetOptions(int16_t bits, bool use_color_set, int16_t histogram_bits, bool dither,
                            bool transparency, bool grey_transparent, uint32_t threshold) = 0;

  protected:
    ~IGIFPreviewCtrl() = default;
};

class CGIFPreviewCtrl : public CPreviewCtrl, public IGIFPreviewCtrl {
  public:
    CGIFPreviewCtrl() = default;
    ~CGIFPreviewCtrl() override;
    CGIFPreviewCtrl(const CGIFPreviewCtrl&) = delete;
    CGIFPreviewCtrl& operator=(const CGIFPreviewCtrl&) = delete;

    void SetOptions(int16_t bits, bool use_color_set, int16_t histogram_bits, bool dither, bool transparency,
                    bool grey_transparent, uint32_t threshold) override;
    // Copies the rendered image's source rectangle to the destination in
    // `port` with black foreground and white background (restored after);
    // nothing without a rendered image.
    void DrawRendered(OktPort* port, const OktRect& source, const OktRect& destination);
    // Frees the rendered pixel map and its pixels.
    void ReleaseImage();

    // The base's drawing and release go to the two above.
    void DrawArea(OktPort* port, const OktRect& source, const OktRect& destination) override;
    void Release() override;

    // The rendered image (32-bit, the picture's size) or null; for tests.
    const OktPixMap* rendered() const { return rendered_; }
    int16_t color_bits() const { return color_bits_; }
    bool use_color_set() const { return use_color_set_; }
    bool dither() const { return dither_; }
    bool transparency() const { return transparency_; }
    bool grey_transparent() const { return grey_transparent_; }
    uint32_t threshold() const { return threshold_; }
    int16_t histogram_bits() const { return histogram_bits_; }

  private:
    void Render();

    int16_t color_bits_ = 6;
    bool use_color_set_ = false;
    bool dither_ = false;
    bool transparency_ = false;
    bool grey_transparent_ = true;
    uint32_t threshold_ = 0x40000000;
    int16_t histogram_bits_ = 5;
    OktPixMap* rendered_ = nullptr; // owned: new_pixmap32, freed by ReleaseImage
};
