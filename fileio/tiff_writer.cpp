// fileio/tiff_writer.cpp: documents as uncompressed little-endian TIFF.
#include "fileio/tiff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "fileio/doc_writer.h"
#include "fileio/file_routing.h"
#include "fileio/image_formats.h"
#include "fileio/save_options.h"
#include "fileio/separations.h"
#include "fileio/tiff_internal.h"
#include "fileio/tiff_reader.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/pixel_bytes.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "shell/render_services.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"

// Saves a document as one uncompressed TIFF image, RGB or CMYK, with the first user mask as an
// optional alpha sample. tiff_write_layout fixes every offset before a byte is written, so the
// head goes out first with its strip tables still zero and the pixel rows follow it directly.
// While rows are composited, packed and written, the shared write state records where each strip
// starts and how long it is. Once the buffered data is flushed, those tables are written over the
// reserved places. The state borrows buffers that live only for one save, so saves cannot overlap.
int16_t g_tiff_rgb_choice = 1;

namespace {

constexpr uint32_t kTiffFileType = 0x54494646; // 'TIFF'
constexpr uint32_t kCreator = 0x51575637;      // 'QWV7'
constexpr int32_t kEntryCount = 14;
// The fixed part of the head is a chain: 8 header bytes and a 2-byte entry count put the entries
// at 10, 14 entries of 12 bytes end at 178, and the 4-byte link to a next directory ends at 182.
// Two 8-byte rationals follow, then BitsPerSample at 198. Changing the number of entries moves all
// the offsets after them.
constexpr uint32_t kEntriesAt = 10;
constexpr uint32_t kXResolutionAt = 182;
constexpr uint32_t kYResolutionAt = 190;
constexpr uint32_t kBitsAt = 198;
// A target rather than a hard limit: a strip holds as many whole rows as fit in it, but at least
// one, so a single wide row may exceed it.
constexpr int32_t kStripLimit = 32000;
constexpr int32_t kShortCountLimit = 65535;
constexpr uint16_t kExtraSamplesTag = 338;
constexpr uint32_t kUnassociatedAlpha = 2;
// The length byte comes first and must match the number of letters after it.
const uint8_t kWriterTables[] = {8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'};

TiffWriteState g_tiff_write;

// Bytes are stored one by one, low byte first, so the file is little-endian whatever the machine's
// own order and `at` needs no alignment.
void put16(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

// The message a plug-in takes for a row: a header its host fills, then the row.
struct CmykConversionRecord {
    uint8_t header[16] = {};
    const uint32_t* source = nullptr;
    uint32_t* destination = nullptr;
    int32_t count = 0;
};

// The header, the directory, the resolutions and BitsPerSample, with the
// two table areas reserved (zero).
std::vector<uint8_t> file_head(const TiffWriteLayout& layout, int32_t width, int32_t height, bool cmyk,
                               float resolution)
{
    // The head runs exactly up to data_at, so the first strip starts right behind it. The zero
    // fill matters: the reserved tables and the unused half of short value fields are never set
    // here.
    std::vector<uint8_t> head(layout.data_at, 0);
    uint8_t* h = head.data();
    h[0] = 'I';
    h[1] = 'I';
    put16(h + 2, 42);
    put32(h + 4, 8);
    put16(h + 8, kEntryCount);
    struct Entry {
        uint16_t tag = 0, type = 0;
        uint32_t count = 0, value = 0;
    };
    // Only StripByteCounts changes type. StripOffsets are LONGs in every file.
    const uint16_t count_type = layout.long_counts ? kTiffLong : kTiffShort;
    // With alpha, ExtraSamples says what the last sample is (the other
    // readers warn about a sample they are not told of); it takes the place
    // of NewSubfileType, whose 0 is every reader's default, so that the
    // layout stays the same. Entries go in tag order.
    Entry entries[kEntryCount];
    int32_t n = 0;
    if (!layout.alpha)
        entries[n++] = {254, kTiffLong, 1, 0};
    entries[n++] = {256, kTiffShort, 1, uint32_t(width)};
    entries[n++] = {257, kTiffShort, 1, uint32_t(height)};
    entries[n++] = {258, kTiffShort, uint32_t(layout.samples), kBitsAt};
    entries[n++] = {259, kTiffShort, 1, 1};
    entries[n++] = {262, kTiffShort, 1, cmyk ? 5u : 2u};
    // A single offset is stored in the entry itself, so it stays 0 until patch_tables fills it in.
    // With more strips the entry already holds the final position of the table, and only the table
    // is patched.
    entries[n++] = {273, kTiffLong, uint32_t(layout.strips), layout.strips == 1 ? 0 : layout.offsets_at};
    entries[n++] = {277, kTiffShort, 1, uint32_t(layout.samples)};
    entries[n++] = {278, kTiffLong, 1, uint32_t(layout.rows_per_strip)};
    entries[n++] = {279, count_type, uint32_t(layout.strips), 0};
    entries[n++] = {282, kTiffRational, 1, kXResolutionAt};
    entries[n++] = {283, kTiffRational, 1, kYResolutionAt};
    entries[n++] = {284, kTiffShort, 1, 1};
    entries[n++] = {296, kTiffShort, 1, 2};
    if (layout.alpha)
        entries[n++] = {kExtraSamplesTag, kTiffShort, 1, kUnassociatedAlpha};
    // Both cases fill all 14 entries: 13 are common, and either the first (254) or the last (338)
    // makes up the count. An entry added for one case alone would break this and the value
    // positions computed in tiff_write_layout.
    for (int32_t i = 0; i < kEntryCount; ++i) {
        uint8_t* e = h + kEntriesAt + 12 * i;
        put16(e, entries[i].tag);
        put16(e + 2, entries[i].type);
        put32(e + 4, entries[i].count);
        // A lone SHORT sits in the first two bytes of the four-byte value field; the other two
        // stay zero.
        if (entries[i].type == kTiffShort && entries[i].count == 1)
            put16(e + 8, entries[i].value);
        else
            put32(e + 8, entries[i].value);
    }
    // The table of counts is in its entry when it fits there, else at its area.
    const bool counts_in_entry = layout.long_counts ? layout.strips == 1 : layout.strips <= 2;
    if (!counts_in_entry)
        put32(h + layout.counts_value_at, layout.counts_at);
    put32(h + kEntriesAt + 12 * kEntryCount, 0);
    // The resolution is kept to four decimals as a fraction over 10000: 72 becomes 720000 / 10000.
    // Clamping comes before the conversion to an integer, so a negative value gives 0 and a huge
    // one the largest numerator.
    const double scaled = std::floor(double(resolution) * 10000.0 + 0.5);
    const uint32_t numerator = uint32_t(std::clamp(scaled, 0.0, 4294967295.0));
    put32(h + kXResolutionAt, numerator);
    put32(h + kXResolutionAt + 4, 10000);
    put32(h + kYResolutionAt, numerator);
    put32(h + kYResolutionAt + 4, 10000);
    for (int32_t i = 0; i < layout.samples; ++i)
        put16(h + kBitsAt + 2 * i, 8);
    return head;
}

bool write_at(BufferedFile* file, uint32_t offset, const void* bytes, int32_t n)
{
    // This write goes straight to the file at an absolute position, past the BufferedFile's
    // buffer, so buffered data has to be flushed beforehand. A write that stores fewer bytes than
    // asked counts as a failure.
    OktParamBlock pb;
    pb.refNum = file->pb.refNum;
    pb.buffer = const_cast<void*>(bytes);
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    pb.posOffset = int32_t(offset);
    return OktPBWriteSync(&pb) == kOktNoErr && pb.actCount == n;
}

// The strip tables into the entries or their areas of the written file.
bool patch_tables(BufferedFile* file, const TiffWriteLayout& layout, const TiffWriteState& state)
{
    const int32_t strips = layout.strips;
    std::vector<uint8_t> offsets(size_t(strips) * 4);
    for (int32_t i = 0; i < strips; ++i)
        put32(offsets.data() + 4 * i, state.strip_offsets[i]);
    const int32_t count_size = layout.long_counts ? 4 : 2;
    // At least four bytes are kept because the in-entry case writes the whole value field: one
    // SHORT count then carries two zero bytes after it.
    std::vector<uint8_t> counts(size_t(std::max(strips * count_size, 4)), 0);
    for (int32_t i = 0; i < strips; ++i) {
        if (layout.long_counts)
            put32(counts.data() + 4 * i, state.strip_counts[i]);
        else
            put16(counts.data() + 2 * i, state.strip_counts[i]);
    }
    const bool offsets_ok = strips == 1 ? write_at(file, layout.offsets_value_at, offsets.data(), 4)
                                        : write_at(file, layout.offsets_at, offsets.data(), strips * 4);
    // The same test as in file_head, and the two must agree: one LONG or up to two SHORTs fit the
    // four-byte field. Otherwise the entry would hold an offset where a count is expected, or the
    // reverse.
    const bool counts_in_entry = layout.long_counts ? strips == 1 : strips <= 2;
    const bool counts_ok = counts_in_entry
                               ? write_at(file, layout.counts_value_at, counts.data(), 4)
                               : write_at(file, layout.counts_at, counts.data(), strips * count_size);
    return offsets_ok && counts_ok;
}

// Whether to write CMYK: the stored answer, else the user's (interactive) or the last one.
bool choose_cmyk(bool interactive, bool* cancelled)
{
    *cancelled = false;
    bool rgb = g_tiff_rgb_choice != 0;
    if (interactive) {
        if (!ask_save_option(&rgb, kFileKindTiff)) {
            *cancelled = true;
            // A cancel leaves the remembered choice as it was, and the caller must look at
            // *cancelled before using the result.
            return false;
        }
    } else {
        SaveOptions options;
        save_options_read(&options);
        if (options.tiff_question == kSaveAnswerYes || options.tiff_question == kSaveAnswerNo)
            rgb = options.tiff_question == kSaveAnswerYes;
    }
    g_tiff_rgb_choice = rgb ? 1 : 0;
    return !rgb;
}

// Pixels to R, G, B bytes (and 255 - the top byte as alpha).
void pack_rgb_row(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count, bool alpha)
{
    if (alpha) {
        for (int32_t x = 0; x < count; ++x) {
            const uint32_t p = pixels[x];
            out[4 * x] = uint8_t(p >> 16);
            out[4 * x + 1] = uint8_t(p >> 8);
            out[4 * x + 2] = uint8_t(p);
            // The top byte of a pixel is the inverse of alpha, 0 being opaque: 0x40112233 is
            // written as 11 22 33 BF.
            out[4 * x + 3] = uint8_t(255 - (p >> 24));
        }
        return;
    }
    pixels_to_rgb_bytes(pixels, out, count);
}

// Writes the rows and the tables; false on a write error.
bool write_rows(DocumentRecord* document, const TiffWriteLayout& layout, TiffWriteState* s, MaskRecord* mask)
{
    BufferedFile* file = output_file();
    const int32_t width = document->width, height = document->height;
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kTiffSavingTitle);
    progress_begin(title);
    (void)composite_reset_row_cache();
    for (int32_t y = 0; y < height; ++y) {
        composite_row(document, int16_t(y), 0, int16_t(width), pixels.data(), 0);
        if (mask != nullptr)
            (void)tile_grid_get_byte_row_to_lane(&mask->mask_pixels, int16_t(y), 0, int16_t(width),
                                                 pixels.data(), 3, mask->viewMasked == 0 ? 1 : 0);
        // The row is made in the file's buffer where it fits there.
        uint8_t* claimed = reinterpret_cast<uint8_t*>(file->Claim(s->row_bytes));
        uint8_t* out = claimed != nullptr ? claimed : s->row;
        if (s->cmyk) {
            tiff_rgb_row_to_cmyk(s, pixels.data(), out, width, s->alpha);
        } else {
            pack_rgb_row(pixels.data(), out, width, s->alpha);
        }
        if (claimed == nullptr)
            file->Write(s->row, s->row_bytes);
        // strip_bytes is a whole number of rows, so the countdown reaches exactly zero at a
        // strip's end. Strips lie back to back from data_at, which lets the offsets be summed up
        // instead of asked from the file.
        s->strip_left -= s->row_bytes;
        if (s->strip_left <= 0) {
            s->strip_offsets[s->strip_index] = s->next_strip_offset;
            s->strip_counts[s->strip_index] = uint32_t(s->strip_bytes);
            ++s->strip_index;
            s->next_strip_offset += uint32_t(s->strip_bytes);
            s->strip_left = s->strip_bytes;
        }
        stream_output_file();
        // A cancel is not acted on: the file would be left half written.
        (void)progress_update(uint16_t(std::min<int64_t>(int64_t(y) * 65536 / height, 0xFFFF)), 1);
    }
    composite_end();
    progress_end();
    // Rows written since the last full strip make a shorter final one. With 250 RGB rows of 300
    // bytes, two strips of 106 rows are full and the last 38 rows are recorded as 11400 bytes.
    // When the height divides evenly, nothing is left and no empty strip is added.
    if (s->strip_left != s->strip_bytes) {
        s->strip_offsets[s->strip_index] = s->next_strip_offset;
        s->strip_counts[s->strip_index] = uint32_t(s->strip_bytes - s->strip_left);
        ++s->strip_index;
    }
    file->Flush();
    // The flush above must come first, as patch_tables writes around the buffer. The strip count
    // is compared with the layout because the head already states that number; the tables are
    // patched only if it matches and no write has failed.
    return file->stickyError == 0 && s->strip_index == layout.strips && patch_tables(file, layout, *s);
}

} // namespace

// Pure arithmetic that the head, the rows and the patching all rely on. For 100 x 250 RGB without
// alpha a row is 300 bytes, so 106 rows make a strip of 31800 bytes and there are 3 strips.
// Offsets then start at 204, counts at 216 and the pixels at 222.
TiffWriteLayout tiff_write_layout(int32_t width, int32_t height, bool cmyk, bool alpha)
{
    TiffWriteLayout layout;
    layout.samples = (cmyk ? 4 : 3) + (alpha ? 1 : 0);
    const int64_t row = int64_t(std::max(width, 1)) * layout.samples;
    layout.rows_per_strip = int32_t(std::max<int64_t>(1, kStripLimit / row));
    layout.strips = std::max(1, (height + layout.rows_per_strip - 1) / layout.rows_per_strip);
    layout.strip_bytes = int32_t(row * layout.rows_per_strip);
    // A strip of one row can be larger than a SHORT counts: then the counts are LONGs.
    layout.long_counts = layout.strip_bytes > kShortCountLimit;
    layout.alpha = alpha;
    // The value fields of StripOffsets and StripByteCounts: the 7th and 10th
    // entries, one earlier with alpha (NewSubfileType gives way).
    const uint32_t first_entry = alpha ? 1 : 0;
    // Without alpha these come to 90 and 126; with alpha each is 12 less, 78 and 114. They depend
    // on the entry order in file_head, so moving an entry there means changing the indices here.
    layout.offsets_value_at = kEntriesAt + (6 - first_entry) * 12 + 8;
    layout.counts_value_at = kEntriesAt + (9 - first_entry) * 12 + 8;
    layout.offsets_at = kBitsAt + 2 * uint32_t(layout.samples);
    layout.counts_at = layout.offsets_at + 4 * uint32_t(layout.strips);
    layout.data_at = layout.counts_at + (layout.long_counts ? 4 : 2) * uint32_t(layout.strips);
    return layout;
}

void tiff_rgb_row_to_cmyk(TiffWriteState* state, const uint32_t* pixels, uint8_t* out, int32_t count,
                          bool with_alpha)
{
    if (count <= 0)
        return;
    // The common part of the three inks moves into black. Pixel 0x00C08040 gives C 63, M 127, Y
    // 191; the least, 63, becomes K and the result is 0, 64, 128, 63.
    const auto simple = [](uint32_t p) {
        uint32_t c = 255 - ((p >> 16) & 0xFFu), m = 255 - ((p >> 8) & 0xFFu), y = 255 - (p & 0xFFu);
        const uint32_t k = std::min({c, m, y});
        return (c - k) << 24 | (m - k) << 16 | (y - k) << 8 | k;
    };
    // The word buffer stays in the state for later rows and grows only when a wider row comes. If
    // the allocation fails, the old buffer is kept and this row takes the simple formula.
    if (state->cmyk_capacity < count) {
        auto* grown = new (std::nothrow) uint32_t[size_t(count)];
        if (grown != nullptr) {
            delete[] state->cmyk_words;
            state->cmyk_words = grown;
            state->cmyk_capacity = count;
        }
    }
    uint32_t* words = state->cmyk_capacity >= count ? state->cmyk_words : nullptr;
    bool converted = false;
    // The plug-in goes before the separation tables; the simple formula serves when there is
    // neither, or when the table conversion reports failure.
    if (words != nullptr && state->cmyk_plugin != nullptr) {
        CmykConversionRecord record;
        record.source = pixels;
        record.destination = words;
        record.count = count;
        send_plugin_selector(state->cmyk_plugin, "RGB to CMYK pixel conversion", &record);
        converted = true;
    } else if (words != nullptr && separation_tables_ready()) {
        converted = rgb_to_cmyk_pixels(pixels, words, count);
    }
    const size_t step = with_alpha ? 5 : 4;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t w = converted ? words[i] : simple(pixels[i]);
        uint8_t* at = out + size_t(i) * step;
        at[0] = uint8_t(w >> 24);
        at[1] = uint8_t(w >> 16);
        at[2] = uint8_t(w >> 8);
        at[3] = uint8_t(w);
        // Alpha is taken from the original pixel, since all four bytes of a converted word are
        // inks.
        if (with_alpha)
            at[4] = uint8_t(255 - (pixels[i] >> 24));
    }
}

