// tools/make_block_library.cpp: the build's writer of the block-structured
// library files shipped with the program (patterns, nozzles, portfolio),
// made from 32-bit BMP pictures listed in a manifest.
//
//   make_block_library manifest.txt output-file
//
// The manifest names the file type, then one item a line (blank lines and
// lines starting with '#' are skipped; BMP paths are relative to the
// manifest's folder):
//
//   library PATL|NOZL|PICD
//   item "Name" picture.bmp pattern <kind 1..3> <shift> <length 3> <length 4>
//   item "Name" picture.bmp nozzle <item width> <item height> <ranks 1..3>
//                                  <rank 1> <rank 2> <rank 3> <use brush grid 0|1>
//   item "Name" picture.bmp place <left> <top> <compositing method>
//
// The file is laid out in memory as the program lays one out item by item:
// a new one-block file, then for every item its tile blocks reserved and
// taken one by one, its 32 x 32 thumbnail record, then its 'FLOT' record,
// records allocated first fit from the free-record list (a record goes at
// the end of a free record larger than it by more than 24 bytes). Items are
// stored last-first so that, while their records fit block 0, a walk of the
// file meets them in manifest order (the shipped libraries do).
// Every number of the headers and records is big-endian; the tiles, which
// the program moves in one transfer without swapping, hold their pixel words
// least significant byte first. This writer is deliberately separate from
// the program's own file code, so that each checks the other.
//
// A BMP pixel (blue, green, red, alpha) becomes the pixel word
// (255 - alpha) << 24 | red << 16 | green << 8 | blue: the top byte is
// transparency. Exit status 0 when written, 1 otherwise (with a message).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rescomp/rescomp_bmp.h"

namespace {

constexpr int64_t kBlockSize = 0xE200; // 57,856
constexpr int32_t kFileHeaderSize = 164;
constexpr int32_t kBlockHeaderSize = 24;
constexpr int32_t kRecordHeaderSize = 16;
constexpr int32_t kTileSide = 120;
constexpr int32_t kFloaterHeadSize = 248;
constexpr int32_t kThumbnailSide = 32;
constexpr int32_t kSplitSlack = 24;
constexpr int32_t kFreeWalkLimit = 9999;
constexpr int32_t kNameMax = 31;
// The largest payload the free record of a new chained block can take.
constexpr int32_t kLargestPayload = int32_t(kBlockSize) - kBlockHeaderSize - kRecordHeaderSize;

constexpr uint32_t fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kTypePortfolio = fourcc("PICD"), kTypePatterns = fourcc("PATL"),
                   kTypeNozzles = fourcc("NOZL");
constexpr uint32_t kRecordFloater = fourcc("FLOT"), kRecordThumbnail = fourcc("PICT"),
                   kRecordFree = fourcc("FREE");

constexpr uint32_t kFlagUsesTransparency = 0x02; // the layer's first masking switch
constexpr uint32_t kFlagThird = 0x08;            // nozzles: use the brush grid
constexpr uint32_t kFlagTopLevel = 0x10;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kFullOpacity = 0xFFFF;
constexpr uint32_t kRecordVersion = 0x10000;
constexpr uint32_t kResolution72 = 72u << 16; // 72 pixels an inch, 16.16

struct Address {
    int32_t block = -1;
    int32_t offset = 0;
};

// One item: its pixels (rows from the top) and the fields of its kind.
struct Item {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int16_t kind_fields[4] = {}; // record offsets 16, 18, 120, 122
    uint32_t word20 = kFullOpacity;
    uint32_t extra_flags = 0;
};

// The library file being made, whole, with its header in native order.
class BlockFileImage {
  public:
    explicit BlockFileImage(uint32_t file_type) : file_type_(file_type), bytes_(size_t(kBlockSize), 0)
    {
        write_header();
        put_record_header({0, kFileHeaderSize}, int32_t(kBlockSize) - kFileHeaderSize, kRecordFree);
        put_link({0, kFileHeaderSize + kRecordHeaderSize}, {-1, 0});
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    uint32_t file_type() const { return file_type_; }

    // Adds a record of `type` with `payload` (already big-endian); false when
    // it fits no free record, even one of a new chained block.
    bool add_record(const std::vector<uint8_t>& payload, uint32_t type, Address* placed)
    {
        const auto length = int32_t(payload.size());
        if (length > kLargestPayload)
            return false;
        const int32_t need = length + kRecordHeaderSize;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Address previous{-1, 0};
            Address at{free_record_block_, free_record_offset_};
            for (int32_t examined = 0; at.block != -1 && examined < kFreeWalkLimit; ++examined) {
                const int32_t d = int32_t(get32(position(at)));
                const Address link = get_link({at.block, at.offset + kRecordHeaderSize});
                if (d == need) {
                    --free_record_count_;
                    if (previous.block == -1) {
                        free_record_block_ = link.block;
                        free_record_offset_ = link.offset;
                    } else {
                        put_link({previous.block, previous.offset + kRecordHeaderSize}, link);
                    }
                    write_header();
                    return place(at, payload, type, placed);
                }
                if (d > need + kSplitSlack) {
                    put_record_header(at, d - need, kRecordFree);
                    return place({at.block, at.offset + d - need}, payload, type, placed);
                }
                previous = at;
                at = link;
            }
            if (attempt == 1)
                break;
            add_chained_block(length);
        }
        return false;
    }

