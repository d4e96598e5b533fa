// fileio/tiff_reader_rows.cpp: the TIFF reader's rows: strips, the row
// decoders of each compression, the predictor and the pixel conversions.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "fileio/separations.h"
#include "fileio/tiff_reader.h"
#include "platform/okt_byteorder.h"

namespace {

constexpr uint32_t kWhiteNoTop = 0x00FFFFFF;

bool chunky_color(const TiffReadState* s)
{
    return s->color && !s->palette && !s->planar;
}

bool cmyk_image(const TiffReadState* s)
{
    return s->photometric == 5;
}

// Reads the next strip of every plane (and decodes it for LZW). False when
// the image has no strip left.
bool start_next_strip(TiffReadState* s)
{
    ++s->strip_index;
    if (s->strip_index >= s->strips_per_plane)
        return false;
    const bool last = s->strips_per_plane > 1 && s->strip_index == s->strips_per_plane - 1;
    s->strip_rows = last ? ((s->length - 1) % s->rows_per_strip) + 1 : s->rows_per_strip;
    s->strip_rows_taken = 0;
    for (int32_t p = 0; p < s->planes; ++p) {
        const uint32_t offset = s->strip_offsets[p][s->strip_index];
        s->streams[p].Seek(int32_t(offset));
        if (s->compression == kTiffNoCompression)
            continue;
        // The strip tables were checked against the file: every offset lies in it.
        const int32_t take = std::min<int64_t>(s->largest_strip, int64_t(s->file_length) - offset);
        if (take <= 0 || s->streams[p].Read(s->compressed[p], take) != kBufferedReadOk) {
            s->decode_error = true;
            return true;
        }
        if (s->compression == kTiffLzw) {
            int32_t decoded = 0;
            if (!tiff_lzw_decode_strip(s->lzw, s->compressed[p], take, s->decoded[p],
                                       s->decoded_size + kTiffStripSlack, &decoded)) {
                s->decode_error = true;
                return true;
            }
            s->decoded_cursor[p] = s->decoded[p];
            s->decoded_end[p] = s->decoded[p] + decoded;
        } else {
            t4_reader_start(&s->bits_in[p], s->compressed[p], take);
        }
    }
    return true;
}

// Takes the next row's bytes into the row buffers; false on a decode error.
bool decompress_row(TiffReadState* s, int32_t n, bool skip)
{
    switch (s->compression) {
    case kTiffNoCompression:
        for (int32_t p = 0; p < s->planes; ++p) {
            if (skip)
                (void)s->streams[p].Skip(n);
            else if (s->streams[p].Read(s->row[p], n) != kBufferedReadOk)
                return false;
        }
        return true;
    case kTiffCcittHuffman:
        return tiff_ccitt_decode_row(&s->bits_in[0], s->row[0], n, s->width);
    case kTiffPackBits:
        for (int32_t p = 0; p < s->planes; ++p)
            if (!tiff_packbits_row(&s->bits_in[p], s->row[p], n))
                return false;
        return true;
    case kTiffThunderScan:
        return tiff_thunderscan_row(&s->bits_in[0], s->row[0], s->width);
    case kTiffLzw:
        for (int32_t p = 0; p < s->planes; ++p) {
            // A short strip leaves zeros, not the last strip's bytes.
            const int32_t held =
                int32_t(std::clamp<ptrdiff_t>(s->decoded_end[p] - s->decoded_cursor[p], 0, n));
            std::memcpy(s->row[p], s->decoded_cursor[p], size_t(held));
            std::memset(s->row[p] + held, 0, size_t(n - held));
            s->decoded_cursor[p] += held;
        }
        return true;
    default:
        return false;
    }
}

// Undoes horizontal differencing: each byte plus the byte one pixel before it.
void undo_predictor(TiffReadState* s, int32_t n)
{
    int32_t stride = 1;
    if (s->extra_sample)
        stride = s->samples;
    else if (chunky_color(s))
        stride = cmyk_image(s) ? 4 : 3;
    const int32_t bytes = s->planar ? s->plane_row_bytes : n;
    for (int32_t p = 0; p < s->planes; ++p) {
        uint8_t* row = s->row[p];
        for (int32_t i = stride; i < bytes; ++i)
            row[i] = uint8_t(row[i] + row[i - stride]);
    }
}

// Samples of `Bits` bits, most significant first, each through the table
// (a palette's colour map, or the grey levels as pixels; 8-bit grey is its
// own pixel).
template <int Bits> void indexed_row(const uint8_t* row, const uint32_t* table, uint32_t* out, int32_t width)
{
    constexpr uint32_t kMask = (1u << Bits) - 1;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t bit = uint32_t(x) * Bits;
        uint32_t v = 0;
        if constexpr (Bits == 8) {
            v = row[x];
        } else if constexpr (8 % Bits == 0) {
            v = (row[bit >> 3] >> (8 - Bits - (bit & 7))) & kMask;
        } else {
            // A sample may run across two bytes.
            const uint32_t pair = uint32_t(row[bit >> 3]) << 8 | row[(bit >> 3) + 1];
            v = (pair >> (16 - Bits - (bit & 7))) & kMask;
        }
        out[x] = table[v];
    }
}

