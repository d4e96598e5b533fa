// fileio/gif_options.cpp: the GIF option record, the shared palette and the
// plug-in pack suite's GIF operations.
#include "fileio/gif_options.h"

#include <cstring>
#include <memory>
#include <new>

#include "fileio/color_quantizer.h"
#include "fileio/gif_preview_ctrl.h"
#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shell/progress.h"

GifExportOptions gif_export_options;
// True from a successful gif_export_begin until gif_export_reset; gif_count_colors refuses to run
// outside that span.
bool gif_gathering_shared_palette = false;

CGIFPreviewCtrl& gif_preview_control()
{
    static CGIFPreviewCtrl control;
    return control;
}

// Maps a fixed-point slider value, where 65536 is 1.0, to a threshold in the top byte: 32768 gives
// byte 128 and so 0x80000000. Full scale is held at 255, since 65536 >> 8 would be 256 and
// overflow the byte. Byte 0 is replaced by the lowest threshold.
uint32_t gif_threshold_of_slider(OktFixed value)
{
    const uint32_t byte = value >= 65536 ? 255u : value <= 0 ? 0u : uint32_t(value) >> 8;
    return byte == 0 ? kGifLowestMaskThreshold : byte << 24;
}

// Gives the fewest bits whose palette holds `count` colours, at most 8: 2 gives 1, 5 gives 3, and
// 300 still gives 8. Fewer than two colours give 0.
int16_t gif_bits_for_color_count(int32_t count)
{
    if (count < 2)
        return 0;
    int16_t bits = 1;
    while (bits < 8 && (int32_t(1) << bits) < count)
        ++bits;
    return bits;
}

bool set_gif_export_options(int16_t bits, bool interlace, bool dither, bool transparency,
                            bool grey_transparent, bool shared_palette)
{
    // A refused depth returns before the shared record is touched. The top value,
    // kGifColorSetBits, also switches on the colour set below.
    if (bits < 1 || bits > kGifColorSetBits)
        return false;
    GifExportOptions& o = gif_export_options;
    o.color_bits = bits;
    o.use_color_set = bits == kGifColorSetBits;
    o.interlace = interlace;
    o.dither = dither;
    o.transparency = transparency;
    o.grey_transparent = grey_transparent;
    o.shared_palette = shared_palette;
    // The caller has no say in the maps, looping or threshold, so they are put back to defaults;
    // otherwise settings from an earlier export would carry over.
    o.write_ncsa_map = false;
    o.write_cern_map = false;
    o.write_client_map = false;
    o.loop = false;
    o.mask_threshold = kGifDefaultMaskThreshold;
    return true;
}

bool gif_export_begin()
{
    // Lowered first so that a failed allocation cannot leave gathering switched on from an earlier
    // export.
    gif_gathering_shared_palette = false;
    if (!histogram_alloc(kGifHistogramBits))
        return false;
    gif_gathering_shared_palette = true;
    return true;
}

// Adds the picture's composited pixels to the histogram without clearing it, so successive
// pictures build up one palette. The result is 0 or -1, not a number of colours.
int32_t gif_count_colors(DocumentRecord* picture)
{
    if (!gif_gathering_shared_palette || picture == nullptr || picture->width <= 0 || picture->height <= 0)
        return -1;
    const int16_t width = picture->width, height = picture->height;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!row)
        return -1;
    uint8_t title[256];
    OktGetIndString(title, kGifProgressTitleList, kGifProgressTitleIndex);
    progress_begin(title);
    composite_reset_row_cache();
    for (int16_t y = 0; y < height; ++y) {
        composite_row(picture, y, 0, width, row.get(), 0);
        histogram_add_pixels(row.get(), width, kGifHistogramBits);
        // The bar covers only the first quarter of its range: with a height of 400, row 200 gives
        // 32768 / 4 = 8192. A 16-bit height keeps the product within 32 bits.
        progress_update(uint16_t(int32_t(y) * 65536 / height / 4), 0);
    }
    composite_end();
    progress_end();
    return 0;
}

