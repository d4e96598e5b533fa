// fileio/gif_options_internal.h: what the GIF preview control and the GIF
// preview window share: one palette and mapping, rows turned into the
// colours a save would write, with a grid over the transparent area.
#pragma once
#include <cstdint>

#include "platform/okt_pixmaps.h"
#include "platform/okt_types.h"

struct DocumentRecord;

// Turns `count` indices of picture row `y`, starting at picture column
// `first_column`, into 0x00RRGGBB colours of `palette`. Pixels of
// `transparent_index` (-1: none) on every eighth row or column are drawn at
// half value in each channel.
void gif_preview_color_row(const uint8_t* indices, int32_t count, int32_t y, int32_t first_column,
                           const uint32_t* palette, int32_t transparent_index, uint32_t* out);

// The palette, inverse table and ditherer of one preview, released on every
// way out.
class GifPreviewMapper {
  public:
    GifPreviewMapper() = default;
    ~GifPreviewMapper();
    GifPreviewMapper(const GifPreviewMapper&) = delete;
    GifPreviewMapper& operator=(const GifPreviewMapper&) = delete;

    // Builds the palette as a save would (colour set, shared histogram while
    // one is gathered and the shared-palette option is on, else median cut
    // of the picture) and, with dithering, prepares the ditherer for the
    // picture's width. False when memory is short (nothing kept).
    bool begin(DocumentRecord* picture, int16_t bits, bool use_color_set, int16_t histogram_bits, bool dither,
               bool transparency, bool grey_transparent, uint32_t threshold);
    // Maps picture row `y` (composited, `count` pixels from column
    // `first_column`) to preview colours. With dithering rows must come in
    // order from the top, each whole.
    void map_row(int32_t y, const uint32_t* pixels, int32_t first_column, int32_t count, uint32_t* out);

    bool dithering() const { return dithering_; }
    int16_t count() const { return count_; }
    const uint32_t* palette() const { return palette_; }

  private:
    OktColorTableHandle table_ = nullptr;
    OktHandle inverse_ = nullptr;
    bool dithering_ = false;
    bool transparency_ = false;
    uint32_t threshold_ = 0;
    int16_t histogram_bits_ = 5;
    int16_t count_ = 0;
    uint32_t palette_[256] = {};
    uint8_t* indices_ = nullptr; // one row, the picture's width
};
