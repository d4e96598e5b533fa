// platform/okt_pictures_internal.h: what the files of the picture player
// share: the bounded reader of picture data, the mapping of picture
// coordinates onto the port, region records and the bit-copy opcodes.
// User-interface thread only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_pictures.h"
#include "platform/okt_types.h"

struct OktPixMap;
struct OktRegion;

namespace okt_pictures_internal {

// Reads big-endian fields of picture data it borrows. A read that runs
// short latches the failure flag and yields zeros, as does every read after
// it, so an opcode's fields are read without a check each and ok() is
// tested once. A streamed reader takes the bytes past the borrowed ones
// from its picture-reading procedure, which never runs short; what take
// gives then lives in the reader's own buffer until the next read.
class PictReader {
  public:
    PictReader(const uint8_t* data, size_t size, OktQDGetPicProcPtr stream = nullptr)
        : data_(data), size_(size), stream_(stream)
    {
    }

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return stream_ ? SIZE_MAX - pos_ : size_ - pos_; }

    // The next n bytes, or null (and the flag latched) when they are not all there.
    const uint8_t* take(size_t n)
    {
        if (!ok_ || n > remaining()) {
            ok_ = false;
            pos_ = size_;
            return nullptr;
        }
        if (pos_ + n > size_)
            return take_streamed(n);
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    void skip(size_t n) { take(n); }
    uint8_t u8()
    {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16()
    {
        const uint8_t* p = take(2);
        return p ? uint16_t(p[0] << 8 | p[1]) : 0;
    }
    int16_t i16() { return int16_t(u16()); }
    OktRect rect()
    {
        OktRect r;
        r.top = i16();
        r.left = i16();
        r.bottom = i16();
        r.right = i16();
        return r;
    }
    // Version 2 opcodes start at even offsets from the picture's start.
    void align_even()
    {
        if (pos_ % 2 != 0)
            skip(1);
    }

  private:
    // The rest of the borrowed bytes, then the procedure's, in requests it
    // can take (at most 32,767 bytes each).
    const uint8_t* take_streamed(size_t n)
    {
        streamed_.resize(std::max<size_t>(n, 1));
        const size_t borrowed = pos_ < size_ ? size_ - pos_ : 0;
        if (borrowed > 0)
            std::copy_n(data_ + pos_, borrowed, streamed_.data());
        for (size_t done = borrowed; done < n;) {
            const size_t piece = std::min<size_t>(n - done, INT16_MAX);
            stream_(streamed_.data() + done, int16_t(piece));
            done += piece;
        }
        pos_ += n;
        return streamed_.data();
    }

    const uint8_t* data_;
    size_t size_;
    OktQDGetPicProcPtr stream_;
    size_t pos_ = 0;
    bool ok_ = true;
    std::vector<uint8_t> streamed_;
};

// One axis of the mapping from the picture's frame onto the destination
// rectangle: coordinate c goes to to + floor((c - from) x toSize /
// fromSize), cut to the 16-bit range. fromSize is never 0.
struct PictAxis {
    int32_t from = 0, fromSize = 1, to = 0, toSize = 1;

    int32_t operator()(int32_t c) const
    {
        const int64_t scaled = int64_t(c - from) * toSize;
        const int64_t q = scaled >= 0 ? scaled / fromSize : -((-scaled + fromSize - 1) / fromSize);
        return int32_t(std::clamp<int64_t>(to + q, INT16_MIN, INT16_MAX));
    }
    // A length of n, at least 1 (the pen's size).
    int16_t length(int32_t n) const
    {
        return int16_t(std::clamp<int64_t>(int64_t(n) * toSize / fromSize, 1, INT16_MAX));
    }
};

struct PictMapping {
    PictAxis h, v;

    OktRect rect(const OktRect& r) const
    {
        return OktRect{int16_t(v(r.top)), int16_t(h(r.left)), int16_t(v(r.bottom)), int16_t(h(r.right))};
    }
};

// What every opcode of one playback reads and draws through.
struct PictContext {
    PictReader& in;
    const PictMapping& map;
    // The port's pixels that drawing can reach (its pixel map's bounds and
    // its clip region's bounding box, local coordinates): regions read from
    // the picture are cut to it, which changes nothing drawn and keeps a
    // region the picture inflates to the port's size.
    OktRect reach;
    const OktPixMap* portMap; // never null
};

// Reads a region record (size including itself, bounding box, then the
// rows of inversion points of the full form) and stores it, mapped into the
// port and cut to ctx.reach, in `dst`. False when the record is damaged: a
// size below 10 or past the data, rows or points out of order, an odd
// number of points in a row, an unfinished last row or a region left open.
[[nodiscard]] bool read_region(const PictContext& ctx, OktRegion* dst);

// Plays one of the bit-copy opcodes 0x0090, 0x0098, 0x009A and 0x009B,
// whose opcode has been read. False when drawing has to stop: the record or
// its rows are damaged or of a kind not played; the rows read before the
// damage are drawn.
[[nodiscard]] bool play_bits(const PictContext& ctx, uint16_t opcode);

// True when the picture's data is of the bitmap form (its first header
// field follows the frame).
bool is_bitmap_picture(const uint8_t* data, size_t size);
// Draws a bitmap-form picture onto dstRect of the current port's map,
// inside `reach` (the port's map bounds and clip, local coordinates).
void play_bitmap_picture(const uint8_t* data, size_t size, const OktRect& dstRect, const OktRect& reach,
                         const OktPixMap& portMap);
// Called by OktCopyBits before it copies: keeps what is copied into the
// recording port's map in the picture being recorded.
void note_copy_bits(const OktPixMap* src, const OktPixMap* dst, const OktRect* srcRect,
                    const OktRect* dstRect, int16_t mode);

} // namespace okt_pictures_internal
