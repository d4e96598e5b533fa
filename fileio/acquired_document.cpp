// fileio/acquired_document.cpp: making, filling and finishing the document
// of an acquired image.
#include "fileio/acquired_document.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/document_window.h"
#include "shell/general_prefs.h"
#include "shell/new_document_settings.h"
#include "shell/render_services.h"
#include "toolkit/circular_list.h"

// Builds a document from an image that arrives in groups of rows. Beginning makes the document and
// a row buffer and keeps both in file-wide variables; the put routines clip and convert the
// incoming rows through that buffer into the colour plane. A colour correction pass can then
// rewrite the plane row by row, and ending either releases the document or opens it in a window.
// Puts and correction belong between beginning and ending: with no document, puts store nothing
// and correction reports success.
DocumentRecord* g_acquired_document = nullptr;

namespace {

// String list 1 item 6: the name of an untitled acquired document.
constexpr int16_t kNameList = 1;
constexpr int16_t kNameIndex = 6;
// What every buffer size leaves free.
constexpr int32_t kMemorySpare = 64 * 1024;

// The row buffer: one row of pixels of the longer side (its first
// max(width, height) x 4 bytes are used).
uint32_t* g_row_buffer = nullptr;

// The colour-management plug-in's record for the acquired image: the first
// 16 bytes are the host's, then the source and destination rows, both four
// bytes a pixel with three channels from offset 0. An in-memory record of
// the plug-in interface, zero-filled as the plug-in expects.
struct AcquireCorrectionRecord {
    uint8_t host[16] = {};
    // The preparing call sends the record as it stands here, with no pixels and null rows; the
    // correcting loop fills in the count and both rows.
    int32_t count = 0;
    uint32_t* source = nullptr;
    int32_t source_channels = 3;
    int32_t source_first_channel = 0;
    int32_t source_bytes_per_pixel = 4;
    int32_t reserved1 = 0, reserved2 = 0;
    uint32_t* destination = nullptr;
    int32_t destination_channels = 3;
    int32_t destination_first_channel = 0;
    int32_t destination_bytes_per_pixel = 4;
    int32_t reserved3 = 0, reserved4 = 0;
};

// Sizes of zero or less count as a failed allocation and never reach the memory manager.
void* try_allocate(int32_t bytes)
{
    return bytes > 0 ? OktNewPtr(bytes) : nullptr;
}

// Can be negative when less than the spare is free, so callers must compare or clamp it before
// using it as a size.
int32_t free_memory_less_spare()
{
    return OktFreeMem() - kMemorySpare;
}

// The part of a put that lands in the document: columns [left, left + count)
// of the canvas from byte `skip` pixels into each source row.
struct ColumnSpan {
    int32_t left = 0, skip = 0, count = 0;
};

// Cuts the columns to the canvas and notes how many source pixels to pass over. For first column
// -3, count 10 and width 5, begin is 0 and end is the lesser of 7 and 5, giving left 0, skip 3,
// count 5.
ColumnSpan clip_columns(int32_t first_column, int32_t count, int32_t width)
{
    ColumnSpan span;
    const int64_t begin = std::max<int64_t>(first_column, 0);
    // The sum is taken in 64 bits, as a large first column plus the count could overflow 32. A
    // negative count is treated as zero.
    const int64_t end = std::min<int64_t>(int64_t(first_column) + std::max(count, 0), width);
    if (end <= begin)
        return span;
    span.left = int32_t(begin);
    span.skip = int32_t(begin - first_column);
    span.count = int32_t(end - begin);
    return span;
}

// Grey bytes make whole pixels; a channel byte replaces one byte of the
// pixel already there; triples make whole pixels.
struct GreyBytes {
    // Multiplying by 0x010101 copies the byte into the three colour lanes, so 0x80 becomes
    // 0xFF808080.
    static constexpr int kBytes = 1;
    static constexpr bool kReadsCanvas = false;
    static uint32_t pixel(const uint8_t* s, uint32_t) { return 0xFF000000u | uint32_t(s[0]) * 0x010101u; }
};
// Keeps the other three bytes of the old pixel, so red, green and blue can arrive in separate
// passes. With a shift of 8, byte 0x40 turns 0xFF112233 into 0xFF114033.
template <int kShift> struct ChannelByte {
    static constexpr int kBytes = 1;
    static constexpr bool kReadsCanvas = true;
    static uint32_t pixel(const uint8_t* s, uint32_t old)
    {
        return (old & ~(0xFFu << kShift)) | (uint32_t(s[0]) << kShift);
    }
};
struct RgbTriple {
    static constexpr int kBytes = 3;
    static constexpr bool kReadsCanvas = false;
    static uint32_t pixel(const uint8_t* s, uint32_t)
    {
        return 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    }
};

// The one loop of every put: each source row that lands in the canvas and
// lies whole inside the data is converted and written at its columns.
template <class Mover>
int32_t put_rows(int32_t count, int32_t first_column, int32_t rows, int32_t first_row, int32_t row_step,
                 const uint8_t* data, size_t data_bytes)
{
    DocumentRecord* document = g_acquired_document;
    // A negative row step is refused because it is later converted to an unsigned size.
    if (document == nullptr || g_row_buffer == nullptr || data == nullptr || rows <= 0 || row_step < 0)
        return 0;
    const ColumnSpan span = clip_columns(first_column, count, document->width);
    if (span.count == 0)
        return 0;
    // For triples with skip 3 and count 5, the offset is 9 and 24 bytes are needed. Only these
    // bytes must be present, so the last row may lack the padding up to the row step.
    const size_t offset = size_t(span.skip) * Mover::kBytes;
    const size_t needed = offset + size_t(span.count) * Mover::kBytes;
    int32_t stored = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t y = int64_t(first_row) + i;
        const size_t start = size_t(i) * size_t(row_step);
        // Once a row runs past the data the loop ends, since later rows start no earlier. The
        // first comparison keeps the subtraction after it from wrapping round.
        if (start > data_bytes || data_bytes - start < needed)
            break;
        // A row above the canvas is passed over rather than ending the loop, because later rows
        // may still land.
        if (y < 0 || y >= document->height)
            continue;
        uint32_t* row = g_row_buffer;
        // Channel bytes need the pixels already stored; if they cannot be read the row is skipped
        // and not counted.
        if (Mover::kReadsCanvas && !tile_grid_get_row(&document->color_plane, int16_t(y), int16_t(span.left),
                                                      int16_t(span.count), row))
            continue;
        const uint8_t* source = data + start + offset;
        for (int32_t x = 0; x < span.count; ++x)
            row[x] = Mover::pixel(source + size_t(x) * Mover::kBytes, row[x]);
        // The returned count covers only rows the tile store accepted.
        if (tile_grid_put_row(&document->color_plane, int16_t(y), int16_t(span.left), int16_t(span.count),
                              row))
            ++stored;
    }
    return stored;
}

