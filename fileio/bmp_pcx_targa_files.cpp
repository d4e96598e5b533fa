// fileio/bmp_pcx_targa_files.cpp: reading BMP, PCX and Targa files into
// documents, writing documents' composited pictures as them, and the size
// probes of the open dialog.
#include "fileio/bmp_pcx_targa.h"
#include "fileio/image_formats.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/pixel_bytes.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"
#include "toolkit/le_io.h"

namespace bpt_files {

// A BMP whose tables or pixels lie outside the file is damaged.
constexpr int16_t kAlertRasterDamaged = kAlertDocReadError;
// The reader's pool request, and the extra bytes of each row buffer.
constexpr int32_t kReadPoolRequest = 0x10000;
// Counted in 32-bit pixels where read_pass adds it to the width, so the row has 256 bytes to
// spare.
constexpr int32_t kRowSlack = 64;
// The resolution of a file that gives none.
constexpr float kRasterDefaultResolution = 72.0f;

// The compressed data of PCX and Targa rows, read through a buffer that is
// topped up from the file when less than half of it is unread.
class RefillBuffer {
  public:
    // The file must already stand at the first coded byte. The count of bytes left bounds every
    // read, so a top-up never asks for more than the file holds. The file is borrowed, not owned.
    RefillBuffer(BufferedFile* file, int32_t size, int32_t file_bytes_left)
        : file_(file), bytes_(size_t(size)), left_(file_bytes_left)
    {
    }
    // The unread bytes after a top-up that makes at least `wanted` of them
    // unread when the file still has them; `wanted` at most the size.
    int32_t unread(int32_t wanted)
    {
        // Unread bytes lie between start_ and end_. A top-up happens when they are fewer than
        // wanted or fill less than half of the buffer, so the file is read in large pieces and not
        // row by row.
        const int32_t have = end_ - start_;
        const int32_t size = int32_t(bytes_.size());
        if ((have < wanted || have < size / 2) && left_ > 0) {
            // The unread bytes move to the front, possibly over themselves, hence memmove.
            // Pointers taken from data() before this call no longer point at the same bytes.
            std::memmove(bytes_.data(), bytes_.data() + start_, size_t(have));
            start_ = 0;
            end_ = have;
            const int32_t n = std::min(size - end_, left_);
            // After a failed read the old unread bytes are still handed out, and left_ = 0 stops
            // further attempts. The caller sees too few bytes and ends the picture.
            if (file_->Read(bytes_.data() + end_, n) != kBufferedReadOk) {
                left_ = 0;
                return end_;
            }
            end_ += n;
            left_ -= n;
        }
        return end_ - start_;
    }
    const uint8_t* data() const { return bytes_.data() + start_; }
    // `n` must not exceed what the last unread() returned, since nothing is checked here.
    void consume(int32_t n) { start_ += n; }

