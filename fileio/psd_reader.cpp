/*
 * Turns a PSD file into a document, either a new one or the front document rebuilt in place.
 * psd_read_document runs psd_read_into, which first walks the sections and layer records to check
 * lengths and note positions, then makes the picture, and only then decodes pixels. A PsdRead
 * carries the positions, settings and row buffers between the steps, and the row buffers must be
 * sized after the layer records are known. Layers supply the picture when there are any, otherwise
 * the merged image does; extra channels of the merged image become user masks in both cases.
 */
#include "fileio/psd_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/separations.h"
#include "layers/channel_list.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "platform/okt_byteorder.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/grid.h"
#include "shell/guides.h"
#include "shell/new_document_settings.h"
#include "shell/progress.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kKeyLuni = OktFourCC("luni");
constexpr uint32_t kKeyEffects = OktFourCC("lrFX");
constexpr uint32_t kKeyTypeTool = OktFourCC("tySh");
constexpr uint32_t kKeySection = OktFourCC("lsct");

// The reading steps share one convention: 0 is success, a positive value is the number of the
// alert to show, and this negative value ends the read without an alert.
constexpr int16_t kPsdCancelled = -1;
constexpr int16_t kPsdAlertNoMemory = 11;
constexpr int16_t kPsdAlertNoPicture = 73;

constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kModeCmyk = 4;
constexpr uint16_t kModeMultichannel = 7;

constexpr int32_t kPsdMaxChannels = 56;      // what the format allows a file or a layer
constexpr int32_t kPsdMaxExtraChannels = 32; // extra channels read as user masks
constexpr size_t kPsdMaxDisplayEntries = 32;
constexpr int32_t kPsdMaxCoordinate = 30000; // the format's largest side
constexpr uint8_t kPsdHiddenFlag = 0x02;
constexpr uint8_t kPsdGroupFlags = 0x38;
constexpr int32_t kPsdMaskDataMinimum = 18; // rectangle, default colour, flags
constexpr int32_t kPsdSlots = 5;            // the main context and four colour planes side by side
// The depth is tied to the number of levels a floater walk can follow, so it has to change
// together with kFloaterWalkLevels.
constexpr size_t kPsdMaxGroupDepth = size_t(kFloaterWalkLevels) - 2;

// The first byte is the length of the name, 8 for its eight letters.
constexpr uint8_t kSeparationName[] = "\x08Standard";

// Sequential big-endian reads from [position, end) of the shared file. A
// read that would pass the end, or that the file cannot give, latches the
// failure; every read after it yields zeros.
class PsdCursor {
  public:
    // A cursor holds just a position and limits over the shared file, so copies are cheap and move
    // independently. A start beyond the end makes it fail from the beginning.
    PsdCursor(BufferedFile* file, int64_t start, int64_t end) : file_(file), pos_(start), end_(end)
    {
        ok_ = start >= 0 && start <= end;
    }
    bool ok() const { return ok_; }
    int64_t position() const { return pos_; }
    int64_t remaining() const { return ok_ ? end_ - pos_ : 0; }

    uint8_t u8()
    {
        uint8_t b[1] = {};
        read(b, 1);
        return b[0];
    }
    uint16_t u16()
    {
        uint8_t b[2] = {};
        return read(b, 2) ? load_be16(b) : 0;
    }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32()
    {
        uint8_t b[4] = {};
        return read(b, 4) ? load_be32(b) : 0;
    }
    int32_t i32() { return int32_t(u32()); }

    bool read(void* out, int64_t n)
    {
        // The test compares n with the space left instead of adding it to the position, so a huge
        // length from the file cannot overflow.
        if (!ok_ || n < 0 || n > end_ - pos_)
            return fail();
        if (n == 0)
            return true;
        // Several cursors and row readers share this file context, so the position is set again if
        // another one has moved it. Consecutive reads skip the seek.
        if (file_->Tell() != pos_)
            file_->Seek(int32_t(pos_));
        if (file_->Read(out, int32_t(n)) != kBufferedReadOk)
            return fail();
        pos_ += n;
        return true;
    }
    bool skip(int64_t n)
    {
        if (!ok_ || n < 0 || n > end_ - pos_)
            return fail();
        // Skipping moves only the cursor; the file itself is positioned at the next read.
        pos_ += n;
        return true;
    }

  private:
    bool fail()
    {
        ok_ = false;
        return false;
    }
    BufferedFile* file_;
    int64_t pos_;
    int64_t end_;
    bool ok_ = true;
};

struct PsdChannel {
    // Id -1 is the transparency, -2 the layer mask, and 0 upwards are the colours.
    int16_t id = 0;
    // The length counts the compression word as well, so a channel without pixels has 2.
    uint32_t length = 0;
    int64_t position = 0; // of its compression word
};

struct PsdLayer {
    // Layer and mask rectangles are both in canvas pixels and exclude their bottom and right
    // edges. They may lie partly or wholly outside the canvas.
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannel> channels;
    uint32_t blend_key = 0;
    uint8_t opacity = 255;
    uint8_t flags = 0;
    bool has_mask = false;
    int32_t mask_top = 0, mask_left = 0, mask_bottom = 0, mask_right = 0;
    uint8_t mask_default = 0, mask_flags = 0;
    uint8_t name[256] = {};
    uint32_t section_type = 0; // 'lsct': 1 open group, 2 closed group, 3 bounding divider; 0 none
    bool has_transparency = false;
    bool has_user_mask = false;

    int32_t rows() const { return bottom - top; }
    int32_t columns() const { return right - left; }
    int32_t mask_rows() const { return mask_bottom - mask_top; }
    int32_t mask_columns() const { return mask_right - mask_left; }
    // All bits of the mask must be set. A section type alone does not make a layer a divider or a
    // group record; such a layer is read as an image.
    bool group_flags() const { return (flags & kPsdGroupFlags) == kPsdGroupFlags; }
    bool is_divider() const { return group_flags() && section_type == 3; }
    bool is_group_record() const { return group_flags() && (section_type == 1 || section_type == 2); }
};

// Where the rows of one layer's channels land: `plane` at (x + dx, y + dy)
// for layer pixel (x, y), clipped to width x height.
struct PsdTarget {
    TileGrid* plane = nullptr;
    int32_t dx = 0, dy = 0;
    int32_t width = 0, height = 0;
    uint32_t start = 0; // what the first channel's rows start from
};

struct PsdRead {
    // Slot 0 of the buffer pool. The checks, the layers and the extra channels read through it,
    // while the merged colour planes use contexts of their own.
    BufferedFile file;
    int64_t file_length = 0;
    const OktFileSpec* spec = nullptr;
    bool placing = false;
    bool ask = true;

    PsdFileHeader header;
    int64_t layer_section = 0; // position of the section's length
    int64_t layer_section_length = 0;
    int64_t merged = 0; // position of the merged image's compression word
    uint16_t merged_compression = 0;
    int32_t color_channels = 0;

    bool have_resolution = false;
    double resolution = 72.0;
    bool per_centimetre = false;
    std::vector<std::vector<uint8_t>> alpha_names; // counted strings
    std::vector<PsdDisplayInfo> display;
    bool have_grid = false;
    uint32_t grid_horizontal = 0, grid_vertical = 0;
    std::vector<int32_t> vertical_guides, horizontal_guides; // 16.16

