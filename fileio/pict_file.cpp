// Picture files: the head records and their byte order, the banded writer
// of 32-bit direct pixels, the probe, and the reader that lets the picture
// player draw the file band by band while the file is streamed to it.
#include "fileio/pict_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "fileio/image_formats.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "platform/okt_byteorder.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"

namespace {

// String list 1: the messages and progress titles.
constexpr int16_t kPictAlertNoMemory = 11;
constexpr int16_t kPictAlertWriteError = 20;
constexpr int16_t kPictProgressOpening = 29;
constexpr int16_t kPictProgressSaving = 30;
constexpr int16_t kPictAlertEmpty = 43;
constexpr int16_t kPictAlertNotMade = 73;
constexpr int16_t kPictAlertTooWide = 219;
constexpr int16_t kPictAlertNotPict = 587;

// Plane buffers hold a row's four planes and some slack.
constexpr int32_t kPictPlaneSlack = 64;
// Pixels of the read band per base tile slot.
constexpr int64_t kPictBandPixelsPerSlot = 28800;
// Undrawn pixels of a band: white, top byte 0.
constexpr uint32_t kPictBandFill = 0x00FFFFFF;
// The widest band the offscreen pixel map can describe (15-bit row bytes),
// and the tallest picture a document can be.
constexpr int32_t kPictMaxReadWidth = kOktRowBytesMask / 4;
constexpr int32_t kPictMaxReadHeight = 16382;
// 72 in 16.16, that is 0x00480000.
constexpr int32_t kPictDpi72 = 72 << 16;
// Picture bytes read between two progress reports.
constexpr int64_t kPictProgressStep = 64 * 1024;

// Known when compiling, so on a big-endian host the swaps below return their argument unchanged.
constexpr bool kPictLittleHost = std::endian::native == std::endian::little;

// Picture files are big-endian. Swapping twice restores the value, so the same functions serve
// reading and writing. The shifts are done in int and the cast drops what went above 16 bits:
// 0x1234 becomes 0x3412.
uint16_t pict_sw(uint16_t v)
{
    return kPictLittleHost ? uint16_t(v >> 8 | v << 8) : v;
}
// Goes through the unsigned form so that the right shift brings in no copies of the sign bit.
int16_t pict_sw(int16_t v)
{
    return int16_t(pict_sw(uint16_t(v)));
}
uint32_t pict_sw(uint32_t v)
{
    return kPictLittleHost ? __builtin_bswap32(v) : v;
}
int32_t pict_sw(int32_t v)
{
    return int32_t(pict_sw(uint32_t(v)));
}

} // namespace

// ---- Swappers ----

void swap_pict_rect(PictRect* rect)
{
    // Swapped in place, field by field; a record must be swapped once on its way to or from the
    // file, since a second pass would undo the first.
    rect->top = pict_sw(rect->top);
    rect->left = pict_sw(rect->left);
    rect->bottom = pict_sw(rect->bottom);
    rect->right = pict_sw(rect->right);
}

void swap_pict_size_frame(PictSizeFrame* record)
{
    record->size = pict_sw(record->size);
    swap_pict_rect(&record->frame);
}

void swap_pict_region_head(PictRegionHead* record)
{
    record->size = pict_sw(record->size);
    swap_pict_rect(&record->rect);
}

void swap_pict_pixmap(PictPixMap* record)
{
    // The fields have different widths, so each goes through the overload for its own type; a
    // multi-byte field added to the record needs a line here as well.
    record->base_address = pict_sw(record->base_address);
    record->row_bytes = pict_sw(record->row_bytes);
    swap_pict_rect(&record->bounds);
    record->pm_version = pict_sw(record->pm_version);
    record->pack_type = pict_sw(record->pack_type);
    record->pack_size = pict_sw(record->pack_size);
    record->h_res = pict_sw(record->h_res);
    record->v_res = pict_sw(record->v_res);
    record->pixel_type = pict_sw(record->pixel_type);
    record->pixel_size = pict_sw(record->pixel_size);
    record->cmp_count = pict_sw(record->cmp_count);
    record->cmp_size = pict_sw(record->cmp_size);
    record->plane_bytes = pict_sw(record->plane_bytes);
    record->pm_table = pict_sw(record->pm_table);
    record->pm_reserved = pict_sw(record->pm_reserved);
}

void swap_pict_version(PictVersion* record)
{
    record->opcode = pict_sw(record->opcode);
    record->version = pict_sw(record->version);
}

void swap_pict_header_op(PictHeaderOp* record)
{
    record->opcode = pict_sw(record->opcode);
    record->version = pict_sw(record->version);
    record->reserved1 = pict_sw(record->reserved1);
    record->h_res = pict_sw(record->h_res);
    record->v_res = pict_sw(record->v_res);
    swap_pict_rect(&record->source);
    record->reserved2 = pict_sw(record->reserved2);
}

void swap_pict_clip(PictClip* record)
{
    record->opcode = pict_sw(record->opcode);
    swap_pict_region_head(&record->region);
}