  private:
    BufferedFile* file_;
    std::vector<uint8_t> bytes_;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t left_ = 0;
};

// A reader's format: it checks its header and tables (0 or the message),
// gives the picture's sides and resolution, and decodes the stored rows in
// file order, telling which picture row each is.
struct RasterDecoder {
    virtual ~RasterDecoder() = default;
    // Sets the sides and the resolution, and leaves the file at the first stored row. `fill`
    // supplies the top byte of the pixels, and is itself the black used for missing colours.
    virtual int16_t open(BufferedFile* file, int32_t length, uint32_t fill) = 0;
    // Called once for each stored row in file order; the decoders keep their place in the data
    // between calls.
    virtual bool row(int32_t stored, uint32_t* pixels) = 0; // false: the data ended
    virtual int32_t picture_row(int32_t stored) const = 0;
    // Called with the document made, before the rows.
    virtual void prepare(DocumentRecord*) {}
    int32_t width = 0;
    int32_t height = 0;
    float resolution = kRasterDefaultResolution;
    // Shown when the rows end early. The PCX and Targa decoders replace it in their constructors.
    int16_t damaged_alert = kAlertRasterDamaged;
};

// ---- BMP ----

class BmpDecoder final : public RasterDecoder {
  public:
    int16_t open(BufferedFile* file, int32_t length, uint32_t fill) override
    {
        file_ = file;
        uint8_t bytes[kBmpHeaderSize];
        if (length < kBmpHeaderSize || file->Read(bytes, kBmpHeaderSize) != kBufferedReadOk)
            return kAlertBmpBadHeader;
        const BmpHeader header = bmp_header_parse(bytes);
        if (const int16_t alert = bmp_header_check(header); alert != 0)
            return alert;
        // A smaller information header has another layout.
        if (header.info_size < uint32_t(kBmpInfoHeaderSize))
            return kAlertBmpUnsupported;
        width = header.width;
        height = bmp_picture_height(header);
        top_down_ = bmp_top_down(header);
        bits_ = header.bits;
        // Only the horizontal figure is used, since a document holds a single resolution.
        resolution = float(bmp_resolution_from_ppm(header.x_pixels_per_metre));
        row_bytes_ = bmp_row_bytes(width, bits_);
        // Summed in 64 bits because both terms come from the file as 32-bit numbers and could wrap
        // around; the same holds for the end of the pixel data.
        const int64_t table_start = int64_t(kBmpFileHeaderSize) + header.info_size;
        const int64_t data_end = int64_t(header.data_offset) + int64_t(row_bytes_) * height;
        if (header.data_offset < table_start || data_end > length)
            return kAlertRasterDamaged;
        // The cast holds because the offset has just been shown to lie within the file's length.
        data_offset_ = int32_t(header.data_offset);
        // The colour table lies between the information header and the
        // pixels; entries it does not hold are black.
        std::fill(std::begin(table_), std::end(table_), fill);
        if (bits_ != 24) {
            // The table's size comes from the gap before the pixels, not from colors_used. With a
            // 40-byte information header, pixels at offset 118 leave (118 - 54) / 4 = 16 entries,
            // and at 1078 they leave 256.
            const int32_t entries =
                int32_t(std::min<int64_t>((header.data_offset - table_start) / 4, kBmpColorTableEntries));
            uint8_t stored[kBmpColorTableEntries * 4];
            file->Seek(int32_t(table_start));
            // With no entries the result of the empty read does not matter and the table stays
            // black.
            if (file->Read(stored, entries * 4) != kBufferedReadOk && entries > 0)
                return kAlertRasterDamaged;
            // Entries are stored as blue, green, red and a fourth byte that is ignored.
            for (int32_t i = 0; i < entries; ++i)
                table_[i] = fill | uint32_t(stored[4 * i + 2]) << 16 | uint32_t(stored[4 * i + 1]) << 8 |
                            stored[4 * i];
        }
        fill_ = fill;
        // An absolute seek, so unused bytes between the table and the pixels are skipped.
        file->Seek(data_offset_);
        buffer_.resize(size_t(row_bytes_));
        return 0;
    }
    bool row(int32_t, uint32_t* pixels) override
    {
        // Take either gives a pointer to the whole row or null; on null the row is read into
        // buffer_ instead. Either way `in` covers row_bytes_ bytes, padding included.
        const uint8_t* in = reinterpret_cast<const uint8_t*>(file_->Take(row_bytes_));
        if (in == nullptr) {
            if (file_->Read(buffer_.data(), row_bytes_) != kBufferedReadOk)
                return false;
            in = buffer_.data();
        }
        switch (bits_) {
        case 8:
            // The table has 256 entries, so no byte can index past it.
            for (int32_t x = 0; x < width; ++x)
                pixels[x] = table_[in[x]];
            break;
        case 4:
            // The high half of a byte is the left pixel: x = 4 takes the high half of byte 2, x =
            // 5 its low half.
            for (int32_t x = 0; x < width; ++x)
                pixels[x] = table_[(x & 1) != 0 ? in[x >> 1] & 15 : in[x >> 1] >> 4];
            break;
        default:
            bgr_bytes_to_pixels(in, pixels, width, fill_);
            break;
        }
        return true;
    }
    // In a bottom-up file of 100 rows, stored row 0 is picture row 99.
    int32_t picture_row(int32_t stored) const override { return top_down_ ? stored : height - 1 - stored; }

  private:
    BufferedFile* file_ = nullptr;
    bool top_down_ = false;
    int32_t bits_ = 0;
    // Includes the padding to a multiple of 4.
    int32_t row_bytes_ = 0;
    int32_t data_offset_ = 0;
    uint32_t fill_ = 0;
    // Colours with `fill` already merged in, so a lookup gives a finished pixel.
    uint32_t table_[kBmpColorTableEntries] = {};
    std::vector<uint8_t> buffer_;
};

// ---- PCX ----

class PcxDecoder final : public RasterDecoder {
  public:
    PcxDecoder() { damaged_alert = kAlertPcxBadHeader; }
    int16_t open(BufferedFile* file, int32_t length, uint32_t fill) override
    {
        uint8_t bytes[kPcxHeaderSize];
        if (length < kPcxHeaderSize || file->Read(bytes, kPcxHeaderSize) != kBufferedReadOk)
            return kAlertPcxBadHeader;
        header_ = pcx_header_parse(bytes);
        if (const int16_t alert = pcx_header_check(header_); alert != 0)
            return alert;
        // The header check accepts any sensible depth and plane count; this narrows them to the
        // layouts convert() handles.
        if (!pcx_layout_converted(header_))
            return kAlertPcxBadHeader;
        width = int32_t(header_.xmax) - header_.xmin + 1;
        height = int32_t(header_.ymax) - header_.ymin + 1;
        resolution = float(header_.hdpi);
        fill_ = fill;
        // line_ is one plane's bytes and row_size_ those of all planes. Both may exceed what the
        // width needs, and the surplus is decoded but not shown.
        line_ = header_.bytes_per_line;
        row_size_ = line_ * header_.planes;
        // Each coded byte gives at most 63 bytes of a row.
        const int64_t least = int64_t(height) * ((row_size_ + 62) / 63);
        // Refuses a hopeless file before a document is made: 480 rows of 1920 bytes need at least
        // 31 coded bytes each, 14880 in all.
        if (least > length - kPcxHeaderSize)
            return kAlertPcxBadHeader;
        if (!read_palette(file, length))
            return kAlertPcxBadHeader;
        // read_palette may have moved to the end of the file, so the position is set again.
        file->Seek(kPcxHeaderSize);
        // The formula stays below 64 KB up to a width of 3260, where it gives 65520; wider
        // pictures get 64 KB. The buffer is then made at least large enough for the request row()
        // makes of it.
        const int32_t part_size = width > 3260 ? 0x10000 : (width * 5 + 80) * 4;
        coded_.emplace(file, std::max(part_size, 2 * row_size_ + 2), length - kPcxHeaderSize);
        planes_.resize(size_t(row_size_));
        return 0;
    }
    bool row(int32_t, uint32_t* pixels) override
    {
        // A row in which every byte is coded as a pair takes twice its size. Near the file's end
        // fewer bytes may come back, which is fine as long as they fill the row.
        const int32_t have = coded_->unread(2 * row_size_ + 1);
        bool complete = false;
        // Exactly the bytes used are consumed, so the next row starts at the following code.
        coded_->consume(pcx_decode_row(coded_->data(), have, planes_.data(), row_size_, &complete));
        if (!complete)
            return false;
        convert(pixels);
        return true;
    }
    int32_t picture_row(int32_t stored) const override { return stored; }