    bool layers_present = false;
    bool negative_count = false;
    bool odd_layers = false;
    std::vector<PsdLayer> layers;
    int32_t widest = 0;
    bool canvas_from_bottom = false;

    bool separations_loaded = false;
    DocumentRecord* document = nullptr;
    // The top byte of a pixel is its transparency, with 0 for opaque. An ordinary read starts the
    // canvas transparent and a placed picture starts opaque.
    uint32_t canvas_top = 0; // the top byte of canvas pixels
    // coded, bytes and pixels hold one row each and are reused for all channels.
    // psd_prepare_buffers sizes them once, and the row readers depend on that size.
    std::vector<uint8_t> coded;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels;
    std::vector<uint16_t> row_counts;

    bool cmyk() const { return header.mode == kModeCmyk; }
    // A multichannel file is shown by its first channel as grey, and its remaining channels are
    // read as extra masks.
    bool grey() const { return header.mode == kModeGrey || header.mode == kModeMultichannel; }
};

// Progress from the file position; true when the user cancelled.
bool psd_progress(PsdRead& run, int64_t position)
{
    const int64_t fraction = run.file_length > 0 ? position * 0xFFFF / run.file_length : 0;
    return progress_update(uint16_t(std::clamp<int64_t>(fraction, 0, 0xFFFF)), 1);
}

// ---- header and resources ----

int16_t psd_read_header(PsdRead& run, PsdCursor& in)
{
    uint8_t bytes[26];
    if (!in.read(bytes, sizeof bytes))
        return kPsdAlertUnreadable;
    BeReader reader(bytes, sizeof bytes);
    transfer(reader, run.header);
    if (run.header.signature != kPsdSignature || run.header.version != 1)
        return kPsdAlertUnreadable;
    return 0;
}

void psd_resolution_resource(PsdRead& run, PsdCursor& data, uint32_t size)
{
    if (size < 16)
        return;
    uint8_t bytes[16];
    if (!data.read(bytes, 16))
        return;
    BeReader reader(bytes, 16);
    PsdResolutionInfo info;
    transfer(reader, info);
    // The value is 16.16 fixed point, so 4718592 means 72. A resolution per centimetre is turned
    // into one per inch: 100 becomes 254. Zero and negative values leave the default of 72 in
    // place.
    double value = double(info.hRes) / 65536.0;
    if (!(value > 0.0))
        return;
    run.per_centimetre = info.hResUnit == 2;
    if (run.per_centimetre)
        value *= 2.54;
    run.resolution = value;
    run.have_resolution = true;
}

void psd_alpha_names_resource(PsdRead& run, PsdCursor& data, uint32_t size)
{
    int64_t left = size;
    while (left > 0 && run.alpha_names.size() < size_t(kPsdMaxExtraChannels)) {
        const uint8_t n = data.u8();
        if (!data.ok() || int64_t(n) + 1 > left)
            return;
        // Empty names are kept in the list, because psd_read_extra_channels finds a channel's name
        // by its index. A name that runs past the resource ends the list, and the names before it
        // stay valid.
        std::vector<uint8_t> name(size_t(n) + 1);
        name[0] = n;
        if (!data.read(name.data() + 1, n))
            return;
        run.alpha_names.push_back(std::move(name));
        left -= int64_t(n) + 1;
    }
}

void psd_display_resource(PsdRead& run, PsdCursor& data, uint32_t size)
{
    // Entries take 14 bytes; a shorter remainder at the end is ignored. The index of an entry
    // matches the index of the extra channel it describes.
    for (uint32_t left = size; left >= 14 && run.display.size() < kPsdMaxDisplayEntries; left -= 14) {
        uint8_t bytes[14];
        if (!data.read(bytes, 14))
            return;
        BeReader reader(bytes, 14);
        PsdDisplayInfo info;
        transfer(reader, info);
        run.display.push_back(info);
    }
}

void psd_guides_resource(PsdRead& run, PsdCursor& data, uint32_t size)
{
    if (size < 16)
        return;
    (void)data.u32(); // version
    const uint32_t horizontal = data.u32();
    const uint32_t vertical = data.u32();
    const uint32_t count = data.u32();
    if (!data.ok())
        return;
    run.have_grid = true;
    run.grid_horizontal = horizontal;
    run.grid_vertical = vertical;
    // Each guide takes 5 bytes after the 16 of the header, so a resource of 26 bytes has room for
    // two whatever count it states.
    const uint32_t room = (size - 16) / 5;
    for (uint32_t i = 0; i < std::min(count, room); ++i) {
        const int32_t location = data.i32();
        const uint8_t direction = data.u8();
        if (!data.ok())
            return;
        // 1/32 pixel into 16.16; a guide far off any picture is dropped
        // rather than wrapped.
        const int64_t position = int64_t(location) * 2048;
        if (position < 0 || position > int64_t(kPsdMaxCoordinate) << 16)
            continue;
        if (direction == 0)
            run.vertical_guides.push_back(int32_t(position));
        else if (direction == 1)
            run.horizontal_guides.push_back(int32_t(position));
    }
}

// Walks the image resources. A resource that does not fit what is left of
// the section ends the walk, as does the one with id 1036.
void psd_read_resources(PsdRead& run, int64_t start, int64_t length)
{
    PsdCursor in(&run.file, start, start + length);
    // Twelve bytes is the smallest resource: signature, id, an empty name with its pad byte, and a
    // size. The length byte and the name together are padded to an even count, so a name of 4
    // letters takes one pad byte.
    while (in.remaining() >= 12) {
        const uint32_t signature = in.u32();
        const uint16_t id = in.u16();
        const uint8_t name_length = in.u8();
        const int64_t name_pad = (int64_t(name_length) + 1) % 2;
        if (!in.skip(int64_t(name_length) + name_pad))
            return;
        const uint32_t size = in.u32();
        if (!in.ok() || int64_t(size) > in.remaining())
            return;
        const int64_t data_start = in.position();
        const int64_t padded = int64_t(size) + int64_t(size % 2);
        if (signature == kPsdResourceSignature) {
            // The handler gets a cursor limited to its own resource. It can stop early or fail
            // without disturbing the walk, which moves on by the stated size.
            PsdCursor data(&run.file, data_start, data_start + size);
            switch (id) {
            case 1005:
                psd_resolution_resource(run, data, size);
                break;
            case 1006:
                psd_alpha_names_resource(run, data, size);
                break;
            case 1007:
                psd_display_resource(run, data, size);
                break;
            case 1032:
                psd_guides_resource(run, data, size);
                break;
            default:
                // 1039 (the ICC profile) goes only to the colour plug-in, and
                // 2000 to 2998 (paths) to the path code: neither is here.
                break;
            }
        }
        // The pad byte of an odd size may be absent at the very end of the section, so the skip
        // takes no more than what is left.
        if (!in.skip(std::min(padded, in.remaining())) || id == 1036)
            return;
    }
}

// ---- layer records ----

bool psd_rect_bounded(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    // The sides are checked before the differences are taken, so the subtractions cannot overflow.
    // The bound also lets layer corners be stored as 16-bit values later on.
    const auto inside = [](int32_t v) { return v >= -kPsdMaxCoordinate && v <= kPsdMaxCoordinate; };
    return inside(top) && inside(left) && inside(bottom) && inside(right) &&
           bottom - top <= kPictureMaxSide && right - left <= kPictureMaxSide;
}

