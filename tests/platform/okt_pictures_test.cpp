/*
 * Builds picture data byte by byte, plays it into small offscreen ports and compares the resulting
 * pixels with values worked out beforehand. Pict assembles the opcode stream from Image and
 * Indexed sources, PicHandle moves the finished bytes into a handle, and Canvas owns the pixels
 * and the port that is current while a test draws. Expected pixels come from the same source
 * images or from small letter drawings. The streamed tests hand out the same bytes through a port
 * callback instead of the handle, with StreamSource reached through a static pointer that is set
 * for one draw only. Canvases must close in the reverse order of opening, because each one puts
 * back the port that was current before it.
 */
#include "platform/okt_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_byteorder.h"
#include "platform/okt_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

// A named namespace: the test files of this folder may be compiled together.
namespace okt_pictures_test {

// Arguments run top, left, bottom, right, the order of OktRect's fields, so a size is written R(0,
// 0, height, width).
OktRect R(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    // The explicit casts let int32_t arithmetic such as scale * c.width be passed without
    // narrowing errors in the braces. Values must already lie in -32768..32767, since nothing here
    // checks them.
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// This grey is not among kColours, nor is it black or white, so a drawn pixel cannot be mistaken
// for an untouched one. Canvas::touched and Canvas::art depend on that.
constexpr uint32_t kBack = 0x808080; // pixels the picture has not touched
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kYellow = 0xFFFF00;

// --- picture data, written field by field as a picture's writer does ---

// A 32-bit image: words 0xTTRRGGBB, T the top byte a fourth plane carries.
struct Image {
    // The rectangle need not start at (0, 0): a band of a larger picture keeps the larger
    // picture's coordinates.
    OktRect bounds;
    // Row by row from the top left corner of bounds, width() * height() words in all.
    std::vector<uint32_t> words;

    int32_t width() const { return bounds.right - bounds.left; }
    int32_t height() const { return bounds.bottom - bounds.top; }
    // Takes coordinates in the system of bounds, not offsets. With bounds R(3, 0, 5, 6), at(0, 3)
    // is word 0 and at(2, 4) is word 1 * 6 + 2 = 8.
    uint32_t at(int32_t x, int32_t y) const
    {
        return words[size_t((y - bounds.top) * width() + x - bounds.left)];
    }
};

// The order matters: the indexed tests pair index i with entry i, so one-bit images use red and
// green and two-bit images the first four.
const uint32_t kColours[] = {kRed, kGreen, kBlue, kYellow, kBlack, kWhite};

// Colours that differ from each neighbour, so that a pixel out of place shows.
Image varied_image(OktRect bounds, uint32_t top_byte = 0)
{
    Image img{bounds, {}};
    // A step right moves one place on in the six colours, a step down two, and a diagonal step one
    // or three, so adjacent pixels never match. Row 0 reads red, green, blue, yellow, black, white
    // and row 1 starts at blue.
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x)
            img.words.push_back(top_byte << 24 | kColours[size_t(x + 2 * y) % std::size(kColours)]);
    return img;
}

// An indexed image: one index a pixel, and the colour table {value, colour}.
struct Indexed {
    // The row and index code counts from the rectangle's corner, so only its width and height
    // matter there; the recorded bounds keep the position.
    OktRect bounds;
    int bits = 8;
    // One byte a pixel whatever the depth; row() squeezes them together. Each value must be below
    // 1 << bits, or it would spill into the neighbouring pixel's bits.
    std::vector<uint8_t> indices;
    std::vector<std::pair<uint16_t, uint32_t>> table;
    bool device = false; // entries stand for their positions

    int32_t width() const { return bounds.right - bounds.left; }
    int32_t height() const { return bounds.bottom - bounds.top; }
    // Rounds up to whole bytes: 5 pixels of one bit take (5 + 7) / 8 = 1 byte, 7 of two bits take
    // 21 / 8 = 2, and 70 of one bit take 9.
    int32_t row_bytes() const { return (width() * bits + 7) / 8; }
    // Here y counts from 0 at the first row, unlike Image::at, which takes coordinates of the
    // bounds.
    std::vector<uint8_t> row(int32_t y) const
    {
        std::vector<uint8_t> out(size_t(row_bytes()), 0);
        for (int32_t x = 0; x < width(); ++x) {
            const int32_t bit = x * bits;
            // The leftmost pixel goes into the highest bits. With two bits a pixel, x = 1 starts
            // at bit 2 and is shifted left by 8 - 2 - 2 = 4, landing in bits 5 and 4. This needs a
            // depth that divides 8, so that no pixel straddles two bytes.
            out[size_t(bit / 8)] |= uint8_t(indices[size_t(y * width() + x)] << (8 - bits - bit % 8));
        }
        return out;
    }
};

// Gives the packed form of one row, using the packer under test; the PackBits tests check that
// packer against bytes written by hand.
std::vector<uint8_t> packed(const std::vector<uint8_t>& row)
{
    // Room for the worst case, one header byte for each started group of 128 literals: 24 bytes of
    // input get 24 + 151 / 128 = 25.
    std::vector<uint8_t> out(row.size() + (row.size() + 127) / 128);
    const uint8_t* src = row.data();
    uint8_t* dst = out.data();
    // The packer returns the number of bytes it wrote, and the vector is cut down to that. The new
    // size is at most the old one, so the buffer dst points into stays where it is during the
    // call.
    out.resize(size_t(OktPackBits(&src, row.data() + row.size(), &dst, int32_t(row.size()))));
    return out;
}

// A chainable writer of picture data: each call appends to bytes_ and returns the object. It does
// not check what it is given, which lets the damage tests write broken records through the same
// calls. Call bytes() last to get the data with its size filled in.
class Pict {
  public:
    explicit Pict(OktRect frame, bool version2 = true) : version2_(version2)
    {
        // The leading 0 holds the place of the size, which bytes() fills in. Size and frame take
        // 10 bytes; the version that follows takes 4 more in version 2 and 2 more in version 1.
        u16(0).rect(frame);
        if (version2_)
            u16(0x0011).u16(0x02FF);
        else
            u8(0x11).u8(0x01);
    }