    // Whole blocks for tiles, as the program takes them: reserved onto the
    // free-block list in increasing order, then taken one at a time from its head.
    void reserve_free_blocks(int32_t count)
    {
        if (free_block_count_ >= count)
            return;
        const int32_t missing = count - free_block_count_;
        const int32_t first = block_count_;
        grow(missing);
        for (int32_t b = first; b < first + missing; ++b) {
            put32(position({b, 0}), uint32_t(free_block_head_));
            free_block_head_ = b;
            ++free_block_count_;
        }
        write_header();
    }
    int32_t take_free_block()
    {
        const int32_t block = free_block_head_;
        free_block_head_ = int32_t(get32(position({block, 0})));
        --free_block_count_;
        write_header();
        return block;
    }
    // A tile goes to its block in one transfer, unswapped: its pixel words
    // keep the program's memory order (least significant byte first).
    void put_tile(int32_t block, const std::vector<uint32_t>& tile)
    {
        uint8_t* at = bytes_.data() + position({block, 0});
        for (uint32_t pixel : tile) {
            at[0] = uint8_t(pixel);
            at[1] = uint8_t(pixel >> 8);
            at[2] = uint8_t(pixel >> 16);
            at[3] = uint8_t(pixel >> 24);
            at += 4;
        }
    }
    void count_item()
    {
        ++item_count_;
        write_header();
    }

  private:
    static size_t position(Address a) { return size_t(int64_t(a.block & 0x7FFFFF) * kBlockSize + a.offset); }

    void put32(size_t at, uint32_t v)
    {
        bytes_[at] = uint8_t(v >> 24);
        bytes_[at + 1] = uint8_t(v >> 16);
        bytes_[at + 2] = uint8_t(v >> 8);
        bytes_[at + 3] = uint8_t(v);
    }
    uint32_t get32(size_t at) const
    {
        return uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8 |
               bytes_[at + 3];
    }
    void put_link(Address at, Address link)
    {
        put32(position(at), uint32_t(link.block));
        put32(position(at) + 4, uint32_t(link.offset));
    }
    Address get_link(Address at) const
    {
        return {int32_t(get32(position(at))), int32_t(get32(position(at) + 4))};
    }
    void put_record_header(Address at, int32_t length, uint32_t type)
    {
        const size_t p = position(at);
        put32(p, uint32_t(length));
        put32(p + 4, type);
        put32(p + 8, 0);
        put32(p + 12, 0);
    }
    bool place(Address at, const std::vector<uint8_t>& payload, uint32_t type, Address* placed)
    {
        put_record_header(at, int32_t(payload.size()) + kRecordHeaderSize, type);
        std::memcpy(bytes_.data() + position(at) + kRecordHeaderSize, payload.data(), payload.size());
        *placed = at;
        return true;
    }
    void grow(int32_t blocks)
    {
        block_count_ += blocks;
        bytes_.resize(size_t(int64_t(block_count_) * kBlockSize), 0);
    }
    // A new chained record block at the head of the chain, its free record
    // at the head of the free-record list.
    void add_chained_block(int32_t length)
    {
        const int32_t blocks = int32_t((int64_t(length) + 0xE23F) / 0xE200);
        int32_t block = -1;
        if (blocks <= 1 && free_block_count_ > 0) {
            block = take_free_block();
        } else {
            block = block_count_;
            grow(blocks);
            write_header();
        }
        const size_t start = position({block, 0});
        put32(start, uint32_t(chain_head_));
        put32(start + 4, uint32_t(int64_t(blocks) * kBlockSize));
        std::memset(bytes_.data() + start + 8, 0, 16);
        chain_head_ = block;
        put_record_header({block, kBlockHeaderSize}, int32_t(kBlockSize) - kBlockHeaderSize, kRecordFree);
        put_link({block, kBlockHeaderSize + kRecordHeaderSize}, {free_record_block_, free_record_offset_});
        free_record_block_ = block;
        free_record_offset_ = kBlockHeaderSize;
        ++free_record_count_;
        write_header();
    }
    void write_header()
    {
        const uint32_t words[9] = {file_type_,
                                   uint32_t(free_block_head_),
                                   uint32_t(free_block_count_),
                                   uint32_t(chain_head_),
                                   uint32_t(free_record_block_),
                                   uint32_t(free_record_offset_),
                                   uint32_t(free_record_count_),
                                   uint32_t(item_count_),
                                   uint32_t(block_count_)};
        for (size_t i = 0; i < 9; ++i)
            put32(i * 4, words[i]);
        std::memset(bytes_.data() + 36, 0, 128);
    }