// The extra data of one record: mask data, blending ranges, name and the
// additional blocks, which must use it up exactly.
int16_t psd_read_extra(PsdRead& run, PsdCursor& in, PsdLayer& layer, bool* odd)
{
    // The copy remembers where the length word stands while the record cursor is moved past the
    // whole block. The parts are then read through a third cursor, so the next record is found by
    // the stated length and not by what was understood here.
    PsdCursor extra = in;
    const uint32_t extra_length = in.u32();
    if (!in.ok() || !in.skip(extra_length))
        return kPsdAlertUnreadable;
    PsdCursor data(&run.file, extra.position() + 4, in.position());

    const uint32_t mask_length = data.u32();
    if (!data.ok() || mask_length > data.remaining())
        return kPsdAlertUnreadable;
    // A length of zero means that the layer has no mask. Bytes beyond the first 18 are skipped,
    // while a shorter block could not hold the rectangle and is refused.
    if (mask_length > 0) {
        if (mask_length < uint32_t(kPsdMaskDataMinimum))
            return kPsdAlertUnreadable;
        layer.has_mask = true;
        layer.mask_top = data.i32();
        layer.mask_left = data.i32();
        layer.mask_bottom = data.i32();
        layer.mask_right = data.i32();
        layer.mask_default = data.u8();
        layer.mask_flags = data.u8();
        data.skip(int64_t(mask_length) - kPsdMaskDataMinimum);
        if (!data.ok() || layer.mask_bottom < layer.mask_top || layer.mask_right < layer.mask_left)
            return kPsdAlertUnreadable;
        if (!psd_rect_bounded(layer.mask_top, layer.mask_left, layer.mask_bottom, layer.mask_right))
            return kPsdAlertLayerNotMade;
    }
    const uint32_t ranges = data.u32();
    if (!data.ok() || !data.skip(ranges))
        return kPsdAlertUnreadable;
    const uint8_t name_length = data.u8();
    layer.name[0] = name_length;
    // The name with its length byte is padded to a multiple of four: 3 letters need no padding,
    // and 5 letters take 2 bytes.
    if (!data.read(layer.name + 1, name_length) || !data.skip((4 - (int64_t(name_length) + 1) % 4) % 4))
        return kPsdAlertUnreadable;

    bool first = true;
    while (data.remaining() >= 12) {
        const uint32_t signature = data.u32();
        const uint32_t key = data.u32();
        const uint32_t length = data.u32();
        if (!data.ok() || signature != kPsdResourceSignature || length > data.remaining())
            return kPsdAlertUnreadable;
        // Only the first block of a record is tested. One with another key raises the flag for the
        // whole file, and psd_read_into then asks the user before going on.
        if (first && key != kKeyLuni && key != kKeyEffects && key != kKeyTypeTool)
            *odd = true;
        first = false;
        if (key == kKeySection && length >= 4) {
            layer.section_type = data.u32();
            data.skip(int64_t(length) - 4);
        } else {
            data.skip(length);
        }
        if (!data.ok())
            return kPsdAlertUnreadable;
    }
    // Up to 11 bytes can be left after the loop. They fit no block, so the layer is refused
    // instead of being half understood.
    return data.remaining() == 0 ? int16_t(0) : kPsdAlertLayerNotMade;
}

int16_t psd_read_record(PsdRead& run, PsdCursor& in, PsdLayer& layer, bool* odd)
{
    layer.top = in.i32();
    layer.left = in.i32();
    layer.bottom = in.i32();
    layer.right = in.i32();
    const uint16_t channels = in.u16();
    if (!in.ok() || layer.bottom < layer.top || layer.right < layer.left || channels > kPsdMaxChannels)
        return kPsdAlertUnreadable;
    if (!psd_rect_bounded(layer.top, layer.left, layer.bottom, layer.right))
        return kPsdAlertLayerNotMade;
    layer.channels.resize(channels);
    for (PsdChannel& channel : layer.channels) {
        channel.id = in.i16();
        channel.length = in.u32();
        // These two flags are gathered while the channel list is read, because
        // psd_make_image_floater needs them before any channel data is decoded.
        layer.has_transparency = layer.has_transparency || channel.id == -1;
        layer.has_user_mask = layer.has_user_mask || channel.id == -2;
    }
    // A failed read yields 0, which does not match the signature, so this test also catches a
    // channel list that was cut short.
    if (in.u32() != kPsdResourceSignature)
        return kPsdAlertUnreadable;
    layer.blend_key = in.u32();
    layer.opacity = in.u8();
    (void)in.u8(); // clipping: not used
    layer.flags = in.u8();
    (void)in.u8();
    if (!in.ok())
        return kPsdAlertUnreadable;
    return psd_read_extra(run, in, layer, odd);
}

// The first pass over the layer and mask information: the records and where
// each channel's data lies, all checked against the layer information.
int16_t psd_read_layer_records(PsdRead& run)
{
    if (run.layer_section_length == 0)
        return 0;
    // The limits run from just behind the section's length word to the merged image, so
    // psd_read_sections must have set both positions.
    PsdCursor in(&run.file, run.layer_section + 4, run.merged);
    const uint32_t info_length = in.u32();
    if (!in.ok() || info_length > in.remaining())
        return kPsdAlertUnreadable;
    if (info_length == 0)
        return 0;
    const int64_t info_end = in.position() + info_length;
    PsdCursor records(&run.file, in.position(), info_end);
    int32_t count = records.i16();
    if (!records.ok())
        return kPsdAlertUnreadable;
    // A count of -3 means three layers and also that the merged image has a transparency channel
    // after its colours, which psd_read_merged uses. The count is held in 32 bits, so that even
    // -32768 can be negated.
    if (count < 0) {
        run.negative_count = true;
        count = -count;
    }
    if (count == 0)
        return 0;
    try {
        for (int32_t i = 0; i < count; ++i) {
            run.layers.emplace_back();
            if (const int16_t error = psd_read_record(run, records, run.layers.back(), &run.odd_layers))
                return error;
        }
    } catch (const std::bad_alloc&) {
        return kPsdAlertNoMemory;
    }
    // The file gives no positions for channel data. It follows the last record in layer and
    // channel order, so each position is the sum of the lengths before it: a channel of 100 bytes
    // at p puts the next at p + 100.
    int64_t position = records.position();
    for (PsdLayer& layer : run.layers) {
        for (PsdChannel& channel : layer.channels) {
            channel.position = position;
            position += channel.length;
            if (position > info_end)
                return kPsdAlertUnreadable;
        }
        // The widest layer or mask sizes the row buffers and also limits the length of a coded
        // row, so masks wider than their layer have to be counted.
        run.widest = std::max({run.widest, layer.columns(), layer.has_mask ? layer.mask_columns() : 0});
    }
    run.layers_present = true;
    const PsdLayer& bottom = run.layers.front();
    // An opaque bottom layer is the background, and it is drawn straight into the canvas instead
    // of becoming a floater. A negative count, transparency or a group marker rules that out.
    run.canvas_from_bottom =
        !run.negative_count && !bottom.has_transparency && !bottom.is_divider() && !bottom.is_group_record();
    return 0;
}

// ---- rows ----