    // Keeps the low eight bits of v. The wider writers are built on it, so they too drop higher
    // bits silently.
    Pict& u8(uint32_t v)
    {
        bytes_.push_back(uint8_t(v));
        return *this;
    }
    // High byte first, whatever the byte order of the machine running the test.
    Pict& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Pict& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    // Negative coordinates go out in two's complement: -32768 becomes the bytes 0x80, 0x00.
    Pict& rect(OktRect r)
    {
        return u16(uint16_t(r.top)).u16(uint16_t(r.left)).u16(uint16_t(r.bottom)).u16(uint16_t(r.right));
    }
    // Appends the bytes as they are, with no padding. An odd count is evened out only when the
    // next version 2 opcode is written.
    Pict& raw(const std::vector<uint8_t>& b)
    {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // Starts a record. Use it for opcodes rather than u16, because it picks the width of the
    // opcode and the alignment the version calls for.
    Pict& op(uint16_t opcode)
    {
        // Version 1 opcodes are one byte, so 0x0031 goes out as 0x31, and they may start at an odd
        // offset.
        if (!version2_)
            return u8(opcode);
        // Version 2 opcodes start at even offsets from the start of the data. After a three-byte
        // comment one zero byte is put in; without it the reader would take the opcode from the
        // wrong pair of bytes.
        if (bytes_.size() % 2 != 0)
            u8(0);
        return u16(opcode);
    }

    // Version -2 header: the resolution and the source rectangle.
    Pict& header(int32_t dpi, OktRect source)
    {
        // The 24 bytes after the opcode are 2 + 2 + 4 + 4 + 8 + 4. The resolution is a 16.16
        // fixed-point number, so 144 dpi is written as 144 << 16.
        return op(0x0C00)
            .u16(0xFFFE)
            .u16(0)
            .u32(uint32_t(dpi) << 16)
            .u32(uint32_t(dpi) << 16)
            .rect(source)
            .u32(0);
    }
    // Writes a region as a size, its box and, if there are rows, the points at which the region
    // switches between outside and inside. A row lists only the changes from the row above, so a
    // point given a second time further down ends the edge there.
    Pict& region(OktRect box, const std::vector<std::vector<int16_t>>& rows = {})
    {
        // A plain rectangle is 10 bytes: the size itself and the box.
        if (rows.empty())
            return u16(10).rect(box);
        // Starts at 2 for the marker that ends the region. Each row adds two bytes a value and two
        // for its own end marker: three rows of three values make 2 + 3 * 8 = 26, and the size
        // field becomes 36.
        size_t data = 2;
        for (const auto& row : rows)
            data += 2 * (row.size() + 1);
        u16(uint32_t(10 + data)).rect(box);
        for (const auto& row : rows) {
            for (const int16_t v : row)
                u16(uint16_t(v));
            // 0x7FFF ends a row; the one written after the loop stands where the next row's v
            // would be and ends the region.
            u16(0x7FFF);
        }
        return u16(0x7FFF);
    }
    // Rows: each {v, h, h ...}.
    Pict& clip(OktRect box, const std::vector<std::vector<int16_t>>& rows = {})
    {
        return op(0x0001).region(box, rows);
    }
    // Fits the shape opcodes whose only data is a rectangle.
    Pict& shape(uint16_t opcode, OktRect r) { return op(opcode).rect(r); }
    Pict& end() { return op(0x00FF); }

    // DirectBitsRect (or, with a mask, DirectBitsRgn) of `img`.
    Pict& direct(const Image& img, OktRect src, OktRect dst, int16_t packType = 4, int16_t cmpCount = 3,
                 int16_t mode = 0, const std::vector<std::vector<int16_t>>* mask = nullptr,
                 OktRect maskBox = {})
    {
        // Four bytes a pixel even when three components are stored: this is the width of an
        // unpacked row, and it also decides below whether rows are packed.
        const int32_t rowBytes = img.width() * 4;
        // The 0x8000 bit marks a pixel map as opposed to a bitmap. The 0xFF long stands where a
        // map in memory has its base address, and only the direct records carry it.
        op(mask ? 0x009B : 0x009A).u32(0xFF).u16(uint32_t(rowBytes | 0x8000)).rect(img.bounds);
        u16(0).u16(uint16_t(packType)).u32(0).u32(72 << 16).u32(72 << 16);
        u16(16).u16(32).u16(uint16_t(cmpCount)).u16(8).u32(0).u32(0).u32(0);
        rect(src).rect(dst).u16(uint16_t(mode));
        // The mask region sits between the transfer mode and the rows.
        if (mask)
            region(maskBox, *mask);
        // y runs over the bounds' own coordinates, because Image::at expects them; a band starting
        // at row 3 is read from row 3.
        for (int32_t y = img.bounds.top; y < img.bounds.bottom; ++y) {
            std::vector<uint8_t> row;
            // Rows under 8 bytes, which here means images one pixel wide, go out unpacked whatever
            // packType says. Such rows hold all four bytes of a pixel and have no count in front.
            if (packType == 1 || rowBytes < 8) {
                for (int32_t x = img.bounds.left; x < img.bounds.right; ++x)
                    for (const int shift : {24, 16, 8, 0})
                        row.push_back(uint8_t(img.at(x, y) >> shift));
                raw(row);
                continue;
            }
            // Packed rows hold one component after another for the whole row. Three components
            // start at plane 1, so the shifts are 16, 8 and 0; four start at plane 0 with the top
            // byte, shift 24.
            for (int plane = 4 - cmpCount; plane < 4; ++plane)
                for (int32_t x = img.bounds.left; x < img.bounds.right; ++x)
                    row.push_back(uint8_t(img.at(x, y) >> (24 - 8 * plane)));
            // The row holds width * cmpCount bytes, but the size of its count field follows
            // rowBytes: 70 pixels of three components pack 210 bytes, yet 280 row bytes call for a
            // two-byte count.
            packed_row(row, rowBytes);
        }
        return *this;
    }

    // BitsRect or PackBitsRect of an indexed pixel map, or of a bitmap
    // (one bit, no colour table) when `pixMap` is false.
    Pict& indexed(uint16_t opcode, const Indexed& img, OktRect src, OktRect dst, bool pixMap = true)
    {
        // The true row length without extra padding, so the reader has to cope with odd values
        // such as 9.
        const int32_t rowBytes = img.row_bytes();
        op(opcode).u16(uint32_t(rowBytes | (pixMap ? 0x8000 : 0))).rect(img.bounds);
        if (pixMap) {
            u16(0).u16(0).u32(0).u32(72 << 16).u32(72 << 16);
            u16(0).u16(uint16_t(img.bits)).u16(1).u16(uint16_t(img.bits)).u32(0).u32(0).u32(0);
            // The table's size field holds the number of entries less one, so a pixel map needs at
            // least one entry here; an empty table would be written as 0xFFFF.
            u32(0).u16(img.device ? 0x8000 : 0).u16(uint16_t(img.table.size() - 1));
            // Components widen from 8 to 16 bits by a factor of 257, which repeats the byte: 0xFF
            // becomes 0xFFFF and 0 stays 0.
            for (const auto& [value, colour] : img.table)
                u16(value)
                    .u16((colour >> 16 & 0xFF) * 257)
                    .u16((colour >> 8 & 0xFF) * 257)
                    .u16((colour & 0xFF) * 257);
        }
        rect(src).rect(dst).u16(0);
        for (int32_t y = 0; y < img.height(); ++y) {
            // Opcode 0x0098 packs its rows only from 8 row bytes on. Seven pixels of eight bits
            // are stored plain under either opcode, nine are packed under 0x0098.
            if (opcode == 0x0098 && rowBytes >= 8)
                packed_row(img.row(y), rowBytes);
            else
                raw(img.row(y));
        }
        return *this;
    }

    // The data with its size field set.
    std::vector<uint8_t> bytes() const
    {
        // Works on a copy, so the builder can go on being used and its own size field stays 0.
        std::vector<uint8_t> out = bytes_;
        // The field takes the low 16 bits of the length, high byte first. Data of 40,000 bytes
        // still fits; from 65,536 on the value would wrap.
        out[0] = uint8_t(out.size() >> 8);
        out[1] = uint8_t(out.size());
        return out;
    }

  private:
    // Writes one packed row behind its byte count.
    void packed_row(const std::vector<uint8_t>& row, int32_t rowBytes)
    {
        const std::vector<uint8_t> code = packed(row);
        // The unpacked row length chooses the width of the count, not the packed length: 62 direct
        // pixels make 248 row bytes and a one-byte count, 63 make 252 and a two-byte count. A
        // reader that used another rule would lose its place in the data from the first row on.
        if (rowBytes > 250)
            u16(uint32_t(code.size()));
        else
            u8(uint32_t(code.size()));
        raw(code);
    }

    // Fixed when the object is made, since the width and alignment of opcodes cannot change in the
    // middle of the data.
    bool version2_;
    std::vector<uint8_t> bytes_;
};

// A picture in a handle of the layer's, disposed of at the end.
class PicHandle {
  public:
    // Copies the bytes into a new handle of exactly their length, so reads past the end of a cut
    // picture leave the block.
    explicit PicHandle(const std::vector<uint8_t>& data) : h_(OktNewHandle(int32_t(data.size())))
    {
        // Skips the copy when the allocation failed, and for empty data, where data() may be null;
        // a picture cut to length 0 is one of the cases tested.
        if (h_ && !data.empty())
            std::memcpy(*h_, data.data(), data.size());
    }
    ~PicHandle() { OktDisposeHandle(h_); }
    // A copy would dispose of the same handle a second time.
    PicHandle(const PicHandle&) = delete;
    PicHandle& operator=(const PicHandle&) = delete;
    OktPicHandle get() const { return h_; }

  private:
    OktHandle h_;
};

// An offscreen port on a 32-bit map of exactly its pixels (so the address
// sanitizer sees a write past them), current while it lives.
class Canvas {
  public:
    // Fills the pixels with kBack, top byte 0, and sets up a port that has the whole canvas
    // visible. Tests that depend on the port can ask opened() first.
    Canvas(int32_t width, int32_t height) : w_(width), h_(height), pixels_(size_t(width * height), kBack)
    {
        // The map points into the vector, so the vector must never be reallocated while the port
        // lives.
        map_.baseAddr = pixels_.data();
        // The flag bit shares the 16-bit field with the row length, so width * 4 must stay below
        // that bit.
        map_.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
        map_.bounds = R(0, 0, height, width);
        // Must come before OktOpenPort, which makes the new port the current one; afterwards the
        // previous port could no longer be found.
        OktGetPort(&saved_);
        opened_ = OktOpenPort(&port_);
        port_.portPixMap = &map_;
        port_.portRect = map_.bounds;
        // The visible region limits drawing to the map. It exists only if the port opened, hence
        // the test.
        if (opened_)
            OktRectRgn(port_.visRgn, &map_.bounds);
    }
    ~Canvas()
    {
        // Closes the port first and then makes the previous one current again, which happens even
        // when the open failed.
        if (opened_)
            OktClosePort(&port_);
        OktSetPort(saved_);
    }
    // A copied canvas would have a map and a port still pointing into the object it came from.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool opened() const { return opened_; }
    OktPort& port() { return port_; }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    // Drops the top byte, so comparisons look at colour alone; word() keeps it for the tests about
    // the fourth component.
    uint32_t at(int32_t x, int32_t y) const { return pixels_[size_t(y * w_ + x)] & 0xFFFFFF; }
    uint32_t word(int32_t x, int32_t y) const { return pixels_[size_t(y * w_ + x)]; }
    void set_word(int32_t x, int32_t y, uint32_t w) { pixels_[size_t(y * w_ + x)] = w; }
    // The handle lives for this one draw. Port state is left to the player, so a test can set pen
    // or clip beforehand and look at it afterwards.
    void draw(const std::vector<uint8_t>& picture, OktRect dst)
    {
        const PicHandle pic(picture);
        OktDrawPicture(pic.get(), &dst);
    }
    // Assigns the same number of pixels, so the buffer map_ points to stays in place.
    void clear() { pixels_.assign(pixels_.size(), kBack); }
    size_t touched() const
    {
        // Counts pixels whose colour is no longer kBack, ignoring the top byte. Drawing in exactly
        // that grey would not be counted.
        return size_t(std::count_if(pixels_.begin(), pixels_.end(),
                                    [](uint32_t p) { return (p & 0xFFFFFF) != kBack; }));
    }
    // The pixels: '.' untouched, '#' black, 'w' white, 'r', 'g', 'b', 'y'
    // the colours of their names, '?' anything else.
    std::vector<std::string> art() const
    {
        // One string a row from the top, one letter a pixel, so a failed comparison prints as a
        // picture.
        std::vector<std::string> out;
        for (int32_t y = 0; y < h_; ++y) {
            std::string row;
            for (int32_t x = 0; x < w_; ++x)
                row += letter(at(x, y));
            out.push_back(row);
        }
        return out;
    }

  private:
    static char letter(uint32_t c)
    {
        switch (c) {
        case kBack:
            return '.';
        case kBlack:
            return '#';
        case kWhite:
            return 'w';
        case kRed:
            return 'r';
        case kGreen:
            return 'g';
        case kBlue:
            return 'b';
        case kYellow:
            return 'y';
        default:
            return '?';
        }
    }