    uint32_t file_type_;
    std::vector<uint8_t> bytes_;
    int32_t free_block_head_ = -1, free_block_count_ = 0, chain_head_ = -1;
    int32_t free_record_block_ = 0, free_record_offset_ = kFileHeaderSize, free_record_count_ = 1;
    int32_t item_count_ = 0, block_count_ = 1;
};

// A big-endian payload under construction.
class Payload {
  public:
    explicit Payload(size_t size) : bytes_(size, 0) {}
    void u32(size_t at, uint32_t v)
    {
        bytes_[at] = uint8_t(v >> 24);
        bytes_[at + 1] = uint8_t(v >> 16);
        bytes_[at + 2] = uint8_t(v >> 8);
        bytes_[at + 3] = uint8_t(v);
    }
    void i16(size_t at, int32_t v)
    {
        bytes_[at] = uint8_t(uint32_t(v) >> 8);
        bytes_[at + 1] = uint8_t(v);
    }
    void address(size_t at, Address a)
    {
        u32(at, uint32_t(a.block));
        u32(at + 4, uint32_t(a.offset));
    }
    void counted(size_t at, const std::string& s)
    {
        bytes_[at] = uint8_t(s.size());
        std::memcpy(bytes_.data() + at + 1, s.data(), s.size());
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// a x 65,536 / b, truncated (both positive).
int32_t fix_ratio(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) << 16) / b);
}

uint32_t over_white(uint32_t pixel)
{
    const uint32_t t = pixel >> 24; // transparency
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        out |= ((c * (255 - t) + 255 * t + 127) / 255) << shift;
    }
    return out;
}

// The 32 x 32 thumbnail: the item sampled at 16.16 steps into a band of r
// rows (wide items) or c columns (tall ones), white elsewhere; blended
// toward white through the transparency for portfolio files.
std::vector<uint32_t> thumbnail_of(const Item& item, bool blend)
{
    const int32_t h = item.height, w = item.width;
    std::vector<uint32_t> thumb(size_t(kThumbnailSide * kThumbnailSide), kWhite);
    int32_t rows = kThumbnailSide, columns = kThumbnailSide, first_row = 0, first_column = 0;
    if (h < w) {
        rows = std::min(kThumbnailSide, (kThumbnailSide * h + w / 2) / w);
        first_row = (kThumbnailSide - rows) / 2;
    } else {
        columns = std::min(kThumbnailSide, (kThumbnailSide * w + h / 2) / h);
        first_column = (kThumbnailSide - columns) / 2;
    }
    const int32_t row_step = fix_ratio(h, std::max(rows, 1)),
                  column_step = fix_ratio(w, std::max(columns, 1));
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = int32_t((int64_t(r) * row_step) >> 16);
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t x = int32_t((int64_t(c) * column_step) >> 16);
            uint32_t pixel = item.pixels[size_t(y) * size_t(w) + size_t(x)];
            if (blend)
                pixel = over_white(pixel);
            thumb[size_t(first_row + r) * kThumbnailSide + size_t(first_column + c)] = pixel;
        }
    }
    return thumb;
}

