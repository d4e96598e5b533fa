// Reading the first image of a GIF file, and the decoder for its LZW data.
#include "fileio/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fileio/gif_symbols.h"
#include "fileio/image_formats.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"

namespace {

// ---- the decoder ---------------------------------------------------------------

struct GifDecodeEntry {
    uint16_t length = 0; // symbols; 0 = no string
    int32_t offset = 0;  // into the pool
};

struct GifDecoderState {
    std::unique_ptr<GifDecodeEntry[]> table;
    std::unique_ptr<uint8_t[]> pool;
    int32_t pool_free = 0; // position of the first free byte
    int32_t pool_left = 0;
    int16_t symbol_bits = 8; // the minimum code size: the packing of the strings
    int16_t width = 9;
    uint32_t mask = 0x1FF;
    int32_t next_free = 0;
    uint32_t held = 0; // bit accumulator, codes taken from the low end
    int32_t held_bits = 0;
    int32_t previous = -1;                 // the previous code, -1 after a reset
    std::vector<uint8_t> previous_symbols; // its string at the start of a call
};

GifDecoderState g_gif_decoder;

// Stores a new string of `length` symbols; its bytes share the tail of the
// string stored last where they can. The caller has checked the room.
void gif_decoder_add(GifDecoderState& d, const uint8_t* symbols, int32_t length)
{
    uint8_t* pool = d.pool.get();
    const int32_t bytes = pack_symbols(pool + d.pool_free, symbols, d.symbol_bits, length);
    GifDecodeEntry& entry = d.table[size_t(d.next_free)];
    entry.length = uint16_t(length);
    const int32_t shared = bytes - 1;
    if (shared > 0 && d.pool_free - shared >= 0 &&
        std::memcmp(pool + d.pool_free - shared, pool + d.pool_free, size_t(shared)) == 0) {
        entry.offset = d.pool_free - shared;
        pool[d.pool_free] = pool[d.pool_free + shared];
        d.pool_free += 1;
        d.pool_left -= 1;
    } else {
        entry.offset = d.pool_free;
        d.pool_free += bytes;
        d.pool_left -= bytes;
    }
    ++d.next_free;
}

// Codes widen once the next free code reaches the width's limit, checked
// after every code (with a minimum code size of 1 already after the first).
void gif_decoder_widen(GifDecoderState& d)
{
    if (d.next_free >= (1 << d.width) && d.width < kGifMaxCodeWidth) {
        ++d.width;
        d.mask = (1u << d.width) - 1;
    }
}

void gif_decoder_restart(GifDecoderState& d, int16_t min_code_size)
{
    gif_decoder_reset(min_code_size);
    d.width = int16_t(min_code_size + 1);
    d.mask = (1u << d.width) - 1;
    d.next_free = (1 << min_code_size) + 2;
    d.previous = -1;
}

uint32_t gif_take_code(GifDecoderState& d, const uint8_t*& in, int32_t& in_left)
{
    while (d.held_bits < d.width && in_left > 0) {
        d.held |= uint32_t(*in++) << d.held_bits;
        d.held_bits += 8;
        --in_left;
    }
    const uint32_t code = d.held & d.mask;
    d.held >>= d.width;
    d.held_bits -= d.width;
    return code;
}

// A code whose string does not fit the room left waits for the next call.
void gif_put_back_code(GifDecoderState& d, uint32_t code)
{
    d.held = (d.held << d.width) | code;
    d.held_bits += d.width;
}

// ---- reading the file ------------------------------------------------------------

constexpr int32_t kGifRoomNeeded = 200000;
constexpr int32_t kGifIoReserve = 65536;
constexpr int32_t kGifInputBytes = 600;
constexpr int32_t kGifInputLow = 300;
constexpr int32_t kGifInputTail = 4; // zero bytes after the data so that its last codes are used up
constexpr int32_t kGifMinIndexBytes = 30000;
constexpr uint32_t kGifEntryOpaque = 0xFF000000u;

// The I/O pool for one read or probe, freed on every way out.
class GifIoPool {
  public:
    GifIoPool() : ok_(alloc_io_buffer_pool(kGifIoReserve)) {}
    ~GifIoPool()
    {
        if (ok_)
            free_io_buffer_pool();
    }
    GifIoPool(const GifIoPool&) = delete;
    GifIoPool& operator=(const GifIoPool&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

// The decoder's tables for one read.
class GifDecoderTables {
  public:
    GifDecoderTables() : ok_(gif_decoder_alloc()) {}
    ~GifDecoderTables() { gif_decoder_free(); }
    GifDecoderTables(const GifDecoderTables&) = delete;
    GifDecoderTables& operator=(const GifDecoderTables&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

class GifProgress {
  public:
    GifProgress()
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, kStringGifReading);
        progress_begin(title);
    }
    ~GifProgress() { progress_end(); }
    GifProgress(const GifProgress&) = delete;
    GifProgress& operator=(const GifProgress&) = delete;
};

uint16_t gif_le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Reads a colour table of 2^(size_bits + 1) entries into the palette.
bool gif_read_color_table(BufferedFile& file, uint8_t size_bits, uint32_t* palette)
{
    const int32_t entries = 1 << ((size_bits & 7) + 1);
    uint8_t rgb[256 * 3];
    if (file.Read(rgb, entries * 3) != kBufferedReadOk)
        return false;
    for (int32_t i = 0; i < entries; ++i)
        palette[i] =
            kGifEntryOpaque | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

// Skips data sub-blocks up to and including the zero length byte.
bool gif_skip_sub_blocks(BufferedFile& file)
{
    for (;;) {
        uint8_t length = 0;
        if (file.Read(&length, 1) != kBufferedReadOk)
            return false;
        if (length == 0)
            return true;
        if (file.Skip(length))
            return false;
    }
}

// What the blocks before the first image give.
struct GifImageHeader {
    uint32_t palette[256];
    int32_t transparent_index = -1;
    uint16_t width = 0, height = 0;
    bool interlaced = false;
    int16_t min_code_size = 0;
};

// Reads from the signature to the minimum code size; 0, or the alert to show.
int16_t gif_read_image_header(BufferedFile& file, GifImageHeader* header)
{
    uint8_t screen[13];
    if (file.Read(screen, 13) != kBufferedReadOk || std::memcmp(screen, "GIF", 3) != 0)
        return kAlertGifNotGif;
    if (std::memcmp(screen + 3, "87a", 3) != 0 && std::memcmp(screen + 3, "89a", 3) != 0)
        return kAlertGifBadVersion;
    std::fill(std::begin(header->palette), std::end(header->palette), kGifEntryOpaque);
    if ((screen[10] & 0x80) != 0 && !gif_read_color_table(file, screen[10], header->palette))
        return kAlertGifNotGif;
    for (;;) {
        uint8_t block[2];
        if (file.Read(block, 1) != kBufferedReadOk)
            return kAlertGifNotGif;
        if (block[0] == 0x2C)
            break;
        if (block[0] != 0x21 || file.Read(block + 1, 1) != kBufferedReadOk)
            return kAlertGifNotGif;
        if (block[1] == 0xF9) {
            uint8_t control[6];
            if (file.Read(control, 6) != kBufferedReadOk)
                return kAlertGifNotGif;
            if ((control[1] & 1) != 0)
                header->transparent_index = control[4];
            if (control[0] == 4 && control[5] == 0)
                continue;
            // A control block of another length: its sub-blocks follow.
            file.Seek(file.Tell() - 6);
        }
        if (!gif_skip_sub_blocks(file))
            return kAlertGifNotGif;
    }
    uint8_t descriptor[9];
    if (file.Read(descriptor, 9) != kBufferedReadOk)
        return kAlertGifNotGif;
    header->width = gif_le16(descriptor + 4);
    header->height = gif_le16(descriptor + 6);
    header->interlaced = (descriptor[8] & 0x40) != 0;
    if ((descriptor[8] & 0x80) != 0 && !gif_read_color_table(file, descriptor[8], header->palette))
        return kAlertGifNotGif;
    uint8_t min_code_size = 0;
    if (file.Read(&min_code_size, 1) != kBufferedReadOk || min_code_size < 1 || min_code_size > 8)
        return kAlertGifNotGif;
    if (header->width == 0 || header->height == 0)
        return kAlertGifNotGif;
    header->min_code_size = min_code_size;
    return 0;
}

// The row the j-th decoded row goes to in an interlaced image: the four
// passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2.
class GifInterlace {
  public:
    GifInterlace(int32_t height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    int32_t next()
    {
        if (!interlaced_)
            return row_++;
        const int32_t result = row_;
        row_ += kSteps[pass_];
        while (row_ >= height_ && pass_ < 3) {
            ++pass_;
            row_ = kStarts[pass_];
        }
        return result;
    }

  private:
    static constexpr int32_t kStarts[4] = {0, 4, 2, 1};
    static constexpr int32_t kSteps[4] = {8, 8, 4, 2};
    int32_t height_;
    bool interlaced_;
    int32_t row_ = 0;
    int32_t pass_ = 0;
};

// The sub-blocks of the image data, fed to the decoder.
struct GifDataInput {
    uint8_t bytes[kGifInputBytes + kGifInputTail] = {};
    int32_t held = 0;
    bool data_end = false; // the zero length byte was read
    bool tail_added = false;

    // Tops the bytes up to 300 from the sub-blocks; false on a failed read.
    bool fill(BufferedFile& file)
    {
        while (held < kGifInputLow && !data_end) {
            uint8_t length = 0;
            if (file.Read(&length, 1) != kBufferedReadOk)
                return false;
            if (length == 0) {
                data_end = true;
                break;
            }
            if (file.Read(bytes + held, length) != kBufferedReadOk)
                return false;
            held += length;
        }
        if (data_end && !tail_added) {
            std::memset(bytes + held, 0, kGifInputTail);
            held += kGifInputTail;
            tail_added = true;
        }
        return true;
    }
};

// Decodes the image into the picture's canvas; 0, or the alert to show.
int16_t gif_read_pixels(BufferedFile& file, const GifImageHeader& header, DocumentRecord* document)
{
    const int32_t width = header.width;
    const int32_t height = header.height;
    const int32_t index_size = std::max(2 * width + 64, kGifMinIndexBytes);
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width) + 16]);
    std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[size_t(index_size)]);
    auto input = std::make_unique<GifDataInput>();
    GifDecoderTables tables;
    if (!row || !indices || !tables.ok())
        return kAlertGifNoMemory;
    GifProgress progress;
    GifInterlace order(height, header.interlaced);
    int32_t held = 0;
    bool end_seen = false;
    bool first_call = true;
    for (int32_t j = 0; j < height; ++j) {
        const int32_t y = order.next();
        while (held < width && !end_seen) {
            if (!input->fill(file))
                return kAlertGifNotGif;
            const uint8_t* in = input->bytes;
            int32_t in_left = input->held;
            uint8_t* out = indices.get() + held;
            int32_t room = index_size - held;
            if (!gif_lzw_decode(&in, &in_left, &out, &room, &end_seen, header.min_code_size, first_call))
                return kAlertGifBadData; // the pool holds what any valid stream needs
            first_call = false;
            const int32_t produced = int32_t(out - (indices.get() + held));
            const int32_t used = input->held - in_left;
            std::memmove(input->bytes, in, size_t(in_left));
            input->held = in_left;
            held += produced;
            if (produced == 0 && used == 0) {
                // The data is used up without an end code: the rest of the
                // image has no pixels in the file.
                if (in_left <= 3)
                    break;
                // A string longer than the whole free index buffer.
                return kAlertGifBadData;
            }
        }
        // Pixels the file does not give are index 0.
        if (held < width) {
            std::memset(indices.get() + held, 0, size_t(width - held));
            held = width;
        }
        uint32_t* pixels = row.get();
        const uint8_t* ix = indices.get();
        for (int32_t x = 0; x < width; ++x)
            pixels[x] = header.palette[ix[x]];
        held -= width;
        std::memmove(indices.get(), indices.get() + width, size_t(held));
        if (!tile_grid_put_row(&document->color_plane, int16_t(y), 0, int16_t(width), pixels))
            return kAlertGifNoMemory;
        (void)progress_update(uint16_t(std::min<int64_t>(int64_t(j) * 65536 / height, 0xFFFF)), 1);
    }
    return 0;
}

// Sets the mask bytes of the palette by the transparency rules.
void gif_apply_mask_bytes(GifImageHeader& header, bool make_opaque)
{
    for (int32_t i = 0; i < 256; ++i) {
        const bool clear = header.transparent_index >= 0 ? i != header.transparent_index : make_opaque;
        if (clear)
            header.palette[i] &= 0x00FFFFFFu;
    }
}

void gif_mark_transparency(DocumentRecord* document, int16_t height, int16_t width)
{
    document->selection_rect = OktRect{0, 0, height, width};
    document->has_selection = 1;
    document->marquee_traced = 1;
}

// One read into a new picture; null after its alert.
DocumentRecord* gif_read_new(int16_t ref_num, const OktFileSpec* spec, bool make_opaque)
{
    BufferedFile file;
    file.pb.refNum = ref_num;
    (void)file.BeginRead(0, 1, 0);
    GifImageHeader header;
    if (const int16_t alert = gif_read_image_header(file, &header)) {
        alert_message(alert);
        return nullptr;
    }
    if (header.width > 16382 || header.height > 16382) {
        alert_message(kAlertGifCannotMake);
        return nullptr;
    }
    gif_apply_mask_bytes(header, make_opaque);
    const int16_t height = int16_t(header.height);
    const int16_t width = int16_t(header.width);
    DocumentRecord* document = picture_new_default(height, width, spec, 0xFFFFFFFF, 0);
    if (document == nullptr) {
        alert_message(kAlertGifCannotMake);
        return nullptr;
    }
    if (const int16_t alert = gif_read_pixels(file, header, document)) {
        picture_release(document);
        alert_message(alert);
        return nullptr;
    }
    if (header.transparent_index >= 0)
        gif_mark_transparency(document, height, width);
    document->resolution = 72.0f;
    document->unit_codes[2] = 1;
    return document;
}

// Moves a picture read whole into the front picture, rebuilt at its size.
DocumentRecord* gif_move_into_front(DocumentRecord* read)
{
    DocumentRecord* front = picture_reset_size(read->height, read->width, 1);
    if (front == nullptr) {
        picture_release(read);
        return nullptr;
    }
    bool copied = true;
    for (int16_t y = 0; y < read->height && copied; ++y)
        copied = tile_grid_copy_row(&read->color_plane, y, 0, &front->color_plane, y, 0, read->width);
    front->selection_rect = read->selection_rect;
    front->has_selection = read->has_selection;
    front->marquee_traced = read->marquee_traced;
    front->resolution = read->resolution;
    front->unit_codes[2] = read->unit_codes[2];
    picture_release(read);
    if (!copied)
        alert_message(kAlertGifNoMemory);
    return front;
}

} // namespace