  private:
    bool read_palette(BufferedFile* file, int32_t length)
    {
        const int32_t bits = header_.bits_per_pixel * header_.planes;
        // Indices that no palette covers stay black.
        std::fill(std::begin(palette_), std::end(palette_), fill_);
        // Three 8-bit planes hold the colours themselves. Leaving here also keeps the shift below
        // at 8 bits or fewer, so at most 256 entries.
        if (header_.bits_per_pixel == 8 && header_.planes == 3)
            return true;
        const int32_t entries = 1 << bits;
        if (header_.version == 3) {
            // Without a palette: the eight colours, or greys spread from black to white.
            for (int32_t i = 0; i < entries; ++i) {
                // Bit 0 of the index comes from the first plane, so here the first plane is blue
                // and the third red: index 6 is yellow. In the grey case four entries become 0,
                // 85, 170 and 255.
                if (header_.bits_per_pixel == 1 && header_.planes == 3)
                    palette_[i] = fill_ | ((i & 4) != 0 ? 0xFF0000u : 0) | ((i & 2) != 0 ? 0xFF00u : 0) |
                                  ((i & 1) != 0 ? 0xFFu : 0);
                else
                    palette_[i] = fill_ | uint32_t(i * 255 / (entries - 1)) * 0x010101u;
            }
            return true;
        }
        // The length test keeps the palette clear of the header and the seek from going negative.
        if (header_.version == 5 && header_.bits_per_pixel == 8 &&
            length >= kPcxHeaderSize + kPcxEndPaletteSize) {
            uint8_t end[kPcxEndPaletteSize];
            file->Seek(length - kPcxEndPaletteSize);
            if (file->Read(end, kPcxEndPaletteSize) != kBufferedReadOk)
                return false;
            // Without the marker these bytes are taken as ordinary row data, and the header's
            // palette is used instead.
            if (end[0] == kPcxPaletteMarker) {
                for (int32_t i = 0; i < 256; ++i)
                    palette_[i] = rgb(end + 1 + 3 * i);
                return true;
            }
        }
        // The header holds 16 triples, so an 8-bit picture that falls back to them shows every
        // index from 16 up as black.
        for (int32_t i = 0; i < std::min(entries, 16); ++i)
            palette_[i] = rgb(header_.palette + 3 * i);
        // Writers of one-bit files often leave the header palette zero and
        // mean black and white, as the other readers show them.
        if (entries == 2 &&
            std::all_of(header_.palette, header_.palette + 6, [](uint8_t b) { return b == 0; }))
            palette_[1] = fill_ | 0xFFFFFFu;
        return true;
    }
    uint32_t rgb(const uint8_t* triple) const
    {
        return fill_ | uint32_t(triple[0]) << 16 | uint32_t(triple[1]) << 8 | triple[2];
    }
    // Bit 7 is the leftmost pixel: x = 10 reads byte 1, bit 5.
    static int bit_at(const uint8_t* line, int32_t x) { return (line[x >> 3] >> (7 - (x & 7))) & 1; }
    void convert(uint32_t* pixels) const
    {
        const uint8_t* p0 = planes_.data();
        if (header_.bits_per_pixel == 8 && header_.planes == 3) {
            // The planes lie one after another, line_ bytes apart, in the order red, green, blue.
            const uint8_t* p1 = p0 + line_;
            const uint8_t* p2 = p1 + line_;
            for (int32_t x = 0; x < width; ++x)
                pixels[x] = fill_ | uint32_t(p0[x]) << 16 | uint32_t(p1[x]) << 8 | p2[x];
        } else if (header_.bits_per_pixel == 8) {
            for (int32_t x = 0; x < width; ++x)
                pixels[x] = palette_[p0[x]];
        } else if (header_.bits_per_pixel == 2) {
            // Four pixels a byte, leftmost in the high bits: x = 5 reads byte 1 shifted right by
            // 4.
            for (int32_t x = 0; x < width; ++x)
                pixels[x] = palette_[(p0[x >> 2] >> (6 - 2 * (x & 3))) & 3];
        } else {
            for (int32_t x = 0; x < width; ++x) {
                int index = 0;
                // Plane k gives bit k of the index, so a pixel set in the first and third planes
                // has index 5. The fixed colours in read_palette rely on this order.
                for (int k = 0; k < header_.planes; ++k)
                    index |= bit_at(p0 + k * line_, x) << k;
                pixels[x] = palette_[index];
            }
        }
    }