    int32_t w_, h_;
    std::vector<uint32_t> pixels_;
    OktPixMap map_;
    OktPort port_;
    // The port that was current before this canvas, put back by the destructor.
    OktPort* saved_ = nullptr;
    bool opened_ = false;
};

using Art = std::vector<std::string>;

// --- byte-run packing ---

TEST(PackBits, PacksTheClassicExampleExactly)
{
    // The coding's textbook example: runs of three or more become repeat
    // runs, everything between them literal runs.
    const std::vector<uint8_t> row = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00,
                                      0x2A, 0x22, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // A header n from 0 to 127 means n + 1 literal bytes follow; a negative one means the next
    // byte is repeated 1 - n times. 0xFE is -2, so three 0xAA; 0x02 takes three literals; 0xFD
    // gives four; 0x03 takes four literals; 0xF7 is -9 and gives ten. Together 3 + 3 + 4 + 4 + 10
    // = 24 bytes.
    const std::vector<uint8_t> code = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA,
                                       0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA};
    EXPECT_EQ(packed(row), code);

    std::vector<uint8_t> out(row.size());
    const uint8_t* src = code.data();
    uint8_t* dst = out.data();
    ASSERT_TRUE(OktUnpackBits(&src, code.data() + code.size(), &dst, int32_t(out.size())));
    EXPECT_EQ(out, row);
    // Both calls move the caller's pointers past what they used, which is how rows lying one
    // behind the other can be read in turn.
    EXPECT_EQ(src, code.data() + code.size());
    EXPECT_EQ(dst, out.data() + out.size());
}

struct RoundTripCase {
    const char* name;
    std::vector<uint8_t> row;
};

std::vector<uint8_t> repeated(size_t n, uint8_t v)
{
    return std::vector<uint8_t>(n, v);
}

// Pseudo-random bytes that come out the same on each run for a given seed, so a failure can be
// repeated.
std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        // Unsigned arithmetic wraps at 32 bits by definition; the byte is taken from bits 16 to
        // 23, since the lowest bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return out;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One header covers at most 128 bytes, so the lengths sit on both sides of that limit: 128 fits in
// one run, 129 needs a second, 300 a third. The joined rows test the change from literal to repeat
// and back.
const RoundTripCase kRoundTrips[] = {
    {"empty", {}},
    {"one_byte", {7}},
    {"two_equal", {7, 7}},
    {"run_of_128", repeated(128, 9)},
    {"run_of_129", repeated(129, 9)},
    {"run_of_300", repeated(300, 0)},
    {"literal_128", noise(128, 1)},
    {"literal_129", noise(129, 2)},
    {"noise_1000", noise(1000, 3)},
    {"pairs", {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
    {"literal_then_run", joined(noise(130, 4), repeated(5, 0xFF))},
    {"run_then_literal_then_run", joined(joined(repeated(3, 1), noise(3, 5)), repeated(200, 2))},
};

class PackBitsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PackBitsRoundTrip, UnpacksToTheBytesPackedWithinTheWorstCase)
{
    // Packs the row, checks the length and both pointers, then unpacks precisely the bytes written
    // and expects the row again.
    const std::vector<uint8_t>& row = GetParam().row;
    // The same bound as in packed(): 1000 bytes may grow to 1000 + 1127 / 128 = 1008. For the
    // empty row it is 0.
    const size_t bound = row.size() + (row.size() + 127) / 128;
    std::vector<uint8_t> code(bound);
    const uint8_t* src = row.data();
    uint8_t* dst = code.data();
    const int32_t n = OktPackBits(&src, row.data() + row.size(), &dst, int32_t(row.size()));
    // A negative result would turn into a huge size_t and fail here too, before n is used to form
    // pointers.
    ASSERT_LE(size_t(n), bound);
    EXPECT_EQ(dst, code.data() + n);
    EXPECT_EQ(src, row.data() + row.size());

    std::vector<uint8_t> out(row.size());
    const uint8_t* in = code.data();
    uint8_t* to = out.data();
    // The source ends at n, not at the end of the buffer, so a packer that reports too few bytes
    // makes the unpacking fail.
    ASSERT_TRUE(OktUnpackBits(&in, code.data() + n, &to, int32_t(out.size())));
    EXPECT_EQ(out, row);
    EXPECT_EQ(in, code.data() + n) << "every packed byte is used";
}

// The name becomes part of the test's name, so each must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PackBitsRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PackBits, PackingStopsAtTheEndOfTheSource)
{
    const std::vector<uint8_t> row = repeated(10, 4);
    std::vector<uint8_t> code(16);
    const uint8_t* src = row.data();
    uint8_t* dst = code.data();
    // Ten bytes are asked for but the source ends after four, and the end wins: one header and one
    // value byte.
    EXPECT_EQ(OktPackBits(&src, row.data() + 4, &dst, 10), 2) << "four bytes: one repeat run";
    EXPECT_EQ(src, row.data() + 4);
    // 1 - (-3) = 4 copies.
    EXPECT_EQ(code[0], uint8_t(-3));
}

// One unpacking of `count` bytes from `code`. For cases that fail, `want` stays empty and is not
// looked at.
struct UnpackCase {
    const char* name;
    std::vector<uint8_t> code;
    int32_t count;
    bool ok;
    std::vector<uint8_t> want; // the bytes written, when ok
};

// The header 0x80 does nothing and takes no further byte. 0xFF is -1 and gives two copies, 0x81 is
// -127 and gives 128, more than the 100 asked for. A run that would pass the count is refused
// outright, not cut short, while data left over after the count is met is no error.
const UnpackCase kUnpacks[] = {
    {"literal", {2, 'a', 'b', 'c'}, 3, true, {'a', 'b', 'c'}},
    {"repeat", {0xFE, 'z'}, 3, true, {'z', 'z', 'z'}},
    {"no_operation_skipped", {0x80, 0x80, 0xFF, 'q'}, 2, true, {'q', 'q'}},
    {"nothing_asked", {}, 0, true, {}},
    {"stops_at_the_count", {0, 'a', 0, 'b', 0, 'c'}, 2, true, {'a', 'b'}},
    {"literal_past_the_source", {4, 'a', 'b'}, 5, false, {}},
    {"repeat_without_its_byte", {0xFE}, 3, false, {}},
    {"header_missing", {0, 'a'}, 2, false, {}},
    {"literal_past_the_count", {3, 'a', 'b', 'c', 'd'}, 3, false, {}},
    {"repeat_past_the_count", {0x81, 'x'}, 100, false, {}},
    {"only_no_operations", {0x80, 0x80}, 1, false, {}},
    {"negative_count", {0, 'a'}, -1, false, {}},
};

class Unpack : public testing::TestWithParam<UnpackCase> {};

TEST_P(Unpack, WritesExactlyTheCountOrFailsInsideItsBuffers)
{
    const UnpackCase& c = GetParam();
    // Buffers of exactly the sizes given: the sanitizer sees any step past them.
    std::vector<uint8_t> code(c.code);
    // A negative count gets an empty buffer, so any write at all would be out of bounds.
    std::vector<uint8_t> out(size_t(std::max(c.count, 0)));
    const uint8_t* src = code.data();
    uint8_t* dst = out.data();
    const bool ok = OktUnpackBits(&src, code.data() + code.size(), &dst, c.count);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        // Only the pointers are promised after a failure; bytes already written to the output are
        // not checked.
        EXPECT_EQ(src, code.data()) << "pointers are left as they were";
        EXPECT_EQ(dst, out.data());
        return;
    }
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(dst, out.data() + out.size());
}

INSTANTIATE_TEST_SUITE_P(Codes, Unpack, testing::ValuesIn(kUnpacks),
                         [](const auto& p) { return std::string(p.param.name); });

// --- direct pixels ---

struct DirectCase {
    const char* name;
    int16_t packType;
    int16_t cmpCount;
    int32_t width;
};

// At width 1 a row is 4 bytes and stored plain although the pack type is 4; at width 70 it is 280
// bytes, over 250, so the count takes two bytes.
const DirectCase kDirectCases[] = {
    {"unpacked_words", 1, 3, 5},
    {"packed_planes", 4, 3, 5},
    {"packed_planes_with_top_bytes", 4, 4, 5},
    {"one_pixel_rows_are_stored_unpacked", 4, 3, 1},
    {"long_rows_count_in_two_bytes", 4, 3, 70},
};

class DirectBits : public testing::TestWithParam<DirectCase> {};

TEST_P(DirectBits, DrawsEveryPixelAtOneToOneAndScaledTwice)
{
    const DirectCase& c = GetParam();
    // The top byte 0x5A is there to be ignored: the comparison masks it off, and only the
    // four-component case writes it into packed rows.
    const Image img = varied_image(R(0, 0, 3, c.width), 0x5A);
    // The picture's pixels sit one pixel in from its frame's corner.
    const OktRect frame = R(0, 0, 5, c.width + 2);
    // One pixel in from each side of the frame, so a player that mapped the image straight to the
    // destination would miss the margin.
    const OktRect spot = R(1, 1, 4, c.width + 1);
    const std::vector<uint8_t> picture =
        Pict(frame).direct(img, img.bounds, spot, c.packType, c.cmpCount).end().bytes();

    for (const int32_t scale : {1, 2}) {
        Canvas canvas(scale * (c.width + 2), scale * 5);
        ASSERT_TRUE(canvas.opened());
        canvas.draw(picture, R(0, 0, scale * 5, scale * (c.width + 2)));
        for (int32_t y = 0; y < canvas.height(); ++y)
            for (int32_t x = 0; x < canvas.width(); ++x) {
                // Maps a canvas pixel back to the image. At scale 2, x = 0 and 1 give -1, the
                // margin, and x = 2 and 3 both give 0. Adding 1 before dividing would not do the
                // same.
                const int32_t px = x / scale - 1, py = y / scale - 1;
                const bool inside = px >= 0 && px < c.width && py >= 0 && py < 3;
                ASSERT_EQ(canvas.at(x, y), inside ? img.at(px, py) & 0xFFFFFF : kBack)
                    << "scale " << scale << " at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DirectBits, testing::ValuesIn(kDirectCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DirectBitsRgn, DrawsOnlyInsideItsMask)
{
    const Image img = varied_image(R(0, 0, 4, 4));
    // The mask: the pixels of rows 0-1 in columns 0-3, and of rows 2-3 in
    // columns 0-1 (an L).
    const std::vector<std::vector<int16_t>> mask = {{0, 0, 4}, {2, 2, 4}, {4, 0, 2}};
    // The canvas is as large as the frame, so mask coordinates are canvas coordinates. The row at
    // 2 lists 2 and 4 again, which takes columns 2-3 out; the row at 4 takes out 0 and 2, which
    // closes the region.
    Canvas canvas(4, 4);
    canvas.draw(
        Pict(R(0, 0, 4, 4)).direct(img, img.bounds, img.bounds, 4, 3, 0, &mask, R(0, 0, 4, 4)).end().bytes(),
        R(0, 0, 4, 4));
    EXPECT_EQ(canvas.art(), (Art{"rgby", "by#w", "#w..", "rg.."}));
}

// The program's own pictures: a version -2 header at 144 dots per inch (so
// the frame is half the size in pixels), bands of 32-bit rows with the top
// bytes as a fourth plane, transfer mode 64, drawn into the size the
// header's source rectangle gives.
TEST(DirectBits, DrawsTheProgramsBandedPicturesAtTheirOwnResolution)
{
    // Five rows of six pixels, numbered in the 144 dpi coordinates that the header's source
    // rectangle sets up.
    const Image whole = varied_image(R(0, 0, 5, 6), 0xFF);
    Pict pict(R(0, 0, 3, 3)); // 5 x 6 pixels at 144 dpi: 2.5 x 3 at 72, rounded
    pict.header(144, whole.bounds).clip(whole.bounds);
    // Two records of three and two rows. Each band keeps its place in the whole as bounds, source
    // and destination, so only its position tells the player where it belongs.
    for (const OktRect band : {R(0, 0, 3, 6), R(3, 0, 5, 6)}) {
        Image part{band, {}};
        for (int32_t y = band.top; y < band.bottom; ++y)
            for (int32_t x = 0; x < 6; ++x)
                part.words.push_back(whole.at(x, y));
        pict.direct(part, band, band, 4, 4, 64);
    }
    Canvas canvas(6, 5);
    // Drawn into 6 x 5, the size of the header's rectangle, so each pixel lands once. Scaling from
    // the 3 x 3 frame instead would enlarge the bands and push part of them off the canvas.
    canvas.draw(pict.end().bytes(), whole.bounds);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(canvas.at(x, y), whole.at(x, y) & 0xFFFFFF) << x << "," << y;
}

// --- indexed pixels ---

struct IndexedCase {
    const char* name;
    uint16_t opcode;
    int bits;
    int32_t width;
    bool device;
};

// The widths choose the storage: 70 one-bit pixels give 9 row bytes, 40 two-bit and 20 four-bit
// ones 10, all packed under 0x0098. Seven eight-bit pixels stay plain, and 260 need a two-byte
// count.
const IndexedCase kIndexedCases[] = {
    {"one_bit", 0x0090, 1, 5, false},
    {"one_bit_packed_rows", 0x0098, 1, 70, false},
    {"two_bits", 0x0090, 2, 7, false},
    {"two_bits_packed_rows", 0x0098, 2, 40, true},
    {"four_bits", 0x0090, 4, 5, true},
    {"four_bits_packed_rows", 0x0098, 4, 20, false},
    {"eight_bits", 0x0090, 8, 5, false},
    {"eight_bits_packed_rows", 0x0098, 8, 9, true},
    {"eight_bits_short_rows_unpacked", 0x0098, 8, 7, false},
    {"eight_bits_long_rows", 0x0098, 8, 260, false},
};

class IndexedBits : public testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedBits, DrawsThroughTheColourTable)
{
    const IndexedCase& c = GetParam();
    const int levels = 1 << c.bits;
    Indexed img{R(0, 0, 3, c.width), c.bits, {}, {}, c.device};
    // Indices run along the diagonals and stay below both the depth's limit and the six colours,
    // so each one has a table entry.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            img.indices.push_back(uint8_t((x + y) % std::min(levels, 6)));
    // The table lists its entries last value first; without the device flag
    // the values place them, with it their positions do.
    const int entries = std::min(levels, 6);
    // For two bits the table reads value 3, 2, 1, 0 from position 0 on. Value and position agree
    // nowhere, so mixing up the two rules gives wrong colours.
    for (int i = entries - 1; i >= 0; --i)
        img.table.push_back({uint16_t(i), kColours[size_t(i)]});
    // With the device flag, index 0 of a four-entry table means position 0, which holds
    // kColours[3], yellow; without it index 0 means the entry with value 0, red.
    auto colour_of = [&](uint8_t index) {
        return c.device ? kColours[size_t(entries - 1 - index)] : kColours[index];
    };

    const std::vector<uint8_t> picture =
        Pict(img.bounds).indexed(c.opcode, img, img.bounds, img.bounds).end().bytes();
    for (const int32_t scale : {1, 2}) {
        Canvas canvas(scale * c.width, scale * 3);
        canvas.draw(picture, R(0, 0, scale * 3, scale * c.width));
        for (int32_t y = 0; y < canvas.height(); ++y)
            for (int32_t x = 0; x < canvas.width(); ++x)
                ASSERT_EQ(canvas.at(x, y), colour_of(img.indices[size_t(y / scale * c.width + x / scale)]))
                    << "scale " << scale << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, IndexedBits, testing::ValuesIn(kIndexedCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(IndexedBits, IndicesTheTableDoesNotListAreBlack)
{
    // Only value 1 is within reach of an eight-bit index. 700 lies beyond 255, so its green must
    // not appear, and indices 0 and 2 have no entry.
    Indexed img{R(0, 0, 1, 3), 8, {0, 1, 2}, {{1, kRed}, {700, kGreen}}, false};
    Canvas canvas(3, 1);
    canvas.draw(Pict(R(0, 0, 1, 3)).indexed(0x0090, img, img.bounds, img.bounds).end().bytes(),
                R(0, 0, 1, 3));
    EXPECT_EQ(canvas.art(), (Art{"#r#"}));
}

TEST(Bitmaps, VersionOnePicturesDrawBitmapsBlackOnWhite)
{
    // 70 pixels: 9 row bytes, so PackBitsRect packs its rows.
    Indexed img{R(0, 0, 2, 70), 1, {}, {}, false};
    // 70 leaves a remainder of 1 when divided by 3, so the second row's pattern is shifted against
    // the first and swapped rows would show.
    for (int32_t i = 0; i < 140; ++i)
        img.indices.push_back(uint8_t(i % 3 == 0));
    // The same 9-byte rows go out plain under 0x90 and packed under 0x98. Clear bits must come out
    // white, not be left as background.
    for (const uint16_t opcode : {uint16_t(0x90), uint16_t(0x98)}) {
        // An odd-length comment first: version 1 data is not aligned.
        const std::vector<uint8_t> picture = Pict(R(0, 0, 2, 70), false)
                                                 .op(0xA1)
                                                 .u16(100)
                                                 .u16(1)
                                                 .u8(0)
                                                 .indexed(opcode, img, img.bounds, img.bounds, false)
                                                 .end()
                                                 .bytes();
        for (const int32_t scale : {1, 2}) {
            Canvas canvas(70 * scale, 2 * scale);
            canvas.draw(picture, R(0, 0, 2 * scale, 70 * scale));
            for (int32_t y = 0; y < 2 * scale; ++y)
                for (int32_t x = 0; x < 70 * scale; ++x)
                    ASSERT_EQ(canvas.at(x, y),
                              img.indices[size_t(y / scale * 70 + x / scale)] ? kBlack : kWhite)
                        << "opcode " << opcode << " scale " << scale << " at " << x << "," << y;
        }
    }
}

// --- shapes ---

struct ShapeCase {
    const char* name;
    uint16_t opcode;
    OktRect r;
    int32_t scale;
    Art want;
};

// The drawings are 8 x 5 times the scale. Right and bottom edges are exclusive: R(1, 1, 4, 6)
// covers rows 1-3 and columns 1-5. Scaled twice, R(1, 1, 4, 4) covers 2-7 each way, and a pen of
// two pixels leaves a hole at columns and rows 4-5.
const ShapeCase kShapes[] = {
    {"frame_rect", 0x0030, R(1, 1, 4, 6), 1, {"........", ".#####..", ".#...#..", ".#####..", "........"}},
    {"paint_rect", 0x0031, R(1, 2, 3, 4), 1, {"........", "..##....", "..##....", "........", "........"}},
    // Pixel centres inside the inscribed ellipse, worked by hand.
    {"frame_oval",
     0x0050,
     R(0, 0, 5, 5),
     1,
     {
         ".###....",
         "#...#...",
         "#...#...",
         "#...#...",
         ".###....",
     }},
    {"paint_oval", 0x0051, R(0, 0, 4, 4), 1, {".##.....", "####....", "####....", ".##.....", "........"}},
    // Scaled twice, the pen is two pixels wide and high.
    {"frame_rect_scaled",
     0x0030,
     R(1, 1, 4, 4),
     2,
     {"................", "................", "..######........", "..######........", "..##..##........",
      "..##..##........", "..######........", "..######........", "................", "................"}},
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, DrawWithThePicturesPen)
{
    const ShapeCase& c = GetParam();
    Canvas canvas(8 * c.scale, 5 * c.scale);
    // The port's own pen and colours do not reach the picture.
    OktPenSize(3, 3);
    // These calls act on the current port, which is the canvas just made. If the player drew with
    // them, the shapes would be thick, inverted or red instead of black.
    OktPenMode(kOktPatXor);
    const OktRGBColor red{0xFFFF, 0, 0};
    OktRGBForeColor(&red);
    canvas.draw(Pict(R(0, 0, 5, 8)).shape(c.opcode, c.r).end().bytes(), R(0, 0, 5 * c.scale, 8 * c.scale));
    EXPECT_EQ(canvas.art(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Shapes, testing::ValuesIn(kShapes),
                         [](const auto& p) { return std::string(p.param.name); });

// --- clipping ---

const std::vector<std::vector<int16_t>> kLRows = {{1, 1, 5}, {3, 3, 5}, {5, 1, 3}};

TEST(Clipping, RectangularAndFullRegionsClipWhatFollows)
{
    const Image img = varied_image(R(0, 0, 6, 6));
    struct Case {
        const char* name;
        std::vector<std::vector<int16_t>> rows;
        OktRect box;
        Art want;
    };
    // kLRows opens columns 1-4 at row 1, takes out 3-4 at row 3 and closes at row 5. In the last
    // case the box R(2, 1, 5, 3) is smaller than the rows describe, and only what lies in both is
    // drawn: rows 2-4, columns 1-2.
    const Case cases[] = {
        {"rect", {}, R(1, 1, 3, 4), {"......", ".###..", ".###..", "......", "......", "......"}},
        {"region", kLRows, R(1, 1, 5, 5), {"......", ".####.", ".####.", ".##...", ".##...", "......"}},
        {"region_cut_by_its_box",
         kLRows,
         R(2, 1, 5, 3),
         {"......", "......", ".##...", ".##...", ".##...", "......"}},
    };
    for (const Case& c : cases) {
        for (const int32_t scale : {1, 2}) {
            Canvas canvas(6 * scale, 6 * scale);
            // The paint covers the whole frame, so the shape that appears is the clip itself.
            canvas.draw(Pict(R(0, 0, 6, 6)).clip(c.box, c.rows).shape(0x0031, R(0, 0, 6, 6)).end().bytes(),
                        R(0, 0, 6 * scale, 6 * scale));
            for (int32_t y = 0; y < 6 * scale; ++y)
                for (int32_t x = 0; x < 6 * scale; ++x)
                    ASSERT_EQ(canvas.at(x, y),
                              c.want[size_t(y / scale)][size_t(x / scale)] == '#' ? kBlack : kBack)
                        << c.name << " scale " << scale << " at " << x << "," << y;
            // Bits obey the clip as shapes do.
            canvas.clear();
            // The same clip once more with an image, whose pixels must keep their own places; the
            // clip cuts them off but does not shift them.
            canvas.draw(
                Pict(R(0, 0, 6, 6)).clip(c.box, c.rows).direct(img, img.bounds, img.bounds).end().bytes(),
                R(0, 0, 6 * scale, 6 * scale));
            for (int32_t y = 0; y < 6 * scale; ++y)
                for (int32_t x = 0; x < 6 * scale; ++x)
                    ASSERT_EQ(canvas.at(x, y), c.want[size_t(y / scale)][size_t(x / scale)] == '#'
                                                   ? img.at(x / scale, y / scale)
                                                   : kBack)
                        << c.name << " bits, scale " << scale << " at " << x << "," << y;
        }
    }
}

TEST(Clipping, ThePortsClipLimitsThePicturesAndIsKept)
{
    Canvas canvas(6, 6);
    // The port allows rows 2-5 and the picture's clip rows 0-3 and columns 0-3; both hold, which
    // leaves rows 2-3 of columns 0-3.
    const OktRect portClip = R(2, 0, 6, 6);
    OktClipRect(&portClip);
    canvas.draw(Pict(R(0, 0, 6, 6)).clip(R(0, 0, 4, 4)).shape(0x0031, R(0, 0, 6, 6)).end().bytes(),
                R(0, 0, 6, 6));
    EXPECT_EQ(canvas.art(), (Art{"......", "......", "####..", "####..", "......", "......"}));
    // Compares by content with a region built here, since the player may swap the port's clip
    // while drawing and only its shape matters afterwards. This region belongs to the test.
    OktRegion* expected = OktNewRgn();
    OktRectRgn(expected, &portClip);
    EXPECT_TRUE(OktEqualRgn(canvas.port().clipRgn, expected));
    OktDisposeRgn(expected);
}

TEST(Clipping, APortWithoutAClipRegionGetsNoneBack)
{
    Canvas canvas(6, 6);
    OktDisposeRgn(canvas.port().clipRgn);
    // Cleared at once, so that neither the drawing nor the closing of the port meets a region
    // already disposed of.
    canvas.port().clipRgn = nullptr;
    canvas.draw(Pict(R(0, 0, 6, 6)).clip(R(0, 0, 2, 2)).shape(0x0031, R(0, 0, 6, 6)).end().bytes(),
                R(0, 0, 6, 6));
    // The picture's own clip of 2 x 2 still works when there is no port clip to combine it with.
    EXPECT_EQ(canvas.touched(), 4u);
    EXPECT_EQ(canvas.port().clipRgn, nullptr);
}

TEST(PortState, PenAndColoursAreAsBeforeAfterAPicture)
{
    Canvas canvas(6, 6);
    OktPenSize(3, 2);
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);
    const OktRGBColor fore{0x1111, 0x2222, 0x3333}, back{0x4444, 0x5555, 0x6666};
    OktRGBForeColor(&fore);
    OktRGBBackColor(&back);
    // The destination is twice the frame, so the player needs a larger pen while it draws, and the
    // port's settings have to be put back afterwards.
    canvas.draw(Pict(R(0, 0, 6, 6)).shape(0x0030, R(0, 0, 6, 6)).end().bytes(), R(0, 0, 12, 12));
    const OktPort& port = canvas.port();
    // OktPenSize takes width then height, while the point holds the vertical part first: (3, 2) is
    // stored as {2, 3}.
    EXPECT_EQ(port.pnSize, (OktPoint{2, 3}));
    EXPECT_EQ(port.pnMode, kOktPatXor);
    EXPECT_EQ(port.pnPat, kOktGrayPat);
    EXPECT_EQ(port.rgbFgColor, fore);
    EXPECT_EQ(port.rgbBkColor, back);
}

// --- the header, comments and the end ---

TEST(Header, AnExtendedHeadersSourceRectangleIsTheCoordinateFrame)
{
    // The frame says 2 x 2 at 72 dpi; the picture's own coordinates are
    // 4 x 4 at 144 dpi. The rectangle (0, 0, 2, 2) is a quarter of it.
    Canvas canvas(4, 4);
    // The 4 x 4 source rectangle goes onto 4 x 4 pixels one to one, so the painted 2 x 2 stays 2 x
    // 2. Measured against the frame it would have filled the canvas.
    canvas.draw(Pict(R(0, 0, 2, 2)).header(144, R(0, 0, 4, 4)).shape(0x0031, R(0, 0, 2, 2)).end().bytes(),
                R(0, 0, 4, 4));
    EXPECT_EQ(canvas.art(), (Art{"##..", "##..", "....", "...."}));

    // A version -1 header leaves the frame as it is.
    canvas.clear();
    // Here the 2 x 2 frame is stretched to 4 x 4, so a 1 x 1 rectangle gives the same drawing. The
    // header's data is again 24 bytes, 4 and then 20, and has to be skipped in full.
    canvas.draw(Pict(R(0, 0, 2, 2))
                    .op(0x0C00)
                    .u32(0xFFFFFFFF)
                    .raw(std::vector<uint8_t>(20, 0))
                    .shape(0x0031, R(0, 0, 1, 1))
                    .end()
                    .bytes(),
                R(0, 0, 4, 4));
    EXPECT_EQ(canvas.art(), (Art{"##..", "##..", "....", "...."}));
}

TEST(Opcodes, CommentsAndNoOperationsAreSkipped)
{
    Canvas canvas(4, 2);
    // Each skipped record stands before a shape, so a wrong length would make the player lose one
    // of the two columns. The short comment 0x00A0 has a two-byte kind and no data; the long one
    // has a kind, a length and that many bytes.
    canvas.draw(Pict(R(0, 0, 2, 4))
                    .op(0x0000)
                    .op(0x00A0)
                    .u16(190)
                    .op(0x00A1)
                    .u16(192)
                    .u16(3)
                    .raw({'a', 'b', 'c'}) // odd: a pad byte follows
                    .shape(0x0031, R(0, 0, 2, 1))
                    .op(0x0000)
                    .shape(0x0031, R(0, 3, 2, 4))
                    .end()
                    .bytes(),
                R(0, 0, 2, 4));
    EXPECT_EQ(canvas.art(), (Art{"#..#", "#..#"}));
}

TEST(Opcodes, DrawingStopsAtTheEndAndAtAnOpcodeNotPlayedKeepingWhatWasDrawn)
{
    const OktRect first = R(0, 0, 2, 1), second = R(0, 3, 2, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> picture;
    };
    // In each case `first` paints column 0 before the stopping point and `second` would paint
    // column 3 after it. The records in between carry their usual data, so it is the opcode that
    // ends the drawing.
    const Case cases[] = {
        {"end", Pict(R(0, 0, 2, 4)).shape(0x0031, first).end().shape(0x0031, second).end().bytes()},
        {"pen_size", Pict(R(0, 0, 2, 4))
                         .shape(0x0031, first)
                         .op(0x0007)
                         .u32(0x00020002)
                         .shape(0x0031, second)
                         .end()
                         .bytes()},
        {"version_again",
         Pict(R(0, 0, 2, 4)).shape(0x0031, first).op(0x0011).u16(0x02FF).shape(0x0031, second).end().bytes()},
        {"direct_bits_in_version_1",
         Pict(R(0, 0, 2, 4), false).shape(0x31, first).op(0x9A).shape(0x31, second).end().bytes()},
        {"header_in_version_1",
         Pict(R(0, 0, 2, 4), false).shape(0x31, first).op(0x0C).u8(0).shape(0x31, second).end().bytes()},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 2);
        canvas.draw(c.picture, R(0, 0, 2, 4));
        EXPECT_EQ(canvas.art(), (Art{"#...", "#..."})) << c.name;
    }
}

TEST(Opcodes, NothingIsDrawnWithoutAPictureOrARectangle)
{
    const std::vector<uint8_t> good = Pict(R(0, 0, 2, 2)).shape(0x0031, R(0, 0, 2, 2)).end().bytes();
    std::vector<uint8_t> badVersion = good;
    // Bytes 0-1 are the size, 2-9 the frame, 10-11 the version opcode and 12-13 its number.
    badVersion[13] = 0x01; // version 2's opcode with version 1's number
    std::vector<uint8_t> emptyFrame = good;
    // Byte 7 is the low half of the frame's bottom, which was 2.
    emptyFrame[7] = 0; // bottom 0: the frame holds no pixel
    Canvas canvas(2, 2);
    for (const std::vector<uint8_t>* picture : {&badVersion, &emptyFrame}) {
        canvas.draw(*picture, R(0, 0, 2, 2));
        EXPECT_EQ(canvas.touched(), 0u);
    }
    const PicHandle pic(good);
    const OktRect empty = R(0, 0, 0, 2);
    OktDrawPicture(pic.get(), &empty);
    OktDrawPicture(nullptr, &empty);
    // A handle of no bytes, as opposed to no handle, with a destination that is fine.
    OktHandle none = OktNewHandle(0);
    const OktRect whole = R(0, 0, 2, 2);
    OktDrawPicture(none, &whole);
    OktDisposeHandle(none);
    EXPECT_EQ(canvas.touched(), 0u);
    // Without this last draw the checks above would also pass if nothing could ever be drawn.
    OktDrawPicture(pic.get(), &whole);
    EXPECT_EQ(canvas.touched(), 4u) << "the good picture draws";
}

// --- damaged pictures ---

// A picture that paints the top-left corner, then has a damaged record, then
// paints the bottom-right corner.
std::vector<uint8_t> with_damage(const std::function<void(Pict&)>& damage)
{
    Pict pict(R(0, 0, 4, 8));
    pict.shape(0x0031, R(0, 0, 1, 1));
    // The callback appends its record straight to the picture, at an even offset because the shape
    // before it has an even length.
    damage(pict);
    return pict.shape(0x0031, R(3, 7, 4, 8)).end().bytes();
}

// A direct pixel map record of the given fields, without rows.
Pict& direct_head(Pict& p, uint16_t opcode, uint16_t rowBytes, OktRect bounds, int16_t packType = 4,
                  int16_t pixelSize = 32, int16_t cmpCount = 3)
{
    // Here rowBytes is given in full, with the 0x8000 bit, so that a case can choose it apart from
    // the bounds. The bounds also serve as source and destination; rows, if any, are added by the
    // caller.
    p.op(opcode).u32(0xFF).u16(rowBytes).rect(bounds).u16(0).u16(uint16_t(packType)).u32(0).u32(0).u32(0);
    p.u16(16).u16(uint16_t(pixelSize)).u16(uint16_t(cmpCount)).u16(8).u32(0).u32(0).u32(0);
    return p.rect(bounds).rect(bounds).u16(0);
}

// An indexed pixel map record with a colour table of ctSize + 1 entries of
// which `given` are present.
Pict& indexed_head(Pict& p, int16_t bits, int16_t ctSize, int given, OktRect bounds = R(0, 0, 1, 2),
                   uint16_t rowBytes = 4)
{
    // This one adds the 0x8000 bit itself, unlike direct_head, and stops after the colour table.
    // Cases whose fault lies further on append rectangles, mode and rows.
    p.op(0x0090).u16(0x8000 | rowBytes).rect(bounds).u16(0).u16(0).u32(0).u32(0).u32(0);
    p.u16(0).u16(uint16_t(bits)).u16(1).u16(uint16_t(bits)).u32(0).u32(0).u32(0);
    p.u32(0).u16(0).u16(uint16_t(ctSize));
    // `given` may be less than ctSize + 1, so a table can promise more than it brings; the entries
    // present are black.
    for (int i = 0; i < given; ++i)
        p.u16(uint16_t(i)).u16(0).u16(0).u16(0);
    return p;
}

struct DamageCase {
    const char* name;
    std::function<void(Pict&)> damage;
};

// Each entry spoils one thing: a size too small or too large, points or rows out of order, a count
// past the data, a form that is not played. Lengths are chosen against the data that follows:
// packed rows of 0xF0 would repeat a byte 17 times and 0xFE three times, where the six bytes of a
// two-pixel row of three components are due.
const DamageCase kDamage[] = {
    {"region_size_below_its_head", [](Pict& p) { p.op(0x0001).u16(8).rect(R(0, 0, 4, 8)); }},
    {"region_size_past_the_data", [](Pict& p) { p.op(0x0001).u16(0x7FFF).rect(R(0, 0, 4, 8)); }},
    {"region_rows_out_of_order",
     [](Pict& p) {
         // The row at 1 comes after the row at 2.
         p.clip(R(0, 0, 4, 8), {{2, 0, 4}, {1, 0, 4}, {3, 0, 4}});
     }},
    {"region_points_out_of_order",
     [](Pict& p) {
         // Each row goes from 4 back to 0, where points have to rise.
         p.clip(R(0, 0, 4, 8), {{1, 4, 0}, {3, 4, 0}});
     }},
    {"region_odd_points",
     [](Pict& p) {
         // Three points leave the last span without an end.
         p.clip(R(0, 0, 4, 8), {{1, 0, 2, 4}, {3, 0, 2, 4}});
     }},
    {"region_left_open",
     [](Pict& p) {
         // Columns 0-3 open at row 1 and no later row closes them.
         p.clip(R(0, 0, 4, 8), {{1, 0, 4}});
     }},
    {"region_rows_unfinished",
     [](Pict& p) { p.op(0x0001).u16(10 + 6).rect(R(0, 0, 4, 8)).u16(1).u16(0).u16(4); }},
    {"long_comment_past_the_data", [](Pict& p) { p.op(0x00A1).u16(100).u16(0xFFFF); }},
    {"header_past_the_data", [](Pict& p) { p.op(0x0C00).u16(0xFFFE); }},
    {"colour_table_too_long", [](Pict& p) { indexed_head(p, 8, 256, 0); }},
    {"colour_table_past_the_data", [](Pict& p) { indexed_head(p, 8, 200, 2); }},
    {"negative_colour_table", [](Pict& p) { indexed_head(p, 8, -2, 0); }},
    {"three_bit_pixels",
     [](Pict& p) { indexed_head(p, 3, 1, 2).rect(R(0, 0, 1, 2)).rect(R(0, 0, 1, 2)).u16(0).u16(0).u16(0); }},
    {"packed_row_count_past_the_data",
     [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(0, 0, 1, 2)).u8(0xF0).u8(0); }},
    {"packed_row_longer_than_the_row",
     [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(0, 0, 1, 2)).u8(2).u8(0xF0).u8(0); }},
    {"packed_row_shorter_than_the_row",
     [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(0, 0, 1, 2)).u8(2).u8(0xFE).u8(0); }},
    {"row_bytes_too_few_for_the_width",
     [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 4, R(0, 0, 1, 2), 1); }},
    {"rows_wider_than_a_pixel_map_can_be",
     [](Pict& p) {
         // As a 32-bit map a row of 8192 pixels would need 32768 bytes, which no longer fits
         // beside the flag bit in a 16-bit row length; 8000 pixels, 32000 bytes, are still played
         // in a test further on.
         indexed_head(p, 8, 0, 1, R(0, 0, 1, 8192), 8192).rect(R(0, 0, 1, 8)).rect(R(0, 0, 1, 8)).u16(0);
         // The row is present in full, so a refusal cannot come from running out of data.
         p.raw(std::vector<uint8_t>(8192, 0));
     }},
    {"negative_height", [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(5, 0, 1, 2)); }},
    {"sixteen_bit_direct_pixels", [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 4, R(0, 0, 1, 2), 1, 16); }},
    {"two_component_direct_pixels",
     [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(0, 0, 1, 2), 4, 32, 2); }},
    {"pack_type_2", [](Pict& p) { direct_head(p, 0x009A, 0x8000 | 8, R(0, 0, 1, 2), 2); }},
    {"direct_bits_of_a_bitmap", [](Pict& p) { p.op(0x009A).u32(0xFF).u16(8).rect(R(0, 0, 1, 2)); }},
    {"mask_region_damaged",
     [](Pict& p) {
         p.op(0x009B).u32(0xFF).u16(0x8000 | 8).rect(R(0, 0, 1, 2)).u16(0).u16(1).u32(0).u32(0).u32(0);
         p.u16(16).u16(32).u16(3).u16(8).u32(0).u32(0).u32(0).rect(R(0, 0, 1, 2)).rect(R(0, 0, 1, 2)).u16(0);
         // The record is in order up to the mask, whose single row is never closed.
         p.region(R(0, 0, 1, 2), {{0, 0, 2}});
     }},
};