bool gif_decoder_alloc()
{
    GifDecoderState& d = g_gif_decoder;
    d.table.reset(new (std::nothrow) GifDecodeEntry[kGifCodeCount]);
    d.pool.reset(new (std::nothrow) uint8_t[kGifDecoderPoolBytes]);
    if (!d.table || !d.pool) {
        gif_decoder_free();
        return false;
    }
    d.previous_symbols.assign(size_t(kGifMaxStringSymbols) + 2, 0);
    d.pool_left = 0;
    return true;
}

void gif_decoder_free()
{
    GifDecoderState& d = g_gif_decoder;
    d.table.reset();
    d.pool.reset();
    d.previous_symbols.clear();
    d.previous_symbols.shrink_to_fit();
    d.pool_left = 0;
}

void gif_decoder_reset(int16_t min_code_size)
{
    GifDecoderState& d = g_gif_decoder;
    if (!d.table || min_code_size < 1 || min_code_size > 8)
        return;
    const int32_t roots = 1 << min_code_size;
    d.symbol_bits = min_code_size;
    d.pool_left = kGifDecoderPoolBytes - roots;
    d.pool_free = roots;
    for (int32_t i = 0; i < kGifCodeCount; ++i)
        d.table[size_t(i)] = GifDecodeEntry{};
    for (int32_t i = 0; i < roots; ++i) {
        const uint8_t symbol = uint8_t(i);
        (void)pack_symbols(d.pool.get() + i, &symbol, min_code_size, 1);
        d.table[size_t(i)] = GifDecodeEntry{1, i};
    }
}