void swap_pict_direct_bits(PictDirectBits* record)
{
    record->opcode = pict_sw(record->opcode);
    swap_pict_pixmap(&record->pixmap);
    swap_pict_rect(&record->source);
    swap_pict_rect(&record->destination);
    record->mode = pict_sw(record->mode);
}

// Swaps the whole head as the writer stores it, the first band's direct-bits record included.
void swap_pict_head(PictHead* record)
{
    swap_pict_size_frame(&record->size_frame);
    swap_pict_version(&record->version);
    swap_pict_header_op(&record->header);
    swap_pict_clip(&record->clip);
    swap_pict_direct_bits(&record->direct_bits);
}

// Covers the size, frame, version and header opcode only. What follows them in a file from another
// program need not be the clip and pixels that this writer puts there.
void swap_pict_probe_head(PictProbeHead* record)
{
    swap_pict_size_frame(&record->size_frame);
    swap_pict_version(&record->version);
    swap_pict_header_op(&record->header);
}

// ---- Sizes ----

int32_t pict_band_height(int32_t width, int32_t height)
{
    // A width below 1 would make the division below one by zero or by a negative number.
    if (width < 1)
        return std::max(height, 1);
    // As many rows as fit the byte budget, but never more than the picture has, and one row even
    // when that row alone is over the budget.
    return std::max(1, std::min(height, kPictBandPixelBytes / (width * 4)));
}

// Takes a head already in host byte order; `held` is the count of bytes really read, so that zero
// padding after a short read is not taken for content. An empty or inverted frame is refused.
bool pict_head_parses(const PictProbeHead& head, int32_t held)
{
    const PictRect& frame = head.size_frame.frame;
    // The size and frame take 10 bytes and the version opcode 2 more, so at least 12 must have
    // come from the file before the opcode is looked at.
    if (held < int32_t(sizeof(PictSizeFrame)) + 2 || frame.bottom <= frame.top || frame.right <= frame.left)
        return false;
    // A version 1 picture has no header opcode, so the longer read is not asked of it.
    if (head.version.opcode == kPictVersion1)
        return true;
    return held >= kPictProbeHeadBytes && head.version.opcode == kPictVersionOp &&
           head.version.version == kPictVersion2 && head.header.opcode == kPictHeaderOp;
}

// Starts from the frame at 72 dots per inch. An extended version 2 header overrides it with the
// source rectangle, which counts real pixels: a picture 1000 pixels wide at 144 dots per inch has
// a frame of 500 and a source of 1000. The outputs are set only on success, and the resolution may
// come out as 0.
bool pict_picture_size(const PictProbeHead& head, int32_t* height, int32_t* width, int32_t* resolution)
{
    const PictRect& frame = head.size_frame.frame;
    // Widened before subtracting: a frame from -20000 to 20000 is 40000 high, more than 16 bits
    // hold.
    int32_t h = int32_t(frame.bottom) - frame.top;
    int32_t w = int32_t(frame.right) - frame.left;
    int32_t res = kPictDpi72;
    if (head.version.opcode == kPictVersionOp && head.version.version == kPictVersion2 &&
        head.header.opcode == kPictHeaderOp && head.header.version == kPictExtendedHeader) {
        const PictRect& source = head.header.source;
        h = int32_t(source.bottom) - source.top;
        w = int32_t(source.right) - source.left;
        // Only the vertical resolution is taken, as the document keeps a single figure.
        res = head.header.v_res;
    }
    if (h < 1 || w < 1)
        return false;
    *height = h;
    *width = w;
    *resolution = res;
    return true;
}

// ---- Writing ----

