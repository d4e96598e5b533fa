// fileio/gif_preview_ctrl.cpp: the GIF export preview: the picture rendered
// once in its GIF colours, then panned and drawn by the base control.
#include "fileio/gif_preview_ctrl.h"

#include <memory>
#include <new>

#include "fileio/color_quantizer.h"
#include "fileio/gif_options.h"
#include "fileio/gif_options_internal.h"
#include "fileio/gif_writer.h"
#include "layers/row_compositor.h"
#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_pixmaps.h"

namespace {

// Renders a picture once into a 32-bit pixmap in its GIF colours and serves later drawing by
// copying from that image. SetOptions stores the choices and calls Render, which composites the
// rows from top to bottom and passes each to a GifPreviewMapper. The mapper gets a palette and
// inverse table, turns pixels into palette indices and those into colours, with a grid over
// transparent pixels. The image stays in rendered_ until the next render or release.
constexpr int16_t kAlertGifPreviewMemory = 11;

uint32_t rgb_of_entry(const OktColorSpec& entry)
{
    // Table channels are 16 bits wide and the top byte is kept: 0xC0C0 in all three gives
    // 0xC0C0C0.
    return (uint32_t(entry.rgb.red >> 8) << 16) | (uint32_t(entry.rgb.green >> 8) << 8) |
           uint32_t(entry.rgb.blue >> 8);
}

// Half of each channel: the grid lines over the transparent area.
constexpr uint32_t half_value(uint32_t color)
{
    // The shift moves each channel's lowest bit into the top of the next one, and the mask removes
    // it: 0x010000 becomes 0x008000, then 0.
    return (color >> 1) & 0x7F7F7F;
}

} // namespace

void gif_preview_color_row(const uint8_t* indices, int32_t count, int32_t y, int32_t first_column,
                           const uint32_t* palette, int32_t transparent_index, uint32_t* out)
{
    const bool grid_row = (y & 7) == 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t index = indices[i];
        const uint32_t color = palette[index];
        // The column is counted in the picture, not in the row piece, so the grid stays fixed:
        // with first_column 5, i = 3 is column 8 and gets a line. A transparent_index of -1 equals
        // no byte, which turns the grid off.
        const bool grid = index == transparent_index && (grid_row || ((first_column + i) & 7) == 0);
        out[i] = grid ? half_value(color) : color;
    }
}

// ---- GifPreviewMapper

GifPreviewMapper::~GifPreviewMapper()
{
    // The ditherer was given the table and inverse table, so it ends before they are disposed of.
    if (dithering_)
        dither_map_end();
    OktDisposePtr(indices_);
    OktDisposeHandle(inverse_);
    OktDisposeHandle(reinterpret_cast<OktHandle>(table_));
}

// Call it once per mapper, since a second call would replace indices_ without freeing it. After a
// failure part way, what was already made waits for the destructor.
bool GifPreviewMapper::begin(DocumentRecord* picture, int16_t bits, bool use_color_set,
                             int16_t histogram_bits, bool dither, bool transparency, bool grey_transparent,
                             uint32_t threshold)
{
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0)
        return false;
    const int16_t used_bits = gif_color_bits(bits, use_color_set);
    GifPaletteChoice choice;
    choice.transparency = transparency;
    choice.transparent_color = gif_transparent_color(grey_transparent);
    choice.histogram_bits = histogram_bits;
    const bool from_shared = gif_gathering_shared_palette && gif_export_options.shared_palette;
    if (gif_build_palette(picture, used_bits, use_color_set, from_shared, choice, &table_, &inverse_) != 0)
        return false;
    // ctSize holds the last index, not the count: 63 means 64 colours.
    count_ = int16_t(int32_t((*table_)->ctSize) + 1);
    for (int32_t i = 0; i < count_ && i < 256; ++i)
        palette_[i] = rgb_of_entry((*table_)->ctTable[i]);
    indices_ = reinterpret_cast<uint8_t*>(OktNewPtr(picture->width));
    if (indices_ == nullptr)
        return false;
    if (dither) {
        if (!dither_map_begin(picture->width, table_, inverse_))
            return false;
        // Set only after dither_map_begin succeeds, so the destructor ends only a ditherer that
        // was started.
        dithering_ = true;
    }
    transparency_ = transparency;
    threshold_ = threshold;
    histogram_bits_ = histogram_bits;
    return true;
}