class Damaged : public testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, StopsDrawingAndKeepsWhatWasDrawn)
{
    Canvas canvas(8, 4);
    canvas.draw(with_damage(GetParam().damage), R(0, 0, 4, 8));
    // The first corner proves that the picture was accepted and playing began; the second that it
    // stopped at the record and did not skip over it.
    EXPECT_EQ(canvas.at(0, 0), kBlack) << "drawn before the damage";
    EXPECT_EQ(canvas.at(7, 3), kBack) << "nothing after it";
}

INSTANTIATE_TEST_SUITE_P(Records, Damaged, testing::ValuesIn(kDamage),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Damaged, TheSameRecordsUndamagedDrawOn)
{
    // The fixture of the damage table, proving that it draws the second
    // corner when nothing is wrong.
    Canvas canvas(8, 4);
    // The first clip leaves only rows 1-2, which excludes the second corner at row 3. The second
    // clip replaces it, and does not narrow it, so the corner is drawn.
    canvas.draw(with_damage([](Pict& p) {
                    p.clip(R(0, 0, 4, 8), {{1, 0, 8}, {3, 0, 8}}).clip(R(0, 0, 4, 8));
                }),
                R(0, 0, 4, 8));
    EXPECT_EQ(canvas.at(0, 0), kBlack);
    EXPECT_EQ(canvas.at(7, 3), kBlack);
}

