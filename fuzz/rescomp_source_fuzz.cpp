// fuzz/rescomp_source_fuzz.cpp: the resource compiler over the input.
//
// An input beginning "BM" is a BMP file: a refused one gives a reason; an
// accepted one becomes a version-2 picture whose opcodes are where the layout
// puts them and whose rows, unpacked, are the file's pixels.
//
// Any other input is a source text. A refused source leaves the model alone
// and names a line of the text; an accepted one writes into a resource file
// that reads back the same, with every string and pattern list counted
// right, every cursor and icon the size of one, every interface resource
// walking to its exact end, every palette headed by its number and name,
// every palette picture and pattern holding its pixels, and every resource
// one names defined.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_resfile.h"
#include "tools/rescomp/rescomp_bmp_pict.h"
#include "tools/rescomp/rescomp_source.h"

namespace {

constexpr uint32_t kStringList = 0x53545223;     // 'STR#'
constexpr uint32_t kPatternList = 0x50415423;    // 'PAT#'
constexpr uint32_t kCursor = 0x43555253;         // 'CURS'
constexpr uint32_t kIcon = 0x49434F4E;           // 'ICON'
constexpr uint32_t kDialog = 0x444C4F47;         // 'DLOG'
constexpr uint32_t kItemList = 0x4449544C;       // 'DITL'
constexpr uint32_t kAlert = 0x414C5254;          // 'ALRT'
constexpr uint32_t kMenu = 0x4D454E55;           // 'MENU'
constexpr uint32_t kControl = 0x434E544C;        // 'CNTL'
constexpr uint32_t kPicture = 0x50494354;        // 'PICT'
constexpr uint32_t kPalette = 0x50335041;        // 'P3PA'
constexpr uint32_t kPalettePicture = 0x50335043; // 'P3PC'
constexpr uint32_t kWidgetPicture = 0x50334242;  // 'P3BB'
constexpr uint32_t kWidgetPiece = 0x50334253;    // 'P3BS'
constexpr uint32_t kPaletteMask = 0x50335038;    // 'P3P8'
constexpr uint32_t kPattern = 0x50334250;        // 'P3BP'
const std::string kFileName = "fuzz.rtext";

using Bytes = std::vector<uint8_t>;
using Defined = std::set<std::pair<uint32_t, int16_t>>;

// Reads big-endian fields off a resource's data; every read is checked to
// lie inside it.
class Walk {
  public:
    explicit Walk(const Bytes& data) : d_(data) {}

    uint8_t u8()
    {
        fuzz_check(at_ < d_.size(), "a field lies inside its resource");
        return d_[at_++];
    }
    uint16_t u16()
    {
        const uint8_t hi = u8();
        return uint16_t(hi << 8 | u8());
    }
    uint32_t u32()
    {
        const uint16_t hi = u16();
        return uint32_t(hi) << 16 | u16();
    }
    void skip(size_t n)
    {
        fuzz_check(n <= d_.size() - at_, "a field lies inside its resource");
        at_ += n;
    }
    size_t at() const { return at_; }
    void pad_even()
    {
        if (at_ % 2 != 0)
            fuzz_check(u8() == 0, "a pad byte is 0");
    }
    void end(const char* what) const { fuzz_check(at_ == d_.size(), what); }