namespace {

PictRect pict_rect(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return PictRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// The direct-bits record of the band of rows [top, bottom).
PictDirectBits pict_band_record(int32_t width, int32_t top, int32_t bottom, int32_t resolution)
{
    // Bounds, source and destination are the same rectangle in whole-picture coordinates, so a
    // band of rows 100 to 200 draws itself at those rows without any offset.
    PictDirectBits bits;
    bits.opcode = kPictDirectBitsOp;
    PictPixMap& map = bits.pixmap;
    map.base_address = kPictBaseAddress;
    // The flag shares a 16-bit word with the row length and leaves it 15 bits: 8192 pixels would
    // need 0x8000 bytes and run into the flag.
    map.row_bytes = uint16_t(kPictPixMapFlag | (width * 4));
    map.bounds = pict_rect(top, 0, bottom, width);
    map.pack_type = kPictPackPlanes;
    map.h_res = resolution;
    map.v_res = resolution;
    map.pixel_type = kPictDirectPixels;
    map.pixel_size = 32;
    // Four components of 8 bits: the top byte is stored as a plane of its own beside red, green
    // and blue.
    map.cmp_count = 4;
    map.cmp_size = 8;
    bits.source = map.bounds;
    bits.destination = map.bounds;
    bits.mode = kPictTransferMode;
    return bits;
}

// A side at 72 dots per inch, rounded, kept at least 1 (an empty frame would
// make the picture one that draws nothing) and within 16 bits.
int16_t pict_side_at_72(int32_t pixels, int32_t resolution)
{
    // 1000 pixels at 144 dots per inch give 500; one pixel at 300 gives 0.24, rounds to 0 and is
    // raised to 1.
    const long side = std::lround(double(pixels) * kPictDpi72 / double(resolution));
    return int16_t(std::clamp<long>(side, 1, INT16_MAX));
}

// Opcodes of a version 2 picture start at even offsets, while packed rows may end at an odd one;
// this goes before each opcode that follows pixel data.
void pict_pad_even(BufferedFile* file)
{
    if (file->Position() % 2 != 0) {
        const uint8_t zero = 0;
        file->Write(&zero, 1);
    }
}

// Bytes the coded planes of a row may take: each piece of at most 127
// source bytes grows by at most one header byte.
int32_t pict_coded_capacity(int32_t width)
{
    // For a width of 100 that is 400 bytes in 4 pieces: 400 + 4 + 64 = 468.
    const int32_t row_bytes = width * 4;
    return row_bytes + (row_bytes + kPictPackPiece - 1) / kPictPackPiece + kPictPlaneSlack;
}

// The document's resolution as 16.16 pixels per inch (72 when it has none).
int32_t pict_document_resolution(const DocumentRecord* document)
{
    const double ppi = document->resolution;
    // Written as a negated range so that a NaN falls to 72 as well. The upper limit keeps the
    // product within 32 bits: 32767 * 65536 is 2147418112.
    if (!(ppi >= 1.0 && ppi <= 32767.0))
        return kPictDpi72;
    return int32_t(std::lround(ppi * 65536.0));
}

} // namespace

// Builds the head in host byte order; the caller swaps a copy for the file. The frame is in 72nds
// of an inch while the header's source, the clip and the bits are in pixels: 600 pixels at 300
// dots per inch have a frame side of 144. The size field waits for pict_patch_head. The first
// band's record is part of the head, so pict_write_row adds only the later ones.
PictHead pict_make_head(int32_t width, int32_t height, int32_t resolution, int32_t band_height)
{
    // The sides at 72 dots per inch divide by the resolution.
    if (resolution <= 0)
        resolution = kPictDpi72;
    PictHead head;
    head.size_frame.frame =
        pict_rect(0, 0, pict_side_at_72(height, resolution), pict_side_at_72(width, resolution));
    head.version = PictVersion{kPictVersionOp, kPictVersion2};
    head.header.opcode = kPictHeaderOp;
    head.header.version = kPictExtendedHeader;
    head.header.h_res = resolution;
    head.header.v_res = resolution;
    head.header.source = pict_rect(0, 0, height, width);
    head.clip.opcode = kPictClipOp;
    head.clip.region = PictRegionHead{kPictRectRegionSize, pict_rect(0, 0, height, width)};
    head.direct_bits = pict_band_record(width, 0, std::min(band_height, height), resolution);
    return head;
}

// Rows must come from the top, one call each, since the state only counts them. The pixels are
// split into planes, written raw or packed, and when a band fills up with rows still to come, the
// next band's record follows. Write errors are not returned here; the caller looks at the file's
// stickyError.
void pict_write_row(PictWriteState* state, const uint32_t* row)
{
    const int32_t width = state->width;
    // The four planes lie end to end in one buffer: a pixel 0x80112233 at x puts 80, 11, 22 and 33
    // at position x of the top, red, green and blue planes.
    uint8_t* top = state->planes;
    uint8_t* red = top + width;
    uint8_t* green = red + width;
    uint8_t* blue = green + width;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        top[x] = uint8_t(p >> 24);
        red[x] = uint8_t(p >> 16);
        green[x] = uint8_t(p >> 8);
        blue[x] = uint8_t(p);
    }
    BufferedFile* file = state->file;
    const int32_t row_bytes = width * 4;
    // The shortest rows are stored unpacked and without a count; a reader knows this from the row
    // length in the record, so both sides must use the same limit.
    if (row_bytes <= kPictRawRowBytes) {
        file->Write(state->planes, row_bytes);
    } else {
        const uint8_t* src = state->planes;
        const uint8_t* end = state->planes + row_bytes;
        uint8_t* dst = state->packed;
        // OktPackBits moves both pointers on, which is what ends the loop. The pieces ignore the
        // plane borders: a row of 400 bytes goes in pieces of 127, 127, 127 and 19.
        while (src < end)
            OktPackBits(&src, end, &dst, int32_t(std::min<ptrdiff_t>(kPictPackPiece, end - src)));
        const int32_t coded = int32_t(dst - state->packed);
        // The width of the count depends on the unpacked row length, not on the packed one,
        // because a reader knows only the former before it has read the count.
        if (row_bytes <= kPictShortCountRowBytes) {
            const uint8_t count = uint8_t(coded);
            file->Write(&count, 1);
        } else {
            // High byte first, as with the other numbers in the file.
            const uint8_t count[2] = {uint8_t(coded >> 8), uint8_t(coded)};
            file->Write(count, 2);
        }
        file->Write(state->packed, coded);
    }
    ++state->rows_written;
    // After the last row no record follows; pict_write_document puts the end opcode there.
    if (state->rows_written != state->band_end || state->rows_written >= state->height)
        return;
    pict_pad_even(file);
    // The last band may be shorter: 250 rows in bands of 100 get records for 100, 100 and 50 rows.
    const int32_t rows = std::min(state->band_height, state->height - state->rows_written);
    PictDirectBits bits =
        pict_band_record(width, state->rows_written, state->rows_written + rows, state->resolution);
    swap_pict_direct_bits(&bits);
    file->Write(&bits, kPictDirectBitsBytes);
    state->band_end += rows;
}