TEST(Damaged, RowsReadBeforeTheDataRanOutAreDrawn)
{
    // Bits that claim 30000 rows of 8000 pixels and bring two.
    const Image img = varied_image(R(0, 0, 2, 8000));
    Pict pict(R(0, 0, 4, 8));
    // Source and destination equal the huge bounds, so pixels go one to one and only the first 8
    // columns reach the canvas.
    direct_head(pict, 0x009A, 0x8000 | 32000, R(0, 0, 30000, 8000));
    // A second picture is built just to have its rows packed; it is never drawn. bytes() without
    // end() leaves no opcode behind the rows.
    std::vector<uint8_t> rows = Pict(R(0, 0, 1, 1)).direct(img, img.bounds, img.bounds).bytes();
    // Keep only the row data of that picture: after its 10-byte head, 4
    // bytes of version, the opcode and the 2 + 46 + 18 bytes of the record.
    rows.erase(rows.begin(), rows.begin() + 10 + 4 + 2 + 4 + 46 + 18);
    pict.raw(rows);
    Canvas canvas(8, 4);
    // The data ends right after the second row, so the third of the 30000 promised rows has
    // nothing to read. What had been read by then must still be drawn.
    canvas.draw(pict.bytes(), R(0, 0, 4, 8));
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(canvas.at(x, 0), img.at(x, 0) & 0xFFFFFF);
        EXPECT_EQ(canvas.at(x, 1), img.at(x, 1) & 0xFFFFFF);
        EXPECT_EQ(canvas.at(x, 2), kBack);
    }
}

