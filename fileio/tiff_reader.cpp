// fileio/tiff_reader.cpp: TIFF files into documents, and the probe.
#include "fileio/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "fileio/image_formats.h"
#include "fileio/separations.h"
#include "fileio/tiff_internal.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "shell/render_services.h"

namespace {

// The largest side a document takes.
constexpr int64_t kMaxSide = 16382;
// More samples than any picture kind here uses are refused before they size a row.
constexpr uint32_t kMaxSamples = 64;
constexpr int32_t kIoRequest = 0x8000;
const uint8_t kReaderTables[] = {8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'};

// Everything a read holds, given back on every way out.
struct TiffReadRun {
    TiffReadState state;
    bool pool = false;
    bool tables_loaded = false;

    ~TiffReadRun()
    {
        TiffReadState& s = state;
        for (int32_t p = 0; p < kTiffMaxPlanes; ++p) {
            delete[] s.strip_offsets[p];
            delete[] s.row[p];
            delete[] s.compressed[p];
            delete[] s.decoded[p];
        }
        delete[] s.pixels;
        delete s.lzw;
        if (pool)
            free_io_buffer_pool();
        release_separation_tables_if(tables_loaded);
    }
};

template <class T> bool allocate(T** out, size_t count)
{
    *out = new (std::nothrow) T[count]();
    return *out != nullptr;
}

// The tag checks, in the order the messages are given; 0 when the picture can be read.
int16_t check_directory(const TiffSource& source, const TiffDirectory& d, TiffReadState* s, bool quiet)
{
    s->width = int32_t(std::clamp<int64_t>(d.width, -1, kMaxSide + 1));
    s->length = int32_t(std::clamp<int64_t>(d.length, -1, kMaxSide + 1));
    s->bits = int32_t(std::min<uint32_t>(d.bits, 255));
    s->samples = int32_t(std::min<uint32_t>(d.samples, 65535));
    s->compression = int32_t(std::min<uint32_t>(d.compression, 65535));
    s->photometric = int32_t(std::min<uint32_t>(d.photometric, 65535));
    s->planar = d.planar == 2;
    s->swap = source.swap;
    s->file_length = int32_t(std::min<uint32_t>(source.length, 0x7FFFFFFF));
    if (d.has_resolution) {
        uint8_t rational[8];
        if (!source.read_at(d.resolution_at, rational, 8))
            return kTiffAlertDamaged;
        const uint32_t numerator = source.u32(rational), denominator = source.u32(rational + 4);
        // The quotient in whole numbers, as the resolution always was.
        s->resolution = denominator == 0 ? 0.0f : float(numerator / denominator);
        s->centimetres = d.unit == 3;
    }
    // A palette without its colour map reads black.
    std::fill(std::begin(s->color_map), std::end(s->color_map), s->top_mask);
    if (d.color_map.present) {
        // The colour map holds 256 pixels: a larger one cannot be kept.
        if (d.bits > 8)
            return kTiffAlertBits;
        const uint32_t entries = 1u << d.bits;
        std::unique_ptr<uint32_t[]> values(new (std::nothrow) uint32_t[3 * entries]);
        if (!values)
            return kTiffAlertNoMemory;
        if (!source.values(d.color_map, 3 * entries, values.get()))
            return kTiffAlertDamaged;
        for (uint32_t i = 0; i < entries; ++i)
            s->color_map[i] = s->top_mask | (values[i] >> 8) << 16 | (values[entries + i] >> 8) << 8 |
                              values[2 * entries + i] >> 8;
    }
    switch (s->compression) {
    case kTiffNoCompression:
    case kTiffCcittHuffman:
    case kTiffPackBits:
    case kTiffThunderScan:
        break;
    case kTiffLzw:
        if (d.predictor > 2)
            return kTiffAlertCompression;
        s->predictor = d.predictor == 2;
        break;
    case kTiffNextCompression:
        return kTiffAlertNextCompression;
    default:
        return kTiffAlertCompression;
    }
    const bool rgb = s->photometric == 2, cmyk = s->photometric == 5;
    s->palette = s->photometric == 3;
    s->white_is_zero = s->photometric == 0;
    s->color = (rgb && s->samples == 3) || s->palette || (cmyk && s->samples == 4);
    s->extra_sample = (rgb && s->samples >= 4) || (cmyk && s->samples >= 5);
    if (s->photometric > 5 || s->photometric == 4)
        return kTiffAlertPhotometric;
    // Fewer samples than the kind needs, or samples a grey or palette row
    // does not expect, would be read as another picture.
    const bool samples_fit = rgb ? s->samples >= 3 : cmyk ? s->samples >= 4 : s->samples == 1;
    if (!samples_fit || d.samples > kMaxSamples)
        return kTiffAlertBits;
    if (s->extra_sample && s->samples > (rgb ? 4 : 5) && !quiet)
        (void)caution_alert_message(kTiffCautionSamples);
    // RGB and CMYK pixels are converted a byte a sample; palette indexes
    // and grey levels may be packed several to a byte.
    const bool packed = s->bits == 1 || s->bits == 2 || s->bits == 4;
    if (s->palette) {
        if (s->bits != 8 && !packed)
            return kTiffAlertBits;
    } else if (s->color || s->extra_sample) {
        if (s->bits != 8)
            return kTiffAlertBits;
    } else if (s->bits != 8 && s->bits != 6 && !packed) {
        return kTiffAlertBits;
    }
    s->associated_alpha = s->extra_sample && d.extra_sample_kind == 1;
    if (d.planar != 1) {
        // Three planes of 8-bit red, green and blue are read; four-plane
        // CMYK and alpha planes would be taken for RGB.
        if (d.planar != 2 || !rgb || s->samples != 3)
            return kTiffAlertPlanes;
        s->planes = 3;
    }
    if (d.tiled)
        return kTiffAlertTiles;
    if (s->width < 1 || s->length < 1 || s->width > kMaxSide || s->length > kMaxSide)
        return kTiffAlertCannotMake;
    return 0;
}

// The strip tables of every plane, checked against the file.
int16_t read_strip_tables(const TiffSource& source, const TiffDirectory& d, TiffReadState* s)
{
    if (!d.strip_offsets.present || d.strip_offsets.count == 0)
        return kTiffAlertDamaged;
    s->plane_row_bytes = int32_t((int64_t(s->width) * s->bits + 7) / 8);
    const int64_t rows = d.rows_per_strip;
    const uint32_t count = d.strip_offsets.count;
    if (count == 1 && s->planes == 1 && (rows < 0 || rows >= s->length)) {
        s->rows_per_strip = s->length;
        s->strips_per_plane = 1;
        if (!allocate(&s->strip_offsets[0], 1))
            return kTiffAlertNoMemory;
        const uint32_t offset = source.value(d.strip_offsets);
        if (offset >= source.length)
            return kTiffAlertDamaged;
        s->strip_offsets[0][0] = offset;
        s->largest_strip = int32_t(source.length - offset);
        s->single_strip_size = s->largest_strip;
        return 0;
    }
    int64_t strips = 0;
    if (count > 1) {
        strips = count;
        s->rows_per_strip = int32_t(rows < 0 || rows >= s->length ? s->length : rows);
    } else {
        s->rows_per_strip = int32_t(std::min<int64_t>(rows, s->length));
        strips = s->rows_per_strip > 0 ? (s->length + s->rows_per_strip - 1) / s->rows_per_strip : 0;
    }
    if (s->rows_per_strip < 1)
        return kTiffAlertDamaged;
    s->strips_per_plane = int32_t(std::min<int64_t>(strips / s->planes, 0x7FFFFFFF));
    const uint32_t needed = uint32_t(s->strips_per_plane) * uint32_t(s->planes);
    // Every table entry takes at least two bytes of the file: a count that
    // the file cannot hold sizes nothing.
    if (s->strips_per_plane < 1 || needed > count || uint64_t(needed) * 2 > source.length)
        return kTiffAlertDamaged;
    for (int32_t p = 0; p < s->planes; ++p)
        if (!allocate(&s->strip_offsets[p], size_t(s->strips_per_plane)))
            return kTiffAlertNoMemory;
    std::unique_ptr<uint32_t[]> values(new (std::nothrow) uint32_t[needed]);
    if (!values)
        return kTiffAlertNoMemory;
    if (!source.values(d.strip_offsets, needed, values.get()))
        return kTiffAlertDamaged;
    for (uint32_t i = 0; i < needed; ++i) {
        if (values[i] >= source.length)
            return kTiffAlertDamaged;
        s->strip_offsets[i / uint32_t(s->strips_per_plane)][i % uint32_t(s->strips_per_plane)] = values[i];
    }
    if (s->compression == kTiffNoCompression)
        return 0;
    // A missing count table lets each strip run to the end of the file.
    uint32_t largest = source.length;
    if (d.strip_counts.present) {
        const uint32_t held = std::min(needed, d.strip_counts.count);
        if (!source.values(d.strip_counts, held, values.get()))
            return kTiffAlertDamaged;
        largest = 0;
        for (uint32_t i = 0; i < held; ++i)
            largest = std::max(largest, values[i]);
    }
    s->largest_strip = int32_t(std::min(largest, source.length));
    return 0;
}

int16_t allocate_buffers(TiffReadState* s)
{
    int64_t decoded = int64_t(s->plane_row_bytes) * s->rows_per_strip;
    if (!s->planar)
        decoded = int64_t(tiff_row_bytes(s)) * s->rows_per_strip;
    // A strip is as large as the picture's rows make it; what its bytes in
    // the file can decode to bounds the buffer of a strip that claims more.
    if (s->compression == kTiffLzw)
        decoded = std::min(decoded, tiff_lzw_most_output(s->largest_strip));
    s->decoded_size = int32_t(std::min<int64_t>(decoded, 0x7FFFFFFF - 2 * kTiffStripSlack));
    const size_t row_bytes = s->planar ? size_t(s->plane_row_bytes) + 128
                                       : size_t(std::max(4, s->samples)) * size_t(s->plane_row_bytes) + 512;
    for (int32_t p = 0; p < s->planes; ++p) {
        if (!allocate(&s->row[p], row_bytes))
            return kTiffAlertNoMemory;
        if (s->compression != kTiffNoCompression &&
            !allocate(&s->compressed[p], size_t(s->largest_strip) + 1))
            return kTiffAlertNoMemory;
        // Only the bytes a strip decodes to are touched: a large buffer is not cleared first.
        if (s->compression == kTiffLzw &&
            (s->decoded[p] = new (std::nothrow) uint8_t[size_t(s->decoded_size) + size_t(kTiffStripSlack)]) ==
                nullptr)
            return kTiffAlertNoMemory;
    }
    s->compressed_size = s->largest_strip;
    if (!allocate(&s->pixels, size_t(s->width) + 16))
        return kTiffAlertNoMemory;
    if (s->compression == kTiffLzw && (s->lzw = new (std::nothrow) TiffLzwTables) == nullptr)
        return kTiffAlertNoMemory;
    // The levels are spread over the whole range (the top level is white),
    // rounded down as the other readers of the field do (6 bits: 32 gives 129).
    const int32_t top_level = s->bits >= 8 ? 255 : (1 << s->bits) - 1;
    for (int32_t j = 0; j < 256; ++j)
        s->scale[j] = uint8_t(std::min(j, top_level) * 255 / top_level);
    if (!s->palette && !s->color && !s->extra_sample)
        for (int32_t j = 0; j < 256; ++j)
            s->color_map[j] = s->top_mask | uint32_t(s->scale[j]) * 0x010101u;
    return 0;
}

// Starts a read stream per plane on the file.
bool start_streams(TiffReadState* s, int16_t ref)
{
    free_io_buffer_pool();
    if (!alloc_io_buffer_pool(-(s->width * 14 + kIoRequest)))
        return false;
    for (int32_t p = 0; p < s->planes; ++p) {
        s->streams[p].pb.refNum = ref;
        (void)s->streams[p].BeginRead(int16_t(p), int16_t(s->planes), 0);
    }
    return true;
}

enum class TiffReadEnd { Done, Failed, Cancelled };

// The rows into the document (and its mask).
TiffReadEnd read_rows(TiffReadState* s, DocumentRecord* document, MaskRecord* mask)
{
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kTiffOpeningTitle);
    progress_begin(title);
    TiffReadEnd end = TiffReadEnd::Done;
    // After a decode error the rest would be white rows of a picture that is
    // refused at the end: the read stops there.
    for (int32_t y = 0; y < s->length && !s->decode_error; ++y) {
        tiff_decode_row(s, s->pixels);
        if (mask != nullptr) {
            (void)tile_grid_put_byte_row_from_lane(&mask->mask_pixels, int16_t(y), 0, int16_t(s->width),
                                                   s->pixels, 3, 1);
            for (int32_t x = 0; x < s->width; ++x)
                s->pixels[x] &= 0xFFFFFFu;
        }
        if (!tile_grid_put_row(&document->color_plane, int16_t(y), 0, int16_t(s->width), s->pixels)) {
            (void)alert_message(kTiffAlertCannotMake);
            end = TiffReadEnd::Failed;
            break;
        }
        const int64_t fraction = std::min<int64_t>(int64_t(y) * 65536 / s->length, 0xFFFF);
        if (progress_update(uint16_t(fraction), 1)) {
            end = TiffReadEnd::Cancelled;
            break;
        }
    }
    progress_end();
    return end;
}

// One whole read; into the front document with `reuse`.
DocumentRecord* read_tiff(int16_t ref, const OktFileSpec* spec, bool reuse, bool placing, bool quiet)
{
    auto run = std::make_unique<TiffReadRun>();
    TiffReadState* s = &run->state;
    s->fill = placing ? 0 : 255;
    s->top_mask = uint32_t(s->fill) << 24;
    s->cmyk_plugin = tiff_find_cmyk_plugin();
    if (!alloc_io_buffer_pool(-kIoRequest)) {
        (void)alert_message(kTiffAlertNoMemory);
        return nullptr;
    }
    run->pool = true;
    TiffSource source;
    uint32_t first = 0;
    TiffDirectory directory;
    int16_t message = tiff_read_header(ref, &source, &first);
    if (message == 0)
        message = tiff_find_directory(source, first, &directory);
    if (message == 0)
        message = check_directory(source, directory, s, quiet);
    if (message == 0)
        message = read_strip_tables(source, directory, s);
    if (message == 0)
        message = allocate_buffers(s);
    if (message == 0 && !start_streams(s, ref))
        message = kTiffAlertNoMemory;
    if (message != 0) {
        (void)alert_message(message);
        return nullptr;
    }
    // The tables are wanted only to turn CMYK into RGB.
    if (s->photometric == 5)
        s->tables_ready = ensure_separation_tables(kReaderTables, &run->tables_loaded);
    s->tables_loaded_here = run->tables_loaded;

    DocumentRecord* document =
        reuse ? picture_reset_size(int16_t(s->length), int16_t(s->width), 1)
              : picture_new_default(int16_t(s->length), int16_t(s->width), spec, 0xFFFFFFFF, 0);
    if (document == nullptr) {
        if (!reuse)
            (void)alert_message(kTiffAlertCannotMake);
        return nullptr;
    }
    const auto give_up = [&]() -> DocumentRecord* {
        if (!reuse)
            picture_release(document);
        return nullptr;
    };
    MaskRecord* mask = nullptr;
    if (s->extra_sample) {
        mask = add_user_mask(document, document, nullptr);
        if (mask == nullptr ||
            add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask) == nullptr)
            return give_up();
    }
    const TiffReadEnd end = read_rows(s, document, mask);
    if (end != TiffReadEnd::Done)
        return give_up();
    float resolution = s->resolution == 0 ? 72.0f : s->resolution;
    if (s->centimetres)
        resolution *= 2.54f;
    document->resolution = resolution;
    document->unit_codes[2] = s->centimetres ? 2 : 1;
    if (s->decode_error) {
        (void)alert_message(kTiffAlertDamaged);
        return give_up();
    }
    if (s->extra_sample) {
        document->selection_rect = OktRect{0, 0, int16_t(s->length), int16_t(s->width)};
        document->has_selection = 0;
    }
    return document;
}

} // namespace