    PcxHeader header_;
    uint32_t fill_ = 0;
    int32_t line_ = 0;
    int32_t row_size_ = 0;
    uint32_t palette_[256] = {};
    // Optional because its size is known only after the header has been checked.
    std::optional<RefillBuffer> coded_;
    // One decoded row, all its planes together.
    std::vector<uint8_t> planes_;
};

// ---- Targa ----

class TargaDecoder final : public RasterDecoder {
  public:
    TargaDecoder() { damaged_alert = kAlertTargaBadHeader; }
    int16_t open(BufferedFile* file, int32_t length, uint32_t fill) override
    {
        uint8_t bytes[kTargaHeaderSize];
        if (length < kTargaHeaderSize || file->Read(bytes, kTargaHeaderSize) != kBufferedReadOk)
            return kAlertTargaBadHeader;
        header_ = targa_header_parse(bytes);
        if (const int16_t alert = targa_header_check(header_); alert != 0)
            return alert;
        width = header_.width;
        height = header_.height;
        fill_ = fill;
        pixel_bytes_ = (header_.depth + 7) / 8;
        // The ID text after the header is skipped, not read.
        int64_t position = int64_t(kTargaHeaderSize) + header_.id_length;
        // A map may accompany a true-colour or grey picture too. It is still stepped over here, or
        // the pixels would be read from the wrong place.
        if (header_.color_map_type != 0) {
            const int32_t entry_bytes = (header_.entry_size + 7) / 8;
            const int64_t map_end = position + int64_t(header_.map_length) * entry_bytes;
            if (map_end > length)
                return kAlertTargaBadHeader;
            file->Seek(int32_t(position));
            // At most 1024 entries are kept, although the header check lets 2048 through; map_end
            // still counts them all.
            entries_ = std::min<int32_t>(header_.map_length, kTargaMapEntriesUsed);
            if (!read_map(file, entry_bytes))
                return kAlertTargaBadHeader;
            // Entries past those used are skipped, so the pixels are read
            // from where they start.
            position = map_end;
        }
        const int64_t pixels = int64_t(width) * height;
        const bool packed = header_.image_type >= 9;
        // A packet gives at most 128 pixels for one code and one stored pixel. For 320 x 200 at 3
        // bytes that is at least 500 x 4 = 2000 bytes run-length coded, against 192000 raw.
        const int64_t least = packed ? (pixels + 127) / 128 * (1 + pixel_bytes_) : pixels * pixel_bytes_;
        if (position + least > length)
            return kAlertTargaBadHeader;
        // The test above keeps position within the length, so the cast loses nothing.
        file->Seek(int32_t(position));
        // The floor of 1024 bytes holds the largest single request, 128 literal pixels of 4 bytes.
        // Whether coded_ exists is also what tells row() that the data is run-length coded.
        if (packed)
            coded_.emplace(file, std::max(width * 8 + 128, 1024), int32_t(length - position));
        else
            buffer_.resize(size_t(width) * size_t(pixel_bytes_));
        file_ = file;
        return 0;
    }
    void prepare(DocumentRecord* document) override
    {
        if (!has_alpha())
            return;
        // convert_run puts the stored alpha into the pixels' top byte; this marks the document as
        // having a selection that spans the whole canvas to go with it.
        document->selection_rect = OktRect{0, 0, int16_t(height), int16_t(width)};
        document->has_selection = 1;
    }
    bool row(int32_t, uint32_t* pixels) override
    {
        if (coded_.has_value()) {
            if (!unpack_row(pixels))
                return false;
        } else {
            const uint8_t* in = reinterpret_cast<const uint8_t*>(file_->Take(width * pixel_bytes_));
            if (in == nullptr) {
                if (file_->Read(buffer_.data(), width * pixel_bytes_) != kBufferedReadOk)
                    return false;
                in = buffer_.data();
            }
            convert_run(in, width, pixels);
        }
        // Reversed only after the full row is decoded, so a packet that runs on into the next row
        // is still followed in stored order.
        if ((header_.descriptor & kTargaRightToLeft) != 0)
            std::reverse(pixels, pixels + width);
        return true;
    }
    int32_t picture_row(int32_t stored) const override
    {
        // Bottom-up unless the descriptor bit is set, the opposite of PCX.
        return (header_.descriptor & kTargaTopToBottom) != 0 ? stored : height - 1 - stored;
    }

