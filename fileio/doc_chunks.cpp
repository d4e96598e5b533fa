// fileio/doc_chunks.cpp: the fixed-layout chunk payloads.
#include "fileio/doc_chunks.h"

#include <algorithm>
#include <cstring>

#include "toolkit/be_io.h"
#include "toolkit/le_io.h"

namespace {

// The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
void put_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t get_le32(const uint8_t* p)
{
    // Each byte is widened before the shift, since shifting a promoted int by 24 could reach its
    // sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put_le16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t get_le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Copies a counted string into a field of `field` bytes, its length bounded
// by `max_length` and by the field.
void copy_counted(uint8_t* out, const uint8_t* in, size_t field, size_t max_length)
{
    // A count of 200 for a 64-byte field is cut to 63. Bytes after the copied characters are not
    // touched, so callers clear the field beforehand.
    const size_t length = std::min<size_t>({in[0], max_length, field - 1});
    out[0] = uint8_t(length);
    std::memcpy(out + 1, in + 1, length);
}

} // namespace

// Clearing the whole payload first makes the bytes with no field, 8 to 39, and the unused end of
// the name come out as zero.
void encode_mask_chunk(const UserMaskAttributes& mask, uint8_t out[kMaskChunkSize])
{
    std::memset(out, 0, kMaskChunkSize);
    out[0] = mask.polarity;
    out[1] = mask.visible;
    store_be16(out + 2, mask.opacity);
    store_be32(out + 4, mask.color);
    copy_counted(out + 40, mask.name, 64, 63);
}

// The size is tested before anything is stored, so a refused payload leaves *mask as it was. Bytes
// beyond the fixed size are ignored.
bool decode_mask_chunk(std::span<const uint8_t> data, UserMaskAttributes* mask)
{
    if (data.size() < kMaskChunkSize)
        return false;
    mask->polarity = data[0];
    mask->visible = data[1];
    mask->opacity = load_be16(&data[2]);
    mask->color = load_be32(&data[4]);
    std::memset(mask->name, 0, sizeof mask->name);
    copy_counted(mask->name, &data[40], 64, 63);
    return true;
}

void encode_params_chunk(const FloaterParams& p, bool group, uint8_t out[kParamsChunkSize])
{
    std::memset(out, 0, kParamsChunkSize);
    out[8] = p.selected;
    store_be16(out + 28, p.depth);
    copy_counted(out + 32, p.name, 32, 31);
    store_be32(out + 336, p.flags_word);
    // For a group the fields below stay zero in the payload. Read back, a group therefore has
    // opacity 0 and not the record's default of 0xFFFF.
    if (group)
        return;
    store_be32(out + 0, p.attribute);
    out[10] = p.has_reference;
    store_be16(out + 12, p.composite_method);
    out[14] = p.reference_setting_byte;
    store_be16(out + 18, p.reference_setting);
    store_be16(out + 30, p.opacity);
    // The cast keeps the two's complement bits, so negative offsets survive: -1.5 in 16.16 is
    // 0xFFFE8000 and is stored as 00 80 FE FF.
    put_le32(out + 288, uint32_t(p.reference_offset_x));
    put_le32(out + 292, uint32_t(p.reference_offset_y));
    for (int i = 0; i < 8; ++i)
        store_be32(out + 296 + 4 * i, p.coefficients[i]);
    store_be32(out + 328, p.reference_values[0]);
    store_be32(out + 332, p.reference_values[1]);
    store_be16(out + 346, p.depth_method);
}

// The one size test covers the fixed offsets read below, the last of which ends at byte 347.
// Out-of-range values are replaced and not refused, so such a floater still loads.
bool decode_params_chunk(std::span<const uint8_t> data, FloaterParams* p)
{
    if (data.size() < kParamsChunkSize)
        return false;
    const uint8_t* in = data.data();
    p->attribute = load_be32(in);
    p->selected = in[8];
    p->has_reference = in[10];
    p->composite_method = load_be16(in + 12);
    if (p->composite_method > 25)
        p->composite_method = 0;
    p->reference_setting_byte = in[14];
    p->reference_setting = load_be16(in + 18);
    p->depth = std::max<uint16_t>(load_be16(in + 28), 1);
    p->opacity = load_be16(in + 30);
    std::memset(p->name, 0, sizeof p->name);
    copy_counted(p->name, in + 32, 32, 31);
    p->reference_offset_x = int32_t(get_le32(in + 288));
    p->reference_offset_y = int32_t(get_le32(in + 292));
    for (int i = 0; i < 8; ++i)
        p->coefficients[i] = load_be32(in + 296 + 4 * i);
    p->reference_values[0] = load_be32(in + 328);
    p->reference_values[1] = load_be32(in + 332);
    p->flags_word = load_be32(in + 336);
    p->depth_method = load_be16(in + 346);
    if (p->depth_method > 3)
        p->depth_method = 0;
    return true;
}

void encode_paper_color(uint32_t color, uint8_t out[4])
{
    store_be32(out, color);
}

bool decode_paper_color(std::span<const uint8_t> data, uint32_t* color)
{
    if (data.size() < 4)
        return false;
    *color = load_be32(data.data());
    return true;
}

void encode_note_chunk(const uint8_t* note, uint8_t out[kNoteChunkSize])
{
    std::memset(out, 0, kNoteChunkSize);
    // The longest note, 255 characters and its count, fills the 256 bytes exactly.
    std::memcpy(out, note, note[0] + 1u);
}

bool decode_note_chunk(std::span<const uint8_t> data, uint8_t note[256])
{
    // Cleared before the size test, so a false result leaves an empty note and no old text.
    std::memset(note, 0, 256);
    if (data.empty())
        return false;
    // A 10-byte payload whose count says 40 gives a 9-character note.
    const size_t length = std::min<size_t>(data[0], data.size() - 1);
    note[0] = uint8_t(length);
    std::memcpy(note + 1, &data[1], length);
    return true;
}

void encode_liquid_ink_chunk(const LiquidInkParams& params, uint8_t out[kLiquidInkChunkSize])
{
    // The floats go as their bits, so that every value comes back exactly.
    uint32_t bits = 0;
    std::memcpy(&bits, &params.threshold, 4);
    store_le32(out, bits);
    std::memcpy(&bits, &params.amount, 4);
    store_le32(out + 4, bits);
    // The parameter bytes are copied as they stand, with no change of byte order; they end at 52,
    // where the flag goes.
    std::memcpy(out + 8, params.parameters, sizeof params.parameters);
    out[52] = params.flag;
}

bool decode_liquid_ink_chunk(std::span<const uint8_t> data, LiquidInkParams* params)
{
    if (data.size() != kLiquidInkChunkSize)
        return false;
    const uint32_t threshold = load_le32(data.data()), amount = load_le32(data.data() + 4);
    std::memcpy(&params->threshold, &threshold, 4);
    std::memcpy(&params->amount, &amount, 4);
    std::memcpy(params->parameters, data.data() + 8, sizeof params->parameters);
    params->flag = data[52];
    return true;
}

void encode_text_depth(uint16_t depth, uint8_t out[2])
{
    store_be16(out, depth);
}

bool decode_text_depth(std::span<const uint8_t> data, uint16_t* depth)
{
    if (data.size() < 2)
        return false;
    *depth = load_be16(data.data());
    return true;
}

void encode_wrap_chunk(const WrapSettings& wrap, uint8_t out[kWrapChunkSize])
{
    put_le16(out, wrap.on);
    for (int i = 0; i < 4; ++i)
        put_le16(out + 2 + 2 * i, wrap.values[i]);
    // The flag and four values take 10 bytes. These two zeros complete the 12, and the decoder
    // does not look at them.
    put_le16(out + 10, 0);
}

bool decode_wrap_chunk(std::span<const uint8_t> data, WrapSettings* wrap)
{
    if (data.size() < kWrapChunkSize)
        return false;
    wrap->on = get_le16(data.data());
    for (int i = 0; i < 4; ++i)
        wrap->values[i] = get_le16(&data[2 + 2 * i]);
    return true;
}

// This walks the payload without keeping anything from it. The older form is accepted on its first
// word alone, while the written form has its counts followed to the last tile; bytes left over
// after that are allowed.
bool mosaic_chunk_valid(std::span<const uint8_t> data)
{
    BeReader in(data.data(), data.size());
    const int16_t form = in.i16();
    if (!in.ok())
        return false;
    if (form == -1)
        return true;
    if (form != -2)
        return false;
    // A negative count is refused before it is used as a size_t, where it would turn into a huge
    // number. Each setting takes 34 bytes.
    const int16_t settings = in.i16();
    const uint32_t tiles = in.u32();
    if (!in.ok() || settings < 0 || size_t(settings) * 34 > in.remaining())
        return false;
    in.pad(size_t(settings) * 34);
    for (uint32_t t = 0; t < tiles; ++t) {
        // Each tile needs at least its 10-byte head, so the count is bounded by the data.
        if (in.remaining() < 10)
            return false;
        in.pad(6);
        // The two counts are added as size_t, so the sum cannot wrap at 16 bits, and the order in
        // which they are read does not change it. Counts of 3 and 2 need 5 * 8 = 40 bytes after
        // the head.
        const size_t points = size_t(in.u16()) + in.u16();
        if (points * 8 > in.remaining())
            return false;
        in.pad(points * 8);
    }
    return in.ok();
}

bool decode_plugin_head(std::span<const uint8_t> data, PluginFloaterHead* head)
{
    if (data.size() < kPluginHeadSize)
        return false;
    head->own_pixels_follow = data[0];
    head->source_follows = data[1];
    std::memcpy(head->identifier, &data[2], 32);
    // The stored identifier may use all 32 bytes, so the terminator goes in the extra one.
    head->identifier[32] = 0;
    head->flags = load_be32(&data[34]);
    for (int i = 0; i < 4; ++i)
        head->rect[i] = int16_t(load_be16(&data[38 + 2 * i]));
    head->parameter_length = load_be32(&data[46]);
    // The length is compared with what remains after the head; adding it to the head size could
    // wrap where size_t is 32 bits. The size test above keeps the subtraction from going below
    // zero. *head is already filled when this gives false.
    return head->parameter_length <= data.size() - kPluginHeadSize;
}

void set_plugin_follow_marks(std::span<uint8_t> data, bool own_pixels_follow, bool source_follows)
{
    data[0] = own_pixels_follow ? 1 : 0;
    data[1] = source_follows ? 1 : 0;
}

bool text_record_valid(std::span<const uint8_t> data)
{
    if (data.size() < 4)
        return false;
    const uint16_t length = load_be16(&data[2]);
    // The length counts its own 4-byte head, which is why less than 4 is refused. A record of 20
    // in a payload of 24 passes, and the rest is not examined.
    return load_be16(&data[0]) == 4 && length >= 4 && length <= data.size();
}

bool path_chunk_valid(std::span<const uint8_t> data)
{
    return data.size() >= 4 && load_be32(data.data()) == kChunkPaths;
}
