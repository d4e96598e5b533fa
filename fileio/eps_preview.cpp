// fileio/eps_preview.cpp: the TIFF preview at the end of the main EPS file:
// an uncompressed little-endian RGB image in strips of about 12,000 bytes.
#include <algorithm>

#include "fileio/eps_writer.h"
#include "fileio/eps_writer_internal.h"
#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "shell/progress.h"
#include <new>

namespace {

// A target, not a limit: a strip holds at least one whole row, so a row wider than 4,000 pixels
// makes a longer strip.
constexpr int32_t kStripBytes = 12000;
constexpr int32_t kDirectoryOffset = 8;
constexpr int16_t kEntryCount = 11;
// The directory starts at 8 and takes 2 bytes of count, 11 entries of 12 bytes and 4 bytes for the
// next directory's offset: 8 + 2 + 132 + 4 = 146. Three shorts follow, so the strip tables start
// at 152. A new entry moves both offsets.
constexpr int32_t kBitsPerSampleOffset = 146;
constexpr int32_t kStripTablesOffset = 152;
constexpr int16_t kPreviewProgressTitle = 116;

enum : uint16_t { kTiffShort = 3, kTiffLong = 4 };

void tiff_le16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void tiff_le32(uint8_t* at, uint32_t value)
{
    tiff_le16(at, value & 0xFFFF);
    tiff_le16(at + 2, value >> 16);
}

// One 12-byte directory entry; a short value lies in the field's first two bytes.
uint8_t* tiff_entry(uint8_t* at, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    tiff_le16(at, tag);
    tiff_le16(at + 2, type);
    tiff_le32(at + 4, count);
    tiff_le32(at + 8, 0);
    // Two shorts take the other branch: the caller packs them into one value, the first in the low
    // half.
    if (type == kTiffShort && count == 1)
        tiff_le16(at + 8, value);
    else
        tiff_le32(at + 8, value);
    return at + 12;
}

int32_t eps_strip_bytes(int32_t width, int32_t height, const EpsPreviewLayout& layout, int32_t strip)
{
    // The last strip takes the rows that are left: 100 rows in strips of 30 give 30, 30, 30 and
    // 10.
    const int32_t rows = std::min(layout.rows_per_strip, height - strip * layout.rows_per_strip);
    return rows * width * 3;
}

struct PreviewSource {
    DocumentRecord* picture = nullptr;
    int32_t next_row = 0, width = 0, height = 0;
};

void eps_preview_row_source(void* context, uint32_t* row)
{
    auto* source = static_cast<PreviewSource*>(context);
    // The callback gets no row number, so the source counts rows itself from the top down; a
    // request past the end repeats the last row.
    const int32_t y = std::min(source->next_row++, source->height - 1);
    composite_row(source->picture, int16_t(y), 0, int16_t(source->width), row, 0);
    (void)progress_update(uint16_t(int64_t(y) * 0xFFFF / std::max(source->height, 1)), 1);
}

// Every preview row goes out as red, green, blue bytes; the strips lie back
// to back, so their offsets were known before the first row.
int16_t eps_preview_row_sink(void* context, const uint32_t* row)
{
    auto* save = static_cast<EpsSave*>(context);
    EpsStream& main = save->streams[kEpsMainStream];
    // The row length is the size eps_write_preview gave the word buffer, so that buffer must keep
    // the preview's width until the last row is out.
    const size_t n = save->words.size();
    auto* out = reinterpret_cast<uint8_t*>(main.claim(n * 3));
    // Without room in the stream the row is built in the shared byte buffer and written from
    // there. The head once held in that buffer has already gone out.
    uint8_t* const bytes = out != nullptr ? out : save->bytes.data();
    for (size_t x = 0; x < n; ++x) {
        bytes[x * 3] = uint8_t(row[x] >> 16);
        bytes[x * 3 + 1] = uint8_t(row[x] >> 8);
        bytes[x * 3 + 2] = uint8_t(row[x]);
    }
    if (out == nullptr)
        main.write(bytes, n * 3);
    return 0;
}

} // namespace

// For 600 x 400 pixels a row is 1,800 bytes, so a strip has 6 rows; (400 + 5) / 6 gives 67 strips,
// the data start at 152 + 6 x 67 = 554, and the total is 554 + 720,000 bytes. The 6 bytes a strip
// are a 4-byte offset and a 2-byte count.
EpsPreviewLayout eps_preview_layout(int32_t width, int32_t height)
{
    EpsPreviewLayout layout;
    layout.rows_per_strip = std::max<int32_t>(1, kStripBytes / std::max<int32_t>(1, width * 3));
    layout.strips = (height + layout.rows_per_strip - 1) / layout.rows_per_strip;
    layout.data_offset = kStripTablesOffset + 6 * layout.strips;
    layout.total = layout.data_offset + int64_t(width) * height * 3;
    return layout;
}