// One row of `columns` bytes into run.bytes: raw, or PackBits of `coded` bytes.
bool psd_read_row(PsdRead& run, BufferedFile& file, uint16_t compression, int32_t coded, int32_t columns)
{
    uint8_t* out = run.bytes.data();
    // The file must already stand at the start of the row, and reading leaves it at the next one.
    // For raw rows the coded length is ignored.
    if (compression == 0)
        return file.Read(out, columns) == kBufferedReadOk;
    // The buffer size is tested before the read, so a row count from the file cannot write past
    // run.coded.
    if (coded > int32_t(run.coded.size()) || file.Read(run.coded.data(), coded) != kBufferedReadOk)
        return false;
    const uint8_t* src = run.coded.data();
    uint8_t* dst = out;
    return OktUnpackBits(&src, run.coded.data() + coded, &dst, columns);
}

// Puts one channel's byte into the row of pixels.
void psd_combine(const PsdRead& run, int16_t id, const uint8_t* bytes, uint32_t* pixels, int32_t count)
{
    // In the file 255 is opaque, in a pixel 0 is, so the value is inverted. This branch must not
    // be used on CMYK words, whose top byte holds cyan.
    if (id == -1) {
        for (int32_t x = 0; x < count; ++x)
            pixels[x] = (pixels[x] & 0x00FFFFFFu) | uint32_t(255 - bytes[x]) << 24;
        return;
    }
    if (run.grey()) {
        for (int32_t x = 0; x < count; ++x)
            pixels[x] = (pixels[x] & 0xFF000000u) | uint32_t(bytes[x]) * 0x010101u;
        return;
    }
    if (run.cmyk()) {
        // Id 0 goes to bit 24 and id 3 to bit 0. Callers must pass no other ids, or the shift
        // leaves the word. The file stores ink inverted, so a byte of 0 becomes 255, full ink.
        const int shift = 24 - 8 * id; // C into the top byte down to K in the low one
        const uint32_t keep = ~(0xFFu << shift);
        for (int32_t x = 0; x < count; ++x)
            pixels[x] = (pixels[x] & keep) | uint32_t(255 - bytes[x]) << shift;
        return;
    }
    const int shift = 16 - 8 * id;
    const uint32_t keep = ~(0xFFu << shift);
    for (int32_t x = 0; x < count; ++x)
        pixels[x] = (pixels[x] & keep) | uint32_t(bytes[x]) << shift;
}

bool psd_channel_wanted(const PsdRead& run, int16_t id)
{
    if (id < -2)
        return false;
    // Grey files accept -2, -1 and 0. The upper limits of 2 for RGB and 3 for CMYK are also what
    // keeps the shifts in psd_combine valid.
    if (run.grey())
        return id <= 0;
    return id <= (run.cmyk() ? 3 : 2);
}

// The coded rows of one channel: the compression word, then for PackBits
// the row counts, each checked against the channel's length. Leaves the
// main context at the first row.
int16_t psd_begin_channel(PsdRead& run, const PsdChannel& channel, int32_t rows, int32_t columns,
                          uint16_t* compression)
{
    PsdCursor in(&run.file, channel.position, channel.position + channel.length);
    *compression = in.u16();
    if (!in.ok())
        return kPsdAlertUnreadable;
    if (*compression > 1)
        return kPsdAlertCompression;
    if (*compression == 0) {
        // The product is formed in 64 bits and compared with the channel's own length, so a
        // rectangle larger than its data is refused before any row is read.
        if (int64_t(rows) * columns > in.remaining())
            return kPsdAlertUnreadable;
        run.row_counts.clear();
        return 0;
    }
    if (int64_t(rows) * 2 > in.remaining())
        return kPsdAlertUnreadable;
    run.row_counts.resize(size_t(rows));
    std::vector<uint8_t> table(size_t(rows) * 2);
    if (!in.read(table.data(), int64_t(table.size())))
        return kPsdAlertUnreadable;
    int64_t total = 0;
    // Matches the size psd_prepare_buffers gives the coded buffer, which is four times a width at
    // least as large as this one. Change both together.
    const int32_t longest = 4 * std::max(run.widest, 1);
    for (int32_t y = 0; y < rows; ++y) {
        run.row_counts[size_t(y)] = load_be16(&table[size_t(y) * 2]);
        if (run.row_counts[size_t(y)] > longest)
            return kPsdAlertUnreadable;
        total += run.row_counts[size_t(y)];
    }
    if (total > in.remaining())
        return kPsdAlertUnreadable;
    run.file.Seek(int32_t(in.position()));
    return 0;
}

// The channels of one layer into the target's plane (and its layer mask).
// CMYK channels gather in the pixel words (C in the top byte) with the
// transparency in `alpha`, and become RGB when every channel is in.
int16_t psd_read_layer_channels(PsdRead& run, const PsdLayer& layer, const PsdTarget& target,
                                FloaterRecord* floater)
{
    // The target's offset can be negative for a layer that starts left of or above the canvas.
    const int32_t rows = layer.rows(), columns = layer.columns();
    // The part of the layer that lands inside the target.
    const int32_t x0 = std::max(0, -target.dx), x1 = std::min(columns, target.width - target.dx);
    // With dy -10, 100 layer rows and a target height of 50, y0 is 10 and y1 is 60, which land on
    // target rows 0 up to 50. The columns are clipped in the same way.
    const int32_t y0 = std::max(0, -target.dy), y1 = std::min(rows, target.height - target.dy);
    std::vector<uint8_t> alpha;
    if (run.cmyk() && layer.has_transparency)
        alpha.assign(size_t(std::max(rows, 0)) * size_t(std::max(columns, 0)), 0);
    // While this is set, a row starts from target.start. Later channels fetch the row from the
    // plane and change just their own byte, so the pixels are complete only after the last
    // channel.
    bool first = true;
    for (const PsdChannel& channel : layer.channels) {
        // Skipping costs nothing, because every channel is found by its own position and not by
        // reading through the one before it.
        if (channel.length < 2 || !psd_channel_wanted(run, channel.id))
            continue;
        const bool mask_channel = channel.id == -2;
        auto* mask =
            mask_channel && floater != nullptr ? static_cast<LayerMaskRecord*>(floater->layer_mask) : nullptr;
        if (mask_channel && mask == nullptr)
            continue; // no mask data for it, or the canvas
        const int32_t channel_rows = mask_channel ? layer.mask_rows() : rows;
        const int32_t channel_columns = mask_channel ? layer.mask_columns() : columns;
        if (channel_rows <= 0 || channel_columns <= 0)
            continue;
        uint16_t compression = 0;
        if (const int16_t error =
                psd_begin_channel(run, channel, channel_rows, channel_columns, &compression))
            return error;
        // The rows of a raw channel begin directly after the two bytes of the compression word; a
        // PackBits channel has been positioned behind its table.
        if (compression == 0)
            run.file.Seek(int32_t(channel.position + 2));
        // Rows that fall outside the target are read as well, since the next row can only be
        // reached through them. They are decoded and then dropped.
        for (int32_t y = 0; y < channel_rows; ++y) {
            const int32_t coded = compression == 1 ? run.row_counts[size_t(y)] : channel_columns;
            if (!psd_read_row(run, run.file, compression, coded, channel_columns))
                return kPsdAlertUnreadable;
            if (mask != nullptr) {
                if (!tile_grid_put_byte_row(&mask->mask_pixels, int16_t(y), 0, int16_t(channel_columns),
                                            run.bytes.data()))
                    return kPsdAlertLayerMaskNotMade;
            } else if (run.cmyk() && channel.id == -1) {
                // The top byte of a CMYK word is taken by cyan, so the transparency waits here
                // until the colours have been converted.
                std::copy_n(run.bytes.data(), columns, &alpha[size_t(y) * size_t(columns)]);
            } else if (y >= y0 && y < y1 && x1 > x0) {
                const int16_t py = int16_t(y + target.dy), px = int16_t(x0 + target.dx);
                const int16_t count = int16_t(x1 - x0);
                if (first)
                    std::fill_n(run.pixels.data(), count, target.start);
                else if (!tile_grid_get_row(target.plane, py, px, count, run.pixels.data()))
                    return kPsdAlertNoMemory;
                psd_combine(run, channel.id, run.bytes.data() + x0, run.pixels.data(), count);
                if (!tile_grid_put_row(target.plane, py, px, count, run.pixels.data()))
                    return kPsdAlertNoMemory;
            }
            // Asks about a cancel on every sixteenth row, which keeps the progress box from
            // slowing the read.
            if ((y & 15) == 0 && psd_progress(run, run.file.Tell()))
                return kPsdCancelled;
        }
        // A mask or a CMYK transparency channel has not touched the plane, so the next channel
        // still has to start its rows afresh.
        if (!mask_channel && !(run.cmyk() && channel.id == -1))
            first = false;
    }
    if (first && x1 > x0) { // no colour channel at all: the rows still start as the rule says
        std::fill_n(run.pixels.data(), x1 - x0, target.start);
        for (int32_t y = y0; y < y1; ++y)
            if (!tile_grid_put_row(target.plane, int16_t(y + target.dy), int16_t(x0 + target.dx),
                                   int16_t(x1 - x0), run.pixels.data()))
                return kPsdAlertNoMemory;
    }
    if (!run.cmyk() || x1 <= x0)
        return 0;
    // The conversion needs all four inks of a pixel at once, so it runs as a second pass over the
    // plane and replaces the CMYK words with RGB.
    std::vector<uint32_t> rgb(size_t(x1 - x0));
    for (int32_t y = y0; y < y1; ++y) {
        const int16_t py = int16_t(y + target.dy), px = int16_t(x0 + target.dx), count = int16_t(x1 - x0);
        if (!tile_grid_get_row(target.plane, py, px, count, run.pixels.data()) ||
            !cmyk_to_rgb_pixels(run.pixels.data(), rgb.data(), count))
            return kPsdAlertNoMemory;
        const uint32_t top = target.start & 0xFF000000u;
        // Puts the transparency into the top byte that the conversion has freed: a stored 255
        // becomes 0, opaque. Without a transparency channel the pixel takes the top byte of the
        // target's start value.
        for (int32_t x = 0; x < count; ++x) {
            const uint32_t a =
                alpha.empty() ? top
                              : uint32_t(255 - alpha[size_t(y) * size_t(columns) + size_t(x0 + x)]) << 24;
            rgb[size_t(x)] = (rgb[size_t(x)] & 0x00FFFFFFu) | a;
        }
        if (!tile_grid_put_row(target.plane, py, px, count, rgb.data()))
            return kPsdAlertNoMemory;
    }
    return 0;
}