namespace {

// Rewrites the first 40 bytes of the head, the picture's size now in it,
// straight into the file after the buffered bytes are out.
bool pict_patch_head(BufferedFile* file, PictHead head, int32_t picture_length)
{
    // The write below goes round the buffer to the file itself, so the buffered bytes, which may
    // still include the old head, must be out first or they would land on top of it.
    file->Flush();
    if (file->stickyError != 0)
        return false;
    // The field has just 16 bits and keeps the low ones: a length of 70000 (0x11170) is stored as
    // 0x1170.
    head.size_frame.size = int16_t(uint16_t(picture_length & 0xFFFF));
    // The head came by value, so swapping it leaves the caller's copy in host order.
    swap_pict_head(&head);
    if (OktSetFPos(file->pb.refNum, kOktFromStart, kPictFileHeaderBytes) != kOktNoErr)
        return false;
    // Only the size differs from what is already there; the rest of these bytes are written again
    // unchanged. The file mark ends up just behind them, so nothing may be appended after this.
    int32_t count = kPictProbeHeadBytes;
    return OktFSWrite(file->pb.refNum, &count, &head) == kOktNoErr && count == kPictProbeHeadBytes;
}

// The document's rows through the writer: the composited picture, the first
// user mask as the top bytes (no mask: top bytes 0).
bool pict_write_rows(DocumentRecord* document, PictWriteState* state, uint32_t* row)
{
    // A document may have several user masks, but the format has one spare plane, so only the
    // first is stored.
    const std::vector<MaskRecord*> masks = user_masks_of(document);
    MaskRecord* mask = masks.empty() ? nullptr : masks.front();
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPictProgressSaving);
    progress_begin(title);
    (void)composite_reset_row_cache();
    const int16_t width = int16_t(state->width);
    bool ok = true;
    for (int16_t y = 0; ok && y < document->height; ++y) {
        composite_row(document, y, 0, width, row, 0);
        if (mask) {
            // Lane 3 is the top byte of the pixel, the plane that pict_write_row stores first.
            ok = tile_grid_get_byte_row_to_lane(&mask->mask_pixels, y, 0, width, row, 3, 0);
        } else {
            // Without a mask the top bytes are cleared, so that whatever the compositor left in
            // them is not stored as one.
            for (int16_t x = 0; x < width; ++x)
                row[x] &= 0x00FFFFFF;
        }
        // Also runs for a row whose mask could not be read; the loop then ends and the caller
        // discards the file.
        pict_write_row(state, row);
        stream_output_file();
        // Joined with the earlier result so that a good write does not hide a failed mask read.
        ok = ok && state->file->stickyError == 0;
        (void)progress_update(
            uint16_t(std::min<int64_t>(0xFFFF, (int64_t(y) + 1) * 0xFFFF / document->height)), 0);
    }
    // Reached after a failure too, so the compositor and the progress display are closed either
    // way.
    composite_end();
    progress_end();
    return ok;
}

} // namespace