int32_t gif_decoder_pool_left()
{
    return g_gif_decoder.pool_left;
}

bool gif_lzw_decode(const uint8_t** input, int32_t* input_count, uint8_t** output, int32_t* output_room,
                    bool* end_seen, int16_t min_code_size, bool first_call)
{
    GifDecoderState& d = g_gif_decoder;
    if (!d.table || min_code_size < 1 || min_code_size > 8)
        return false;
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    if (first_call) {
        gif_decoder_restart(d, min_code_size);
        d.held = 0;
        d.held_bits = 0;
    }
    const uint8_t* in = *input;
    int32_t in_left = *input_count;
    uint8_t* out = *output;
    int32_t room = *output_room;
    // The previous string: in the output when it was written by this call,
    // else unpacked from the table.
    const uint8_t* previous = nullptr;
    int32_t previous_length = 0;
    if (d.previous >= 0) {
        const GifDecodeEntry& entry = d.table[size_t(d.previous)];
        previous_length = entry.length;
        unpack_symbols(d.previous_symbols.data(), d.pool.get() + entry.offset, d.symbol_bits,
                       previous_length);
        previous = d.previous_symbols.data();
    }
    bool ok = true;
    const auto fail_pool = [&] {
        d.pool_left = 0;
        ok = false;
    };
    while (in_left > 3 && room > 1000) {
        uint32_t code = gif_take_code(d, in, in_left);
        if (code > uint32_t(d.next_free)) {
            ok = false;
            break;
        }
        if (code == end) {
            *end_seen = true;
            break;
        }
        if (code == clear) {
            // The code after a clear has no previous string: a root is
            // output as it is, the code being defined is refused.
            gif_decoder_restart(d, min_code_size);
            previous = nullptr;
            previous_length = 0;
            continue;
        }
        const bool adding = d.previous >= 0 && d.next_free < kGifCodeCount;
        int32_t length = 0;
        if (code < uint32_t(d.next_free)) {
            const GifDecodeEntry& entry = d.table[code];
            length = entry.length;
            if (d.previous >= 0 && previous_length > kGifMaxStringSymbols) {
                ok = false;
                break;
            }
            if (adding && d.pool_left < previous_length + 1) {
                fail_pool();
                break;
            }
            if (length > room) {
                gif_put_back_code(d, code);
                break;
            }
            unpack_symbols(out, d.pool.get() + entry.offset, d.symbol_bits, length);
            if (adding) {
                // The previous string lies just before this one in the output,
                // or, at the start of a call, in the unpacked copy.
                if (previous == d.previous_symbols.data())
                    d.previous_symbols[size_t(previous_length)] = out[0];
                gif_decoder_add(d, previous, previous_length + 1);
            }
        } else {
            // The code being defined: the previous string and its own first symbol.
            if (d.previous < 0) {
                ok = false;
                break;
            }
            length = previous_length + 1;
            if (length > room) {
                gif_put_back_code(d, code);
                break;
            }
            if (adding && d.pool_left < length) {
                fail_pool();
                break;
            }
            std::memmove(out, previous, size_t(previous_length));
            out[previous_length] = previous[0];
            if (adding)
                gif_decoder_add(d, out, length);
        }
        d.previous = int32_t(code);
        previous = out;
        previous_length = length;
        out += length;
        room -= length;
        gif_decoder_widen(d);
    }
    *input = in;
    *input_count = in_left;
    *output = out;
    *output_room = room;
    return ok;
}