  private:
    const Bytes& d_;
    size_t at_ = 0;
};

// A list's count, then exactly that many counted strings.
bool is_string_list(const Bytes& data)
{
    if (data.size() < 2)
        return false;
    const size_t count = size_t(data[0]) << 8 | data[1];
    size_t at = 2;
    for (size_t i = 0; i < count && at < data.size(); ++i)
        at += 1 + size_t(data[at]);
    return at == data.size();
}

void check_named(const Defined& defined, uint32_t type, uint16_t id)
{
    fuzz_check(defined.contains({type, int16_t(id)}), "every resource named is defined");
}

void check_item_list(const Bytes& data, const Defined& defined)
{
    Walk w(data);
    const int items = int16_t(w.u16()) + 1;
    fuzz_check(items >= 1, "an item list has an item");
    for (int i = 0; i < items; ++i) {
        fuzz_check(w.u32() == 0, "an item's reserved bytes are 0");
        w.skip(8);
        const uint8_t kind = w.u8() & 0x7F;
        const uint8_t length = w.u8();
        switch (kind) {
        case 4:
        case 5:
        case 6:
        case 8:
        case 16:
            w.skip(length);
            w.pad_even();
            break;
        case 7:
        case 32:
        case 64:
            fuzz_check(length == 2, "a resource item's data are its id");
            check_named(defined, kind == 7 ? kControl : kind == 32 ? kIcon : kPicture, w.u16());
            break;
        default:
            fuzz_check(kind == 0 && length == 0, "an item is of a known kind");
        }
    }
    w.end("an item list ends after its last item");
}

void check_menu(const OktResItem& item, const Defined& defined)
{
    Walk w(item.data);
    fuzz_check(int16_t(w.u16()) == item.id, "a menu's id is its resource id");
    fuzz_check(w.u32() == 0 && w.u32() == 0, "a menu's size and definition are 0");
    w.u32();        // enable flags
    w.skip(w.u8()); // title
    for (uint8_t length = w.u8(); length != 0; length = w.u8()) {
        w.skip(length);
        fuzz_check(w.u8() == 0, "an item has no icon");
        const uint8_t key = w.u8(), mark = w.u8();
        fuzz_check(w.u8() == 0, "an item has plain style");
        if (key == 0x1B)
            check_named(defined, kMenu, mark);
    }
    w.end("a menu ends after its zero byte");
}

// The size of a record: the fixed fields, a counted text, padding, a tail.
void check_record(const Bytes& data, size_t fixed, bool padded, size_t tail, const char* what)
{
    Walk w(data);
    w.skip(fixed);
    w.skip(w.u8());
    if (padded)
        w.pad_even();
    w.skip(tail);
    w.end(what);
}

// Walks a version-2 picture as the compiler writes it and unpacks its rows
// into red, green and blue planes, row after row.
Bytes picture_planes(const Bytes& pict, int& width, int& height)
{
    Walk w(pict);
    fuzz_check(w.u16() == uint16_t(pict.size()), "picSize is the size's low 16 bits");
    fuzz_check(w.u32() == 0, "a picture's frame starts at 0, 0");
    height = w.u16();
    width = w.u16();
    fuzz_check(w.u32() == 0x001102FF && w.u16() == 0x0C00 && w.u16() == 0xFFFE, "version 2, header -2");
    w.skip(22);
    fuzz_check(w.u16() == 0x0001 && w.u16() == 10, "a rectangular clip region");
    w.skip(8);
    fuzz_check(w.u16() == 0x009A && w.u32() == 0xFF, "DirectBitsRect");
    const uint16_t rowBytes = w.u16();
    fuzz_check(rowBytes == (0x8000 | 4 * width), "rowBytes is 4 x width, flagged");
    w.skip(10);
    const uint16_t packType = w.u16();
    fuzz_check(packType == (width < 8 ? 1 : 4), "narrow maps unpacked, others packed");
    w.skip(4 + 8);
    fuzz_check(w.u32() == 0x00100020 && w.u32() == 0x00030008, "direct 32-bit pixels of 3 x 8 bits");
    w.skip(12 + 16);
    fuzz_check(w.u16() == 0, "copy mode");
    const auto planeRow = size_t(3 * width);
    Bytes planes;
    for (int y = 0; y < height; ++y) {
        if (packType == 1) {
            Bytes row(planeRow);
            for (int x = 0; x < width; ++x) {
                fuzz_check(w.u8() == 0, "an unpacked pixel's first byte is 0");
                for (int c = 0; c < 3; ++c)
                    row[size_t(c * width + x)] = w.u8();
            }
            planes.insert(planes.end(), row.begin(), row.end());
            continue;
        }
        const size_t count = (rowBytes & 0x3FFF) > 250 ? w.u16() : w.u8();
        const size_t end = w.at() + count, before = planes.size();
        while (w.at() < end) {
            const auto n = int8_t(w.u8());
            fuzz_check(n != -128, "PackBits never writes 0x80");
            if (n < 0) {
                planes.insert(planes.end(), size_t(1 - n), w.u8());
            } else {
                for (int k = 0; k <= n; ++k)
                    planes.push_back(w.u8());
            }
        }
        fuzz_check(w.at() == end, "a row's packets end at its count");
        fuzz_check(planes.size() - before == planeRow, "a row unpacks to its three planes");
    }
    w.pad_even();
    fuzz_check(w.u16() == 0x00FF, "the end opcode");
    w.end("a picture ends after its end opcode");
    return planes;
}

int be16_at(const Bytes& d, size_t at)
{
    return int16_t(uint16_t(d[at] << 8 | d[at + 1]));
}

// A palette starts with its 146-byte header, numbered by its id and named by
// its name (counts and patches may make the rest anything).
void check_palette(const OktResItem& item)
{
    const Bytes& d = item.data;
    fuzz_check(d.size() >= 146, "a palette holds its header");
    fuzz_check(be16_at(d, 8) == item.id, "a palette's number is its id");
    fuzz_check(d[66] == item.name.size() && std::equal(item.name.begin(), item.name.end(), d.begin() + 67),
               "a palette's name is its resource's");
}

// A picture's bounds, then at least (a mask: exactly) a byte a pixel.
void check_bounded_picture(const Bytes& d, bool mask)
{
    fuzz_check(d.size() >= 8, "a picture holds its bounds");
    const int64_t w = be16_at(d, 6) - be16_at(d, 2), h = be16_at(d, 4) - be16_at(d, 0);
    fuzz_check(w >= 0 && h >= 0, "a picture's bounds are not inside out");
    const auto area = uint64_t(w * h);
    fuzz_check(mask ? d.size() - 8 == area : d.size() - 8 >= area, "a picture holds its pixels");
}

void check_pattern(const Bytes& d)
{
    fuzz_check(d.size() >= 14, "a pattern holds its header");
    fuzz_check(d[1] == (d[0] == 0 ? 1 : 0), "a pattern's inverse kind follows its kind");
    const auto pixels = uint64_t(be16_at(d, 10)) * uint64_t(be16_at(d, 12)) * (d[0] == 0 ? 4 : 1);
    fuzz_check(be16_at(d, 10) >= 0 && be16_at(d, 12) >= 0 && d.size() - 14 == pixels,
               "a pattern holds height x width pixels");
}

// The BMP branch: the picture's planes are the file's pixels.
void check_bmp(const uint8_t* data, size_t size)
{
    Bytes pict{0x55};
    std::string message;
    if (!pict_from_bmp(data, size, pict, message)) {
        fuzz_check(!message.empty() && pict == Bytes{0x55}, "a refused BMP gives a reason and no picture");
        return;
    }
    int width = 0, height = 0;
    const Bytes planes = picture_planes(pict, width, height);
    const auto le32 = [&](size_t at) {
        return uint32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16) | uint32_t(data[at + 3]) << 24;
    };
    const auto stored = int32_t(le32(22));
    const int bytes = data[28] / 8;
    fuzz_check(int32_t(le32(18)) == width && (stored == height || stored == -height),
               "the frame is the BMP's size");
    const size_t stride = (size_t(width) * size_t(bytes) + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + le32(10) + size_t(stored < 0 ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                fuzz_check(planes[size_t(y * 3 * width + c * width + x)] == row[size_t(x * bytes + 2 - c)],
                           "a picture's pixel is the BMP's");
    }
}

void check_error(const std::string& text, const std::string& error)
{
    const std::string prefix = kFileName + ":";
    fuzz_check(error.compare(0, prefix.size(), prefix) == 0, "an error begins with the file's name");
    const size_t colon = error.find(':', prefix.size());
    const std::string digits = error.substr(prefix.size(), colon - prefix.size());
    fuzz_check(colon != std::string::npos && !digits.empty() && digits.size() < 10 &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }),
               "an error names a line");
    const long line = std::stol(digits);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz_check(line >= 1 && line <= lines, "an error's line is a line of the text");
}