// The result is inverted: true means that no file was written, false that it is in place. The size
// checks and the row buffers come before the output file is created, so their failures have
// nothing to discard.
bool pict_write_document(DocumentRecord* document, bool /*interactive*/)
{
    const int32_t width = document->width;
    const int32_t height = document->height;
    if (width < 1 || height < 1) {
        (void)alert_message(kPictAlertEmpty);
        return true;
    }
    // The row length must fit its 15-bit field in the pixel map record, so a document that is too
    // wide is refused before anything is allocated.
    if (width >= kPictMaxWriteWidth) {
        (void)alert_message(kPictAlertTooWide);
        return true;
    }
    const size_t plane_bytes = size_t(width) * 4 + kPictPlaneSlack;
    std::unique_ptr<uint8_t[]> planes(new (std::nothrow) uint8_t[plane_bytes]);
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size_t(pict_coded_capacity(width))]);
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!planes || !packed || !row) {
        (void)alert_message(kPictAlertNoMemory);
        return true;
    }
    // The expected size is an estimate of three bytes a pixel plus room for the head, worked out
    // in 64 bits and capped, since the parameter has only 32.
    if (!create_output_file(document,
                            int32_t(std::min<int64_t>(INT32_MAX, int64_t(width) * height * 3 + 2048)),
                            kPictFileType, kPictCreator))
        return true;
    // From here on the output file exists, so a failure has to discard it before returning.
    if (!alloc_io_buffer_pool(0)) {
        discard_output_file();
        (void)alert_message(kPictAlertNoMemory);
        return true;
    }
    PictWriteState state;
    state.file = output_file();
    state.width = width;
    state.height = height;
    state.resolution = pict_document_resolution(document);
    state.band_height = pict_band_height(width, height);
    // The head already carries the record of the first band, so the first turn comes after
    // band_height rows.
    state.band_end = state.band_height;
    state.planes = planes.get();
    state.packed = packed.get();
    state.file->BeginWrite(0, 1);

    // The file opens with a block that is not part of the picture; offsets and lengths inside the
    // picture are counted from behind it.
    const uint8_t zeros[kPictFileHeaderBytes] = {};
    state.file->Write(zeros, kPictFileHeaderBytes);
    const PictHead head = pict_make_head(width, height, state.resolution, state.band_height);
    // Two copies are kept: the swapped one goes to the file now, the host-order one goes to
    // pict_patch_head, which sets the size and swaps for itself.
    PictHead stored = head;
    swap_pict_head(&stored);
    state.file->Write(&stored, kPictHeadBytes);

    bool ok = pict_write_rows(document, &state, row.get());
    if (ok) {
        pict_pad_even(state.file);
        const uint8_t end[2] = {uint8_t(kPictEndOp >> 8), uint8_t(kPictEndOp)};
        state.file->Write(end, 2);
        // The length is known only now, with the end opcode written; the file header is not
        // counted in it.
        ok = pict_patch_head(state.file, head, state.file->Position() - kPictFileHeaderBytes);
    }
    // Commit only after a full success; a commit that fails is followed by the discard as well.
    // The buffer pool is freed after either of them, and the alert comes last.
    ok = ok && commit_output_file();
    if (!ok)
        discard_output_file();
    free_io_buffer_pool();
    if (!ok) {
        (void)alert_message(kPictAlertWriteError);
        return true;
    }
    return false;
}

// ---- Reading ----

namespace {

// The picture player calls pict_read_picture_data with just a destination and a count, so the
// stream has to be found here. Set only while OktDrawPicture runs.
PictReadStream* g_pict_stream = nullptr;

// Reads up to n bytes at the stream's position; the count read.
int32_t pict_stream_read(PictReadStream* stream, void* destination, int32_t n)
{
    if (n <= 0)
        return 0;
    int32_t got = 0;
    if (stream->buffered) {
        // Asking for no more than remains turns a request across the end into a short read instead
        // of an error. A read that fails counts as no bytes.
        got = std::clamp(stream->buffered->remaining, 0, n);
        if (got > 0 && stream->buffered->Read(destination, got) != kBufferedReadOk)
            got = 0;
    } else {
        // The count goes in as the request and comes back as the bytes read. The result code is
        // passed over because the count alone decides; the clamp keeps it within the destination.
        got = n;
        (void)OktFSRead(stream->ref_num, &got, destination);
        got = std::clamp(got, 0, n);
    }
    stream->position += got;
    return got;
}

// Clears the ended mark, so the same stream can be played again for the next band. If the file
// itself cannot be positioned, the mark is set again and the player gets end opcodes instead of
// bytes from a wrong place.
void pict_stream_seek(PictReadStream* stream, int32_t position)
{
    stream->position = position;
    stream->ended = false;
    if (stream->buffered)
        stream->buffered->Seek(position);
    else if (OktSetFPos(stream->ref_num, kOktFromStart, position) != kOktNoErr)
        stream->ended = true;
}

void pict_report_progress(PictReadStream* stream, int64_t before)
{
    // Reports only when the count crosses a 64 KB border: from 65000 to 66000 it does, from 66000
    // to 67000 it does not. A total that is not yet set is left out here, before the division.
    if (stream->progress_total <= 0 || stream->bytes_read / kPictProgressStep == before / kPictProgressStep)
        return;
    // The count includes bytes made up past the end of the file, so it can pass the total and has
    // to be capped.
    const int64_t fraction = std::min<int64_t>(0xFFFF, stream->bytes_read * 0xFFFF / stream->progress_total);
    (void)progress_update(uint16_t(fraction), 0);
}

} // namespace

// The stream stays the caller's; it must live until null is set here.
void pict_set_read_stream(PictReadStream* stream)
{
    g_pict_stream = stream;
}