bool gif_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    GifIoPool pool;
    if (!pool.ok())
        return false;
    BufferedFile file;
    file.pb.refNum = ref_num;
    (void)file.BeginRead(0, 1, 0);
    uint8_t screen[13];
    if (file.Read(screen, 13) != kBufferedReadOk || std::memcmp(screen, "GIF", 3) != 0)
        return false;
    if ((screen[10] & 0x80) != 0 && file.Skip(3 * (1 << ((screen[10] & 7) + 1))))
        return false;
    for (;;) {
        uint8_t block[2];
        if (file.Read(block, 1) != kBufferedReadOk)
            return false;
        if (block[0] == 0x2C)
            break;
        if (block[0] != 0x21 || file.Read(block + 1, 1) != kBufferedReadOk || !gif_skip_sub_blocks(file))
            return false;
    }
    uint8_t descriptor[9];
    if (file.Read(descriptor, 9) != kBufferedReadOk)
        return false;
    const uint16_t w = gif_le16(descriptor + 4);
    const uint16_t h = gif_le16(descriptor + 6);
    if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF)
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

DocumentRecord* read_gif_file(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front, bool placing)
{
    if (!tile_cache_make_room(kGifRoomNeeded)) {
        alert_message(kAlertGifNoMemory);
        return nullptr;
    }
    GifIoPool pool;
    if (!pool.ok()) {
        alert_message(kAlertGifNoMemory);
        return nullptr;
    }
    // A revert reads the file whole before the front picture is touched, so
    // that a damaged file leaves it as it was.
    DocumentRecord* read = gif_read_new(ref_num, spec, placing);
    if (read == nullptr || !revert_into_front)
        return read;
    return gif_move_into_front(read);
}