// ---- floaters ----

void psd_set_name(FloaterRecord* floater, const uint8_t* name)
{
    // Floater names hold 31 letters behind their length byte; the rest is cut off.
    const uint8_t n = std::min<uint8_t>(name[0], 31);
    floater->name[0] = n;
    std::memcpy(floater->name + 1, name + 1, n);
}

void psd_append(CircularList* head, FloaterRecord* floater)
{
    // In a circular list the head's previous entry is the last one, or the head itself when the
    // list is empty, so this appends in both cases. Layers keep the order of the file.
    list_insert_after(head->previous, floater);
}

// An image floater for the layer, appended to `container`.
int16_t psd_make_image_floater(PsdRead& run, const PsdLayer& layer, FloaterRecord* container)
{
    // The corners fit 16 bits because psd_rect_bounded has passed them. A layer without area takes
    // the whole document instead.
    OktRect rect{int16_t(layer.top), int16_t(layer.left), int16_t(layer.bottom), int16_t(layer.right)};
    if (layer.rows() <= 0 || layer.columns() <= 0)
        rect = OktRect{0, 0, run.document->height, run.document->width};
    FloaterRecord* floater = layer_new_for_rect(nullptr, rect, 0xFF000000u);
    if (floater == nullptr)
        return kPsdAlertLayerNotMade;
    floater->bounds = rect;
    floater->h = rect.left;
    floater->v = rect.top;
    // A layer without pixels (an adjustment) shows nothing of itself.
    const bool empty = layer.rows() <= 0 || layer.columns() <= 0;
    floater->mask_in_use = layer.has_transparency || layer.has_user_mask || empty ? 1 : 0;
    floater->mask_inverted = 0;
    floater->background_masking_on = floater->background_masking_inverted = 0;
    // Spreads 0 to 255 over 0 to 65535: 255 becomes 65535 and 128 becomes 32896.
    floater->opacity = uint16_t(layer.opacity * 257);
    floater->depth_method = kDepthNone;
    if ((layer.flags & kPsdHiddenFlag) != 0)
        floater->flags |= kFloaterHidden;
    // An unknown key gives -1, and the floater then keeps the method it was created with.
    if (const int16_t method = psd_blend_key_method(layer.blend_key); method >= 0)
        floater->composite_method = method;
    psd_set_name(floater, layer.name);
    // Linked first, so that a failure below frees it with the document.
    psd_append(&container->floaters, floater);
    if (layer.has_mask) {
        OktRect mask_rect{int16_t(layer.mask_top), int16_t(layer.mask_left), int16_t(layer.mask_bottom),
                          int16_t(layer.mask_right)};
        if (layer.mask_rows() <= 0 || layer.mask_columns() <= 0)
            mask_rect = rect; // no rows: the default colour everywhere
        // The mask has to exist before the channels are read, because channel -2 is written into
        // it and is skipped when there is none.
        if (!create_layer_mask(floater, mask_rect, mask_rect, layer.mask_default))
            return kPsdAlertLayerMaskNotMade;
        auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
        // Both bits count the other way round in the file: a clear bit sets the field to 1.
        mask->layer_mask_flag = (layer.mask_flags & 1) == 0 ? 1 : 0;
        mask->layer_mask_enabled = (layer.mask_flags & 2) == 0 ? 1 : 0;
    }
    // Floater pixels start opaque (top byte 0), also those of a layer
    // without transparency, so that its pixels read as opaque wherever the
    // floater's transparency is looked at (thumbnails, masking switched on).
    const PsdTarget target{&floater->color_plane, 0, 0, layer.columns(), layer.rows(), 0u};
    return psd_read_layer_channels(run, layer, target, floater);
}

