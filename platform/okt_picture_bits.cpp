// The bit-copy opcodes of pictures. A record describes its pixels (a one-bit
// bitmap, an indexed pixel map with its colour table, or a 32-bit direct
// pixel map), then gives the source and destination rectangles, the transfer
// mode and the rows. Rows are decoded into 32-bit colour words a band at a
// time, and each band is drawn through OktCopyBits with the record's whole
// source and destination rectangles: a band's map holds only its own rows,
// and OktCopyBits leaves alone the destination pixels whose source lies
// outside it, so the bands add up to the one copy the record describes
// while memory stays bounded whatever size the record claims.
#include "platform/okt_pictures_internal.h"

#include "platform/okt_byteorder.h"
#include "platform/okt_colors.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_pixmaps_internal.h"
#include "platform/okt_regions.h"

#include <array>
#include <cstring>
#include <vector>

namespace okt_pictures_internal {
namespace {

constexpr uint16_t kPackBitsRect = 0x0098;
constexpr uint16_t kDirectBitsRect = 0x009A;
constexpr uint16_t kDirectBitsRgn = 0x009B;

// Pack types of direct pixel maps.
constexpr int16_t kUnpackedWords = 1; // rows of 32-bit pixels as they are
constexpr int16_t kPackedPlanes = 4;  // each row's component planes, packed together

// Rows of fewer bytes are stored unpacked, whatever the record says.
constexpr int32_t kMinPackedRowBytes = 8;
// Rows of more bytes give their packed length in two bytes rather than one.
constexpr int32_t kMaxShortCountRowBytes = 250;
// A colour table's flag for entries that stand for their own positions.
constexpr uint16_t kDeviceTableFlag = 0x8000;
// The widest rows a 32-bit pixel map can describe: row bytes have 15 bits.
constexpr int32_t kMaxWidth = kOktRowBytesMask / 4;
// Colour words decoded before a band is drawn: 256 KB.
constexpr int32_t kBandWords = 65536;

// What a bits record says about its pixels.
struct BitsRecord {
    bool pixMap = false;
    int32_t rowBytes = 0;
    OktRect bounds{};
    int16_t packType = 0;
    int16_t pixelType = kOktIndexedPixels;
    int16_t pixelSize = 1;
    int16_t cmpCount = 1;
    int16_t cmpSize = 1;
    std::array<uint32_t, 256> colours{}; // index to colour word; black where the table says nothing
    OktRect srcRect{}, dstRect{};
    int16_t mode = 0;