void gif_export_reset()
{
    histogram_free();
    gif_gathering_shared_palette = false;
}

// ---- The pack suite

bool decode_pack_gif_options(const uint8_t* bytes, int32_t size, PackGifOptions* out)
{
    if (bytes == nullptr || size < kPackGifRecordSize)
        return false;
    // The fields are copied one by one from fixed offsets, so the struct's padding and the
    // record's alignment do not matter. `out` is written only once the size has been accepted.
    PackGifOptions r;
    std::memcpy(&r.palette_code, bytes, 2); // the plug-in's own memory: native order
    r.dither = bytes[2];
    r.transparency = bytes[3];
    r.grey_transparent = bytes[4];
    r.interlace = bytes[5];
    r.shared_palette = bytes[6];
    r.reserved = bytes[7];
    std::memcpy(&r.reserved_word, bytes + 8, 4);
    *out = r;
    return true;
}

namespace {

bool pack_code_valid(const PackGifOptions& r)
{
    return r.palette_code >= 1 && r.palette_code <= kGifColorSetBits;
}

} // namespace

int32_t pack_set_gif_export_options(const uint8_t* record, int32_t size)
{
    PackGifOptions r;
    if (!decode_pack_gif_options(record, size, &r) || !pack_code_valid(r))
        return kPackResultParameter;
    // The result can be ignored because pack_code_valid has already applied the same depth range.
    set_gif_export_options(r.palette_code, r.interlace != 0, r.dither != 0, r.transparency != 0,
                           r.grey_transparent != 0, r.shared_palette != 0);
    return kPackResultOk;
}

int32_t pack_show_gif_preview(DocumentRecord* picture, const uint8_t* record, int32_t size)
{
    // The picture is the plug-in's copy, handed over: freed on every path.
    struct Owned {
        DocumentRecord* picture;
        ~Owned() { picture_release(picture); }
    } owned{picture};
    PackGifOptions r;
    // The order matters: `r` is filled only when decoding succeeds, so its code must be tested
    // last.
    if (picture == nullptr || !decode_pack_gif_options(record, size, &r) || !pack_code_valid(r))
        return kPackResultParameter;
    if (!show_gif_preview_window(picture, r.palette_code, r.palette_code == kGifColorSetBits,
                                 kGifHistogramBits, r.dither != 0, r.transparency != 0,
                                 r.grey_transparent != 0, kGifDefaultMaskThreshold))
        return kPackResultMemory;
    return kPackResultOk;
}

int32_t pack_begin_gif_export()
{
    return gif_export_begin() ? kPackResultOk : kPackResultMemory;
}

int32_t pack_gif_color_count(DocumentRecord* picture)
{
    if (picture == nullptr)
        return kPackResultParameter;
    // Every -1 becomes the memory result, including a call made before pack_begin_gif_export or a
    // picture with no area.
    return gif_count_colors(picture) == 0 ? kPackResultOk : kPackResultMemory;
}

int32_t pack_reset_gif_export()
{
    gif_export_reset();
    return kPackResultOk;
}

int32_t pack_new_gif_preview(DocumentRecord* picture, OktDialogRecord* dialog, int16_t item,
                             CGIFPreviewCtrl** control)
{
    // This pointer is tested alone so that it can be cleared next; every later failure then leaves
    // the caller with null.
    if (control == nullptr)
        return kPackResultParameter;
    *control = nullptr;
    if (picture == nullptr || dialog == nullptr || item < 1)
        return kPackResultParameter;
    auto* made = new (std::nothrow) CGIFPreviewCtrl;
    if (made == nullptr)
        return kPackResultMemory;
    made->Attach(dialog, item);
    // The new control is handed to the caller, and nothing here deletes it. Unlike
    // pack_show_gif_preview, this function does not release the picture itself.
    made->SetDocument(picture);
    *control = made;
    return kPackResultOk;
}