// count must not exceed the picture's width, which is the size of indices_. The transparent entry
// is the last one, index 63 of 64; with transparency off, the colouring step gets -1 instead.
void GifPreviewMapper::map_row(int32_t y, const uint32_t* pixels, int32_t first_column, int32_t count,
                               uint32_t* out)
{
    GifRowMap map;
    map.inverse = inverse_;
    map.histogram_bits = histogram_bits_;
    map.dither = dithering_;
    map.transparency = transparency_;
    map.threshold = threshold_;
    map.transparent_index = uint8_t(count_ - 1);
    gif_map_row(map, pixels, indices_, count);
    gif_preview_color_row(indices_, count, y, first_column, palette_, transparency_ ? count_ - 1 : -1, out);
}

// ---- CGIFPreviewCtrl

CGIFPreviewCtrl::~CGIFPreviewCtrl()
{
    ReleaseImage();
}

void CGIFPreviewCtrl::SetOptions(int16_t bits, bool use_color_set, int16_t histogram_bits, bool dither,
                                 bool transparency, bool grey_transparent, uint32_t threshold)
{
    color_bits_ = bits;
    use_color_set_ = use_color_set;
    histogram_bits_ = histogram_bits;
    dither_ = dither;
    transparency_ = transparency;
    grey_transparent_ = grey_transparent;
    threshold_ = threshold;
    Render();
}

void CGIFPreviewCtrl::Render()
{
    // The old image goes first, so two full-size images are never held here at once and a failure
    // below leaves nothing to draw.
    ReleaseImage();
    DocumentRecord* picture = Document();
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0)
        return;
    const int16_t width = picture->width, height = picture->height;
    OktPixMap* image = new_pixmap32(height, width);
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (image == nullptr || !row) {
        dispose_pixmap(image);
        alert_message(kAlertGifPreviewMemory);
        return;
    }
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    GifPreviewMapper mapper;
    if (!mapper.begin(picture, color_bits_, use_color_set_, histogram_bits_, dither_, transparency_,
                      grey_transparent_, threshold_)) {
        OktInitCursor();
        dispose_pixmap(image);
        alert_message(kAlertGifPreviewMemory);
        return;
    }
    // The stride is taken from the pixmap because a row may be longer than the picture is wide:
    // 416 bytes are 104 words, so row 2 starts at word 208.
    const int32_t row_words = (image->rowBytes & kOktRowBytesMask) / 4;
    auto* pixels = static_cast<uint32_t*>(image->baseAddr);
    composite_reset_row_cache();
    for (int16_t y = 0; y < height; ++y) {
        composite_row(picture, y, 0, width, row.get(), 0);
        mapper.map_row(y, row.get(), 0, width, pixels + int32_t(y) * row_words);
    }
    composite_end();
    OktInitCursor();
    // Stored only once every row is filled, so drawing cannot pick up a half-rendered image.
    rendered_ = image;
}

void CGIFPreviewCtrl::DrawRendered(OktPort* port, const OktRect& source, const OktRect& destination)
{
    if (rendered_ == nullptr || port == nullptr)
        return;
    const PreviewDrawingPort drawing(port);
    OktCopyBits(rendered_, OktGetPortPixMap(port), &source, &destination, kOktSrcCopy, nullptr);
}

void CGIFPreviewCtrl::ReleaseImage()
{
    dispose_pixmap(rendered_);
    // Cleared so that a release followed by the destructor does not dispose of the image twice.
    rendered_ = nullptr;
}

void CGIFPreviewCtrl::DrawArea(OktPort* port, const OktRect& source, const OktRect& destination)
{
    DrawRendered(port, source, destination);
}

// Drops the image but keeps the options; the next SetOptions renders a new one.
void CGIFPreviewCtrl::Release()
{
    ReleaseImage();
}