// The player cannot be told of a failure, so a request with a destination and a positive count is
// filled to its full length: first with file bytes, then with end opcodes that bring the playing
// to a stop. The first short read marks the stream as ended, and later calls no longer touch the
// file. With no stream set, the whole request is end opcodes.
void pict_read_picture_data(void* destination, int16_t byte_count)
{
    if (byte_count <= 0 || destination == nullptr)
        return;
    auto* out = static_cast<uint8_t*>(destination);
    PictReadStream* stream = g_pict_stream;
    int32_t got = 0;
    int64_t position = 0;
    if (stream) {
        position = stream->position;
        if (!stream->ended) {
            got = pict_stream_read(stream, out, byte_count);
            stream->ended = got < byte_count;
        }
        // Past the end the bytes are end opcodes at even offsets.
        stream->position = int32_t(position + byte_count);
        const int64_t before = stream->bytes_read;
        stream->bytes_read += byte_count;
        pict_report_progress(stream, before);
    }
    // A picture that claims many rows past its end asks for megabytes of
    // these: they are copied a request at a time, not made byte by byte.
    static constexpr auto kEndOps = [] {
        // The longest request is 32767 bytes, and one more is needed when it starts at an odd
        // offset, so the table covers both cases.
        std::array<uint8_t, 32768 + 2> ops{};
        for (size_t i = 0; i < ops.size(); ++i)
            ops[i] = i % 2 == 0 ? uint8_t(kPictEndOp >> 8) : uint8_t(kPictEndOp & 0xFF);
        return ops;
    }();
    // The low bit of the position picks the starting byte: at offset 101 the copy begins with the
    // opcode's low byte, so its high byte falls on offset 102.
    if (got < byte_count)
        std::memcpy(out + got, kEndOps.data() + ((position + got) & 1), size_t(byte_count - got));
}

// Shows no alert and sets the sides only on success. It moves the file mark, so a caller that goes
// on reading has to position the file again.
bool pict_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    PictProbeHead head;
    int32_t count = kPictProbeHeadBytes;
    if (OktSetFPos(ref_num, kOktFromStart, kPictFileHeaderBytes) != kOktNoErr)
        return false;
    (void)OktFSRead(ref_num, &count, &head);
    // The part that a short file did not fill is cleared, so the swap and the checks do not work
    // on leftover memory. The real count still goes to pict_head_parses.
    if (count < kPictProbeHeadBytes)
        std::memset(reinterpret_cast<uint8_t*>(&head) + count, 0, size_t(kPictProbeHeadBytes - count));
    swap_pict_probe_head(&head);
    int32_t h = 0, w = 0, res = 0;
    // The difference of two 16-bit edges can reach 65535, more than the outputs hold.
    if (!pict_head_parses(head, count) || !pict_picture_size(head, &h, &w, &res) || h > INT16_MAX ||
        w > INT16_MAX)
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

namespace {

// The band buffer: at most the tile store's share of pixels, shrinking to
// 6/10 while it cannot be had; null below one row.
std::unique_ptr<uint32_t[]> pict_band_buffer(int32_t width, int32_t height, int32_t* rows)
{
    int64_t pixels = int64_t(width) * height;
    // With a base of 10 slots the band gets at most 288000 pixels: at a width of 1000 that is 288
    // rows.
    if (tile_slot_base() > 0)
        pixels = std::min<int64_t>(pixels, int64_t(tile_slot_base()) * kPictBandPixelsPerSlot);
    int64_t band_rows = std::min<int64_t>(height, pixels / width);
    (void)tile_cache_make_room(int32_t(std::min<int64_t>(INT32_MAX, band_rows * width * 4)));
    // Each refused allocation cuts the rows, as in 288, 172, 103; the integer division takes 1 to
    // 0, which ends the loop.
    while (band_rows >= 1) {
        std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(band_rows * width)]);
        if (buffer) {
            *rows = int32_t(band_rows);
            return buffer;
        }
        band_rows = band_rows * 6 / 10;
    }
    return nullptr;
}

// The name is a counted string: byte 0 holds the length, and the two characters follow it.
bool pict_name_is_two_digits(const OktFileSpec* spec)
{
    return spec && spec->name[0] == 2 && std::isdigit(spec->name[1]) && std::isdigit(spec->name[2]);
}

// An offscreen port over the band buffer whose pictures are read through
// pict_read_picture_data; current while it lives.
class PictBandPort {
  public:
    PictBandPort(uint32_t* pixels, int32_t width, int32_t rows)
    {
        map_.baseAddr = pixels;
        map_.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
        // The bounds start at 0 for every band; pict_draw_bands moves the origin to reach the
        // lower rows.
        map_.bounds = OktRect{0, 0, int16_t(rows), int16_t(width)};
        map_.cmpCount = 4;
        // The current port is noted before the new one is opened, so the destructor can bring it
        // back even when the opening failed.
        OktGetPort(&saved_);
        opened_ = OktOpenCPort(&port_);
        if (!opened_)
            return;
        port_.portPixMap = &map_;
        port_.portRect = map_.bounds;
        // The visible region is set to the band's own size, since drawing is clipped to it.
        OktRectRgn(port_.visRgn, &map_.bounds);
        // The standard procedures are filled in first and only the one that supplies picture data
        // is replaced. The port keeps a pointer to this member, so the object must outlive the
        // drawing.
        OktSetStdCProcs(&procs_);
        procs_.getPicProc = &pict_read_picture_data;
        port_.grafProcs = &procs_;
    }
    ~PictBandPort()
    {
        if (opened_)
            OktCloseCPort(&port_);
        OktSetPort(saved_);
    }
    // The port points at the map and procedures inside this same object, so a copy would refer to
    // another object's members.
    PictBandPort(const PictBandPort&) = delete;
    PictBandPort& operator=(const PictBandPort&) = delete;