    int32_t width() const { return int32_t(bounds.right) - bounds.left; }
    int32_t height() const { return int32_t(bounds.bottom) - bounds.top; }
};

// The fields of a pixel map record after its bounds (36 bytes): version,
// packType, packSize, hRes, vRes, pixelType, pixelSize, cmpCount, cmpSize,
// planeBytes, pmTable, pmReserved.
void read_pixmap_fields(PictReader& in, BitsRecord& r)
{
    in.skip(2);
    r.packType = in.i16();
    in.skip(4 + 4 + 4);
    r.pixelType = in.i16();
    r.pixelSize = in.i16();
    r.cmpCount = in.i16();
    r.cmpSize = in.i16();
    in.skip(4 + 4 + 4);
}

// ctSeed, ctFlags, ctSize, then ctSize + 1 entries {value, red, green, blue}.
bool read_colour_table(PictReader& in, BitsRecord& r)
{
    in.skip(4);
    const uint16_t flags = in.u16();
    const int16_t last = in.i16();
    if (!in.ok() || last < -1 || last > 255)
        return false;
    for (int32_t i = 0; i <= last; ++i) {
        const uint16_t value = in.u16();
        OktRGBColor rgb;
        rgb.red = in.u16();
        rgb.green = in.u16();
        rgb.blue = in.u16();
        const uint32_t index = (flags & kDeviceTableFlag) != 0 ? uint32_t(i) : value;
        if (index < r.colours.size())
            r.colours[index] = OktColorToPixel32(rgb);
    }
    return in.ok();
}

bool read_record(PictReader& in, uint16_t opcode, BitsRecord& r)
{
    const bool direct = opcode == kDirectBitsRect || opcode == kDirectBitsRgn;
    if (direct)
        in.skip(4); // the base address, a placeholder
    const uint16_t rowBytes = in.u16();
    r.pixMap = (rowBytes & uint16_t(kOktPixMapFlag)) != 0;
    r.rowBytes = rowBytes & kOktRowBytesMask;
    if (direct && !r.pixMap)
        return false;
    r.bounds = in.rect();
    if (r.pixMap) {
        read_pixmap_fields(in, r);
        if (!direct && !read_colour_table(in, r))
            return false;
    } else {
        // A bitmap's zeros are the background, its ones the foreground:
        // white and black while a picture plays.
        r.colours[0] = kOktWhiteWord;
        r.colours[1] = 0;
    }
    r.srcRect = in.rect();
    r.dstRect = in.rect();
    r.mode = in.i16();
    return in.ok();
}

// Decoders of one row of stored bytes into colour words.
using RowFn = void (*)(const uint8_t* row, int32_t width, const BitsRecord& r, uint32_t* out);

template <int Bits> void indexed_row(const uint8_t* row, int32_t width, const BitsRecord& r, uint32_t* out)
{
    constexpr int32_t kPerByte = 8 / Bits;
    constexpr uint32_t kMask = (1u << Bits) - 1;
    for (int32_t x = 0; x < width; ++x) {
        const int32_t shift = 8 - Bits * (x % kPerByte + 1);
        out[x] = r.colours[(row[x / kPerByte] >> shift) & kMask];
    }
}

void word_row(const uint8_t* row, int32_t width, const BitsRecord&, uint32_t* out)
{
    for (int32_t x = 0; x < width; ++x, row += 4)
        out[x] = uint32_t(row[0]) << 24 | uint32_t(row[1]) << 16 | uint32_t(row[2]) << 8 | row[3];
}

// The planes follow each other, width bytes each: red, green and blue,
// after the top bytes' plane when there are four.
void plane_row(const uint8_t* row, int32_t width, const BitsRecord& r, uint32_t* out)
{
    const uint8_t* top = r.cmpCount == 4 ? row : nullptr;
    const uint8_t* red = row + std::ptrdiff_t(r.cmpCount - 3) * width;
    const uint8_t* green = red + width;
    const uint8_t* blue = green + width;
    for (int32_t x = 0; x < width; ++x)
        out[x] =
            (top ? uint32_t(top[x]) << 24 : 0) | uint32_t(red[x]) << 16 | uint32_t(green[x]) << 8 | blue[x];
}

RowFn indexed_row_for(int16_t pixelSize)
{
    switch (pixelSize) {
    case 1:
        return &indexed_row<1>;
    case 2:
        return &indexed_row<2>;
    case 4:
        return &indexed_row<4>;
    case 8:
        return &indexed_row<8>;
    default:
        return nullptr;
    }
}

// How the rows are stored: `bytes` a row once unpacked, packed or not.
struct RowForm {
    bool packed = false;
    int32_t bytes = 0;
    bool longCount = false; // a packed row's length takes two bytes
    RowFn decode = nullptr;
};

bool plan_direct_rows(const BitsRecord& r, RowForm& form)
{
    if (r.pixelType != kOktDirectPixels || r.pixelSize != 32 || r.cmpSize != 8 ||
        (r.cmpCount != 3 && r.cmpCount != 4) || r.rowBytes < 4 * r.width())
        return false;
    if (r.packType == kUnpackedWords || r.rowBytes < kMinPackedRowBytes) {
        form.bytes = r.rowBytes;
        form.decode = &word_row;
        return true;
    }
    if (r.packType != kPackedPlanes)
        return false;
    form.packed = true;
    form.bytes = r.width() * r.cmpCount;
    form.decode = &plane_row;
    return true;
}

bool plan_indexed_rows(const BitsRecord& r, uint16_t opcode, RowForm& form)
{
    if (r.pixMap && r.pixelType != kOktIndexedPixels)
        return false;
    form.decode = indexed_row_for(r.pixMap ? r.pixelSize : 1);
    if (!form.decode || int64_t(r.rowBytes) * 8 < int64_t(r.width()) * (r.pixMap ? r.pixelSize : 1))
        return false;
    form.packed = opcode == kPackBitsRect && r.rowBytes >= kMinPackedRowBytes;
    form.bytes = r.rowBytes;
    return true;
}

bool plan_rows(const BitsRecord& r, uint16_t opcode, RowForm& form)
{
    if (r.width() < 0 || r.height() < 0 || r.width() > kMaxWidth)
        return false;
    form.longCount = r.rowBytes > kMaxShortCountRowBytes;
    const bool direct = opcode == kDirectBitsRect || opcode == kDirectBitsRgn;
    return direct ? plan_direct_rows(r, form) : plan_indexed_rows(r, opcode, form);
}

// The next row's bytes once unpacked (in `scratch` when they were packed),
// or null when the data does not hold them.
const uint8_t* read_row(PictReader& in, const RowForm& form, std::vector<uint8_t>& scratch)
{
    if (!form.packed)
        return in.take(size_t(form.bytes));
    const size_t count = form.longCount ? in.u16() : in.u8();
    const uint8_t* packed = in.take(count);
    uint8_t* out = scratch.data();
    if (!packed || !OktUnpackBits(&packed, packed + count, &out, form.bytes))
        return nullptr;
    return scratch.data();
}

// Decodes the rows band by band and draws each band.
class BandCopy {
  public:
    BandCopy(const PictContext& ctx, const BitsRecord& r, const OktRegion* mask)
        : ctx_(ctx), r_(r), mask_(mask), dst_(ctx.map.rect(r.dstRect))
    {
        const int32_t width = r.width();
        band_rows_ = std::max<int32_t>(1, kBandWords / std::max<int32_t>(width, 1));
        words_.resize(size_t(width) * size_t(std::min(band_rows_, r.height())));
        band_.baseAddr = words_.data();
        band_.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
        band_top_ = r.bounds.top;
    }