TEST(Damaged, EveryTruncationDrawsPartOfTheWholeAndNoMore)
{
    const Image img = varied_image(R(0, 0, 3, 4));
    // 20 pixels of 4 bits drawn into 10 columns: packed rows, scaled down.
    Indexed ind{R(0, 0, 2, 20), 4, {}, {{0, kRed}, {1, kBlue}, {2, kWhite}}, false};
    for (int32_t i = 0; i < 40; ++i)
        ind.indices.push_back(uint8_t(i % 3));
    Indexed bitmap{R(0, 0, 1, 12), 1, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0}, {}, false};
    // The records cover separate areas, so no pixel is painted twice and a cut picture can show
    // only untouched pixels or final ones. The clip leaves just column 11 in row 9: the span 0-11
    // loses 0-10 at row 9 and closes at row 10.
    const std::vector<uint8_t> whole = Pict(R(0, 0, 10, 12))
                                           .header(72, R(0, 0, 10, 12))
                                           .clip(R(0, 0, 10, 12), {{0, 0, 12}, {9, 0, 11}, {10, 11, 12}})
                                           .shape(0x0031, R(0, 0, 2, 2))
                                           .direct(img, img.bounds, R(0, 3, 3, 7))
                                           .op(0x00A1)
                                           .u16(1)
                                           .u16(1)
                                           .u8(9)
                                           .indexed(0x0098, ind, ind.bounds, R(3, 0, 5, 10))
                                           .shape(0x0050, R(5, 0, 9, 4))
                                           .indexed(0x0090, bitmap, bitmap.bounds, R(9, 0, 10, 12), false)
                                           .end()
                                           .bytes();
    Canvas full(12, 10);
    full.draw(whole, R(0, 0, 10, 12));
    // Makes sure the uncut picture draws a good deal; otherwise comparing the cuts with it would
    // prove little.
    ASSERT_GT(full.touched(), 40u);
    Canvas canvas(12, 10);
    size_t before = 0;
    // Goes from no data at all to the full length, both included, so the last round must equal the
    // whole.
    for (size_t length = 0; length <= whole.size(); ++length) {
        canvas.clear();
        canvas.draw(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)),
                    R(0, 0, 10, 12));
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x)
                ASSERT_TRUE(canvas.at(x, y) == kBack || canvas.at(x, y) == full.at(x, y))
                    << "cut at " << length << ", pixel " << x << "," << y;
        // More data may never draw less. Together with the pixel check this means drawing grows
        // steadily towards the whole.
        ASSERT_GE(canvas.touched(), before) << "cut at " << length;
        before = canvas.touched();
    }
    EXPECT_EQ(before, full.touched());
}