void free_row_buffer()
{
    OktDisposePtr(reinterpret_cast<char*>(g_row_buffer));
    g_row_buffer = nullptr;
}

} // namespace

// Trims the tile cache unless the large tile budget option is set.
void acquire_trim_memory()
{
    if ((general_prefs().option_bits & kPrefsOptionLargeTileBudget) == 0)
        tile_cache_trim();
}

// Makes the document first and the row buffer second, and publishes the document only when both
// exist, so a failure leaves no half-made acquisition for the puts to find.
bool acquire_begin(int32_t width, int32_t height, int32_t resolution)
{
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide)
        return false;
    OktFileSpec file;
    int32_t folder = 0;
    (void)OktHGetVol(nullptr, &file.volume, &folder);
    file.parID = folder;
    OktGetIndString(file.name, kNameList, kNameIndex);
    // The height is passed before the width.
    DocumentRecord* document = picture_new_default(int16_t(height), int16_t(width), &file, 0, 1);
    if (document == nullptr)
        return false;
    // The resolution comes in as 16.16, so 4718592 gives 72.0; results below 1 are replaced by the
    // default.
    const float dpi = float(resolution) / 65536.0f;
    document->resolution = dpi < 1.0f ? kAcquireDefaultResolution : dpi;
    const int32_t longer = std::max(width, height);
    g_row_buffer = reinterpret_cast<uint32_t*>(OktNewPtr(longer * 8));
    if (g_row_buffer == nullptr) {
        picture_release(document);
        return false;
    }
    g_acquired_document = document;
    return true;
}

// Looks for a buffer between the two sizes in widening steps: from free memory, after releasing
// the shortfall from the tile cache, then after releasing the rest of its spare memory. On failure
// it returns null with the size left at 0.
void* acquire_alloc_buffer(int32_t minimum, int32_t preferred, int32_t* size)
{
    *size = 0;
    // The minimum is raised to at least 1 and the preferred size to at least the minimum, so the
    // later clamps work on an ordered pair.
    minimum = std::max(minimum, 1);
    preferred = std::max(preferred, minimum);
    const int32_t free_now = free_memory_less_spare();
    // Enough free memory in total does not promise one block of that size, so a failed request
    // falls through to the next step.
    if (free_now >= preferred) {
        if (void* buffer = try_allocate(preferred)) {
            *size = preferred;
            return buffer;
        }
    }
    int32_t spare = tile_cache_spare_bytes();
    // What is released now is taken off the spare figure, so the later release asks only for the
    // remainder.
    if (free_now < preferred)
        spare -= tile_cache_release(preferred - free_now);
    // Free memory is measured again after the release. With 600K now free, a preferred size of
    // 1000K and a minimum of 100K, 600K is tried; a figure below the minimum is raised to it.
    const int32_t fitting = std::max(std::min(preferred, free_memory_less_spare()), minimum);
    if (void* buffer = try_allocate(fitting)) {
        *size = fitting;
        return buffer;
    }
    if (spare > 0)
        (void)tile_cache_release(spare);
    // The full size gets one more try with the cache emptied further, before settling for the
    // minimum.
    for (const int32_t bytes : {preferred, minimum}) {
        if (void* buffer = try_allocate(bytes)) {
            *size = bytes;
            return buffer;
        }
    }
    return nullptr;
}