    bool run(const RowForm& form)
    {
        std::vector<uint8_t> scratch(form.packed ? size_t(form.bytes) : 0);
        for (int32_t y = 0; y < r_.height(); ++y) {
            const uint8_t* row = read_row(ctx_.in, form, scratch);
            if (!row) {
                flush();
                return false;
            }
            form.decode(row, r_.width(), r_, words_.data() + size_t(filled_) * size_t(r_.width()));
            if (++filled_ == band_rows_)
                flush();
        }
        flush();
        return true;
    }

  private:
    void flush()
    {
        if (filled_ == 0)
            return;
        band_.bounds =
            OktRect{int16_t(band_top_), r_.bounds.left, int16_t(band_top_ + filled_), r_.bounds.right};
        OktPixelGrid grid;
        if (keeps_top_bytes() && okt_pixel_grid(ctx_.portMap, &grid) && grid.depth == 32)
            copy_with_top_bytes(grid);
        else
            OktCopyBits(&band_, ctx_.portMap, &r_.srcRect, &dst_, r_.mode, mask_);
        band_top_ += filled_;
        filled_ = 0;
    }

    // Direct pixels of four components copied: their fourth component (the
    // top byte) is drawn as well, where OktCopyBits alone would write 0.
    bool keeps_top_bytes() const
    {
        return r_.pixelType == kOktDirectPixels && r_.cmpCount == 4 &&
               (r_.mode == kOktSrcCopy || r_.mode == kOktDitherCopy);
    }

    // The copy is made twice through the same geometry, the top bytes as
    // grey colours first: every destination pixel that copy writes gets a
    // zero top byte over the marker put there, and its colour gives the top
    // byte to keep once the colours are copied.
    void copy_with_top_bytes(const OktPixelGrid& grid)
    {
        const OktPixelBox area = okt_box_sect(okt_box_of(dst_), grid.box);
        if (area.empty())
            return;
        const size_t count = size_t(area.width()) * size_t(area.height());
        saved_tops_.resize(count);
        visit(grid, area, [](uint32_t& word, uint16_t& kept) {
            kept = uint16_t(word >> 24);
            word |= 0xFF000000u;
        });
        const size_t words = size_t(filled_) * size_t(r_.width());
        top_words_.resize(words);
        for (size_t i = 0; i < words; ++i)
            top_words_[i] = (words_[i] >> 24) * 0x010101u;
        OktPixMap tops = band_;
        tops.baseAddr = top_words_.data();
        OktCopyBits(&tops, ctx_.portMap, &r_.srcRect, &dst_, r_.mode, mask_);
        visit(grid, area, [](uint32_t& word, uint16_t& kept) {
            if ((word >> 24) == 0)
                kept = uint16_t(0x100 | (word & 0xFF)); // written: its top byte to be
        });
        OktCopyBits(&band_, ctx_.portMap, &r_.srcRect, &dst_, r_.mode, mask_);
        visit(grid, area, [](uint32_t& word, uint16_t& kept) {
            word = (word & kOktColourBits) | uint32_t(kept & 0xFF) << 24;
        });
    }

    // Calls fn(pixel, its slot of saved_tops_) for every pixel of `area`.
    template <class Fn> void visit(const OktPixelGrid& grid, const OktPixelBox& area, Fn fn)
    {
        size_t slot = 0;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint8_t* row = grid.row(y) + size_t(area.left - grid.box.left) * 4;
            for (int32_t x = 0; x < area.width(); ++x, ++slot) {
                uint32_t word;
                std::memcpy(&word, row + size_t(x) * 4, 4);
                fn(word, saved_tops_[slot]);
                std::memcpy(row + size_t(x) * 4, &word, 4);
            }
        }
    }

    const PictContext& ctx_;
    const BitsRecord& r_;
    const OktRegion* mask_;
    OktRect dst_;
    int32_t band_rows_ = 1;
    std::vector<uint32_t> words_;
    std::vector<uint32_t> top_words_;  // the band's top bytes as grey colours
    std::vector<uint16_t> saved_tops_; // per reachable pixel: 0x100 | top byte once written
    OktPixMap band_;
    int32_t band_top_ = 0;
    int32_t filled_ = 0;
};

} // namespace

bool play_bits(const PictContext& ctx, uint16_t opcode)
{
    BitsRecord r;
    if (!read_record(ctx.in, opcode, r))
        return false;
    OktRegionPtr mask;
    if (opcode == kDirectBitsRgn) {
        mask.reset(OktNewRgn());
        if (!mask || !read_region(ctx, mask.get()))
            return false;
    }
    RowForm form;
    if (!plan_rows(r, opcode, form))
        return false;
    return BandCopy(ctx, r, mask.get()).run(form);
}

} // namespace okt_pictures_internal
