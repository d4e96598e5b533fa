// fileio/eps_image_section.cpp: one image section of the EPS writer: its
// PostScript lines, then the composited picture resampled to the section's
// size and written as plate rows or as the composite's rows.
#include <algorithm>
#include <cstring>
#include <new>

#include "fileio/eps_writer.h"
#include "fileio/eps_writer_internal.h"
#include "fileio/separations.h"
#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kPlatesProgressTitle = 79;
constexpr int16_t kCompositeProgressTitle = 212;

// The source of the resampler: the picture's composited rows, top down.
struct SectionSource {
    DocumentRecord* picture = nullptr;
    int32_t next_row = 0;
    int32_t width = 0, height = 0;
    bool mix_masked = false;
};

// A pixel whose mask byte m is 1..255 is mixed toward white by m (255: white).
void eps_mix_masked_toward_white(uint32_t* row, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t m = row[x] >> 24;
        if (m == 0)
            continue;
        uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (row[x] >> shift) & 0xFF;
            mixed |= (c + ((255 - c) * m + 127) / 255) << shift;
        }
        row[x] = (row[x] & 0xFF000000u) | mixed;
    }
}

void eps_row_source(void* context, uint32_t* row)
{
    auto* source = static_cast<SectionSource*>(context);
    const int32_t y = std::min(source->next_row++, source->height - 1);
    composite_row(source->picture, int16_t(y), 0, int16_t(source->width), row, 0);
    if (source->mix_masked)
        eps_mix_masked_toward_white(row, source->width);
    (void)progress_update(uint16_t(int64_t(y) * 0xFFFF / std::max(source->height, 1)), 1);
}

// The sink's state: the rows' width and what they feed: the plates, the
// composite, or both at once (a composite of the picture's own size).
struct SectionSink {
    EpsSave* save = nullptr;
    int32_t width = 0;
    bool plates = false, composite = false, grey = false;
};

// Ink bytes of the CMYK words (C << 24 | M << 16 | Y << 8 | K) by plate.
constexpr int kPlateShift[5] = {0, 0, 16, 8, 24}; // black, magenta, yellow, cyan

void eps_write_hexachrome_plates(EpsSave& save, const uint32_t* row, int32_t n)
{
    // Six bytes a pixel from the plug-in: plates 5 and 6 take channels 4
    // and 5, the second inverted, the others as the CMYK split.
    (void)convert_row_for_eps_plate(row, save.bytes.data(), n);
    uint8_t* plate = save.plate_row.data();
    constexpr int kChannel[7] = {0, 3, 1, 2, 0, 4, 5};
    for (int16_t p = 1; p <= save.plate_count; ++p) {
        for (int32_t x = 0; x < n; ++x) {
            const uint8_t v = save.bytes[size_t(x) * 6 + size_t(kChannel[p])];
            plate[x] = p == kEpsHexPlate6 ? uint8_t(~v) : v;
        }
        eps_write_data(&save.streams[p], plate, n);
    }
}

// The plates' rows from the CMYK words of the row.
void eps_write_plates(EpsSave& save, int32_t n)
{
    for (int16_t p = kEpsBlackPlate; p <= kEpsCyanPlate; ++p) {
        const int shift = kPlateShift[p];
        for (int32_t x = 0; x < n; ++x)
            save.bytes[size_t(x)] = uint8_t(save.words[size_t(x)] >> shift);
        eps_write_data(&save.streams[p], save.bytes.data(), n);
    }
}

// The colour composite's row from the CMYK words: each word's bytes in the
// order the composite's image procedure reads them (black, yellow, magenta,
// cyan).
void eps_write_color_composite(EpsSave& save, int32_t n)
{
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t w = save.words[size_t(x)];
        uint8_t* out = save.bytes.data() + size_t(x) * 4;
        out[0] = uint8_t(w);
        out[1] = uint8_t(w >> 8);
        out[2] = uint8_t(w >> 16);
        out[3] = uint8_t(w >> 24);
    }
    eps_write_data(&save.streams[kEpsMainStream], save.bytes.data(), n * 4);
}

void eps_write_grey_composite(EpsSave& save, const uint32_t* row, int32_t n)
{
    std::copy(row, row + n, save.grey.begin());
    eps_grey_row(save.grey.data(), n);
    eps_write_data(&save.streams[kEpsMainStream], reinterpret_cast<const uint8_t*>(save.grey.data()), n);
}

int16_t eps_image_row_sink(void* context, const uint32_t* row)
{
    const auto& sink = *static_cast<const SectionSink*>(context);
    EpsSave& save = *sink.save;
    const int32_t n = sink.width;
    // One conversion serves the plates and a colour composite of the row.
    const bool need_words = (sink.plates && !save.hexachrome) || (sink.composite && !sink.grey);
    if (need_words)
        (void)rgb_to_cmyk_pixels(row, save.words.data(), n);
    if (sink.plates) {
        if (save.hexachrome)
            eps_write_hexachrome_plates(save, row, n);
        else
            eps_write_plates(save, n);
    }
    if (sink.composite) {
        if (sink.grey)
            eps_write_grey_composite(save, row, n);
        else
            eps_write_color_composite(save, n);
    }
    return 0;
}