void convert_indexed(const TiffReadState* s, const uint8_t* row, uint32_t* out)
{
    if (!s->palette && s->bits == 8) {
        for (int32_t x = 0; x < s->width; ++x)
            out[x] = s->top_mask | uint32_t(row[x]) * 0x010101u;
        return;
    }
    switch (s->bits) {
    case 1:
        return indexed_row<1>(row, s->color_map, out, s->width);
    case 2:
        return indexed_row<2>(row, s->color_map, out, s->width);
    case 4:
        return indexed_row<4>(row, s->color_map, out, s->width);
    case 6:
        return indexed_row<6>(row, s->color_map, out, s->width);
    default:
        return indexed_row<8>(row, s->color_map, out, s->width);
    }
}

// Colour c premultiplied by alpha a, divided out as the other readers of
// the field do: c x 255 / a rounded down and kept to 255, and for a = 0
// black, or white where a colour was left.
const uint8_t* unpremultiply_table()
{
    static const std::array<uint8_t, 256 * 256> table = [] {
        std::array<uint8_t, 256 * 256> t{};
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t c = 0; c < 256; ++c)
                t[a * 256 + c] = a == 0 ? (c == 0 ? 0 : 255) : uint8_t(std::min(255u, c * 255 / a));
        return t;
    }();
    return table.data();
}

// The colour samples of each pixel (the first `colours` of `step`) divided
// by its alpha sample at `alpha`, in place.
void unpremultiply_row(uint8_t* row, int32_t width, int32_t step, int32_t colours, int32_t alpha)
{
    const uint8_t* table = unpremultiply_table();
    for (int32_t x = 0; x < width; ++x, row += step) {
        const uint8_t* divide = table + size_t(row[alpha]) * 256;
        for (int32_t i = 0; i < colours; ++i)
            row[i] = divide[row[i]];
    }
}

void convert_row(TiffReadState* s, uint32_t* out)
{
    const int32_t w = s->width;
    uint8_t* row = s->row[0];
    const uint32_t top = s->top_mask;
    if (s->extra_sample && s->associated_alpha) {
        const int32_t colours = cmyk_image(s) ? 4 : 3;
        unpremultiply_row(row, w, s->samples, colours, colours);
    }
    if (s->extra_sample && !cmyk_image(s)) {
        const int32_t step = s->samples;
        for (int32_t x = 0; x < w; ++x, row += step)
            out[x] = uint32_t(255 - row[3]) << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    } else if (s->extra_sample) {
        // The first four samples of each pixel side by side, then converted in place.
        auto* quads = reinterpret_cast<uint8_t*>(out);
        const size_t step = size_t(s->samples);
        for (int32_t x = 0; x < w; ++x)
            std::memcpy(quads + 4 * x, row + size_t(x) * step, 4);
        tiff_cmyk_row_to_rgb(quads, out, w, 0);
        for (int32_t x = 0; x < w; ++x)
            out[x] = (out[x] & 0xFFFFFFu) | uint32_t(255 - row[size_t(x) * step + 4]) << 24;
    } else if (s->planar) {
        for (int32_t x = 0; x < w; ++x)
            out[x] = top | uint32_t(s->row[0][x]) << 16 | uint32_t(s->row[1][x]) << 8 | s->row[2][x];
    } else if (cmyk_image(s)) {
        tiff_cmyk_row_to_rgb(row, out, w, top);
    } else if (s->color && !s->palette) {
        for (int32_t x = 0; x < w; ++x, row += 3)
            out[x] = top | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    } else {
        convert_indexed(s, row, out);
    }
}

void fill_pixels(uint32_t* destination, int32_t count, uint32_t value)
{
    if (destination != nullptr)
        std::fill(destination, destination + count, value);
}

} // namespace

int32_t tiff_row_bytes(const TiffReadState* s)
{
    if (s->extra_sample)
        return s->plane_row_bytes * s->samples;
    if (chunky_color(s))
        return s->plane_row_bytes * (cmyk_image(s) ? 4 : 3);
    return s->plane_row_bytes;
}