// Returns 0 when the file is committed, 1 on a failure, after an alert in the cases handled here,
// and 2 when the user cancels, before anything is created.
int16_t tiff_write_document(DocumentRecord* document, bool with_alpha, bool interactive)
{
    TiffWriteState* s = &g_tiff_write;
    s->cmyk_plugin = tiff_find_cmyk_plugin();
    bool cancelled = false;
    s->cmyk = choose_cmyk(interactive, &cancelled);
    if (cancelled)
        return 2;
    const std::vector<MaskRecord*> masks = user_masks_of(document);
    // Asking for alpha has no effect on a document without a user mask: the file then has no extra
    // sample.
    s->alpha = with_alpha && !masks.empty();
    const int32_t width = document->width, height = document->height;
    if (width < 1 || height < 1) {
        (void)alert_message(kTiffAlertEmptyPicture);
        return 1;
    }
    // Records whether this call loaded the tables, so that the release on each later exit leaves
    // alone tables that were loaded before.
    bool tables_loaded = false;
    if (s->cmyk)
        (void)ensure_separation_tables(kWriterTables, &tables_loaded);
    const TiffWriteLayout layout = tiff_write_layout(width, height, s->cmyk, s->alpha);
    s->width = width;
    s->row_bytes = width * layout.samples;
    s->strip_bytes = layout.strip_bytes;
    s->strip_left = layout.strip_bytes;
    s->strip_index = 0;
    s->next_strip_offset = layout.data_at;
    s->long_counts = layout.long_counts;
    std::vector<uint32_t> offsets, counts;
    std::vector<uint8_t> row;
    int16_t result = 1;
    try {
        offsets.assign(size_t(layout.strips) + 16, 0);
        counts.assign(size_t(layout.strips) + 32, 0);
        row.assign(size_t(s->row_bytes) + 64, 0);
    } catch (const std::bad_alloc&) {
        (void)alert_message(kTiffAlertNoMemory);
        release_separation_tables_if(tables_loaded);
        return 1;
    }
    s->strip_offsets = offsets.data();
    s->strip_counts = counts.data();
    s->row = row.data();
    // Computed in 64 bits and cut to the largest int32_t, since width x height x 3.06 can pass it.
    const int64_t estimate = int64_t(width) * height * 306 / 100 + 512;
    if (create_output_file(document, int32_t(std::min<int64_t>(estimate, 0x7FFFFFFF)), kTiffFileType,
                           kCreator)) {
        if (!alloc_io_buffer_pool(-std::max(width * 4 + 64, 0x10000))) {
            discard_output_file();
            (void)alert_message(kTiffAlertNoMemory);
        } else {
            BufferedFile* file = output_file();
            file->BeginWrite(0, 1);
            const std::vector<uint8_t> head = file_head(layout, width, height, s->cmyk, document->resolution);
            file->Write(head.data(), int32_t(head.size()));
            const bool written = write_rows(document, layout, s, s->alpha ? masks.front() : nullptr);
            if (written && commit_output_file()) {
                result = 0;
            } else {
                // Any failure after the output file is created discards it, so a partly written
                // picture is not committed.
                discard_output_file();
                (void)alert_message(kTiffAlertDiskFull);
            }
            free_io_buffer_pool();
        }
    }
    // The state outlives this call but the vectors do not, so its borrowed pointers are cleared
    // before they dangle.
    s->strip_offsets = nullptr;
    s->strip_counts = nullptr;
    s->row = nullptr;
    release_separation_tables_if(tables_loaded);
    return result;
}