// The second pass: the layers into the canvas, groups and floaters.
int16_t psd_build_layers(PsdRead& run)
{
    DocumentRecord* document = run.document;
    std::vector<FloaterRecord*> open_groups;
    const auto container = [&]() -> FloaterRecord* {
        return open_groups.empty() ? static_cast<FloaterRecord*>(document) : open_groups.back();
    };
    // The file lists layers from the bottom up, so a group begins with its divider, its members
    // follow, and the group record with the name comes last. open_groups holds the groups still
    // waiting for that record, the innermost at the back.
    for (size_t i = 0; i < run.layers.size(); ++i) {
        const PsdLayer& layer = run.layers[i];
        int16_t error = 0;
        if (i == 0 && run.canvas_from_bottom) {
            const PsdTarget target{&document->color_plane, layer.left,       layer.top,
                                   document->width,        document->height, run.canvas_top};
            error = psd_read_layer_channels(run, layer, target, nullptr);
        } else if (layer.is_divider()) {
            if (open_groups.size() >= kPsdMaxGroupDepth)
                return kPsdAlertLayerNotMade;
            FloaterRecord* group = new_group_floater();
            if (group == nullptr)
                return kPsdAlertLayerNotMade;
            // Either the divider or the group record can hide the group; the second test below
            // adds to this one and does not clear it.
            if ((layer.flags & kPsdHiddenFlag) != 0)
                group->flags |= kFloaterHidden;
            group->opacity = 0xFFFF;
            psd_append(&container()->floaters, group);
            open_groups.push_back(group);
        } else if (layer.is_group_record()) {
            // A group record without an open divider cannot be matched with any members, so the
            // file counts as damaged.
            if (open_groups.empty())
                return kPsdAlertUnreadable;
            FloaterRecord* group = open_groups.back();
            psd_set_name(group, layer.name);
            group->expanded = layer.section_type == 1 ? 1 : 0;
            if ((layer.flags & kPsdHiddenFlag) != 0)
                group->flags |= kFloaterHidden;
            open_groups.pop_back();
        } else {
            error = psd_make_image_floater(run, layer, container());
        }
        if (error != 0)
            return error;
        if (psd_progress(run, layer.channels.empty() ? 0 : layer.channels.back().position))
            return kPsdCancelled;
    }
    // A divider whose group record never came would leave a group without a name, so the read
    // fails.
    if (!open_groups.empty())
        return kPsdAlertLayerNotMade;
    // Bounds are computed only now because a group is linked before its members exist.
    for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next)
        if (static_cast<FloaterRecord*>(node)->type == kFloaterGroup)
            compute_group_bounds(static_cast<FloaterRecord*>(node));
    return 0;
}

// ---- merged image ----

struct PsdPlanes {
    std::vector<int64_t> start;   // of each plane's first row
    std::vector<uint16_t> counts; // PackBits: planes x rows
};

// Where each of the first `needed` planes lies, checked against the file.
int16_t psd_locate_planes(PsdRead& run, int32_t needed, PsdPlanes* planes)
{
    const int64_t rows = run.header.rows, columns = run.header.columns;
    const int64_t channels = run.header.channels;
    int64_t position = run.merged + 2;
    planes->start.assign(size_t(needed), 0);
    // Raw planes have a fixed size: with 100 rows of 200 columns, plane 1 starts 20000 bytes after
    // plane 0.
    if (run.merged_compression == 0) {
        for (int32_t p = 0; p < needed; ++p) {
            planes->start[size_t(p)] = position;
            position += rows * columns;
        }
        return position <= run.file_length ? int16_t(0) : kPsdAlertUnreadable;
    }
    // The table lists the rows of all channels, also of those not needed, and the data starts
    // behind the whole of it. Three channels of 100 rows take 600 bytes. Sizing it by the needed
    // planes would misplace every plane.
    const int64_t table = channels * rows * 2;
    if (position + table > run.file_length)
        return kPsdAlertUnreadable;
    std::vector<uint8_t> bytes(static_cast<size_t>(table));
    PsdCursor in(&run.file, position, position + table);
    if (!in.read(bytes.data(), table))
        return kPsdAlertUnreadable;
    planes->counts.resize(size_t(channels * rows));
    const int32_t longest = 4 * std::max<int32_t>(run.widest, int32_t(columns));
    for (size_t i = 0; i < planes->counts.size(); ++i) {
        planes->counts[i] = load_be16(&bytes[i * 2]);
        if (planes->counts[i] > longest)
            return kPsdAlertUnreadable;
    }
    position += table;
    for (int32_t p = 0; p < needed; ++p) {
        planes->start[size_t(p)] = position;
        // Plane p's counts start at p * rows, and their sum is the length of the plane.
        position += sum_row_byte_counts(&planes->counts[size_t(p * rows)], int32_t(rows));
    }
    return position <= run.file_length ? int16_t(0) : kPsdAlertUnreadable;
}

int32_t psd_plane_row_bytes(const PsdRead& run, const PsdPlanes& planes, int32_t plane, int32_t row)
{
    return run.merged_compression == 0 ? int32_t(run.header.columns)
                                       : planes.counts[size_t(plane) * run.header.rows + size_t(row)];
}

// The colour planes side by side, one read context each, joined row by row
// into the canvas.
int16_t psd_read_merged_colour(PsdRead& run, const PsdPlanes& planes)
{
    const int32_t rows = int32_t(run.header.rows), columns = int32_t(run.header.columns);
    // The file stores whole planes one after the other, while a canvas row needs one row from
    // each. A context per plane keeps its own place and buffer, so the planes can be read in step
    // without seeking back and forth.
    BufferedFile contexts[4];
    for (int32_t p = 0; p < run.color_channels; ++p) {
        contexts[p].pb.refNum = run.file.pb.refNum;
        (void)contexts[p].BeginRead(int16_t(1 + p), kPsdSlots, int32_t(planes.start[size_t(p)]));
    }
    std::vector<uint32_t> rgb(run.cmyk() ? size_t(columns) : 0);
    for (int32_t y = 0; y < rows; ++y) {
        // Colour channels leave the top byte alone, so RGB and grey pixels keep the canvas's
        // transparency from this fill. CMYK overwrites it with cyan, and it is put back after the
        // conversion.
        std::fill_n(run.pixels.data(), columns, run.canvas_top);
        for (int32_t p = 0; p < run.color_channels; ++p) {
            if (!psd_read_row(run, contexts[p], run.merged_compression,
                              psd_plane_row_bytes(run, planes, p, y), columns))
                return kPsdAlertUnreadable;
            psd_combine(run, int16_t(p), run.bytes.data(), run.pixels.data(), columns);
        }
        uint32_t* row = run.pixels.data();
        if (run.cmyk()) {
            if (!cmyk_to_rgb_pixels(run.pixels.data(), rgb.data(), columns))
                return kPsdAlertNoMemory;
            for (uint32_t& pixel : rgb)
                pixel = (pixel & 0x00FFFFFFu) | run.canvas_top;
            row = rgb.data();
        }
        if (!tile_grid_put_row(&run.document->color_plane, int16_t(y), 0, int16_t(columns), row))
            return kPsdAlertNoMemory;
        if ((y & 15) == 0 && progress_update(uint16_t(int64_t(y) * 0xFFFF / rows), 1))
            return kPsdCancelled;
    }
    return 0;
}

void psd_apply_display(const PsdDisplayInfo& info, MaskRecord* mask)
{
    mask->mask_visible = info.kind == 0 ? 1 : 0;
    // The opacity is a percentage: 50 gives 32768, and 100 would give 65536, so it is capped at
    // 0xFFFF.
    mask->mask_opacity = uint16_t(std::min<uint32_t>(uint32_t(info.opacity) * 65536u / 100u, 0xFFFF));
    mask->mask_color = 0xFF000000u | uint32_t(info.color[0] / 257) << 16 |
                       uint32_t(info.color[1] / 257) << 8 | uint32_t(info.color[2] / 257);
}