void* tiff_find_cmyk_plugin()
{
    if (output_preview_index != 0) {
        if (void* plugin = nth_output_preview_plugin(output_preview_index, 0)) {
            // The plug-in host gives no answer to the availability question
            // yet: a plug-in that cannot say it converts CMYK is not used.
            send_plugin_selector(plugin, "CMYK Conversion Availability", nullptr);
        }
    }
    active_color_conversion_plugin = nullptr;
    return nullptr;
}

DocumentRecord* tiff_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                   bool placing)
{
    if (!revert_into_front)
        return read_tiff(ref_num, spec, false, placing, false);
    // The front document is rebuilt only from a file that reads whole, so
    // that a damaged file leaves it as it was.
    DocumentRecord* trial = read_tiff(ref_num, spec, false, placing, false);
    if (trial == nullptr)
        return nullptr;
    picture_release(trial);
    return read_tiff(ref_num, spec, true, placing, true);
}

bool tiff_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    TiffSource source;
    uint32_t first = 0;
    TiffDirectory directory;
    if (tiff_read_header(ref_num, &source, &first) != 0 ||
        tiff_find_directory(source, first, &directory) != 0)
        return false;
    if (directory.width < 1 || directory.length < 1 || directory.width > 32767 || directory.length > 32767)
        return false;
    *height = int16_t(directory.length);
    *width = int16_t(directory.width);
    return true;
}