bool store_item(BlockFileImage& file, const Item& item, std::string& message)
{
    const int32_t rows = (item.height + kTileSide - 1) / kTileSide;
    const int32_t columns = (item.width + kTileSide - 1) / kTileSide;
    const int64_t table = int64_t(rows) * columns * 4;
    if (kFloaterHeadSize + table > kLargestPayload) {
        message = "\"" + item.name + "\" has too many tiles for one record";
        return false;
    }
    Payload head(size_t(kFloaterHeadSize + table));

    // The tiles, row by row, into blocks reserved for all of them first.
    file.reserve_free_blocks(rows * columns);
    std::vector<uint32_t> tile(size_t(kTileSide * kTileSide));
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t k = 0; k < columns; ++k) {
            std::fill(tile.begin(), tile.end(), kWhite);
            const int32_t tile_rows = std::min(kTileSide, item.height - j * kTileSide);
            const int32_t tile_columns = std::min(kTileSide, item.width - k * kTileSide);
            for (int32_t y = 0; y < tile_rows; ++y) {
                const uint32_t* source = item.pixels.data() + size_t(j * kTileSide + y) * size_t(item.width) +
                                         size_t(k * kTileSide);
                std::copy(source, source + tile_columns, tile.begin() + ptrdiff_t(y) * kTileSide);
            }
            const int32_t block = file.take_free_block();
            file.put_tile(block, tile);
            head.u32(size_t(kFloaterHeadSize + (j * columns + k) * 4), uint32_t(block));
        }
    }

    Payload thumb(size_t(kThumbnailSide * kThumbnailSide * 4));
    const std::vector<uint32_t> pixels = thumbnail_of(item, file.file_type() == kTypePortfolio);
    for (size_t i = 0; i < pixels.size(); ++i)
        thumb.u32(i * 4, pixels[i]);
    Address thumb_address;
    if (!file.add_record(thumb.bytes(), kRecordThumbnail, &thumb_address)) {
        message = "no room for the thumbnail of \"" + item.name + "\"";
        return false;
    }

    head.u32(0, kFlagUsesTransparency | kFlagTopLevel | item.extra_flags);
    head.i16(4, item.height);
    head.i16(6, item.width);
    head.i16(8, rows);
    head.i16(10, columns);
    head.u32(12, kResolution72);
    head.i16(16, item.kind_fields[0]);
    head.i16(18, item.kind_fields[1]);
    head.u32(20, item.word20);
    head.u32(24, 0);
    head.u32(28, kRecordVersion);
    head.address(32, {-1, 0});
    head.address(40, thumb_address);
    head.address(48, {-1, 0});
    head.counted(56, item.name);
    head.i16(120, item.kind_fields[2]);
    head.i16(122, item.kind_fields[3]);
    Address floater;
    if (!file.add_record(head.bytes(), kRecordFloater, &floater)) {
        message = "no room for the record of \"" + item.name + "\"";
        return false;
    }
    file.count_item();
    return true;
}