  private:
    bool has_alpha() const
    {
        return (header_.image_type == 2 || header_.image_type == 10) && pixel_bytes_ == 4;
    }
    bool read_map(BufferedFile* file, int32_t entry_bytes)
    {
        // Stays empty when there are no entries or they have no size, and the read is then
        // skipped.
        std::vector<uint8_t> stored(size_t(entries_) * size_t(entry_bytes));
        if (!stored.empty() && file->Read(stored.data(), int32_t(stored.size())) != kBufferedReadOk)
            return false;
        for (int32_t i = 0; i < entries_; ++i) {
            const uint8_t* e = stored.data() + size_t(i) * size_t(entry_bytes);
            // Two-byte entries hold 5 bits a channel, longer ones blue, green, red with a fourth
            // byte ignored. Shorter entries give black; the header check allows them only where
            // the picture does not use its map.
            if (entry_bytes == 2)
                map_[i] = fill_ | targa_rgb_from_555(load_le16(e));
            else if (entry_bytes >= 3)
                map_[i] = fill_ | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
            else
                map_[i] = fill_;
        }
        return true;
    }
    // `count` stored pixels from `in` into `pixels`.
    void convert_run(const uint8_t* in, int32_t count, uint32_t* pixels) const
    {
        switch (header_.image_type) {
        case 1:
        case 9:
            for (int32_t x = 0; x < count; ++x, in += pixel_bytes_) {
                // Indices less the first entry outside the entries read are black.
                const int32_t index =
                    (pixel_bytes_ == 1 ? in[0] : load_le16(in)) - int32_t(header_.first_entry);
                // The stored map begins at first_entry: with 16 there, a stored 20 reads map_[4],
                // while a stored 3 gives -13 and falls outside.
                pixels[x] = index >= 0 && index < entries_ ? map_[index] : fill_;
            }
            break;
        case 3:
        case 11:
            // The multiplication copies the grey into all three channels: 0x80 becomes 0x808080.
            for (int32_t x = 0; x < count; ++x)
                pixels[x] = fill_ | uint32_t(in[x]) * 0x010101u;
            break;
        default:
            if (pixel_bytes_ == 2) {
                for (int32_t x = 0; x < count; ++x, in += 2)
                    pixels[x] = fill_ | targa_rgb_from_555(load_le16(in));
            } else if (pixel_bytes_ == 3) {
                bgr_bytes_to_pixels(in, pixels, count, fill_);
            } else {
                // The top byte is the inverse of the stored alpha and fill_ is not used: an alpha
                // of 255 gives 0, an alpha of 0 gives 255.
                for (int32_t x = 0; x < count; ++x, in += 4)
                    pixels[x] =
                        uint32_t(255 - in[3]) << 24 | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
            }
            break;
        }
    }
    // Packets may run on from one row into the next.
    bool unpack_row(uint32_t* pixels)
    {
        // The packet state lives in members, so a row may begin in the middle of the packet that
        // ended the last one.
        int32_t x = 0;
        while (x < width) {
            if (packet_left_ == 0) {
                // Asks for the code and one pixel together to save a second top-up, but needs only
                // the code to go on.
                if (coded_->unread(1 + pixel_bytes_) < 1)
                    return false;
                const uint8_t code = coded_->data()[0];
                coded_->consume(1);
                // The low seven bits hold the count less one and the high bit marks a run: 0x83
                // repeats one pixel 4 times, 0x03 is followed by 4 separate pixels.
                packet_left_ = (code & 0x7F) + 1;
                packet_run_ = (code & 0x80) != 0;
                if (packet_run_) {
                    if (coded_->unread(pixel_bytes_) < pixel_bytes_)
                        return false;
                    // Converted once and kept in run_pixel_, as its bytes are consumed before a
                    // following row may need the colour.
                    convert_run(coded_->data(), 1, &run_pixel_);
                    coded_->consume(pixel_bytes_);
                }
            }
            // Only what fits the row is taken: with 100 columns, a packet of 128 gives 100 pixels
            // now and 28 to the next row.
            const int32_t n = std::min(packet_left_, width - x);
            if (packet_run_) {
                std::fill(pixels + x, pixels + x + n, run_pixel_);
            } else {
                const int32_t bytes = n * pixel_bytes_;
                // Too few bytes end the picture, even when some of the stretch could still be
                // decoded.
                if (coded_->unread(bytes) < bytes)
                    return false;
                convert_run(coded_->data(), n, pixels + x);
                coded_->consume(bytes);
            }
            x += n;
            packet_left_ -= n;
        }
        return true;
    }