void eps_store_preview_head(uint8_t* out, int32_t width, int32_t height, const EpsPreviewLayout& layout)
{
    std::fill(out, out + layout.data_offset, uint8_t(0));
    out[0] = 'I';
    out[1] = 'I';
    tiff_le16(out + 2, 42);
    tiff_le32(out + 4, kDirectoryOffset);
    tiff_le16(out + kDirectoryOffset, kEntryCount);
    const int32_t strips = layout.strips;
    const uint32_t counts_offset = uint32_t(kStripTablesOffset + 4 * strips);
    uint32_t offset_value = kStripTablesOffset;
    // TIFF keeps a value that fits 4 bytes in the entry itself, so a single strip's own offset
    // stands there in place of the table's.
    if (strips == 1)
        offset_value = uint32_t(layout.data_offset);
    uint32_t count_value = counts_offset;
    // Up to two short counts fit in the entry too. Strips of 12,000 and 6,000 bytes give
    // 0x17702EE0, whose low half comes first in the file.
    if (strips <= 2) {
        count_value = uint32_t(eps_strip_bytes(width, height, layout, 0));
        if (strips == 2)
            count_value |= uint32_t(eps_strip_bytes(width, height, layout, 1)) << 16;
    }
    uint8_t* entry = out + kDirectoryOffset + 2;
    // TIFF wants the entries in ascending tag order, and their number must match kEntryCount.
    entry = tiff_entry(entry, 254, kTiffLong, 1, 0);
    entry = tiff_entry(entry, 256, kTiffShort, 1, uint32_t(width));
    entry = tiff_entry(entry, 257, kTiffShort, 1, uint32_t(height));
    entry = tiff_entry(entry, 258, kTiffShort, 3, kBitsPerSampleOffset);
    entry = tiff_entry(entry, 259, kTiffShort, 1, 1);
    entry = tiff_entry(entry, 262, kTiffShort, 1, 2);
    entry = tiff_entry(entry, 273, kTiffLong, uint32_t(strips), offset_value);
    entry = tiff_entry(entry, 277, kTiffShort, 1, 3);
    entry = tiff_entry(entry, 278, kTiffLong, 1, uint32_t(layout.rows_per_strip));
    entry = tiff_entry(entry, 279, kTiffShort, uint32_t(strips), count_value);
    entry = tiff_entry(entry, 284, kTiffShort, 1, 1);
    tiff_le32(entry, 0);
    for (int i = 0; i < 3; ++i)
        tiff_le16(out + kBitsPerSampleOffset + 2 * i, 8);
    uint32_t strip_offset = uint32_t(layout.data_offset);
    // Both tables are filled even when the entries hold the values themselves, since the layout
    // reserves their space for any number of strips.
    for (int32_t s = 0; s < strips; ++s) {
        const int32_t bytes = eps_strip_bytes(width, height, layout, s);
        tiff_le32(out + kStripTablesOffset + 4 * s, strip_offset);
        tiff_le16(out + counts_offset + 2 * s, uint32_t(bytes));
        strip_offset += uint32_t(bytes);
    }
}

bool eps_write_preview(DocumentRecord* picture, int32_t width, int32_t height)
{
    EpsSave& save = *g_eps_save;
    const EpsPreviewLayout layout = eps_preview_layout(width, height);
    try {
        save.words.resize(size_t(width));
        // Sized for the larger of its two uses, the head and then one row of pixels.
        save.bytes.resize(std::max<size_t>(size_t(width) * 3, size_t(layout.data_offset)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    eps_store_preview_head(save.bytes.data(), width, height, layout);
    save.streams[kEpsMainStream].write(save.bytes.data(), size_t(layout.data_offset));
    PreviewSource source;
    source.picture = picture;
    source.width = picture->width;
    source.height = picture->height;
    ResampleRequest request;
    request.source_height = picture->height;
    request.source_width = picture->width;
    request.destination_height = int16_t(height);
    request.destination_width = int16_t(width);
    request.source = &eps_preview_row_source;
    request.source_context = &source;
    request.sink = &eps_preview_row_sink;
    request.sink_context = &save;
    request.element_type = kResamplePackedPixels;
    uint8_t title[256] = {};
    OktGetIndString(title, kEpsMessagesList, kPreviewProgressTitle);
    progress_begin(title);
    (void)composite_reset_row_cache();
    const uint16_t result = resample_rows(request);
    // Both calls come before the result is looked at, so a failed resampling ends the compositing
    // and the progress display too.
    composite_end();
    progress_end();
    return result == kResampleDone;
}