std::vector<uint8_t> read_whole(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool load_picture(const std::string& path, Item& item, std::string& message)
{
    bool ok = false;
    const std::vector<uint8_t> bytes = read_whole(path, ok);
    if (!ok) {
        message = path + ": cannot be read";
        return false;
    }
    BmpImage image{};
    if (!read_bmp(bytes.data(), bytes.size(), image, message)) {
        message = path + ": " + message;
        return false;
    }
    if (image.bytesPerPixel != 4) {
        message = path + ": items are made from 32-bit pictures (with alpha)";
        return false;
    }
    item.width = image.width;
    item.height = image.height;
    item.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int32_t x = 0; x < image.width; ++x, p += 4)
            item.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                uint32_t(255 - p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return true;
}

// Reads `count` integers within [low, high] from the line.
bool read_numbers(std::istringstream& line, int32_t* values, int count, int32_t low, int32_t high)
{
    for (int i = 0; i < count; ++i) {
        long long v = 0;
        if (!(line >> v) || v < low || v > high)
            return false;
        values[i] = int32_t(v);
    }
    return true;
}

// The kind fields of a manifest line's tail, checked against the picture.
bool read_kind_fields(uint32_t file_type, const std::string& keyword, std::istringstream& line, Item& item,
                      std::string& message)
{
    const std::string who = "\"" + item.name + "\": ";
    if (file_type == kTypePatterns && keyword == "pattern") {
        int32_t v[4] = {};
        if (!read_numbers(line, v, 4, 0, 8191) || v[0] < 1 || v[0] > 3) {
            message = who + "pattern takes a kind 1..3, a shift and two lengths";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            item.kind_fields[i] = int16_t(v[i]);
        return true;
    }
    if (file_type == kTypeNozzles && keyword == "nozzle") {
        int32_t v[7] = {};
        if (!read_numbers(line, v, 7, 0, 8191) || v[0] < 1 || v[1] < 1 || v[2] < 1 || v[2] > 3 || v[6] > 1) {
            message = who + "nozzle takes an item width and height, ranks 1..3, three rank counts and 0 or 1";
            return false;
        }
        const int32_t columns = item.width / v[0], rows = item.height / v[1];
        if (item.width % v[0] != 0 || item.height % v[1] != 0) {
            message = who + "the picture is not a whole grid of items";
            return false;
        }
        int64_t items = 1;
        for (int r = 0; r < v[2]; ++r)
            items *= std::max(v[3 + r], 1);
        if (v[3] < 1 || items > int64_t(columns) * rows) {
            message = who + "the ranks hold more items than the grid";
            return false;
        }
        item.word20 = uint32_t(v[0]) << 16 | uint32_t(v[1]);
        item.kind_fields[0] = int16_t(v[3]);
        item.kind_fields[1] = int16_t(v[4]);
        item.kind_fields[2] = int16_t(v[5]);
        item.kind_fields[3] = int16_t(v[2]);
        item.extra_flags = v[6] != 0 ? kFlagThird : 0;
        return true;
    }
    if (file_type == kTypePortfolio && keyword == "place") {
        int32_t v[3] = {};
        if (!read_numbers(line, v, 3, -32767, 32767) || v[2] < 0 || v[2] > 26) {
            message = who + "place takes a left and top edge and a compositing method 0..26";
            return false;
        }
        item.kind_fields[0] = int16_t(v[0]);
        item.kind_fields[1] = int16_t(v[1]);
        item.kind_fields[2] = int16_t(v[2]);
        return true;
    }
    message = who + "\"" + keyword + "\" does not describe an item of this library";
    return false;
}

bool quoted_name(std::istringstream& line, std::string& name)
{
    line >> std::ws;
    if (line.get() != '"')
        return false;
    std::getline(line, name, '"');
    return bool(line) && !name.empty() && name.size() <= size_t(kNameMax);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "make_block_library: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: make_block_library manifest.txt output-file");
    const std::string manifest = argv[1];
    const size_t slash = manifest.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : manifest.substr(0, slash + 1);
    std::ifstream in(manifest);
    if (!in)
        return fail(manifest + ": cannot be read");

    uint32_t file_type = 0;
    std::vector<Item> items;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string where = manifest + ":" + std::to_string(number) + ": ";
        std::istringstream line(text);
        std::string keyword;
        if (!(line >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "library") {
            std::string type;
            line >> type;
            file_type = type == "PATL"   ? kTypePatterns
                        : type == "NOZL" ? kTypeNozzles
                        : type == "PICD" ? kTypePortfolio
                                         : 0;
            if (file_type == 0 || !items.empty())
                return fail(where + "library PATL, NOZL or PICD comes first, once");
            continue;
        }
        if (keyword != "item" || file_type == 0)
            return fail(where + "expected \"item\" after a \"library\" line");
        Item item;
        std::string picture, kind;
        if (!quoted_name(line, item.name))
            return fail(where + "an item's name is quoted, 1 to 31 characters");
        for (const Item& other : items)
            if (other.name == item.name)
                return fail(where + "\"" + item.name + "\" is named twice");
        if (!(line >> picture >> kind))
            return fail(where + "an item names its picture and its kind fields");
        std::string message;
        if (!load_picture(folder + picture, item, message) ||
            !read_kind_fields(file_type, kind, line, item, message))
            return fail(where + message);
        std::string rest;
        if (line >> rest)
            return fail(where + "unexpected \"" + rest + "\"");
        items.push_back(std::move(item));
    }
    if (file_type == 0)
        return fail(manifest + ": no \"library\" line");

    // The walk meets records from the end of block 0 on, where the last
    // item stored lies: stored last-first, the items list in manifest order.
    BlockFileImage file(file_type);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Item& item = *it;
        std::string message;
        if (!store_item(file, item, message))
            return fail(message);
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes().data()), std::streamsize(file.bytes().size()));
    out.close();
    if (!out)
        return fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