    TargaHeader header_;
    BufferedFile* file_ = nullptr;
    uint32_t fill_ = 0;
    int32_t pixel_bytes_ = 0;
    // How many entries of map_ were read; higher indices are treated as outside the map.
    int32_t entries_ = 0;
    uint32_t map_[kTargaMapEntriesUsed] = {};
    std::optional<RefillBuffer> coded_;
    std::vector<uint8_t> buffer_;
    // Pixels of the current packet not yet delivered; 0 means that the next byte is a code.
    int32_t packet_left_ = 0;
    bool packet_run_ = false;
    uint32_t run_pixel_ = 0;
};

// ---- the common reader frame ----

struct ReadPass {
    DocumentRecord* document = nullptr;
    bool failed = false;
};

// Reads the file once from its start into a document: a new one, or with `reuse` the one
// picture_reset_size resizes. The header, the tables and the row memory come first, so a failure
// there leaves no document to undo. On failure the returned document is null.
template <class Decoder>
ReadPass read_pass(int16_t ref_num, const OktFileSpec* spec, bool reuse, bool placing, int16_t title)
{
    ReadPass pass;
    pass.failed = true;
    // When placing, pixels get a top byte of 0, otherwise 255. Targa pixels with alpha replace it.
    const uint32_t fill = placing ? 0u : 0xFF000000u;
    BufferedFile file;
    file.pb.refNum = ref_num;
    const int32_t length = file.BeginRead(0, 1, 0);
    Decoder decoder;
    // The decoder only returns its message number; showing it is left to this function.
    if (const int16_t alert = decoder.open(&file, length, fill); alert != 0) {
        alert_message(alert);
        return pass;
    }
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(decoder.width) + size_t(kRowSlack));
    } catch (const std::bad_alloc&) {
        alert_message(kAlertDocNoMemory);
        return pass;
    }
    // Height comes before width in both calls. The 16-bit casts hold because the header checks
    // allow no side above 32767.
    DocumentRecord* document =
        reuse ? picture_reset_size(int16_t(decoder.height), int16_t(decoder.width), 1)
              : picture_new_default(int16_t(decoder.height), int16_t(decoder.width), spec, 0xFFFFFFFF, 0);
    if (document == nullptr) {
        if (!reuse)
            alert_message(kAlertDocCannotMake);
        return pass;
    }
    // Needs the document but must come before the rows, as the decoder's interface promises.
    decoder.prepare(document);
    uint8_t text[256];
    OktGetIndString(text, kGeneralMessagesList, title);
    progress_begin(text);
    bool ok = true;
    // A row that fails to decode is not stored, and either failure ends the loop. Progress runs on
    // a scale of 65536: row 50 of 100 reports 32768, and the cap keeps the value within 16 bits.
    for (int32_t stored = 0; stored < decoder.height && ok; ++stored) {
        ok = decoder.row(stored, row.data()) &&
             tile_grid_put_row(&document->color_plane, int16_t(decoder.picture_row(stored)), 0,
                               int16_t(decoder.width), row.data());
        (void)progress_update(uint16_t(std::min<int64_t>(int64_t(stored) * 65536 / decoder.height, 0xFFFF)),
                              0);
    }
    progress_end();
    if (!ok) {
        // Only a document made by this pass is released below; a reused one existed before and
        // stays.
        alert_message(decoder.damaged_alert);
        if (!reuse)
            picture_release(document);
        return pass;
    }
    // Set only once all rows are stored.
    document->resolution = decoder.resolution;
    pass.document = document;
    pass.failed = false;
    return pass;
}

// Runs read_pass inside one allocation of the buffer pool. Once the pool is held, the function has
// a single exit, so it is freed exactly once.
template <class Decoder>
DocumentRecord* read_raster_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                     bool placing, int16_t title)
{
    if (!alloc_io_buffer_pool(kReadPoolRequest)) {
        alert_message(kAlertDocNoMemory);
        return nullptr;
    }
    // The front document is rebuilt only from a file that reads whole, so a
    // damaged file leaves it as it was.
    ReadPass pass = read_pass<Decoder>(ref_num, spec, false, placing, title);
    // A revert decodes the file twice: first into a trial document, then into the front one. The
    // trial is released before the second pass, so the two pictures are not held in memory
    // together.
    if (revert_into_front && pass.document != nullptr) {
        picture_release(pass.document);
        pass = read_pass<Decoder>(ref_num, spec, true, placing, title);
    }
    free_io_buffer_pool();
    return pass.document;
}

// ---- the common writer frame ----

// A writer's format: its header and its rows, bottom row first or not.
struct RasterEncoder {
    virtual ~RasterEncoder() = default;
    // Called once before any row, with `width` already set; it also prepares what row() relies on,
    // such as the padding or the line size.
    virtual void header(BufferedFile* file, DocumentRecord* document) = 0;
    virtual void row(BufferedFile* file, const uint32_t* pixels) = 0;
    int32_t width = 0;
    // Must agree with the row order the encoder's header declares.
    bool bottom_up = true;
};