    bool opened() const { return opened_; }

  private:
    OktPixMap map_;
    OktPort port_;
    OktCQDProcs procs_;
    OktPort* saved_ = nullptr;
    bool opened_ = false;
};

struct PictReadJob {
    DocumentRecord* document = nullptr;
    PictReadStream* stream = nullptr;
    OktPicHandle picture = nullptr; // the size and frame, as stored
    // Borrowed, like the picture handle: pict_read_stream owns both and lets them go after the
    // drawing.
    uint32_t* band = nullptr;
    int32_t band_rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t top_byte = 0; // of the canvas pixels
};

bool pict_any_top_byte(const uint32_t* pixels, size_t count)
{
    return std::any_of(pixels, pixels + count, [](uint32_t p) { return (p >> 24) != 0; });
}

// Draws the picture band by band into the canvas; the top bytes drawn make
// the document's first user mask. False (alert given) when the mask cannot
// be made or a row cannot be stored.
bool pict_draw_bands(PictReadJob& job)
{
    // The whole picture is played once for each band, with the port keeping just the rows that
    // fall into the buffer. Memory stays bounded this way, at the price of reading the file as
    // many times as there are bands.
    PictBandPort port(job.band, job.width, job.band_rows);
    if (!port.opened()) {
        (void)alert_message(kPictAlertNoMemory);
        return false;
    }
    // The target is the full size in pixels, while the stored frame may be in 72nds of an inch;
    // the player scales between them, so a frame of 500 fills a document of 1000.
    const OktRect frame{0, 0, int16_t(job.height), int16_t(job.width)};
    const int16_t width = int16_t(job.width);
    std::vector<uint32_t> row(size_t(job.width));
    MaskRecord* mask = nullptr;
    for (int32_t top = 0; top < job.height; top += job.band_rows) {
        const int32_t rows = std::min(job.band_rows, job.height - top);
        // Cleared before each playing, because the picture need not cover all its pixels and the
        // rows of the previous band would show through.
        std::fill_n(job.band, size_t(job.band_rows) * size_t(job.width), kPictBandFill);
        // Puts document row `top` on the first row of the buffer: with bands of 288 rows the
        // second playing catches rows 288 to 575.
        OktSetOrigin(0, int16_t(top));
        // The size and frame are already in the picture handle, so the data starts right behind
        // them, at the version opcode.
        pict_stream_seek(job.stream, kPictFileHeaderBytes + int32_t(sizeof(PictSizeFrame)));
        pict_set_read_stream(job.stream);
        OktDrawPicture(job.picture, &frame);
        pict_set_read_stream(nullptr);
        // The mask is made at the first band with a nonzero top byte, so a picture without any
        // gets none. Only the rows in use are tested, as the last band may be short.
        if (!mask && pict_any_top_byte(job.band, size_t(rows) * size_t(job.width))) {
            mask = add_user_mask(job.document, job.document, nullptr); // a generated name
            if (!mask) {
                (void)alert_message(kPictAlertNoMemory);
                return false;
            }
            (void)add_channel_node(job.document, job.document, kChannelKindDocumentMask, mask->mask_name,
                                   mask);
        }
        for (int32_t r = 0; r < rows; ++r) {
            const uint32_t* drawn = job.band + size_t(r) * size_t(job.width);
            const int16_t y = int16_t(top + r);
            // The drawn top byte goes to the mask, and the canvas pixel below gets the job's fixed
            // top byte in its place.
            if (mask && !tile_grid_put_byte_row_from_lane(&mask->mask_pixels, y, 0, width, drawn, 3, 0)) {
                (void)alert_message(kPictAlertNoMemory);
                return false;
            }
            for (int32_t x = 0; x < job.width; ++x)
                row[size_t(x)] = (drawn[x] & 0x00FFFFFF) | job.top_byte;
            if (!tile_grid_put_row(&job.document->color_plane, y, 0, width, row.data())) {
                (void)alert_message(kPictAlertNoMemory);
                return false;
            }
        }
    }
    return true;
}

// The picture's size and frame in a handle, as stored.
OktPicHandle pict_head_handle(const PictProbeHead& stored)
{
    // Ten bytes and no picture data: the player asks for the rest through pict_read_picture_data.
    // The bytes are copied unswapped, so this needs the head as it was read. Null when the handle
    // cannot be made.
    OktHandle handle = OktNewHandle(int32_t(sizeof(PictSizeFrame)));
    if (handle)
        std::memcpy(*handle, &stored, sizeof(PictSizeFrame));
    return handle;
}