// Each extra channel as a user mask of the document.
int16_t psd_read_extra_channels(PsdRead& run, const PsdPlanes& planes, int32_t first, int32_t count)
{
    DocumentRecord* document = run.document;
    const int32_t rows = int32_t(run.header.rows), columns = int32_t(run.header.columns);
    for (int32_t e = 0; e < count; ++e) {
        // Names and display entries are matched by the channel's index and may be fewer than the
        // channels. A missing or empty name is passed as null.
        const uint8_t* name = size_t(e) < run.alpha_names.size() && run.alpha_names[size_t(e)][0] > 0
                                  ? run.alpha_names[size_t(e)].data()
                                  : nullptr;
        MaskRecord* mask = add_user_mask(document, document, name);
        if (mask == nullptr)
            return kPsdAlertNoMemory;
        if (size_t(e) < run.display.size())
            psd_apply_display(run.display[size_t(e)], mask);
        (void)add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
        const int32_t plane = first + e;
        // One seek per channel is enough, because the rows of a plane follow each other in the
        // file.
        run.file.Seek(int32_t(planes.start[size_t(plane)]));
        for (int32_t y = 0; y < rows; ++y) {
            if (!psd_read_row(run, run.file, run.merged_compression,
                              psd_plane_row_bytes(run, planes, plane, y), columns))
                return kPsdAlertUnreadable;
            if (!tile_grid_put_byte_row(&mask->mask_pixels, int16_t(y), 0, int16_t(columns),
                                        run.bytes.data()))
                return kPsdAlertNoMemory;
        }
        if (progress_update(uint16_t(int64_t(e + 1) * 0xFFFF / count), 1))
            return kPsdCancelled;
    }
    return 0;
}

int16_t psd_read_merged(PsdRead& run)
{
    const int32_t channels = run.header.channels;
    // With a negative layer count the fourth channel of an RGB file is the transparency of the
    // merged picture and not a mask. Five channels then leave one extra channel, at index 4.
    const int32_t first_extra =
        run.color_channels + (run.negative_count && run.header.mode == kModeRgb ? 1 : 0);
    const int32_t extra = std::clamp(channels - first_extra, 0, kPsdMaxExtraChannels);
    const bool colour = !run.layers_present;
    if (!colour && extra == 0)
        return 0; // the layers gave the picture; a transparent canvas was filled with paper already
    PsdPlanes planes;
    // The extra planes lie behind the colours, so locating them means adding up the planes before
    // them even when the colours are not read. The result does not exceed the number of channels
    // in the header.
    const int32_t needed = extra > 0 ? first_extra + extra : run.color_channels;
    if (const int16_t error = psd_locate_planes(run, needed, &planes))
        return error;
    if (colour)
        if (const int16_t error = psd_read_merged_colour(run, planes))
            return error;
    return psd_read_extra_channels(run, planes, first_extra, extra);
}

// ---- the whole read ----

int16_t psd_check_mode(PsdRead& run)
{
    const PsdFileHeader& h = run.header;
    if (run.merged_compression > 1)
        return kPsdAlertCompression;
    const bool known_mode =
        h.mode == kModeGrey || h.mode == kModeRgb || h.mode == kModeCmyk || h.mode == kModeMultichannel;
    // A known mode with deeper channels gets an alert of its own, which names the file. This has
    // to come before the general test, which would also refuse it.
    if (known_mode && h.depth > 8) {
        set_alert_param(1, run.spec ? run.spec->name : nullptr);
        return kPsdAlertDeepChannels;
    }
    if (!known_mode || h.depth != 8)
        return kPsdAlertColorMode;
    run.color_channels = run.grey() ? 1 : run.cmyk() ? 4 : 3;
    // From here on the header can be relied on: there are enough channels for the mode, and
    // neither side is zero. The divisions and plane sizes later on need that.
    if (h.channels < run.color_channels || h.channels > kPsdMaxChannels || h.rows == 0 || h.columns == 0)
        return kPsdAlertUnreadable;
    if (h.rows > uint32_t(kPictureMaxSide) || h.columns > uint32_t(kPictureMaxSide))
        return kPsdAlertNoPicture;
    return 0;
}

int16_t psd_read_sections(PsdRead& run)
{
    PsdCursor in(&run.file, 0, run.file_length);
    if (const int16_t error = psd_read_header(run, in))
        return error;
    const uint32_t mode_data = in.u32();
    if (!in.ok() || !in.skip(mode_data))
        return kPsdAlertUnreadable;
    const uint32_t resources = in.u32();
    if (!in.ok() || int64_t(resources) > in.remaining())
        return kPsdAlertUnreadable;
    // The resources are walked with a cursor of their own, so damage in them loses settings but
    // does not stop the read. The main cursor then skips the section by its length.
    psd_read_resources(run, in.position(), resources);
    in.skip(resources);
    run.layer_section = in.position();
    run.layer_section_length = in.u32();
    if (!in.ok() || !in.skip(run.layer_section_length))
        return kPsdAlertUnreadable;
    // The merged image starts where the layer section ends, so this position also serves as the
    // limit for the layer records.
    run.merged = in.position();
    run.merged_compression = in.u16();
    if (!in.ok())
        return kPsdAlertUnreadable;
    return psd_check_mode(run);
}

int16_t psd_prepare_buffers(PsdRead& run)
{
    const int64_t columns = run.header.columns, channels = run.header.channels;
    const int64_t widest = std::max<int64_t>(columns, run.widest);
    // An estimate of the row buffers and the tables of row counts, used to make the tile cache
    // give up memory before they are allocated.
    const int64_t need = widest * (channels + 4) + 4096 + channels * int64_t(run.header.rows) * 2;
    (void)tile_cache_make_room(int32_t(std::min<int64_t>(need, INT32_MAX)));
    try {
        run.bytes.assign(size_t(widest) + 16, 0);
        run.pixels.assign(size_t(widest) + 16, 0);
        // Four times the widest row is the limit to which psd_begin_channel and psd_locate_planes
        // hold coded rows. It needs run.widest, so the layer records must have been read.
        run.coded.assign(size_t(4 * std::max<int64_t>(widest, 1)) + 16, 0);
    } catch (const std::bad_alloc&) {
        return kPsdAlertNoMemory;
    }
    return 0;
}

void psd_apply_resources(PsdRead& run)
{
    DocumentRecord* document = run.document;
    // Without a resolution in the file the document keeps the one it was made with.
    if (run.have_resolution) {
        document->resolution = float(run.resolution);
        document->unit_codes[2] = run.per_centimetre ? 2 : 1;
    }
    for (int32_t position : run.vertical_guides)
        (void)add_guide(document, position, true);
    for (int32_t position : run.horizontal_guides)
        (void)add_guide(document, position, false);
    // The guides are switched on only when the file brought some, so a file without guides does
    // not change the setting.
    if (document->guides != nullptr && (!run.vertical_guides.empty() || !run.horizontal_guides.empty()))
        document->guides->shown = 1;
}

struct PsdOutcome {
    DocumentRecord* document = nullptr;
    bool cancelled = false;
};