// Blue, green, red triples, then `padding` zero bytes.
void write_bgr_row(BufferedFile* file, const uint32_t* pixels, int32_t width, int32_t padding,
                   std::vector<uint8_t>& bytes)
{
    const int32_t n = width * 3 + padding;
    // Claim either lends room for `n` bytes inside the file's buffer or returns null. On null the
    // row is built in `bytes`, which the caller keeps between rows to avoid a new allocation each
    // time, and is then written.
    uint8_t* out = reinterpret_cast<uint8_t*>(file->Claim(n));
    const bool claimed = out != nullptr;
    if (!claimed) {
        bytes.resize(size_t(n));
        out = bytes.data();
    }
    pixels_to_bgr_bytes(pixels, out, width);
    // Claimed room and the reused vector may hold old bytes, so the padding is cleared explicitly.
    std::memset(out + width * 3, 0, size_t(padding));
    if (!claimed)
        file->Write(out, n);
}

class BmpEncoder final : public RasterEncoder {
  public:
    void header(BufferedFile* file, DocumentRecord* document) override
    {
        uint8_t bytes[kBmpHeaderSize];
        bmp_header_store(bmp_header_for_write(width, document->height, document->resolution), bytes);
        file->Write(bytes, kBmpHeaderSize);
        // 5 columns give 16 - 15 = 1 byte of padding.
        padding_ = bmp_row_bytes(width, 24) - width * 3;
    }
    void row(BufferedFile* file, const uint32_t* pixels) override
    {
        write_bgr_row(file, pixels, width, padding_, bytes_);
    }

  private:
    int32_t padding_ = 0;
    std::vector<uint8_t> bytes_;
};

class TargaEncoder final : public RasterEncoder {
  public:
    void header(BufferedFile* file, DocumentRecord* document) override
    {
        uint8_t bytes[kTargaHeaderSize];
        // The name starts with its length byte, so the text begins at name + 1. The same length
        // goes into the header and into the write below, which keeps the pixels where a reader
        // looks for them.
        const uint8_t* name = document->file_name;
        targa_header_store(targa_header_for_write(width, document->height, name[0]), bytes);
        file->Write(bytes, kTargaHeaderSize);
        file->Write(name + 1, name[0]);
    }
    void row(BufferedFile* file, const uint32_t* pixels) override
    {
        // Targa rows are packed without padding.
        write_bgr_row(file, pixels, width, 0, bytes_);
    }

  private:
    std::vector<uint8_t> bytes_;
};

class PcxEncoder final : public RasterEncoder {
  public:
    // PCX has no flag for row order, so its rows go out top row first.
    PcxEncoder() { bottom_up = false; }
    void header(BufferedFile* file, DocumentRecord* document) override
    {
        const PcxHeader header = pcx_header_for_write(width, document->height, document->resolution);
        uint8_t bytes[kPcxHeaderSize];
        pcx_header_store(header, bytes);
        file->Write(bytes, kPcxHeaderSize);
        // Taken from the header just written, so that the coded rows match the line size it
        // declares.
        line_ = header.bytes_per_line;
        coded_.resize(size_t(pcx_encoded_row_capacity(line_)));
    }
    void row(BufferedFile* file, const uint32_t* pixels) override
    {
        // coded_ serves as the encoder's workspace as well as its output; only the returned count
        // is written.
        file->Write(coded_.data(), pcx_encode_row(pixels, width, line_, coded_.data()));
    }

  private:
    int32_t line_ = 0;
    std::vector<uint8_t> coded_;
};