void eps_write_section_head(const EpsSave& save, int32_t rows, int32_t columns, double width, double height,
                            bool grey, bool plates)
{
    const bool hex = save.options.on(kEpsHexEncoding);
    const bool color = !plates && !grey;
    // A colour composite holds four bytes a pixel, with or without hexachrome.
    const int32_t row_bytes = color ? columns * 4 : columns;
    eps_write_item(kPsSectionStart, kEpsEveryPlate);
    eps_format_item(kPsColumns, kEpsEveryPlate, int(columns));
    eps_format_item(kPsRows, kEpsEveryPlate, int(rows));
    eps_format_item(kPsWidth, kEpsEveryPlate, width);
    eps_format_item(kPsHeight, kEpsEveryPlate, height);
    eps_format_item(kPsRowBytes, kEpsEveryPlate, int(row_bytes));
    eps_write_item(kPsMainSectionNote, kEpsMainStream);
    eps_write_item(kPsGsave, kEpsEveryPlate);
    eps_format_item(kPsPlacement, kEpsEveryPlate, height, width / columns, height / rows, 0.0, 0.0);
    eps_format_item(kPsImageMatrix, kEpsEveryPlate, 0.0, 0.0, columns / width, rows / height, -height);
    eps_write_item(kPsRowString, kEpsEveryPlate);
    const int16_t image =
        color ? (hex ? kPsColorImageHex : kPsColorImageBinary) : (hex ? kPsGreyImageHex : kPsGreyImageBinary);
    eps_write_item(image, kEpsEveryPlate);
    for (int16_t item : {kPsImageDefined, kPsGsave, kPsDataFollow, kPsRunImage})
        eps_write_item(item, kEpsEveryPlate);
}

} // namespace

void eps_grey_row(uint32_t* pixels, int32_t count)
{
    // A block of pixels is read whole before its grey bytes go back; the
    // bytes of block k land in pixels already read (byte i in pixel i / 4).
    // GCC 12 drops the one-loop form (a byte stored into a word just read)
    // as if it had no effect.
    constexpr int32_t kBlock = 64;
    for (int32_t start = 0; start < count; start += kBlock) {
        const int32_t n = std::min(kBlock, count - start);
        uint8_t grey[kBlock];
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t p = pixels[start + i];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            grey[i] = uint8_t((g * 59 + r * 30 + b * 11) / 100);
        }
        std::memcpy(reinterpret_cast<uint8_t*>(pixels) + start, grey, size_t(n));
    }
}

namespace {

// The image data of the sections `sink` names, from one resampling of the
// picture, between the heads and the tails of those sections. The plates'
// head and tail go to the plates (and line 31 to the main file), the
// composite's to the main file: the files hold the same bytes as when the
// sections are written one after the other.
int16_t eps_run_sections(DocumentRecord* picture, int32_t rows, int32_t columns, int32_t picture_rows,
                         int32_t picture_columns, double width, double height, const SectionSink& kind)
{
    EpsSave* save = g_eps_save;
    if (save == nullptr || rows < 1 || columns < 1 || picture_rows < 1 || picture_columns < 1)
        return kEpsSectionFailed;
    // Every row buffer is had before the first line: the sinks allocate nothing.
    try {
        save->words.resize(size_t(columns));
        save->grey.resize(size_t(columns));
        save->bytes.resize(size_t(columns) * 6);
        save->plate_row.resize(size_t(columns));
    } catch (const std::bad_alloc&) {
        return kEpsSectionFailed;
    }
    if (kind.plates) {
        save->in_composite = false;
        eps_write_section_head(*save, rows, columns, width, height, false, true);
    }
    if (kind.composite) {
        save->in_composite = true;
        eps_write_section_head(*save, rows, columns, width, height, kind.grey, false);
    }
    SectionSource source;
    source.picture = picture;
    source.width = picture_columns;
    source.height = picture_rows;
    source.mix_masked = save->options.on(kEpsMixMaskedToWhite);
    SectionSink sink = kind;
    sink.save = save;
    sink.width = columns;
    ResampleRequest request;
    request.source_height = int16_t(picture_rows);
    request.source_width = int16_t(picture_columns);
    request.destination_height = int16_t(rows);
    request.destination_width = int16_t(columns);
    request.source = &eps_row_source;
    request.source_context = &source;
    request.sink = &eps_image_row_sink;
    request.sink_context = &sink;
    request.cancel = 1;
    request.element_type = kResamplePackedPixels;
    uint8_t title[256] = {};
    OktGetIndString(title, kEpsMessagesList, kind.plates ? kPlatesProgressTitle : kCompositeProgressTitle);
    progress_begin(title);
    (void)composite_reset_row_cache();
    const uint16_t result = resample_rows(request);
    composite_end();
    progress_end();
    if (result == kResampleDone) {
        for (const bool composite : {false, true}) {
            if (!(composite ? kind.composite : kind.plates))
                continue;
            save->in_composite = composite;
            eps_write_item(kPsGrestore, kEpsEveryPlate);
            eps_write_item(kPsSectionEnd, kEpsEveryPlate);
        }
    }
    save->in_composite = false;
    if ((result & kResampleCancelled) != 0)
        return kEpsSectionCancelled;
    return result == kResampleDone ? int16_t(0) : kEpsSectionFailed;
}

} // namespace

int16_t eps_write_image_section(DocumentRecord* picture, int32_t rows, int32_t columns, int32_t picture_rows,
                                int32_t picture_columns, double width, double height, bool grey, bool plates)
{
    SectionSink kind;
    kind.plates = plates;
    kind.composite = !plates;
    kind.grey = grey;
    return eps_run_sections(picture, rows, columns, picture_rows, picture_columns, width, height, kind);
}

int16_t eps_write_plates_and_composite(DocumentRecord* picture, int32_t rows, int32_t columns, double width,
                                       double height, bool grey)
{
    SectionSink kind;
    kind.plates = true;
    kind.composite = true;
    kind.grey = grey;
    return eps_run_sections(picture, rows, columns, rows, columns, width, height, kind);
}