TEST(Damaged, HugeRectanglesAreClippedToThePort)
{
    // A 2 x 2 frame onto 60000 x 60000 gives a factor of 30000. The rectangle ends at 0, just
    // outside the canvas, and the oval fills the square from 0 to 30000, whose corner, where the 8
    // x 4 canvas lies, is outside the curve.
    Canvas canvas(8, 4);
    // A tiny frame onto a huge destination: coordinates far outside 16 bits
    // before they are cut.
    canvas.draw(Pict(R(0, 0, 2, 2)).shape(0x0031, R(0, 0, 1, 1)).shape(0x0050, R(1, 1, 2, 2)).end().bytes(),
                R(-30000, -30000, 30000, 30000));
    EXPECT_EQ(canvas.touched(), 0u) << "the first rectangle lands above and left, the oval's edge far away";
    // The same square painted as a rectangle runs from 0 to 30000 and covers the full 8 * 4 = 32
    // pixels.
    canvas.draw(Pict(R(0, 0, 2, 2)).shape(0x0031, R(1, 1, 2, 2)).end().bytes(),
                R(-30000, -30000, 30000, 30000));
    EXPECT_EQ(canvas.touched(), 32u);

    // Shapes and bits as large as coordinates go, drawn one to one.
    canvas.clear();
    // The sides are 65535 long, more than 16 bits with a sign can hold, so widths have to be
    // computed in a larger type.
    const OktRect all = R(-32768, -32768, 32767, 32767);
    const Image img = varied_image(R(-32768, -32768, -32767, -32766));
    canvas.draw(Pict(all).shape(0x0051, all).direct(img, img.bounds, all).end().bytes(), all);
    // Column 4 lies 32772 from the left edge, just past half of 65535, so it takes the second of
    // the two source pixels, at -32767.
    EXPECT_EQ(canvas.at(4, 2), img.at(-32767, -32768) & 0xFFFFFF)
        << "the 2-pixel map stretched over everything";
}

// --- pictures from resources ---

class PictureResources : public TempFolderTest {
  protected:
    // Writes a resource file with one picture and opens it, so the tests find it through the
    // chain. The asserts end the setup at the first failure, and the test body then does not run.
    void SetUp() override
    {
        // Comes first, since Path() below needs the temporary folder.
        TempFolderTest::SetUp();
        OktResFileModel model;
        OktResItem item;
        item.type = OktFourCC("PICT");
        item.id = 128;
        // Paints the top row only, which tells the picture apart from a fully filled canvas.
        const std::vector<uint8_t> data = Pict(R(0, 0, 2, 2)).shape(0x0031, R(0, 0, 1, 2)).end().bytes();
        item.data.assign(data.begin(), data.end());
        model.items.push_back(item);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(Path("pictures.rsr"), bytes));
        ASSERT_GT(OktOpenResFile(Path("pictures.rsr").c_str(), kOktResReadOnly), 0);
    }
    void TearDown() override { close_open_resource_files(); }
};

TEST_F(PictureResources, PicturesComeFromTheChainAndAreReleasedWhenKilled)
{
    Canvas canvas(2, 2);
    const OktRect r = R(0, 0, 2, 2);
    // The second round shows that killing the picture left the resource in the file usable.
    for (int round = 0; round < 2; ++round) {
        OktPicHandle pic = OktGetPicture(128);
        ASSERT_NE(pic, nullptr) << "round " << round;
        EXPECT_EQ(OktGetPicture(128), pic) << "one handle per resource";
        canvas.clear();
        OktDrawPicture(pic, &r);
        EXPECT_EQ(canvas.art(), (Art{"##", ".."})) << "round " << round;
        // Released, not disposed: the next fetch reads the resource afresh.
        OktKillPicture(pic);
    }
    EXPECT_EQ(OktGetPicture(129), nullptr);
    // Read straight after the fetch that failed, before another resource call can replace the
    // error.
    EXPECT_EQ(OktResError(), kOktResNotFound);
}

TEST(KillPicture, APictureOfTheCallersIsDisposedOf)
{
    OktHandle pic = OktNewHandle(12);
    ASSERT_NE(pic, nullptr);
    OktKillPicture(pic);
    // Called for its side effect: asking the size of a handle that is gone leaves the memory error
    // checked next. A picture from a resource is released instead.
    OktGetHandleSize(pic);
    EXPECT_EQ(OktMemError(), kOktBadHandle);
    OktKillPicture(nullptr);
}

// Four components copied: the fourth is the drawn pixels' top byte, at any
// scale, in either copy mode, and pixels the copy does not reach keep theirs.
TEST(DirectBits, TheFourthComponentBecomesTheTopByteOfTheDrawnPixels)
{
    struct Case {
        const char* name;
        int16_t cmpCount, mode, packType;
        int32_t width;
        bool kept; // the source's top bytes are drawn
    };
    const Case cases[] = {
        {"four_planes_src_copy", 4, 0, 4, 9, true},
        {"four_planes_dither_copy", 4, 64, 4, 9, true},
        {"four_components_unpacked", 4, 0, 1, 1, true},
        {"three_planes", 3, 0, 4, 9, false},
    };
    for (const Case& c : cases) {
        Image img = varied_image(R(0, 0, 3, c.width));
        // Gives the pixels top bytes 1, 38, 75 and so on, wrapping above 255. For the 27 pixels at
        // most used here they are all different, and none is 0 or the 0x5A of the background.
        for (size_t i = 0; i < img.words.size(); ++i)
            img.words[i] |= uint32_t(i * 37 + 1) << 24;
        const OktRect spot = R(1, 1, 4, c.width + 1);
        const std::vector<uint8_t> picture =
            Pict(R(0, 0, 5, c.width + 2))
                .direct(img, img.bounds, spot, c.packType, c.cmpCount, c.mode)
                .end()
                .bytes();
        for (const int32_t scale : {1, 2}) {
            Canvas canvas(scale * (c.width + 2), scale * 5);
            // Fills the canvas with a top byte of its own, so three results can be told apart:
            // kept from the canvas, copied from the source, and set to 0.
            for (int32_t y = 0; y < canvas.height(); ++y)
                for (int32_t x = 0; x < canvas.width(); ++x)
                    canvas.set_word(x, y, 0x5A000000u | kBack);
            canvas.draw(picture, R(0, 0, scale * 5, scale * (c.width + 2)));
            for (int32_t y = 0; y < canvas.height(); ++y)
                for (int32_t x = 0; x < canvas.width(); ++x) {
                    const int32_t px = x / scale - 1, py = y / scale - 1;
                    const bool inside = px >= 0 && px < c.width && py >= 0 && py < 3;
                    // Outside the image the canvas's word stays whole. Inside, four components
                    // bring the source's top byte, and three leave it 0 rather than keeping 0x5A.
                    const uint32_t want = !inside  ? 0x5A000000u | kBack
                                          : c.kept ? img.at(px, py)
                                                   : img.at(px, py) & 0xFFFFFF;
                    ASSERT_EQ(canvas.word(x, y), want)
                        << c.name << " scale " << scale << " at " << x << "," << y;
                }
        }
    }
}