void check_item(const OktResItem& item, const Defined& defined)
{
    const Bytes& d = item.data;
    switch (item.type) {
    case kStringList:
        fuzz_check(is_string_list(d), "a 'STR#' resource counts its strings");
        break;
    case kPatternList:
        fuzz_check(d.size() >= 2 && d.size() == 2 + 8 * (size_t(d[0]) << 8 | d[1]),
                   "a 'PAT#' resource counts its patterns");
        break;
    case kCursor:
        fuzz_check(d.size() == 68, "a 'CURS' resource is 68 bytes");
        break;
    case kIcon:
        fuzz_check(d.size() == 128, "an 'ICON' resource is 128 bytes");
        break;
    case kDialog:
        check_record(d, 20, true, 2, "a 'DLOG' resource ends after its positioning word");
        check_named(defined, kItemList, uint16_t(d[18] << 8 | d[19]));
        break;
    case kAlert:
        fuzz_check(d.size() == 14, "an 'ALRT' resource is 14 bytes");
        check_named(defined, kItemList, uint16_t(d[8] << 8 | d[9]));
        break;
    case kControl:
        check_record(d, 22, false, 0, "a 'CNTL' resource ends after its title");
        break;
    case kItemList:
        check_item_list(d, defined);
        break;
    case kMenu:
        check_menu(item, defined);
        break;
    case kPicture: {
        int width = 0, height = 0;
        picture_planes(d, width, height);
        break;
    }
    case kPalette:
        check_palette(item);
        break;
    case kPalettePicture:
    case kWidgetPicture:
    case kWidgetPiece:
    case kPaletteMask:
        check_bounded_picture(d, item.type == kPaletteMask);
        break;
    case kPattern:
        check_pattern(d);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        check_bmp(data, size);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    OktResFileModel model;
    model.file_ref = 0x1234; // a mark that a refused source must leave
    std::string error;
    if (!compile_resource_source(text, kFileName, model, error)) {
        fuzz_check(model.file_ref == 0x1234 && model.items.empty(), "a refused source leaves the model");
        check_error(text, error);
        return 0;
    }
    Defined defined;
    for (const OktResItem& item : model.items)
        fuzz_check(defined.insert({item.type, item.id}).second, "a type and id are defined once");
    for (const OktResItem& item : model.items)
        check_item(item, defined);
    fuzz_check_round_trip(model);
    return 0;
}