void tiff_decode_row(TiffReadState* s, uint32_t* destination)
{
    const int32_t n = tiff_row_bytes(s);
    if (s->decode_error) {
        fill_pixels(destination, s->width, kWhiteNoTop);
        return;
    }
    if (!s->past_last_strip && s->strip_rows_taken >= s->strip_rows && !start_next_strip(s))
        s->past_last_strip = true;
    if (s->decode_error) {
        fill_pixels(destination, s->width, kWhiteNoTop);
        return;
    }
    if (s->past_last_strip) {
        // Rows the strips do not hold are white; an alpha sample reads as opaque.
        fill_pixels(destination, s->width, s->extra_sample ? kWhiteNoTop : (s->top_mask | 0xFFFFFFu));
        return;
    }
    const bool skip = destination == nullptr;
    const bool only_row = s->strip_rows == 1;
    ++s->strip_rows_taken;
    if (skip && only_row && s->compression != kTiffNoCompression && s->compression != kTiffLzw)
        return;
    if (!decompress_row(s, n, skip)) {
        s->decode_error = true;
        fill_pixels(destination, s->width, kWhiteNoTop);
        return;
    }
    if (skip)
        return;
    if (s->predictor)
        undo_predictor(s, n);
    if (s->white_is_zero)
        for (int32_t i = 0; i < n; ++i)
            s->row[0][i] = uint8_t(~s->row[0][i]);
    convert_row(s, destination);
}

void tiff_cmyk_row_to_rgb(const uint8_t* source, uint32_t* destination, int32_t count, uint32_t top_mask)
{
    if (count <= 0)
        return;
    const uint32_t top = top_mask & 0xFF000000u;
    if (separation_tables_ready()) {
        std::vector<uint32_t> words(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* q = source + size_t(i) * 4;
            words[size_t(i)] = uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
        }
        if (cmyk_to_rgb_pixels(words.data(), destination, count)) {
            for (int32_t i = 0; i < count; ++i)
                destination[i] = (destination[i] & 0xFFFFFFu) | top;
            return;
        }
    }
    // Each quadruple is read whole before its pixel is stored, so the source
    // may be the destination's own bytes.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* q = source + size_t(i) * 4;
        const uint32_t c = q[0], m = q[1], y = q[2], k = q[3];
        const auto ink = [k](uint32_t v) { return 255 - std::min(255u, v + k); };
        destination[i] = top | ink(c) << 16 | ink(m) << 8 | ink(y);
    }
}

bool tiff_packbits_row(T4BitReader* reader, uint8_t* destination, int32_t n)
{
    t4_align_to_byte(reader);
    const uint8_t* source = reader->current;
    const uint8_t* const end = reader->current + std::max(reader->bytes_left, 0);
    uint8_t* out = destination;
    if (!OktUnpackBits(&source, end, &out, n)) {
        reader->bytes_left = 0;
        return false;
    }
    reader->bytes_left -= int32_t(source - reader->current);
    reader->current = source;
    return true;
}

bool tiff_thunderscan_row(T4BitReader* reader, uint8_t* destination, int32_t width)
{
    static constexpr int8_t kTwoBitDeltas[4] = {0, 1, 0, -1};
    static constexpr int8_t kThreeBitDeltas[8] = {0, 1, 2, 3, 0, -3, -2, -1};
    constexpr int kSkip2 = 2, kSkip3 = 4;
    t4_align_to_byte(reader);
    int32_t value = 0;
    int32_t written = 0;
    const auto put = [&](int32_t v) {
        uint8_t& byte = destination[written / 2];
        byte = (written & 1) != 0 ? uint8_t((byte & 0xF0) | (v & 15)) : uint8_t((v & 15) << 4);
        ++written;
    };
    while (written < width) {
        if (reader->bytes_left <= 0)
            return false;
        const uint8_t b = *reader->current++;
        --reader->bytes_left;
        switch (b >> 6) {
        case 0: // repeat the last value
            for (int32_t i = b & 0x3F; i > 0 && written < width; --i)
                put(value);
            break;
        case 1: // three 2-bit deltas
            for (int shift = 4; shift >= 0 && written < width; shift -= 2) {
                const int code = (b >> shift) & 3;
                if (code == kSkip2)
                    continue;
                value = (value + kTwoBitDeltas[code]) & 15;
                put(value);
            }
            break;
        case 2: // two 3-bit deltas
            for (int shift = 3; shift >= 0 && written < width; shift -= 3) {
                const int code = (b >> shift) & 7;
                if (code == kSkip3)
                    continue;
                value = (value + kThreeBitDeltas[code]) & 15;
                put(value);
            }
            break;
        default: // a raw value
            value = b & 15;
            put(value);
            break;
        }
    }
    return true;
}

bool tiff_ccitt_decode_row(T4BitReader* reader, uint8_t* destination, int32_t n, int32_t width)
{
    t4_align_to_byte(reader);
    std::memset(destination, 0, size_t(std::max(n, 0)));
    // Every row holds at least one code: none left is a strip cut short.
    if (t4_reader_empty(reader))
        return false;
    width = std::min(width, n * 8);
    bool black = false;
    for (int32_t x = 0; x < width && !t4_reader_empty(reader); black = !black) {
        const int32_t run = std::min(black ? ccitt_black_run(reader) : ccitt_white_run(reader), width - x);
        if (black)
            for (int32_t i = x; i < x + run; ++i)
                destination[i / 8] = uint8_t(destination[i / 8] | (0x80u >> (i & 7)));
        x += run;
    }
    return true;
}