DocumentRecord* pict_read_stream(PictReadStream& stream, int32_t length, const OktFileSpec* spec,
                                 bool revert_into_front, bool placing)
{
    PictProbeHead stored;
    pict_stream_seek(&stream, kPictFileHeaderBytes);
    const int32_t got = pict_stream_read(&stream, &stored, kPictProbeHeadBytes);
    if (got < kPictProbeHeadBytes)
        std::memset(reinterpret_cast<uint8_t*>(&stored) + got, 0, size_t(kPictProbeHeadBytes - got));
    // Both forms are needed: the swapped copy for the checks here, the stored one for the picture
    // handle.
    PictProbeHead head = stored;
    swap_pict_probe_head(&head);
    // A picture file has no magic number: a head that does not parse as a
    // picture's is another kind of file, not a blank picture.
    if (!pict_head_parses(head, got)) {
        (void)alert_message(kPictAlertNotPict);
        return nullptr;
    }
    int32_t height = 0, width = 0, resolution = 0;
    // A side below 2 is refused without an alert.
    if (!pict_picture_size(head, &height, &width, &resolution) || height < 2 || width < 2)
        return nullptr;
    // The frame is bounded before anything is sized from it.
    if (height > kPictMaxReadHeight || width > kPictMaxReadWidth) {
        (void)alert_message(kPictAlertNotMade);
        return nullptr;
    }
    PictReadJob job;
    job.stream = &stream;
    job.width = width;
    job.height = height;
    job.top_byte = placing ? 0 : 0xFF000000u;
    // The band and the handle are obtained before the document is touched, so running out of
    // memory here leaves the front document as it was on a revert.
    std::unique_ptr<uint32_t[]> band = pict_band_buffer(width, height, &job.band_rows);
    job.picture = pict_head_handle(stored);
    if (!band || !job.picture) {
        OktDisposeHandle(job.picture);
        (void)alert_message(kPictAlertNoMemory);
        return nullptr;
    }
    job.band = band.get();
    // A revert rebuilds the front document only once the header is known
    // good and the buffers are had; it is never freed afterwards.
    job.document = revert_into_front ? picture_reset_size(int16_t(height), int16_t(width), 1)
                                     : picture_new_default(int16_t(height), int16_t(width), spec,
                                                           kPictBandFill | job.top_byte, 0);
    // A failed revert shows no alert from here; a failed new document does.
    if (!job.document) {
        OktDisposeHandle(job.picture);
        if (!revert_into_front)
            (void)alert_message(kPictAlertNotMade);
        return nullptr;
    }
    // Rounded up: 1000 rows in bands of 288 take 4 playings.
    const int32_t bands = (height + job.band_rows - 1) / job.band_rows;
    // Each band reads the data from its start again, so the total is the data length times the
    // bands. It is at least 1 a band, so a length of 0 still gives a total to divide by.
    stream.progress_total = int64_t(bands) * std::max(length - kPictFileHeaderBytes, 1);
    stream.bytes_read = 0;
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPictProgressOpening);
    progress_begin(title);
    const bool drawn = pict_draw_bands(job);
    progress_end();
    OktDisposeHandle(job.picture);
    if (!drawn) {
        // A new document is released with what was drawn so far; on a revert it is the front
        // document, still in use, and stays.
        if (!revert_into_front)
            picture_release(job.document);
        return nullptr;
    }
    // A picture that gives no resolution (0, as some writers store) is at 72.
    job.document->resolution = float(resolution > 0 ? resolution : kPictDpi72) / 65536.0f;
    job.document->selection_rect = OktRect{0, 0, int16_t(height), int16_t(width)};
    job.document->has_selection = 0;
    return job.document;
}

} // namespace

DocumentRecord* pict_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                   bool placing)
{
    PictReadStream stream;
    stream.ref_num = ref_num;
    // A file with a two-digit name is read straight through the file calls, without the buffer
    // pool; the stream then has no buffered file and uses ref_num.
    if (pict_name_is_two_digits(spec)) {
        OktParamBlock pb;
        pb.refNum = ref_num;
        // The length serves the progress display only, so 0 after a failed query does not stop the
        // reading.
        const int32_t length = OktPBGetEOFSync(&pb) == kOktNoErr ? pb.misc : 0;
        return pict_read_stream(stream, length, spec, revert_into_front, placing);
    }
    if (!alloc_io_buffer_pool(-kPictReadPoolBytes)) {
        (void)alert_message(kPictAlertNoMemory);
        return nullptr;
    }
    BufferedFile file;
    file.pb.refNum = ref_num;
    const int32_t length = file.BeginRead(0, 1, 0);
    // The stream only points at this local object, so all reading has to be done before the
    // function returns.
    stream.buffered = &file;
    DocumentRecord* document = pict_read_stream(stream, length, spec, revert_into_front, placing);
    // Freed on success and failure alike, after the last read through the buffered file.
    free_io_buffer_pool();
    return document;
}