PsdOutcome psd_read_into(int16_t ref_num, const OktFileSpec* spec, bool reuse, bool ask, bool placing)
{
    PsdOutcome outcome;
    PsdRead run;
    run.spec = spec;
    run.placing = placing;
    run.ask = ask;
    run.file.pb.refNum = ref_num;
    run.file_length = run.file.BeginRead(0, kPsdSlots, 0);

    auto report = [&](int16_t error) {
        // Whatever ends the read, the document in the outcome stays null; cancelled tells a user's
        // choice from an error that has been shown.
        if (error == kPsdCancelled)
            outcome.cancelled = true;
        else if (error > 0)
            (void)alert_message(error);
        return outcome;
    };
    if (const int16_t error = psd_read_sections(run))
        return report(error);
    // The model may be held already (printable colours only): then it is
    // used as it is and not released here.
    if (run.cmyk() && !ensure_separation_tables(kSeparationName, &run.separations_loaded)) {
        report_not_available("CMYK Photoshop files");
        outcome.cancelled = true;
        return outcome;
    }
    // Gives the separation tables back on every return below, but only if this read loaded them.
    // Tables that were already in use stay.
    struct SeparationRelease {
        bool* loaded;
        ~SeparationRelease()
        {
            if (*loaded)
                release_separation_tables();
        }
    } separation_release{&run.separations_loaded};

    if (const int16_t error = psd_read_layer_records(run))
        return report(error);
    if (run.odd_layers && run.ask && stop_alert_message_146(kPsdAskOddLayers) == 2)
        return report(kPsdCancelled);
    if (const int16_t error = psd_prepare_buffers(run))
        return report(error);

    const uint32_t paper = new_document_settings().paper_color & 0x00FFFFFFu;
    // A placed picture gets an opaque canvas and a document opened in the ordinary way a
    // transparent one. The same value is handed to the row code as the start of canvas pixels.
    run.canvas_top = placing ? 0u : 0xFF000000u;
    const int16_t height = int16_t(run.header.rows), width = int16_t(run.header.columns);
    DocumentRecord* document = reuse ? picture_reset_size(height, width, 1)
                                     : picture_new_default(height, width, spec, paper | run.canvas_top, 0);
    if (document == nullptr) {
        if (!reuse)
            (void)alert_message(kPsdAlertNoPicture);
        return outcome;
    }
    run.document = document;
    if (reuse) {
        // A reused document still has its old pixels, so the fill is set to the paper and the
        // tiles are cleared to it. A new document gets the fill when it is made.
        document->color_plane.fill = paper | run.canvas_top;
        tile_grid_clear(&document->color_plane);
    }
    document->paper_color = paper | 0xFF000000u;
    psd_apply_resources(run);

    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPsdOpeningTitle);
    progress_begin(title);
    user_cancelled = 0;
    // Layers come first, and the merged image adds its colours only when there were none. Its
    // extra channels are read in both cases.
    int16_t error = run.layers_present ? psd_build_layers(run) : int16_t(0);
    if (error == 0)
        error = psd_read_merged(run);
    progress_end();
    if (error != 0) {
        // A new document belongs to this read until it is returned, so it is released on failure.
        // The front document belongs to the program and is left in place.
        if (!reuse)
            picture_release(document);
        return report(error);
    }
    document->selection_rect = OktRect{0, 0, height, width};
    document->has_selection = 0;
    document->current_floater = nullptr;
    if (run.have_grid) {
        // The grid is a setting of the program and not of the document, so it is changed only once
        // the read has succeeded. The file counts in 1/32 pixel: 576 gives 18.
        screen_grid_settings.spacing_x = float(run.grid_horizontal) / 32.0f;
        screen_grid_settings.spacing_y = float(run.grid_vertical) / 32.0f;
    }
    outcome.document = document;
    return outcome;
}

} // namespace

void psd_path_point_to_knot(const PsdPathPoint& point, PsdKnot* knot, int16_t which, int32_t height,
                            int32_t width)
{
    const auto to_fixed = [](int32_t fraction, int32_t side) {
        // The fraction has 24 bits behind the point, so 8388608 is one half; on a side of 100
        // pixels that is 50, or 3276800 in 16.16.
        return int32_t(std::lround(double(fraction) * double(side) / 16777216.0 * 65536.0));
    };
    const int32_t x = to_fixed(point.horizontal, width), y = to_fixed(point.vertical, height);
    // A knot is put together from three calls, one for each value of which. Any other value clears
    // the control point that leads to the next knot.
    switch (which) {
    case 0:
        knot->anchor_x = x;
        knot->anchor_y = y;
        break;
    case 1:
        knot->leaving_x = x;
        knot->leaving_y = y;
        break;
    case 2:
        knot->next_control_x = x;
        knot->next_control_y = y;
        break;
    default:
        knot->next_control_x = knot->next_control_y = 0;
        break;
    }
}

int32_t sum_row_byte_counts(const uint16_t* counts, int32_t n)
{
    // A 32-bit total holds 32768 rows of the largest count, 65535; more rows than that could
    // overflow.
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += counts[i];
    return total;
}

int16_t psd_blend_key_method(uint32_t key)
{
    struct Entry {
        uint32_t key;
        int16_t method;
    };
    static constexpr Entry kTable[] = {
        {OktFourCC("norm"), 8},  {OktFourCC("diss"), 9},  {OktFourCC("mul "), 11}, {OktFourCC("scrn"), 12},
        {OktFourCC("over"), 13}, {OktFourCC("sLit"), 14}, {OktFourCC("hLit"), 15}, {OktFourCC("dark"), 17},
        {OktFourCC("lite"), 18}, {OktFourCC("diff"), 19}, {OktFourCC("hue "), 21}, {OktFourCC("sat "), 22},
        {OktFourCC("colr"), 23}, {OktFourCC("lum "), 24},
    };
    for (const Entry& e : kTable)
        if (e.key == key)
            return e.method;
    // The caller takes a negative result as no match and leaves the blend method alone.
    return -1;
}

bool psd_probe(int16_t ref_num, int16_t* height, int16_t* width)
{
    uint8_t bytes[26];
    int32_t count = sizeof bytes;
    // Reads just the 26 bytes of the header from the start of the file, and leaves the file
    // position behind them. height and width are written only on success.
    if (OktSetFPos(ref_num, kOktFromStart, 0) != kOktNoErr ||
        OktFSRead(ref_num, &count, bytes) != kOktNoErr || count != int32_t(sizeof bytes))
        return false;
    BeReader reader(bytes, sizeof bytes);
    PsdFileHeader header;
    transfer(reader, header);
    // The sides are returned in 16 bits, so larger ones are refused here instead of being cut
    // down.
    if (header.signature != kPsdSignature || header.version != 1 || header.rows == 0 || header.columns == 0 ||
        header.rows > uint32_t(INT16_MAX) || header.columns > uint32_t(INT16_MAX))
        return false;
    *height = int16_t(header.rows);
    *width = int16_t(header.columns);
    return true;
}

DocumentRecord* psd_read_document(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                  bool placing)
{
    // The read contexts take their buffers from this pool, so it must exist before psd_read_into
    // starts and be freed only after the last one has returned.
    if (!alloc_io_buffer_pool(65536)) {
        (void)alert_message(kPsdAlertNoMemory);
        return nullptr;
    }
    PsdOutcome outcome = psd_read_into(ref_num, spec, false, true, placing);
    // Reverting reads the file twice: first into a document of its own as a trial, then into the
    // front document. The second pass does not ask about odd layers again, because the user has
    // already answered.
    if (revert_into_front && outcome.document != nullptr) {
        // The front document is rebuilt only from a file that reads whole:
        // a damaged file leaves it as it was.
        picture_release(outcome.document);
        // The trial document is released first, so the two pictures need not be in memory
        // together. If this second read fails, the result is null.
        outcome = psd_read_into(ref_num, spec, true, false, placing);
    }
    free_io_buffer_pool();
    return outcome.document;
}