void acquire_free_buffer(void* buffer)
{
    OktDisposePtr(static_cast<char*>(buffer));
}

int32_t acquire_put_channel_rows(int32_t, int32_t count, int32_t first_column, int32_t rows,
                                 int32_t first_row, int32_t row_step, const uint8_t* data, size_t data_bytes,
                                 int16_t kind)
{
    // The kind picks which byte a channel replaces; an unknown kind stores nothing and returns 0.
    switch (kind) {
    case kAcquireGrey:
        return put_rows<GreyBytes>(count, first_column, rows, first_row, row_step, data, data_bytes);
    case kAcquireRed:
        return put_rows<ChannelByte<16>>(count, first_column, rows, first_row, row_step, data, data_bytes);
    case kAcquireGreen:
        return put_rows<ChannelByte<8>>(count, first_column, rows, first_row, row_step, data, data_bytes);
    case kAcquireBlue:
        return put_rows<ChannelByte<0>>(count, first_column, rows, first_row, row_step, data, data_bytes);
    default:
        return 0;
    }
}

int32_t acquire_put_rgb_rows(int32_t count, int32_t first_column, int32_t rows, int32_t first_row,
                             int32_t row_step, const uint8_t* data, size_t data_bytes)
{
    return put_rows<RgbTriple>(count, first_column, rows, first_row, row_step, data, data_bytes);
}

bool acquire_colour_correct()
{
    DocumentRecord* document = g_acquired_document;
    // With no document or no output preview chosen there is nothing to correct, and that counts as
    // success.
    if (document == nullptr || document->width <= 0 || document->height <= 0 || output_preview_index <= 0)
        return true;
    void* plugin = nth_output_preview_plugin(output_preview_index, 0);
    if (plugin == nullptr)
        return true;
    AcquireCorrectionRecord prepare;
    send_plugin_selector(plugin, "Prepare Transform For Acquired Image", &prepare);
    const int32_t width = document->width;
    auto* source = reinterpret_cast<uint32_t*>(OktNewPtr(width * 4));
    auto* destination = reinterpret_cast<uint32_t*>(OktNewPtr(width * 4));
    // If either row cannot be had the loop is skipped, and both pointers still go through the
    // disposal below.
    bool corrected = source != nullptr && destination != nullptr;
    for (int16_t y = 0; corrected && y < document->height; ++y) {
        // A failed read ends the pass with false; rows before it have already been handed back
        // corrected.
        if (!tile_grid_get_row(&document->color_plane, y, 0, int16_t(width), source)) {
            corrected = false;
            break;
        }
        // A new record for each row, so nothing the plug-in changed in the last one carries over.
        AcquireCorrectionRecord record;
        record.count = width;
        record.source = source;
        record.destination = destination;
        send_plugin_selector(plugin, "Colour Correct Acquired Image", &record);
        (void)tile_grid_put_row(&document->color_plane, y, 0, int16_t(width), destination);
    }
    OktDisposePtr(reinterpret_cast<char*>(source));
    OktDisposePtr(reinterpret_cast<char*>(destination));
    return corrected;
}

// Ends the acquisition in either case: the document pointer is taken and cleared and the row
// buffer freed, so later puts return 0.
void acquire_end(bool keep)
{
    DocumentRecord* document = g_acquired_document;
    g_acquired_document = nullptr;
    free_row_buffer();
    if (document == nullptr)
        return;
    if (!keep) {
        picture_release(document);
        return;
    }
    // A window that cannot be opened releases the document itself.
    if (!open_document_window(document))
        return;
    // Set only once the window is open, because after a failed opening the document is no longer
    // there to write to.
    document->has_selection = 0;
    document->selection_from_paths = 0;
    document->rect_selection = 0;
    list_init(&document->paths);
    // The top byte is forced to 0xFF whatever the setting holds there.
    document->paper_color = new_document_settings().paper_color | 0xFF000000u;
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
}