// Creates the output file, writes the header and the composited rows through `encoder`, and
// commits the result. Returns 0 when the file was written and 1 otherwise.
int16_t write_raster_document(DocumentRecord* document, RasterEncoder& encoder, uint32_t type,
                              int32_t header_bytes, int16_t title)
{
    const int32_t width = document->width;
    const int32_t height = document->height;
    // Tested before the output file is created, so nothing has to be discarded.
    if (width < 1 || height < 1) {
        alert_message(kAlertRasterEmptyImage);
        return 1;
    }
    // Computed in 64 bits and capped, since 32767 x 32767 x 3 exceeds int32_t. It leaves out row
    // padding and PCX coding, so it is only an estimate.
    const int64_t estimate = int64_t(width) * height * 3 + header_bytes;
    if (!create_output_file(document, int32_t(std::min<int64_t>(estimate, INT32_MAX)), type,
                            kRasterFileCreator))
        return 1;
    std::vector<uint32_t> row;
    if (!alloc_io_buffer_pool(-(width * 4 + 512))) {
        // The output file exists from here on, so every later failure must discard it.
        discard_output_file();
        alert_message(kAlertDocNoMemory);
        return 1;
    }
    row.resize(size_t(width));
    BufferedFile* file = output_file();
    file->BeginWrite(0, 1);
    // Set before header(), which derives the padding or line size from it.
    encoder.width = width;
    encoder.header(file, document);
    uint8_t text[256];
    OktGetIndString(text, kGeneralMessagesList, title);
    progress_begin(text);
    (void)composite_reset_row_cache();
    // Single writes are not checked; an error stays in stickyError, which is tested before each
    // row and again before the commit.
    for (int32_t i = 0; i < height && file->stickyError == 0; ++i) {
        const int32_t y = encoder.bottom_up ? height - 1 - i : i;
        // A row is composited in stretches of at most kCompositeRunMax columns, the last one
        // shorter, each into its own place in `row`.
        for (int32_t x = 0; x < width; x += kCompositeRunMax)
            composite_row(document, int16_t(y), int16_t(x),
                          int16_t(std::min<int32_t>(kCompositeRunMax, width - x)), row.data() + x, 0);
        encoder.row(file, row.data());
        stream_output_file();
        (void)progress_update(uint16_t(std::min<int64_t>(int64_t(i) * 65536 / height, 0xFFFF)), 0);
    }
    // Runs after an early stop too, so compositing and progress are ended on both outcomes.
    composite_end();
    progress_end();
    // After a write error the commit is not even tried. A failed commit is handled in the same
    // way: the output is discarded and the message shown.
    const bool written = file->stickyError == 0 && commit_output_file();
    if (!written) {
        discard_output_file();
        alert_message(kAlertDocDiskFull);
    }
    free_io_buffer_pool();
    return written ? 0 : 1;
}

// One positioned read of `n` bytes from offset 0 of the open file.
bool read_probe_header(int16_t ref_num, uint8_t* bytes, int32_t n)
{
    // The count is passed by address, and must still equal `n` afterwards, so a file shorter than
    // the header fails the probe.
    int32_t count = n;
    return OktSetFPos(ref_num, kOktFromStart, 0) == kOktNoErr &&
           OktFSRead(ref_num, &count, bytes) == kOktNoErr && count == n;
}

bool give_probe_size(int32_t height, int32_t width, int16_t* out_height, int16_t* out_width)
{
    // The results are 16-bit, so larger sides are refused. The outputs are left untouched when
    // this returns false.
    if (height < 1 || width < 1 || height > INT16_MAX || width > INT16_MAX)
        return false;
    *out_height = int16_t(height);
    *out_width = int16_t(width);
    return true;
}

} // namespace bpt_files

using namespace bpt_files;

DocumentRecord* bmp_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing)
{
    return read_raster_document<BmpDecoder>(ref_num, spec, revert_into_front, placing, kBmpReadTitle);
}

DocumentRecord* pcx_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing)
{
    return read_raster_document<PcxDecoder>(ref_num, spec, revert_into_front, placing, kPcxReadTitle);
}

DocumentRecord* targa_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                    bool placing)
{
    return read_raster_document<TargaDecoder>(ref_num, spec, revert_into_front, placing, kTargaReadTitle);
}

int16_t bmp_write_document(DocumentRecord* document, bool)
{
    BmpEncoder encoder;
    return write_raster_document(document, encoder, kBmpFileType, kBmpHeaderSize, kBmpWriteTitle);
}

int16_t pcx_write_document(DocumentRecord* document, bool)
{
    PcxEncoder encoder;
    return write_raster_document(document, encoder, kPcxFileType, kPcxHeaderSize, kPcxWriteTitle);
}

int16_t targa_write_document(DocumentRecord* document, bool)
{
    TargaEncoder encoder;
    // The 44 enters only the size estimate; the bytes written are the 18-byte header and the name.
    return write_raster_document(document, encoder, kTargaFileType, 44, kTargaWriteTitle);
}

bool bmp_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    uint8_t bytes[kBmpHeaderSize];
    if (!read_probe_header(ref_num, bytes, kBmpHeaderSize))
        return false;
    // Only the sides are judged here, not the signature or the depth, so a probed size does not
    // promise that the reader accepts the file.
    const BmpHeader header = bmp_header_parse(bytes);
    // A top-down file reports its height as positive.
    return give_probe_size(bmp_picture_height(header), header.width, height, width);
}

bool pcx_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    uint8_t bytes[kPcxHeaderSize];
    if (!read_probe_header(ref_num, bytes, kPcxHeaderSize))
        return false;
    const PcxHeader header = pcx_header_parse(bytes);
    // Corners in the wrong order give a side below 1, which give_probe_size refuses.
    return give_probe_size(int32_t(header.ymax) - header.ymin + 1, int32_t(header.xmax) - header.xmin + 1,
                           height, width);
}

bool targa_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    uint8_t bytes[kTargaHeaderSize];
    if (!read_probe_header(ref_num, bytes, kTargaHeaderSize))
        return false;
    const TargaHeader header = targa_header_parse(bytes);
    // The header's sides are unsigned 16-bit values, so anything from 32768 up is refused and not
    // turned negative.
    return give_probe_size(header.height, header.width, height, width);
}