// --- pictures streamed through the port's picture-reading procedure ---

// The bytes after a picture's size and frame, handed out as the player asks;
// past them, end opcodes at even offsets of the picture.
struct StreamSource {
    explicit StreamSource(std::vector<uint8_t> bytes) : picture(std::move(bytes)) {}

    std::vector<uint8_t> picture;
    // The first 10 bytes, size and frame, come from the handle, so the stream begins behind them.
    size_t position = 10;
    // The size of each request in order, for the tests that check how the player reads.
    std::vector<int16_t> requests;

    // The callback receives only a buffer and a count, so the source it serves has to be found
    // through a static pointer. Only one streamed draw can run at a time.
    static StreamSource* current;
    static void read(void* data, int16_t count)
    {
        StreamSource& s = *current;
        s.requests.push_back(count);
        auto* out = static_cast<uint8_t*>(data);
        // Past the data an even offset gives 0x00 and an odd one 0xFF, so a version 2 opcode read
        // there is 0x00FF, the end. The parity of the picture offset matters, not the place within
        // a request.
        for (int16_t i = 0; i < count; ++i, ++s.position)
            out[i] =
                s.position < s.picture.size() ? s.picture[s.position] : (s.position % 2 == 0 ? 0x00 : 0xFF);
    }
    size_t asked() const
    {
        size_t total = 0;
        for (const int16_t n : requests)
            total += size_t(n);
        return total;
    }
};
StreamSource* StreamSource::current = nullptr;

// Draws `picture` streamed: the handle holds `head_bytes` of it (the size
// and frame), the port reads the rest through StreamSource.
void draw_streamed(Canvas& canvas, StreamSource& source, OktRect dst, size_t head_bytes = 10)
{
    // Must be set before the draw, as read() uses it without a check.
    StreamSource::current = &source;
    OktCQDProcs procs;
    OktSetStdCProcs(&procs);
    // The standard procedures leave this entry null, so a port that has them but no reader of its
    // own is a separate case from a streamed one.
    EXPECT_EQ(procs.getPicProc, nullptr);
    procs.getPicProc = &StreamSource::read;
    canvas.port().grafProcs = &procs;
    const PicHandle pic(
        std::vector<uint8_t>(source.picture.begin(), source.picture.begin() + std::ptrdiff_t(head_bytes)));
    // The handle has just `head_bytes` of the picture, so drawing anything beyond the frame
    // requires the callback.
    OktDrawPicture(pic.get(), &dst);
    // `procs` lives on this function's stack, so the port must not keep pointing to it.
    canvas.port().grafProcs = nullptr;
    StreamSource::current = nullptr;
}

TEST(StreamedPictures, DrawExactlyAsFromAHandleAndAskOnlyForTheirBytes)
{
    // 70 pixels make 280 row bytes, so the streamed rows carry two-byte counts.
    const Image whole = varied_image(R(0, 0, 5, 70), 0x80);
    Pict pict(R(0, 0, 5, 70));
    pict.header(72, whole.bounds).clip(whole.bounds);
    for (const OktRect band : {R(0, 0, 3, 70), R(3, 0, 5, 70)}) {
        Image part{band, {}};
        for (int32_t y = band.top; y < band.bottom; ++y)
            for (int32_t x = 0; x < 70; ++x)
                part.words.push_back(whole.at(x, y));
        pict.direct(part, band, band, 4, 4, 64);
    }
    const std::vector<uint8_t> picture = pict.shape(0x0030, R(1, 1, 4, 9)).end().bytes();
    for (const int32_t scale : {1, 2}) {
        const OktRect dst = R(0, 0, 5 * scale, 70 * scale);
        Art from_handle;
        {
            // This canvas is closed before the streamed one opens, so the saved ports nest
            // properly.
            Canvas direct(70 * scale, 5 * scale);
            direct.draw(picture, dst);
            ASSERT_GT(direct.touched(), 0u);
            from_handle = direct.art();
        }
        Canvas streamed(70 * scale, 5 * scale);
        StreamSource source{picture};
        draw_streamed(streamed, source, dst);
        // Compares with the handle's drawing, not with the source image, so scaling and the frame
        // drawn over the bits are included.
        EXPECT_EQ(streamed.art(), from_handle) << "scale " << scale;
        // Everything after the size and frame, up to and with the end opcode.
        EXPECT_EQ(source.asked(), picture.size() - 10) << "scale " << scale;
        for (const int16_t n : source.requests)
            ASSERT_GT(n, 0);
    }
}

TEST(StreamedPictures, LongDataIsAskedForInRequestsOfAtMost32767Bytes)
{
    // A long comment of 40,000 bytes, then a rectangle that must still draw.
    Pict pict(R(0, 0, 2, 4));
    // 40000 does not fit the callback's int16_t count, so the skipped comment has to be fetched in
    // parts.
    pict.op(0x00A1).u16(100).u16(40000).raw(std::vector<uint8_t>(40000, 0x5A));
    const std::vector<uint8_t> picture = pict.shape(0x0031, R(0, 0, 2, 1)).end().bytes();
    Canvas canvas(4, 2);
    StreamSource source{picture};
    draw_streamed(canvas, source, R(0, 0, 2, 4));
    EXPECT_EQ(canvas.art(), (Art{"#...", "#..."}));
    // The expected split is 32767 and then 40000 - 32767 = 7233.
    EXPECT_NE(std::find(source.requests.begin(), source.requests.end(), int16_t(32767)),
              source.requests.end());
    EXPECT_NE(std::find(source.requests.begin(), source.requests.end(), int16_t(40000 - 32767)),
              source.requests.end());
    for (const int16_t n : source.requests)
        ASSERT_LE(n, 32767);
}

TEST(StreamedPictures, AStreamThatGivesOutEndsAtItsEndOpcodes)
{
    const Image img = varied_image(R(0, 0, 4, 20));
    const std::vector<uint8_t> whole =
        Pict(R(0, 0, 4, 20)).shape(0x0031, R(0, 0, 4, 1)).direct(img, img.bounds, img.bounds).end().bytes();
    // Cut where an opcode would start, the stream draws what the cut
    // picture in a handle draws: the shape, then the shape and the bits.
    for (const size_t cut : {size_t(14), size_t(24), whole.size() - 2}) {
        // At 14 bytes only size, frame and version remain, so nothing is drawn. At 24 the shape
        // has been added, and two bytes short of the whole only the end opcode is lacking.
        Art from_handle;
        {
            Canvas canvas(20, 4);
            canvas.draw(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)),
                        R(0, 0, 4, 20));
            from_handle = canvas.art();
        }
        Canvas canvas(20, 4);
        StreamSource source{std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut))};
        draw_streamed(canvas, source, R(0, 0, 4, 20));
        EXPECT_EQ(canvas.art(), from_handle) << "cut at " << cut;
        // A cut at 24 gives 14 bytes of picture and 2 of filler, 16 in all: the player stops at
        // the first end opcode it reads.
        EXPECT_EQ(source.asked(), cut + 2 - 10) << "cut at " << cut; // the end opcode read at the cut
    }
    // Cut anywhere, the filler stops playing within a few requests.
    for (size_t cut = 10; cut <= whole.size(); ++cut) {
        Canvas canvas(20, 4);
        StreamSource source{std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut))};
        draw_streamed(canvas, source, R(0, 0, 4, 20));
        // The 64 bytes beyond the whole leave room for a record begun at the cut; without a bound,
        // a player caught in the filler would go unnoticed.
        ASSERT_LE(source.asked(), whole.size() + 64) << "cut at " << cut;
    }
}

TEST(StreamedPictures, AHandleWithoutItsSizeAndFrameDrawsNothingAndAsksForNothing)
{
    const std::vector<uint8_t> picture = Pict(R(0, 0, 2, 2)).shape(0x0031, R(0, 0, 2, 2)).end().bytes();
    Canvas canvas(2, 2);
    StreamSource source{picture};
    // One byte short of size and frame: the handle is refused before the callback is used at all.
    draw_streamed(canvas, source, R(0, 0, 2, 2), 9);
    EXPECT_EQ(canvas.touched(), 0u);
    EXPECT_TRUE(source.requests.empty());
    // A longer handle is read only for its first 10 bytes: the rest streams.
    StreamSource again{picture};
    // The handle holds the full picture this time, yet bytes 10 onwards are still asked for, which
    // the last check counts.
    draw_streamed(canvas, again, R(0, 0, 2, 2), picture.size());
    EXPECT_EQ(canvas.art(), (Art{"##", "##"}));
    EXPECT_EQ(again.asked(), picture.size() - 10);
}

} // namespace okt_pictures_test
