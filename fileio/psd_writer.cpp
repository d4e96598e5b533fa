// fileio/psd_writer.cpp: the layered Photoshop-format writer: the layer
// records and their channel data, the image resources, the merged image, and
// the save that puts them into the temporary output file.
#include "fileio/psd_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "fileio/doc_container.h"
#include "fileio/doc_writer.h"
#include "fileio/file_routing.h"
#include "fileio/image_formats.h"
#include "fileio/psd_support.h"
#include "fileio/save_options.h"
#include "fileio/separations.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "layers/selection_state.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"
#include "shell/alerts.h"
#include "shell/grid.h"
#include "shell/progress.h"
#include "shell/render_services.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"

namespace {

// These codes play three parts: 'norm' and 'pass' are blend keys, 'bgnd', 'layr' and 'lset' are
// values stored inside an 'lnsr' block to tell the canvas, a pixel layer and a group apart, and
// the rest head information blocks of their own.
constexpr uint32_t kPwKeyNorm = OktFourCC("norm");
constexpr uint32_t kPwKeyPass = OktFourCC("pass");
constexpr uint32_t kPwKeyLuni = OktFourCC("luni");
constexpr uint32_t kPwKeyLnsr = OktFourCC("lnsr");
constexpr uint32_t kPwKeyLyid = OktFourCC("lyid");
constexpr uint32_t kPwKeyClbl = OktFourCC("clbl");
constexpr uint32_t kPwKeyInfx = OktFourCC("infx");
constexpr uint32_t kPwKeyKnko = OktFourCC("knko");
constexpr uint32_t kPwKeyLsct = OktFourCC("lsct");
constexpr uint32_t kPwKeyLspf = OktFourCC("lspf");
constexpr uint32_t kPwKeyLclr = OktFourCC("lclr");
constexpr uint32_t kPwKeyFxrp = OktFourCC("fxrp");
constexpr uint32_t kPwKeyBgnd = OktFourCC("bgnd");
constexpr uint32_t kPwKeyLayr = OktFourCC("layr");
constexpr uint32_t kPwKeyLset = OktFourCC("lset");

constexpr int32_t kPwBlockHeadBytes = 12; // '8BIM', key, length
constexpr int32_t kPwResourceHeadBytes = 12;
constexpr int32_t kPwGroupRecordSectionBytes = 12; // its 'lsct' data: open state, '8BIM', 'pass'
constexpr int32_t kPwDividerSectionBytes = 4;
// Goes out as the 'lspf' value of the canvas record; pixel layers and groups are written with 0
// there.
constexpr int16_t kPwCanvasProtection = 5;

constexpr int32_t pw_even(int32_t n)
{
    // An odd length gains one byte and an even one stays: 7 becomes 8, 8 stays 8.
    return n + (n & 1);
}
constexpr int32_t pw_four(int32_t n)
{
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 becomes 8, and 8
    // stays 8.
    return (n + 3) & ~3;
}

// The small put helpers return nothing about failure. A failed write shows up later in the file's
// stickyError, which the record writers and pw_progress_row test, so a run of puts needs no check
// after each one.
void pw_put8(BufferedFile* file, uint8_t v)
{
    file->Write(&v, 1);
}
void pw_put16(BufferedFile* file, uint16_t v)
{
    uint8_t b[2];
    store_be16(b, v);
    file->Write(b, 2);
}
void pw_put32(BufferedFile* file, uint32_t v)
{
    uint8_t b[4];
    store_be32(b, v);
    file->Write(b, 4);
}
// Writes in pieces of at most 64 bytes, so 150 zeros go out as 64, 64 and 22. A count of zero or
// less writes nothing, which lets callers pass a computed padding length without testing it first.
void pw_put_zeros(BufferedFile* file, int32_t n)
{
    static constexpr uint8_t kZeros[64] = {};
    while (n > 0) {
        const int32_t part = std::min<int32_t>(n, int32_t(sizeof kZeros));
        file->Write(kZeros, part);
        n -= part;
    }
}

// The nodes of a child list, in stacking order (backmost first).
template <class F> void pw_for_each_child(const FloaterRecord* parent, F&& visit)
{
    // The list is circular and its head is no floater, so the walk ends on coming back to the
    // head. A head whose next link is null counts as empty. The next link is read after the visit,
    // so a visitor must not unlink or free the node it is given.
    const CircularList* head = &parent->floaters;
    if (head->next == nullptr)
        return;
    for (CircularList* node = head->next; node != head; node = node->next)
        visit(static_cast<FloaterRecord*>(node));
}

// A layer the save writes as pixels: the record's attributes come from
// `owner`, the rows from `pixels` (the owner itself, or one of a shape's
// drawn layers).
struct PwPsdPixelPart {
    FloaterRecord* owner = nullptr;
    FloaterRecord* pixels = nullptr;
};

bool pw_is_group(const FloaterRecord* floater)
{
    return floater->type == kFloaterGroup;
}

// The pixel layers a floater other than a group stands for: a shape's drawn
// fill and stroke when it has them, otherwise the floater as drawn.
int32_t pw_pixel_parts_of(FloaterRecord* floater, PwPsdPixelPart parts[2])
{
    // Fills one or two entries, the fill before the stroke, and returns how many. Counting,
    // sizing, table preparation, records and channel data each call this separately, so a shape's
    // cached layers must not come or go during a save, or the passes would disagree about which
    // layer has which index.
    int32_t n = 0;
    if (floater->type == kFloaterShape) {
        auto* shape = static_cast<ShapeRecord*>(floater);
        for (FloaterRecord* drawn : {shape->cached_fill_layer, shape->cached_stroke_layer})
            if (drawn != nullptr)
                parts[n++] = {floater, drawn};
    }
    if (n == 0)
        parts[n++] = {floater, floater};
    return n;
}

// An image floater holding others is a container: its children follow it as
// layers of their own.
bool pw_descends_into(const FloaterRecord* floater)
{
    return floater->type == kFloaterImage && !list_is_empty(&floater->floaters);
}

OktRect pw_part_bounds(const PwPsdPixelPart& part)
{
    // Stale bounds are recomputed before use, and an inverted rectangle is collapsed to an empty
    // one: left 10 with right 4 becomes right 10, width 0. Callers can therefore subtract the
    // edges and get row and column counts that are not negative.
    FloaterRecord* pixels = part.pixels;
    if (pixels->bounds_dirty)
        layer_update_bounds(pixels, 0);
    OktRect r = pixels->bounds;
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// The mask belongs to the owner, not to the pixels, so the fill and the stroke of one shape are
// both written with the shape's own mask.
const LayerMaskRecord* pw_mask_of(const PwPsdPixelPart& part)
{
    return static_cast<const LayerMaskRecord*>(part.owner->layer_mask);
}

// Names carry their length in the first byte. The result is cut to `most`, and a null name counts
// as empty, so the writers and the size functions agree on the same shortened length.
int32_t pw_name_length(const uint8_t* name, int32_t most)
{
    return name == nullptr ? 0 : std::min<int32_t>(name[0], most);
}

// The name field: length byte and text padded with zeros to a multiple of 4.
int32_t pw_name_field_bytes(const uint8_t* name, int32_t most)
{
    // A 5-character name takes 1 + 5 = 6 bytes, padded to 8; an empty or null name still takes 4.
    return pw_four(1 + pw_name_length(name, most));
}

void pw_write_name_field(BufferedFile* file, const uint8_t* name, int32_t most)
{
    const int32_t n = pw_name_length(name, most);
    pw_put8(file, uint8_t(n));
    if (n > 0)
        file->Write(name + 1, n);
    // The padding is what remains of the field after the length byte and the text: 8 - 1 - 5 = 2
    // zeros for a 5-character name.
    pw_put_zeros(file, pw_name_field_bytes(name, most) - 1 - n);
}

// 'luni': the name as UTF-16; the count is the characters written.
struct PwUnicodeName {
    PsdUtf16Name utf16;
    int32_t data_bytes = 4; // the count and the characters padded to 4
};
PwUnicodeName pw_unicode_name(const uint8_t* name, int32_t most)
{
    PwUnicodeName u;
    // The converter is given a counted string, so the shortened name is copied behind a length
    // byte of its own instead of passing the original, whose first byte may exceed `most`.
    uint8_t counted[256] = {};
    counted[0] = uint8_t(pw_name_length(name, most));
    if (counted[0] > 0)
        std::memcpy(counted + 1, name + 1, counted[0]);
    // A name that cannot be converted is written as an empty Unicode name; the save goes on, and
    // the byte name still carries the text.
    if (!name_to_utf16(counted, &u.utf16))
        u.utf16.count = 0;
    // Five UTF-16 units need 10 bytes, padded to 12, and with the count that makes 16 bytes of
    // block data.
    u.data_bytes = 4 + pw_four(2 * u.utf16.count);
    return u;
}

void pw_write_unicode_block(BufferedFile* file, const PwUnicodeName& u)
{
    // The buffer starts zeroed and has 4 spare bytes, because the block writer copies the padded
    // length from it: whatever lies behind the last character goes out as the padding. The
    // character count travels as the block's first value.
    uint8_t chars[2 * kPsdNameUtf16Max + 4] = {};
    for (int32_t i = 0; i < u.utf16.count; ++i)
        store_be16(chars + 2 * i, u.utf16.chars[i]);
    psd_write_info_block(file, kPwKeyLuni, uint32_t(u.data_bytes), u.utf16.count, chars);
}

int32_t pw_blending_ranges_bytes(const PsdWriteContext& context)
{
    // Eight bytes for each colour channel and for two further ranges, so RGB gives 40 and CMYK 48.
    // The length word in front of them is not included; the extra-data sums add it as a separate
    // 4.
    return 8 * (context.color_channels + 2);
}

void pw_write_blending_ranges(BufferedFile* file, const PsdWriteContext& context)
{
    pw_put32(file, uint32_t(pw_blending_ranges_bytes(context)));
    for (int32_t i = 0; i < context.color_channels + 2; ++i) {
        // Both words hold a low end of 0 and a high end of 255, for the source and the
        // destination, so the ranges hide no tones.
        pw_put32(file, 0x0000FFFF);
        pw_put32(file, 0x0000FFFF);
    }
}

// The blocks every record ends with, after 'luni', 'lnsr', 'lyid' and the
// kind's own: 'lspf', 'lclr' and 'fxrp'.
constexpr int32_t kPwTrailingBlocksBytes =
    (kPwBlockHeadBytes + 4) + (kPwBlockHeadBytes + 8) + (kPwBlockHeadBytes + 16);
// 'lnsr' and 'lyid'.
constexpr int32_t kPwNamingBlocksBytes = 2 * (kPwBlockHeadBytes + 4);
// 'clbl', 'infx' and 'knko' of pixel layers and the canvas.
constexpr int32_t kPwPixelBlocksBytes = 3 * (kPwBlockHeadBytes + 4);

// These blocks must add up to kPwTrailingBlocksBytes, here 16 + 20 + 28 = 64, since record lengths
// are computed from that constant before the blocks are written. With no byte array given, a first
// value of 0 fills the whole block with zeros.
void pw_write_trailing_blocks(BufferedFile* file, uint32_t protection)
{
    psd_write_info_block(file, kPwKeyLspf, 4, protection, nullptr);
    psd_write_info_block(file, kPwKeyLclr, 8, 0, nullptr);
    psd_write_info_block(file, kPwKeyFxrp, 16, 0, nullptr);
}

// Three blocks of 16 bytes, matching kPwPixelBlocksBytes. A block added here has to be added to
// that constant too, or the extra-data length in the record no longer covers what follows it.
void pw_write_pixel_blocks(BufferedFile* file)
{
    psd_write_info_block(file, kPwKeyClbl, 4, 0x01000000, nullptr);
    psd_write_info_block(file, kPwKeyInfx, 4, 0, nullptr);
    psd_write_info_block(file, kPwKeyKnko, 4, 0, nullptr);
}

void pw_write_rect(BufferedFile* file, int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    pw_put32(file, uint32_t(top));
    pw_put32(file, uint32_t(left));
    pw_put32(file, uint32_t(bottom));
    pw_put32(file, uint32_t(right));
}

// The blend signature, key, opacity, clipping, flags and filler.
void pw_write_blend(BufferedFile* file, uint32_t key, uint8_t opacity, uint8_t flags)
{
    // Twelve bytes in total, which pw_record_head_bytes counts as its 12. The clipping byte is 0
    // for the canvas, layers and groups alike.
    pw_put32(file, kPsdResourceSignature);
    pw_put32(file, key);
    pw_put8(file, opacity);
    pw_put8(file, 0);
    pw_put8(file, flags);
    pw_put8(file, 0);
}

// Bytes of a record before its extra data: rectangle, channel count and
// entries, blend fields, extra-data length.
int32_t pw_record_head_bytes(int32_t channels)
{
    // An RGB layer with transparency has 4 channels: 16 + 2 + 24 + 12 + 4 = 58 bytes. The last 4
    // are the extra-data length word itself, not the data it announces.
    return 16 + 2 + 6 * channels + 12 + 4;
}

int32_t pw_pixel_channel_count(const PsdWriteContext& context, const PwPsdPixelPart& part)
{
    // Colour channels, one for transparency and one more for a mask: an RGB layer with a mask has
    // 5. The canvas does not come through here, as it has no transparency channel.
    return context.color_channels + 1 + (pw_mask_of(part) != nullptr ? 1 : 0);
}

int32_t pw_raw_channel_bytes(int32_t rows, int32_t columns)
{
    // The 2 is the compression word in front of the channel's rows, so an empty channel still
    // takes 2 bytes.
    return 2 + rows * columns;
}

int32_t pw_pixel_extra_bytes(const PsdWriteContext& context, const PwPsdPixelPart& part)
{
    const uint8_t* name = part.owner->name;
    // This sum must follow pw_write_pixel_record term by term, because it is written as the
    // extra-data length before the data. The two 4s are the length words of the mask data and the
    // blending ranges. For an unmasked RGB layer named "Layer" it comes to 4 + 4 + 40 + 8 + 12 +
    // 16 + 32 + 48 + 64 = 228.
    return 4 + (pw_mask_of(part) != nullptr ? kPsdLayerMaskDataBytes : 0) + 4 +
           pw_blending_ranges_bytes(context) + pw_name_field_bytes(name, 31) + kPwBlockHeadBytes +
           pw_unicode_name(name, 31).data_bytes + kPwNamingBlocksBytes + kPwPixelBlocksBytes +
           kPwTrailingBlocksBytes;
}

int32_t pw_pixel_channels_raw_bytes(const PsdWriteContext& context, const PwPsdPixelPart& part)
{
    const OktRect r = pw_part_bounds(part);
    // Colour channels and transparency share the layer's rectangle, while the mask has a rectangle
    // of its own. A 50 by 100 RGB layer without a mask gives 4 * (2 + 5000) = 20008 bytes.
    int32_t bytes = (context.color_channels + 1) * pw_raw_channel_bytes(r.bottom - r.top, r.right - r.left);
    if (const LayerMaskRecord* mask = pw_mask_of(part)) {
        const OktRect m = mask->GetBounds();
        bytes += pw_raw_channel_bytes(std::max(m.bottom - m.top, 0), std::max(m.right - m.left, 0));
    }
    return bytes;
}

int32_t pw_group_extra_bytes(const PsdWriteContext& context, const FloaterRecord* group, bool divider)
{
    // Both records of a group carry the same name and differ in their 'lsct' data alone, 4 bytes
    // for the divider against 12 for the group. The first 4 is the empty mask data; groups are
    // written without a mask or the pixel blocks.
    return 4 + 4 + pw_blending_ranges_bytes(context) + pw_name_field_bytes(group->name, 31) +
           kPwBlockHeadBytes + pw_unicode_name(group->name, 31).data_bytes + kPwNamingBlocksBytes +
           kPwBlockHeadBytes + (divider ? kPwDividerSectionBytes : kPwGroupRecordSectionBytes) +
           kPwTrailingBlocksBytes;
}

int32_t pw_group_record_bytes(const PsdWriteContext& context, const FloaterRecord* group, bool divider)
{
    const int32_t channels = context.color_channels + 1;
    // Besides the record, this counts the group's channel data, which is just a 2-byte compression
    // word for each channel: 8 bytes in RGB. Those words are written later, by
    // psd_write_group_channels.
    return pw_record_head_bytes(channels) + pw_group_extra_bytes(context, group, divider) + 2 * channels;
}

// ---- rows ----------------------------------------------------------------

bool pw_progress_row(PsdWriteContext& context)
{
    // Runs after each written channel row, in the layers and in the merged image. The return value
    // turns false as soon as a write has failed, which ends the row loops early.
    ++context.rows_done;
    stream_output_file();
    // The bar is updated on every 16th row and runs from 0 to 65535: row 512 of 1024 gives 32767.
    // The lower limit of 1 guards the division, and the upper one keeps the value within 16 bits
    // should more rows be written than were planned.
    if (context.progress_open && (context.rows_done & 15) == 0) {
        const int64_t fraction = context.rows_done * 65535 / std::max<int64_t>(context.rows_total, 1);
        progress_update(uint16_t(std::min<int64_t>(fraction, 0xFFFF)), 0);
    }
    return context.file->stickyError == kOktNoErr;
}

// Writes one channel row: coded, its length recorded for `channel` of the
// current layer, in PackBits mode; as it is otherwise.
bool pw_write_channel_row(PsdWriteContext& context, int16_t channel, int32_t row, const uint8_t* bytes,
                          int32_t count)
{
    // The coded size of a row is known only after packing, so it is noted in the length table and
    // reaches the file when the table is flushed at the end of the save.
    if (context.packbits) {
        int32_t coded = 0;
        if (!psd_pack_bits(bytes, context.coded_row, count, &coded) ||
            !psd_length_record_row(context.lengths, context.layer_index, channel, row, coded)) {
            // The failed flag separates a coder or table failure from a write error:
            // psd_write_document picks its alert by it.
            context.failed = true;
            return false;
        }
        context.file->Write(context.coded_row, coded);
    } else {
        context.file->Write(bytes, count);
    }
    return pw_progress_row(context);
}

// The compression word of a channel and, in PackBits mode, the room of its
// row counts (`rows` of them).
bool pw_begin_channel_data(PsdWriteContext& context, int16_t channel, int32_t rows)
{
    // 1 announces PackBits rows and 0 plain ones. Each layer channel has its own word, whereas the
    // merged image has a single word for all its planes.
    pw_put16(context.file, context.packbits ? 1 : 0);
    if (!context.packbits)
        return true;
    // The channel's length starts with the compression word and a 2-byte count for each row, so
    // 100 rows account for 202 bytes before a single coded byte. The row counts must be placed
    // here, directly after the word and ahead of the first row.
    if (!psd_length_add_channel(context.lengths, context.layer_index, channel, 2 + 2 * rows, false) ||
        !psd_length_place_rows({context.layer_index, channel, rows, true}, context.lengths)) {
        context.failed = true;
        return false;
    }
    return true;
}

// Reads `count` pixels of row `y` (document coordinates) from column `x` of
// a layer's own pixels; a layer without pixels reads as transparent.
void pw_read_part_row(PsdWriteContext& context, FloaterRecord* pixels, int32_t y, int32_t x, int32_t count,
                      uint32_t* out)
{
    if (pixels->color_plane.valid == 0) {
        // The high byte of a pixel is its transparency, so 0xFF000000 is black and fully
        // transparent.
        std::fill(out, out + count, 0xFF000000u);
        return;
    }
    // Floater pixels are addressed from the floater's own corner, canvas pixels from the
    // document's: for a floater at v = 40, document row 45 is its row 5.
    const int32_t ly = y - (pixels == context.document ? 0 : pixels->v);
    const int32_t lx = x - (pixels == context.document ? 0 : pixels->h);
    for (int32_t done = 0; done < count;) {
        // One read may cover at most kCompositeRunMax pixels, so a wide row is fetched in runs
        // laid end to end in `out`.
        const int32_t n = std::min<int32_t>(count - done, kCompositeRunMax);
        read_floater_row_for_export(context.document, pixels, int16_t(ly), int16_t(lx + done), int16_t(n),
                                    out + done);
        done += n;
    }
}

// The byte of colour channel `channel` of each pixel (CMYK converted first,
// into context.converted, when `convert` is set).
bool pw_color_channel_bytes(PsdWriteContext& context, const uint32_t* pixels, int32_t count, int16_t channel,
                            bool convert, uint8_t* out)
{
    if (context.cmyk) {
        if (convert) {
            // The high byte is cleared first so that the transform gets plain RGB. The conversion
            // then works in place and leaves packed CMYK in context.converted; with `convert`
            // unset, the result of the previous call is used again.
            for (int32_t i = 0; i < count; ++i)
                context.converted[i] = pixels[i] & 0x00FFFFFFu;
            if (!rgb_to_cmyk_pixels(context.converted, context.converted, count)) {
                context.failed = true;
                return false;
            }
        }
        // Channel 0 is the top byte (shift 24) and channel 3 the lowest (shift 0). Ink values are
        // stored inverted in this format, so full ink 255 is written as 0 and bare paper 0 as 255.
        const int shift = 24 - 8 * channel;
        for (int32_t i = 0; i < count; ++i)
            out[i] = uint8_t(255 - ((context.converted[i] >> shift) & 255));
        return true;
    }
    // Channel 0 is red at shift 16, then green at 8 and blue at 0: the pixel 0x00336699 gives
    // 0x33, 0x66 and 0x99.
    const int shift = 16 - 8 * channel;
    for (int32_t i = 0; i < count; ++i)
        out[i] = uint8_t(pixels[i] >> shift);
    return true;
}

// The colour channels and the transparency of a pixel layer (or, without
// transparency, the canvas), then its layer mask.
bool pw_write_part_channels(PsdWriteContext& context, const PwPsdPixelPart& part, bool canvas)
{
    const OktRect r =
        canvas ? OktRect{0, 0, context.document->height, context.document->width} : pw_part_bounds(part);
    const int32_t rows = r.bottom - r.top;
    const int32_t columns = r.right - r.left;
    // The canvas has no transparency plane, so for it the loop below ends with the last colour
    // channel. The number and order of planes must match the channel entries in the layer's
    // record.
    const int16_t planes = int16_t(context.color_channels + (canvas ? 0 : 1));
    // A layer drawn from its own valid pixels with no mask in use is opaque throughout, and its
    // transparency rows are filled with 255 without reading it. The drawn layers of a shape, and
    // layers without pixels, do have to be read.
    const bool uses_transparency =
        part.owner->mask_in_use != 0 || part.pixels != part.owner || part.pixels->color_plane.valid == 0;
    for (int16_t channel = 0; channel < planes; ++channel) {
        if (!pw_begin_channel_data(context, channel, rows))
            return false;
        const bool transparency = channel == context.color_channels;
        for (int32_t row = 0; row < rows; ++row) {
            if (transparency && !uses_transparency) {
                std::fill(context.channel_row, context.channel_row + columns, uint8_t(255));
            } else {
                // The file stores one whole channel after another, so each row is read afresh for
                // each channel. That costs repeated reads but needs memory for a single row
                // instead of a whole plane.
                pw_read_part_row(context, part.pixels, r.top + row, r.left, columns, context.pixels);
                if (transparency) {
                    const bool inverted = part.owner->mask_inverted != 0;
                    // The file wants opacity, 255 for opaque. Normally the high byte holds
                    // transparency and is turned round, so 0 becomes 255; when the owner's mask is
                    // inverted the byte is used as it is.
                    for (int32_t i = 0; i < columns; ++i) {
                        const auto top = uint8_t(context.pixels[i] >> 24);
                        context.channel_row[i] = inverted ? top : uint8_t(255 - top);
                    }
                } else if (!pw_color_channel_bytes(context, context.pixels, columns, channel, true,
                                                   context.channel_row)) {
                    return false;
                }
            }
            if (!pw_write_channel_row(context, channel, row, context.channel_row, columns))
                return false;
        }
    }
    const LayerMaskRecord* mask = canvas ? nullptr : pw_mask_of(part);
    if (mask == nullptr)
        return true;
    const OktRect m = mask->GetBounds();
    const int32_t mask_rows = std::max(m.bottom - m.top, 0);
    const int32_t mask_columns = std::max(m.right - m.left, 0);
    // The mask comes right after the transparency, index 4 in RGB, the same place that
    // pw_write_pixel_record gives to its -2 entry. The length table joins the two by this index.
    const int16_t channel = planes;
    if (!pw_begin_channel_data(context, channel, mask_rows))
        return false;
    auto* readable = const_cast<LayerMaskRecord*>(mask);
    for (int32_t row = 0; row < mask_rows; ++row) {
        // Mask rows are read from the mask's own corner, starting at row 0. They pass through
        // channel_row as well, which is why pw_widest_part measures masks along with the layers.
        mask_read_row(readable, int16_t(row), 0, int16_t(mask_columns), context.channel_row);
        if (!pw_write_channel_row(context, channel, row, context.channel_row, mask_columns))
            return false;
    }
    return true;
}

// ---- records -------------------------------------------------------------

bool pw_write_pixel_record(PsdWriteContext& context, const PwPsdPixelPart& part)
{
    BufferedFile* file = context.file;
    const FloaterRecord* owner = part.owner;
    const OktRect r = pw_part_bounds(part);
    const LayerMaskRecord* mask = pw_mask_of(part);
    pw_write_rect(file, r.top, r.left, r.bottom, r.right);
    const int32_t channels = pw_pixel_channel_count(context, part);
    pw_put16(file, uint16_t(channels));
    // This length reaches the file only when rows are stored plain; in PackBits mode
    // psd_write_channel_info ignores it and asks the length table for an entry.
    const auto raw = uint32_t(pw_raw_channel_bytes(r.bottom - r.top, r.right - r.left));
    int16_t index = 0;
    // The id is what the file shows (0 and up for colours, -1 for transparency, -2 for the mask),
    // while the index is the running position used by the length table. The ids jump, so the two
    // must stay separate.
    for (int16_t id = 0; id < context.color_channels; ++id)
        if (!psd_write_channel_info(context, id, index++, raw))
            return false;
    if (!psd_write_channel_info(context, -1, index++, raw))
        return false;
    if (mask != nullptr) {
        const OktRect m = mask->GetBounds();
        const auto mask_raw =
            uint32_t(pw_raw_channel_bytes(std::max(m.bottom - m.top, 0), std::max(m.right - m.left, 0)));
        if (!psd_write_channel_info(context, -2, index++, mask_raw))
            return false;
    }
    const uint8_t flags =
        uint8_t(kPsdLayerRecordFlags | ((owner->flags & kFloaterHidden) != 0 ? kPsdHiddenRecordFlag : 0));
    // Opacity is held in 16 bits, and dividing by 257 maps it exactly onto a byte: 65535 gives 255
    // and 32896 gives 128.
    pw_write_blend(file, psd_blend_key_for_method(owner->composite_method), uint8_t(owner->opacity / 257),
                   flags);
    pw_put32(file, uint32_t(pw_pixel_extra_bytes(context, part)));
    if (mask != nullptr) {
        const OktRect m = mask->GetBounds();
        // The data after this length word is the 16-byte rectangle, the fill byte, the flags byte
        // and 2 bytes of filler, 20 bytes in all. pw_pixel_extra_bytes counts the same constant.
        pw_put32(file, kPsdLayerMaskDataBytes);
        pw_write_rect(file, m.top, m.left, m.bottom, m.right);
        pw_put8(file, mask->layer_mask_fill);
        // Bit 0 for the first enabled flag, bit 1 for the second, the one
        // the compositor obeys: a switched-off mask.
        pw_put8(file,
                uint8_t((mask->layer_mask_flag == 0 ? 1 : 0) | (mask->layer_mask_enabled == 0 ? 2 : 0)));
        pw_put16(file, 0);
    } else {
        pw_put32(file, 0);
    }
    pw_write_blending_ranges(file, context);
    pw_write_name_field(file, owner->name, 31);
    pw_write_unicode_block(file, pw_unicode_name(owner->name, 31));
    psd_write_info_block(file, kPwKeyLnsr, 4, kPwKeyLayr, nullptr);
    psd_write_info_block(file, kPwKeyLyid, 4, uint32_t(context.next_layer_id++), nullptr);
    pw_write_pixel_blocks(file);
    pw_write_trailing_blocks(file, 0);
    // The index counts the layers written in this pass. The channel pass starts it again at 0 and
    // must step through the same layers in the same order, as the index is how a row length finds
    // its layer.
    ++context.layer_index;
    return file->stickyError == kOktNoErr;
}

bool pw_write_part_channel_data(PsdWriteContext& context, const PwPsdPixelPart& part)
{
    const bool ok = pw_write_part_channels(context, part, false);
    ++context.layer_index;
    return ok;
}

// ---- resources -----------------------------------------------------------

bool pw_document_in_centimetres(const DocumentRecord* document)
{
    return document->unit_codes[2] == 2;
}

void pw_write_resource_head(BufferedFile* file, int16_t id, uint32_t size)
{
    pw_put32(file, kPsdResourceSignature);
    pw_put16(file, uint16_t(id));
    pw_put16(file, 0);
    pw_put32(file, size);
}

void pw_write_resolution(BufferedFile* file, const DocumentRecord* document)
{
    // A resolution that is not finite or not above zero is replaced by 72. For centimetres it is
    // divided by 2.54, so 300 per inch becomes about 118.11 with unit 2.
    const bool cm = pw_document_in_centimetres(document);
    double resolution =
        std::isfinite(document->resolution) && document->resolution > 0 ? document->resolution : 72.0;
    if (cm)
        resolution *= 0.39370078740157477;
    // Stored as 16.16 fixed point: 72 becomes 4718592. The value is capped before the cast, since
    // converting a double beyond the range of uint32_t is undefined.
    const auto fixed = uint32_t(std::min<double>(std::llround(resolution * 65536.0), double(UINT32_MAX)));
    const uint16_t unit = cm ? 2 : 1;
    pw_write_resource_head(file, kPsdResolutionInfoId, 16);
    for (int i = 0; i < 2; ++i) {
        pw_put32(file, fixed);
        pw_put16(file, unit);
        pw_put16(file, unit);
    }
}

int32_t pw_guide_count(const DocumentRecord* document)
{
    if (document->guides == nullptr)
        return 0;
    // The size of the guides resource, its count field and the decision to write it at all rest on
    // this number, so it has to walk the same two lists as pw_write_guides.
    int32_t n = 0;
    for (const CircularList* head : {&document->guides->vertical, &document->guides->horizontal})
        if (head->next != nullptr)
            for (const CircularList* node = head->next; node != head; node = node->next)
                ++n;
    return n;
}

uint32_t pw_guide_units(double pixels)
{
    // Counts in 1/32 of a pixel and drops the remainder: 10.5 pixels give 336. Negative, infinite
    // and not-a-number input gives 0, and very large values stop at the 32-bit maximum.
    const double v = std::trunc(pixels * 32.0);
    return std::isfinite(v) && v > 0 ? uint32_t(std::min(v, 4294967295.0)) : 0;
}

void pw_write_guides(BufferedFile* file, const DocumentRecord* document)
{
    // The caller checks that there is at least one guide, so document->guides is known to be set
    // here. The layout is 16 bytes (version, two grid spacings, count) and then 5 bytes per guide.
    const auto size = psd_guides_size(document);
    pw_write_resource_head(file, kPsdGuidesId, size);
    pw_put32(file, 1);
    pw_put32(file, pw_guide_units(screen_grid_settings.spacing_x));
    pw_put32(file, pw_guide_units(screen_grid_settings.spacing_y));
    pw_put32(file, uint32_t(pw_guide_count(document)));
    uint8_t direction = 0;
    for (const CircularList* head : {&document->guides->vertical, &document->guides->horizontal}) {
        if (head->next != nullptr) {
            for (const CircularList* node = head->next; node != head; node = node->next) {
                // Positions are 16.16 fixed point and are written in 1/32 pixels: 100 pixels, held
                // as 6553600, become 3200. The 64-bit variable matters because the product with 32
                // leaves the signed 32-bit range from 1024 pixels on.
                const int64_t position = guide_of(node)->position;
                pw_put32(file, uint32_t(int32_t(position * 32 / 65536)));
                pw_put8(file, direction);
            }
        }
        // The vertical guides go first with direction 0, then the horizontal ones with 1.
        direction = 1;
    }
    // With an odd number of guides the data has an odd length and gets one zero: 3 guides make 31
    // bytes, stored as 32.
    pw_put_zeros(file, int32_t(size) - 16 - 5 * pw_guide_count(document));
}

std::vector<MaskRecord*> pw_saved_masks(const DocumentRecord* document, bool save_extra_channels)
{
    // An empty result stands both for masks not wanted and for none present. The save tests it for
    // the channel count, the two mask resources and the size estimate, which keeps those in step.
    if (!save_extra_channels)
        return {};
    return user_masks_of(document);
}

uint32_t pw_resource_section_bytes(const DocumentRecord* document, bool with_masks)
{
    // This total is written in front of the resources, so its conditions must match those under
    // which psd_write_document writes them. With neither masks nor guides it is 12 + 16 = 28, the
    // resolution alone.
    uint32_t bytes = kPwResourceHeadBytes + 16;
    if (with_masks)
        bytes += 2 * kPwResourceHeadBytes + psd_alpha_names_size(document) + psd_display_info_size(document);
    if (pw_guide_count(document) > 0)
        bytes += kPwResourceHeadBytes + psd_guides_size(document);
    return bytes;
}

// ---- the merged image ----------------------------------------------------

// Every plane of the merged image, row by row: the composited colours, then the masks.
bool pw_write_merged_planes(PsdWriteContext& context, const std::vector<MaskRecord*>& masks, int32_t planes,
                            std::vector<uint16_t>* counts)
{
    BufferedFile* file = context.file;
    DocumentRecord* document = context.document;
    const int32_t rows = document->height;
    const int32_t columns = document->width;
    for (int32_t plane = 0; plane < planes; ++plane) {
        const bool color = plane < context.color_channels;
        for (int32_t row = 0; row < rows; ++row) {
            if (!color) {
                // Planes after the colours are the masks in list order: in RGB, plane 3 is
                // masks[0].
                mask_read_row(masks[size_t(plane - context.color_channels)], int16_t(row), 0,
                              int16_t(columns), context.channel_row);
            } else {
                // The compositor is run again over the rows for each colour plane, because the
                // planes lie one after another in the file and just one row is held in memory.
                read_composited_rows(document, int16_t(row), 0, int16_t(columns), context.pixels);
                if (!pw_color_channel_bytes(context, context.pixels, columns, int16_t(plane), true,
                                            context.channel_row))
                    return false;
            }
            if (context.packbits) {
                int32_t coded = 0;
                // Row counts in the merged image are 16 bits wide, so a longer coded row cannot be
                // described and ends the save. Accepted counts are stored by plane and row: plane
                // 2, row 5 of a 100-row picture is entry 205.
                if (!psd_pack_bits(context.channel_row, context.coded_row, columns, &coded) || coded > 0xFFFF)
                    return context.failed = true, false;
                (*counts)[size_t(plane) * size_t(rows) + size_t(row)] = uint16_t(coded);
                file->Write(context.coded_row, coded);
            } else {
                file->Write(context.channel_row, columns);
            }
            if (!pw_progress_row(context))
                return false;
        }
    }
    return true;
}

bool pw_write_merged_image(PsdWriteContext& context, const std::vector<MaskRecord*>& masks,
                           std::vector<uint16_t>* counts, int32_t* counts_at)
{
    BufferedFile* file = context.file;
    const int32_t rows = context.document->height;
    const int32_t planes = context.color_channels + int32_t(masks.size());
    pw_put16(file, context.packbits ? 1 : 0);
    if (context.packbits) {
        *counts_at = file->Position();
        // The counts of all planes stand together ahead of the first row, yet are known only once
        // the rows are packed. Zeros hold the place, 600 bytes for 3 planes of 100 rows, and the
        // caller writes the real counts at *counts_at afterwards.
        counts->assign(size_t(planes) * size_t(rows), 0);
        pw_put_zeros(file, 2 * planes * rows);
    }
    // The merged image is the picture as composited, floaters and all: the
    // viewers and thumbnailers that show a file's merged image show that.
    (void)composite_reset_row_cache();
    // The result is kept in a variable so that composite_end also runs when writing the planes has
    // failed.
    const bool written = pw_write_merged_planes(context, masks, planes, counts);
    composite_end();
    return written;
}

// ---- the layer section ---------------------------------------------------

int64_t pw_part_rows(const PsdWriteContext& context, const PwPsdPixelPart& part)
{
    const OktRect r = pw_part_bounds(part);
    // The progress total must count what pw_write_part_channels writes: the layer's rows once for
    // each colour channel and once for transparency, plus the mask's rows once.
    int64_t rows = int64_t(r.bottom - r.top) * (context.color_channels + 1);
    if (const LayerMaskRecord* mask = pw_mask_of(part)) {
        const OktRect m = mask->GetBounds();
        rows += std::max(m.bottom - m.top, 0);
    }
    return rows;
}

int64_t pw_floater_rows(const PsdWriteContext& context, FloaterRecord* floater)
{
    int64_t rows = 0;
    // A group adds no rows of its own, as its channels are empty; its children are still counted
    // below.
    if (!pw_is_group(floater)) {
        PwPsdPixelPart parts[2];
        const int32_t n = pw_pixel_parts_of(floater, parts);
        for (int32_t i = 0; i < n; ++i)
            rows += pw_part_rows(context, parts[i]);
    }
    if (pw_is_group(floater) || pw_descends_into(floater))
        pw_for_each_child(floater, [&](FloaterRecord* child) { rows += pw_floater_rows(context, child); });
    return rows;
}

int32_t pw_widest_part(FloaterRecord* floater)
{
    // The row buffers are allocated once from this width, so it has to cover every part and mask
    // in the tree. A layer or mask may be wider than the document.
    int32_t widest = 0;
    if (!pw_is_group(floater)) {
        PwPsdPixelPart parts[2];
        const int32_t n = pw_pixel_parts_of(floater, parts);
        for (int32_t i = 0; i < n; ++i) {
            const OktRect r = pw_part_bounds(parts[i]);
            widest = std::max(widest, r.right - r.left);
            if (const LayerMaskRecord* mask = pw_mask_of(parts[i]))
                widest = std::max(widest, mask->GetBounds().right - mask->GetBounds().left);
        }
    }
    if (pw_is_group(floater) || pw_descends_into(floater))
        pw_for_each_child(floater,
                          [&](FloaterRecord* child) { widest = std::max(widest, pw_widest_part(child)); });
    return widest;
}

bool pw_write_layer_section(PsdWriteContext& context)
{
    BufferedFile* file = context.file;
    DocumentRecord* document = context.document;
    // Without floaters the section is a single zero length, and the picture is stored in the
    // merged image alone.
    if (list_is_empty(&document->floaters)) {
        pw_put32(file, 0);
        return true;
    }
    const int32_t layers = psd_count_layers(document);
    const int32_t section_at = file->Position();
    // PackBits lengths are not known until the rows are coded, so both length fields are entered
    // in the table here and given their values at the end. Plain rows have predictable sizes, so
    // there the lengths are written straight away.
    if (context.packbits) {
        psd_length_add_section(context.lengths, 0, true);
        psd_length_add_layer_info(context.lengths, 0, true);
    } else {
        const uint32_t section = psd_layer_section_size(context);
        pw_put32(file, section);
        // The layer info is 8 bytes shorter than the section: its own length word and the closing
        // zero word are left out.
        pw_put32(file, section - 8);
    }
    pw_put16(file, uint16_t(layers));
    context.layer_index = 0;
    context.next_layer_id = 1;
    // The records of all layers come first and then the channel data of all layers, the canvas
    // leading in both. The child walk cannot be stopped midway, so `ok &&` makes the remaining
    // visits do nothing after a failure.
    bool ok = psd_write_canvas_record(context);
    pw_for_each_child(document,
                      [&](FloaterRecord* floater) { ok = ok && psd_write_layer_record(context, floater); });
    context.layer_index = 0;
    ok = ok && psd_write_canvas_channels(context);
    pw_for_each_child(document,
                      [&](FloaterRecord* floater) { ok = ok && psd_write_layer_channels(context, floater); });
    if (!ok)
        return false;
    // The 8 are the two length words at the start; what follows them is the layer info, which must
    // have an even length. psd_layer_section_size rounds in the same way.
    if (((file->Position() - section_at - 8) & 1) != 0)
        pw_put8(file, 0);
    // An empty global mask block closes the section; it is the last 4 in psd_layer_section_size.
    pw_put32(file, 0);
    if (context.packbits) {
        // The section's length leaves out its own word. With 1000 bytes of layer info this is 4 +
        // 1000 + 4 = 1008, and the layer info length becomes 1000.
        const int32_t section = file->Position() - section_at - 4;
        psd_length_add_section(context.lengths, section, false);
        psd_length_add_layer_info(context.lengths, section - 8, false);
    }
    return file->stickyError == kOktNoErr;
}

// The colour mode the save asks for or remembers: true for RGB.
bool pw_chosen_rgb(bool interactive, bool* rgb)
{
    // In an interactive save the answer is asked for, and a false return makes psd_write_document
    // leave with 3. Otherwise the stored answer decides, and anything but an explicit no means
    // RGB.
    if (interactive)
        return ask_save_option(rgb, kFileKindPhotoshop);
    SaveOptions options;
    save_options_read(&options);
    *rgb = options.photoshop_question != kSaveAnswerNo;
    return true;
}

int32_t pw_size_estimate(const DocumentRecord* document, bool cmyk, bool extra)
{
    // A rough figure for creating the file, taken without compression: 1000 by 1000 in RGB gives
    // 3002048. Layers are not counted, and one extra plane stands for however many masks there
    // are. The 64-bit product is capped at INT32_MAX.
    const int64_t pixels = int64_t(document->width) * document->height;
    const int64_t estimate = pixels * (cmyk ? 4 : 3) + 2048 + (extra ? pixels : 0);
    return int32_t(std::min<int64_t>(estimate, INT32_MAX));
}

} // namespace

// ---- blend keys --------------------------------------------------------------

uint32_t psd_blend_key_for_method(int16_t composite_method)
{
    // Several methods share a key where the format has just one for them, so the original method
    // number cannot be told from the file. Methods without a case are written as normal. Keys are
    // four characters long, hence the trailing space in some.
    switch (composite_method) {
    case 1:
    case 17:
        return OktFourCC("dark");
    case 2:
    case 23:
        return OktFourCC("colr");
    case 4:
    case 11:
        return OktFourCC("mul ");
    case 5:
    case 18:
        return OktFourCC("lite");
    case 9:
        return OktFourCC("diss");
    case 12:
        return OktFourCC("scrn");
    case 13:
        return OktFourCC("over");
    case 14:
        return OktFourCC("sLit");
    case 15:
        return OktFourCC("hLit");
    case 19:
        return OktFourCC("diff");
    case 21:
        return OktFourCC("hue ");
    case 22:
        return OktFourCC("sat ");
    case 24:
        return OktFourCC("lum ");
    default:
        return kPwKeyNorm;
    }
}

// ---- layer records -------------------------------------------------------------

bool psd_write_canvas_record(PsdWriteContext& context)
{
    BufferedFile* file = context.file;
    const DocumentRecord* document = context.document;
    pw_write_rect(file, 0, 0, document->height, document->width);
    pw_put16(file, uint16_t(context.color_channels));
    const auto raw = uint32_t(pw_raw_channel_bytes(document->height, document->width));
    // Without a transparency entry the canvas has ids and positions that coincide, so `id` serves
    // as both.
    for (int16_t id = 0; id < context.color_channels; ++id)
        if (!psd_write_channel_info(context, id, id, raw))
            return false;
    pw_write_blend(file, kPwKeyNorm, 255, kPsdCanvasRecordFlags);
    pw_put32(file, psd_canvas_extra_size(context));
    // The canvas has no mask data, so its length word is zero. psd_canvas_extra_size counts this
    // word and the other blocks below, and has to change together with them.
    pw_put32(file, 0);
    pw_write_blending_ranges(file, context);
    pw_write_name_field(file, context.canvas_name, 255);
    pw_write_unicode_block(file, pw_unicode_name(context.canvas_name, 255));
    psd_write_info_block(file, kPwKeyLnsr, 4, kPwKeyBgnd, nullptr);
    psd_write_info_block(file, kPwKeyLyid, 4, uint32_t(context.next_layer_id++), nullptr);
    pw_write_pixel_blocks(file);
    pw_write_trailing_blocks(file, kPwCanvasProtection);
    ++context.layer_index;
    return file->stickyError == kOktNoErr;
}

bool psd_write_layer_record(PsdWriteContext& context, FloaterRecord* floater)
{
    if (pw_is_group(floater)) {
        // The group's id is taken first; its divider takes the next.
        const int32_t group_id = context.next_layer_id++;
        const int32_t divider_id = context.next_layer_id++;
        // Starting from 5, the group keeps 5, the divider's record takes 6 and the children go on
        // from 7. The counter is set back by one because psd_write_group_record takes its id from
        // it.
        context.next_layer_id = divider_id;
        if (!psd_write_group_record(context, floater, true))
            return false;
        bool ok = true;
        // Records run from the backmost up, so the divider that ends the group lies below the
        // children and the group's own record comes above them.
        pw_for_each_child(floater,
                          [&](FloaterRecord* child) { ok = ok && psd_write_layer_record(context, child); });
        if (!ok)
            return false;
        // The counter is moved back to the reserved id for this one record and then restored, so
        // that the next layer does not repeat an id given to a child.
        const int32_t after = context.next_layer_id;
        context.next_layer_id = group_id;
        ok = psd_write_group_record(context, floater, false);
        context.next_layer_id = after;
        return ok;
    }
    PwPsdPixelPart parts[2];
    const int32_t n = pw_pixel_parts_of(floater, parts);
    for (int32_t i = 0; i < n; ++i)
        if (!pw_write_pixel_record(context, parts[i]))
            return false;
    bool ok = true;
    // The children of a container follow its own pixels as ordinary layers at the same level; no
    // group records are written around them.
    if (pw_descends_into(floater))
        pw_for_each_child(floater,
                          [&](FloaterRecord* child) { ok = ok && psd_write_layer_record(context, child); });
    return ok;
}

bool psd_write_group_record(PsdWriteContext& context, FloaterRecord* group, bool divider)
{
    BufferedFile* file = context.file;
    pw_write_rect(file, 0, 0, 0, 0);
    const int16_t channels = int16_t(context.color_channels + 1);
    pw_put16(file, uint16_t(channels));
    // A group's channels hold nothing but a compression word, so the length 2 is written directly
    // in both modes. Going through psd_write_channel_info would ask the length table for entries
    // that the save prepares as (0, 0) for groups.
    for (int16_t id = 0; id < context.color_channels; ++id) {
        pw_put16(file, uint16_t(id));
        pw_put32(file, 2);
    }
    pw_put16(file, uint16_t(-1));
    pw_put32(file, 2);
    const uint8_t flags =
        uint8_t(kPsdGroupRecordFlags | ((group->flags & kFloaterHidden) != 0 ? kPsdHiddenRecordFlag : 0));
    pw_write_blend(file, kPwKeyNorm, 255, flags);
    pw_put32(file, uint32_t(pw_group_extra_bytes(context, group, divider)));
    pw_put32(file, 0);
    pw_write_blending_ranges(file, context);
    pw_write_name_field(file, group->name, 31);
    pw_write_unicode_block(file, pw_unicode_name(group->name, 31));
    psd_write_info_block(file, kPwKeyLnsr, 4, kPwKeyLset, nullptr);
    psd_write_info_block(file, kPwKeyLyid, 4, uint32_t(context.next_layer_id++), nullptr);
    // The section type is 3 for the divider, 1 for an open group and 2 for a closed one. The
    // group's record also carries a signature and the 'pass' key, although the record's own blend
    // field says 'norm'.
    if (divider) {
        psd_write_info_block(file, kPwKeyLsct, kPwDividerSectionBytes, 3, nullptr);
    } else {
        uint8_t rest[8];
        store_be32(rest, kPsdResourceSignature);
        store_be32(rest + 4, kPwKeyPass);
        psd_write_info_block(file, kPwKeyLsct, kPwGroupRecordSectionBytes, group->expanded != 0 ? 1 : 2,
                             rest);
    }
    pw_write_trailing_blocks(file, 0);
    ++context.layer_index;
    return file->stickyError == kOktNoErr;
}

bool psd_write_channel_info(PsdWriteContext& context, int16_t channel_id, int16_t channel, uint32_t length)
{
    pw_put16(context.file, uint16_t(channel_id));
    if (!context.packbits) {
        pw_put32(context.file, length);
        return true;
    }
    // The channel's real length is not yet known, so the table is told to keep a place for it at
    // this point of the file. pw_begin_channel_data later supplies a value under the same layer
    // and channel index.
    if (!psd_length_add_channel(context.lengths, context.layer_index, channel, 0, true)) {
        context.failed = true;
        return false;
    }
    return true;
}

void psd_write_info_block(BufferedFile* file, uint32_t key, uint32_t length, uint32_t first_value,
                          const uint8_t* bytes)
{
    pw_put32(file, kPsdResourceSignature);
    pw_put32(file, key);
    pw_put32(file, length);
    // A block too short for the first value is written as zeros, and the value is dropped.
    if (length < 4) {
        pw_put_zeros(file, int32_t(length));
        return;
    }
    pw_put32(file, first_value);
    const auto rest = int32_t(length - 4);
    // `bytes` must supply length - 4 bytes, as the first value has already taken 4.
    if (bytes != nullptr) {
        file->Write(bytes, rest);
        return;
    }
    // Without bytes the first value is repeated to fill the block: length 16 gives the value four
    // times. A remainder of 1 to 3 bytes is filled with zeros.
    for (int32_t i = 0; i + 4 <= rest; i += 4)
        pw_put32(file, first_value);
    pw_put_zeros(file, rest & 3);
}

// ---- channel data ----------------------------------------------------------------

bool psd_write_canvas_channels(PsdWriteContext& context)
{
    const bool ok = pw_write_part_channels(context, {context.document, context.document}, true);
    ++context.layer_index;
    return ok;
}

// The walk must visit the tree just as psd_write_layer_record does, because nothing in the channel
// data says which layer it belongs to; its position is the sole link to the record.
bool psd_write_layer_channels(PsdWriteContext& context, FloaterRecord* floater)
{
    if (pw_is_group(floater))
        return psd_write_group_channels(context, floater);
    PwPsdPixelPart parts[2];
    const int32_t n = pw_pixel_parts_of(floater, parts);
    for (int32_t i = 0; i < n; ++i)
        if (!pw_write_part_channel_data(context, parts[i]))
            return false;
    bool ok = true;
    if (pw_descends_into(floater))
        pw_for_each_child(floater,
                          [&](FloaterRecord* child) { ok = ok && psd_write_layer_channels(context, child); });
    return ok;
}

bool psd_write_group_channels(PsdWriteContext& context, FloaterRecord* group)
{
    const int32_t words = context.color_channels + 1;
    // One zero word per channel, meaning plain data with no rows. This first set belongs to the
    // divider and the one after the children to the group record, in the order of their records.
    pw_put_zeros(context.file, 2 * words);
    ++context.layer_index;
    bool ok = true;
    pw_for_each_child(group,
                      [&](FloaterRecord* child) { ok = ok && psd_write_layer_channels(context, child); });
    pw_put_zeros(context.file, 2 * words);
    ++context.layer_index;
    return ok && context.file->stickyError == kOktNoErr;
}

// ---- image resources -------------------------------------------------------------

void psd_write_alpha_names(BufferedFile* file, const DocumentRecord* document)
{
    const uint32_t size = psd_alpha_names_size(document);
    pw_write_resource_head(file, kPsdAlphaNamesId, size);
    int32_t written = 0;
    for (const MaskRecord* mask : user_masks_of(document)) {
        // The name is cut to what the mask record can hold, the same limit that
        // psd_alpha_names_size applies. Names of 5 and 6 characters make 6 + 7 = 13 bytes, so one
        // zero is added at the end.
        const int32_t n = std::min<int32_t>(mask->mask_name[0], kMaskNameBytes - 1);
        pw_put8(file, uint8_t(n));
        file->Write(mask->mask_name + 1, n);
        written += 1 + n;
    }
    pw_put_zeros(file, int32_t(size) - written);
}

void psd_write_display_info(BufferedFile* file, const DocumentRecord* document)
{
    pw_write_resource_head(file, kPsdDisplayInfoId, psd_display_info_size(document));
    for (const MaskRecord* mask : user_masks_of(document)) {
        pw_put16(file, 0);
        // Multiplying by 257 spreads a byte over 16 bits, so 0x80 becomes 0x8080 and 255 becomes
        // 65535.
        pw_put16(file, uint16_t(((mask->mask_color >> 16) & 255) * 257));
        pw_put16(file, uint16_t(((mask->mask_color >> 8) & 255) * 257));
        pw_put16(file, uint16_t((mask->mask_color & 255) * 257));
        pw_put16(file, 0);
        // Opacity is 16.16 fixed point and is written as a percentage: 32768 gives 50.
        pw_put16(file, uint16_t(std::lround(mask->mask_opacity / 65536.0 * 100.0)));
        pw_put8(file, mask->mask_visible != 0 ? 0 : 1);
        pw_put8(file, 0);
    }
}

void psd_write_path_resource(BufferedFile* file, const PsdPath& path, int16_t* next_id, bool* warned,
                             int32_t height, int32_t width)
{
    // A path with members is a container: it writes no resource itself and hands its members the
    // same id counter and warning flag, so ids run on through nested paths.
    if (path.members != nullptr) {
        for (int32_t i = 0; i < path.member_count; ++i)
            psd_write_path_resource(file, path.members[i], next_id, warned, height, width);
        return;
    }
    // Paths beyond the range of ids are left out with one alert for the whole run, which is why
    // `warned` is shared by pointer.
    if (*next_id >= kPsdFirstPathId + kPsdMostPaths) {
        if (!*warned)
            alert_message(kPsdTooManyPathsMessage);
        *warned = true;
        return;
    }
    pw_put32(file, kPsdResourceSignature);
    pw_put16(file, uint16_t((*next_id)++));
    const int32_t n = pw_name_length(path.name, 255);
    pw_put8(file, uint8_t(n));
    if (n > 0)
        file->Write(path.name + 1, n);
    // Here the name is padded to an even length, not to 4: four characters take 5 bytes and one
    // zero, and an empty name takes two bytes.
    pw_put_zeros(file, pw_even(1 + n) - 1 - n);
    pw_put32(file, psd_path_records_size(path));
    psd_write_path_records(file, path, height, width);
}

void psd_put_path_record(uint8_t* out, const PsdPathRecord& record)
{
    // Writes 26 bytes: the selector and three points of 8 bytes, vertical before horizontal.
    store_be16(out, record.selector);
    for (int i = 0; i < 3; ++i) {
        store_be32(out + 2 + 8 * i, uint32_t(record.points[i].vertical));
        store_be32(out + 6 + 8 * i, uint32_t(record.points[i].horizontal));
    }
}

void psd_write_path_records(BufferedFile* file, const PsdPath& path, int32_t height, int32_t width)
{
    uint8_t bytes[kPsdPathRecordBytes];
    for (int32_t s = 0; s < path.subpath_count; ++s) {
        const PsdSubpath& sub = path.subpaths[s];
        // A polygon's count is one less than its points, so a count of 3 reads points[0] to
        // points[3]. psd_path_records_size uses the same rule.
        const int32_t knots = sub.polygon ? sub.count + 1 : sub.count;
        if (knots <= 0)
            continue;
        PsdPathRecord length;
        length.selector = sub.closed ? kPsdClosedSubpathLength : kPsdOpenSubpathLength;
        psd_put_path_record(bytes, length);
        // The knot count goes over the first two bytes after the selector, where a knot record
        // would begin its first point.
        store_be16(bytes + 2, uint16_t(knots));
        file->Write(bytes, kPsdPathRecordBytes);
        for (int32_t k = 0; k < knots; ++k) {
            PsdPathRecord record;
            if (sub.polygon) {
                const uint16_t selector = sub.closed ? kPsdClosedUnlinkedKnot : kPsdOpenUnlinkedKnot;
                record = psd_polygon_point_to_path(sub.points[k], selector, height, width);
            } else {
                const PsdPathKnot& knot = sub.knots[k];
                const bool unlinked = (knot.flags & kPsdKnotUnlinkedFlag) != 0;
                const uint16_t selector = sub.closed
                                              ? (unlinked ? kPsdClosedUnlinkedKnot : kPsdClosedLinkedKnot)
                                              : (unlinked ? kPsdOpenUnlinkedKnot : kPsdOpenLinkedKnot);
                // The handle by which a curve arrives at a knot is stored with the knot before it.
                // The first knot takes it from the last: knot 0 of 4 uses before_next of knot 3.
                const PsdPathKnot& previous = sub.knots[k == 0 ? knots - 1 : k - 1];
                record = psd_knot_point_to_path(knot, previous.before_next, selector, height, width);
            }
            psd_put_path_record(bytes, record);
            file->Write(bytes, kPsdPathRecordBytes);
        }
    }
}

// ---- sizes ---------------------------------------------------------------------------

uint32_t psd_layer_section_size(const PsdWriteContext& context)
{
    const DocumentRecord* document = context.document;
    if (list_is_empty(&document->floaters))
        return 0;
    // Holds for plain rows, where sizes can be worked out in advance. The 2 is the layer count,
    // and the total is rounded to even as in pw_write_layer_section.
    int64_t info = 2 + psd_canvas_section_size(context);
    pw_for_each_child(document,
                      [&](FloaterRecord* floater) { info += psd_layer_data_size(context, floater); });
    info += info & 1;
    // The two 4s are the layer info's length word and the closing zero word; the section's own
    // length word is not counted.
    return uint32_t(4 + info + 4);
}

uint32_t psd_canvas_section_size(const PsdWriteContext& context)
{
    const DocumentRecord* document = context.document;
    return uint32_t(pw_record_head_bytes(context.color_channels) + int32_t(psd_canvas_extra_size(context)) +
                    context.color_channels * pw_raw_channel_bytes(document->height, document->width));
}

uint32_t psd_layer_data_size(const PsdWriteContext& context, const FloaterRecord* floater)
{
    // The const is dropped because measuring a part may first recompute its stale bounds.
    auto* f = const_cast<FloaterRecord*>(floater);
    int64_t bytes = 0;
    if (pw_is_group(f)) {
        // This covers the group's two records with their empty channels; the children are added
        // below.
        bytes += psd_group_records_size(context, f);
    } else {
        PwPsdPixelPart parts[2];
        const int32_t n = pw_pixel_parts_of(f, parts);
        for (int32_t i = 0; i < n; ++i)
            bytes += pw_record_head_bytes(pw_pixel_channel_count(context, parts[i])) +
                     pw_pixel_extra_bytes(context, parts[i]) + pw_pixel_channels_raw_bytes(context, parts[i]);
    }
    if (pw_is_group(f) || pw_descends_into(f))
        pw_for_each_child(f, [&](FloaterRecord* child) { bytes += psd_layer_data_size(context, child); });
    return uint32_t(bytes);
}

uint32_t psd_layer_extra_size(const PsdWriteContext& context, const FloaterRecord* floater)
{
    return uint32_t(pw_pixel_extra_bytes(
        context, {const_cast<FloaterRecord*>(floater), const_cast<FloaterRecord*>(floater)}));
}

uint32_t psd_group_records_size(const PsdWriteContext& context, const FloaterRecord* group)
{
    return uint32_t(pw_group_record_bytes(context, group, true) +
                    pw_group_record_bytes(context, group, false));
}

uint32_t psd_canvas_extra_size(const PsdWriteContext& context)
{
    return uint32_t(4 + 4 + pw_blending_ranges_bytes(context) +
                    pw_name_field_bytes(context.canvas_name, 255) + kPwBlockHeadBytes +
                    pw_unicode_name(context.canvas_name, 255).data_bytes + kPwNamingBlocksBytes +
                    kPwPixelBlocksBytes + kPwTrailingBlocksBytes);
}

uint32_t psd_alpha_names_size(const DocumentRecord* document)
{
    int32_t bytes = 0;
    for (const MaskRecord* mask : user_masks_of(document))
        bytes += 1 + std::min<int32_t>(mask->mask_name[0], kMaskNameBytes - 1);
    return uint32_t(pw_even(bytes));
}

uint32_t psd_display_info_size(const DocumentRecord* document)
{
    return uint32_t(kPsdDisplayInfoBytes * int32_t(user_masks_of(document).size()));
}

uint32_t psd_guides_size(const DocumentRecord* document)
{
    return uint32_t(pw_even(16 + 5 * pw_guide_count(document)));
}

uint32_t psd_path_resource_size(const PsdPath& path)
{
    if (path.members != nullptr) {
        uint32_t bytes = 0;
        for (int32_t i = 0; i < path.member_count; ++i)
            bytes += psd_path_resource_size(path.members[i]);
        return bytes;
    }
    // Signature, id, padded name and length word come before the records: 4 + 2 + 2 + 4 = 12 bytes
    // for an unnamed path.
    return uint32_t(4 + 2 + pw_even(1 + pw_name_length(path.name, 255)) + 4) + psd_path_records_size(path);
}

uint32_t psd_path_records_size(const PsdPath& path)
{
    uint32_t bytes = 0;
    if (path.members != nullptr) {
        for (int32_t i = 0; i < path.member_count; ++i)
            bytes += psd_path_records_size(path.members[i]);
        return bytes;
    }
    for (int32_t s = 0; s < path.subpath_count; ++s) {
        const PsdSubpath& sub = path.subpaths[s];
        const int32_t knots = sub.polygon ? sub.count + 1 : sub.count;
        // Each subpath has one length record ahead of its knots, and one without knots is skipped.
        // A polygon with count 3 has 4 points and so takes 5 records.
        if (knots > 0)
            bytes += uint32_t(kPsdPathRecordBytes * (1 + knots));
    }
    return bytes;
}

int32_t psd_count_layers(const DocumentRecord* document)
{
    struct PwCounter {
        static int32_t of(FloaterRecord* floater)
        {
            int32_t n = 0;
            if (pw_is_group(floater)) {
                n = 2;
            } else {
                PwPsdPixelPart parts[2];
                n = pw_pixel_parts_of(floater, parts);
            }
            if (pw_is_group(floater) || pw_descends_into(floater))
                pw_for_each_child(floater, [&](FloaterRecord* child) { n += of(child); });
            return n;
        }
    };
    // Starts at 1 for the canvas. One image floater and a group holding two more give 1 + 1 + 2 +
    // 2 = 6. The count goes into the file and sizes the length table, so it must equal the number
    // of records written.
    int32_t n = 1;
    pw_for_each_child(document, [&](FloaterRecord* floater) { n += PwCounter::of(floater); });
    return n;
}

// ---- paths ----------------------------------------------------------------------------

namespace {

int32_t pw_path_fraction(int32_t coordinate, int32_t size)
{
    // Turns a 16.16 coordinate into a fraction of the picture's size with 24 fractional bits: 50
    // pixels of 100 give 8388608. Points outside the picture fall below 0 or above 16777216, and
    // far ones are clamped. A size of zero or less counts as 1.
    const double v = double(coordinate) / 65536.0 / double(size > 0 ? size : 1) * 16777216.0;
    return int32_t(std::clamp<double>(std::llround(v), INT32_MIN, INT32_MAX));
}

PsdPathPoint pw_path_point(FixedPoint p, int32_t height, int32_t width)
{
    return {pw_path_fraction(p.y, height), pw_path_fraction(p.x, width)};
}

} // namespace

PsdPathRecord psd_knot_point_to_path(const PsdPathKnot& knot, FixedPoint arriving, uint16_t selector,
                                     int32_t height, int32_t width)
{
    PsdPathRecord record;
    record.selector = selector;
    // The order is fixed: arriving handle, anchor, leaving handle.
    record.points[0] = pw_path_point(arriving, height, width);
    record.points[1] = pw_path_point(knot.anchor, height, width);
    record.points[2] = pw_path_point(knot.leaving, height, width);
    return record;
}

PsdPathRecord psd_polygon_point_to_path(FixedPoint point, uint16_t selector, int32_t height, int32_t width)
{
    PsdPathRecord record;
    record.selector = selector;
    const PsdPathPoint p = pw_path_point(point, height, width);
    // With both handles on the anchor, the sides that meet here are straight.
    record.points[0] = record.points[1] = record.points[2] = p;
    return record;
}

// ---- files ------------------------------------------------------------------------------

bool folder_path_of(int16_t volume, int32_t folder_id, char* path, size_t capacity)
{
    if (path == nullptr || capacity == 0)
        return false;
    return OktGetFullPath(volume, folder_id, nullptr, path, capacity) == kOktNoErr;
}

// ---- the save ---------------------------------------------------------------------------

int16_t psd_write_document(DocumentRecord* document, bool save_extra_channels, bool interactive)
{
    // Returns 0 when saved, 1 on failure and 3 when the user backs out. Both ways of returning 3
    // lie before the output file is created, so there is nothing to undo.
    if (document == nullptr)
        return 1;
    // The colour plug-in converts and supplies profiles; none is registered
    // while nth_output_preview_plugin answers none.
    void* plugin = output_preview_index > 0 ? nth_output_preview_plugin(output_preview_index, 0) : nullptr;
    if (interactive && doc_has_selection(document, nullptr) && !doc_has_active_selection_path(document) &&
        caution_alert(kPsdSelectionCaution) == 2)
        return 3;
    bool rgb = true;
    if (!pw_chosen_rgb(interactive, &rgb))
        return 3;
    // Remembers whether this save loaded the separation tables. The exits from here on hand it to
    // release_separation_tables_if, so a new early return has to do the same.
    bool tables_loaded = false;
    static constexpr uint8_t kStandard[] = {8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'};
    if (!rgb && (plugin != nullptr || !ensure_separation_tables(kStandard, &tables_loaded))) {
        // CMYK rows come from the colour plug-in's transform, which is not
        // wired to the plug-in host yet, or from the separation tables.
        report_not_available("Saving Photoshop files in CMYK");
        return 1;
    }

    const std::vector<MaskRecord*> masks = pw_saved_masks(document, save_extra_channels);
    PsdWriteContext context;
    context.document = document;
    // The low bit of save_option switches compression off; when it is clear, rows are packed and
    // the length table comes into use.
    context.packbits = (document->save_option & 0x01) == 0;
    context.cmyk = !rgb;
    context.color_channels = rgb ? 3 : 4;
    OktGetIndString(context.canvas_name, kGeneralMessagesList, kPsdCanvasNameString);

    int32_t widest = document->width;
    pw_for_each_child(document,
                      [&](FloaterRecord* floater) { widest = std::max(widest, pw_widest_part(floater)); });
    std::vector<uint32_t> pixels, converted;
    std::vector<uint8_t> channel_row, coded_row;
    try {
        // The context below keeps raw pointers into these vectors, so they must not be resized
        // after that and must outlive the writing. The coded row is sized for the packer's worst
        // case, as a row that does not compress can grow.
        pixels.resize(size_t(widest) + 16);
        converted.resize(context.cmyk ? size_t(widest) + 16 : 0);
        channel_row.resize(size_t(widest) + 16);
        coded_row.resize(size_t(psd_pack_bits_bound(widest)) + 16);
    } catch (const std::bad_alloc&) {
        release_separation_tables_if(tables_loaded);
        alert_message(kAlertDocNoMemory);
        return 1;
    }
    context.pixels = pixels.data();
    context.converted = converted.data();
    context.channel_row = channel_row.data();
    context.coded_row = coded_row.data();
    context.row_capacity = widest;

    // From here on a failed exit must also discard the output file, and after the next step free
    // the buffer pool as well.
    if (!create_output_file(document, pw_size_estimate(document, context.cmyk, !masks.empty()), kPsdSignature,
                            kNativeFileCreator)) {
        release_separation_tables_if(tables_loaded);
        return 1;
    }
    if (!alloc_io_buffer_pool(0)) {
        discard_output_file();
        release_separation_tables_if(tables_loaded);
        alert_message(kAlertDocNoMemory);
        return 1;
    }
    BufferedFile* file = output_file();
    file->BeginWrite(0, 1);
    context.file = file;

    PsdLengthTable lengths;
    psd_length_table_init(&lengths);
    const bool layered = !list_is_empty(&document->floaters);
    bool ok = true;
    if (context.packbits) {
        ok = psd_length_table_prepare(&lengths, layered ? psd_count_layers(document) : 0, file);
        context.lengths = &lengths;
    }
    if (ok && context.packbits && layered) {
        // Every layer's row-count tables, one per channel.
        int32_t index = 0;
        const auto prepare = [&](int32_t channels, int32_t rows) {
            ok = ok && psd_length_prepare_rows(&lengths, index++, channels, rows);
        };
        // Table entries are prepared in the order in which the layers are later indexed: the
        // canvas as 0, then the tree. A wrong order here would file row lengths under another
        // layer.
        prepare(context.color_channels, document->height);
        std::function<void(FloaterRecord*)> walk = [&](FloaterRecord* floater) {
            if (pw_is_group(floater)) {
                // Groups have no row counts, but the divider and the group record each use up an
                // index, so each gets an empty entry, one before the children and one after.
                prepare(0, 0);
                pw_for_each_child(floater, [&](FloaterRecord* child) { walk(child); });
                prepare(0, 0);
                return;
            }
            PwPsdPixelPart parts[2];
            const int32_t n = pw_pixel_parts_of(floater, parts);
            for (int32_t i = 0; i < n; ++i) {
                const OktRect r = pw_part_bounds(parts[i]);
                prepare(pw_pixel_channel_count(context, parts[i]), r.bottom - r.top);
            }
            if (pw_descends_into(floater))
                pw_for_each_child(floater, [&](FloaterRecord* child) { walk(child); });
        };
        pw_for_each_child(document, [&](FloaterRecord* floater) { walk(floater); });
    }
    if (!ok) {
        discard_output_file();
        free_io_buffer_pool();
        release_separation_tables_if(tables_loaded);
        alert_message(kAlertDocNoMemory);
        return 1;
    }

    // The merged image is written in both cases; layers add the canvas rows once more and those of
    // each floater.
    context.rows_total = int64_t(document->height) * (context.color_channels + int32_t(masks.size()));
    if (layered) {
        context.rows_total += int64_t(document->height) * context.color_channels;
        pw_for_each_child(document, [&](FloaterRecord* floater) {
            context.rows_total += pw_floater_rows(context, floater);
        });
    }
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPsdProgressTitleString);
    progress_begin(title);
    context.progress_open = true;

    // Header, colour-mode data, resources.
    pw_put32(file, kPsdSignature);
    // The fields after the signature are the version, 6 reserved zeros, the channel count with
    // masks included, height, width, the depth of 8 bits and the colour mode, 26 bytes together
    // with the signature.
    pw_put16(file, 1);
    pw_put_zeros(file, 6);
    pw_put16(file, uint16_t(context.color_channels + int32_t(masks.size())));
    pw_put32(file, uint32_t(document->height));
    pw_put32(file, uint32_t(document->width));
    pw_put16(file, 8);
    pw_put16(file, context.cmyk ? 4 : 3);
    // An empty colour-mode block, as RGB and CMYK need no palette.
    pw_put32(file, 0);
    pw_put32(file, pw_resource_section_bytes(document, !masks.empty()));
    pw_write_resolution(file, document);
    if (!masks.empty()) {
        psd_write_alpha_names(file, document);
        psd_write_display_info(file, document);
    }
    if (pw_guide_count(document) > 0)
        pw_write_guides(file, document);

    std::vector<uint16_t> merged_counts;
    // Stays -1 when rows are stored plain or the merged image was not reached, and the patch below
    // is then skipped.
    int32_t merged_counts_at = -1;
    ok = pw_write_layer_section(context) &&
         pw_write_merged_image(context, masks, &merged_counts, &merged_counts_at);
    progress_end();
    context.progress_open = false;
    if (ok) {
        // Buffered rows are sent out before earlier places in the file are filled in: first the
        // layer lengths and row counts from the table, then the merged image's counts as
        // big-endian words.
        file->Flush();
        if (context.packbits && layered)
            ok = psd_length_table_flush(&lengths);
        if (ok && merged_counts_at >= 0 && !merged_counts.empty()) {
            std::vector<uint8_t> bytes(merged_counts.size() * 2);
            for (size_t i = 0; i < merged_counts.size(); ++i)
                store_be16(&bytes[i * 2], merged_counts[i]);
            doc_write_at(file, merged_counts_at, bytes.data(), int32_t(bytes.size()));
            ok = file->stickyError == kOktNoErr;
        }
    }
    psd_length_table_free(&lengths);
    release_separation_tables_if(tables_loaded);
    const bool coder_failed = context.failed;
    // The tests run from left to right, so the output is committed only when nothing has failed
    // before, and a failed commit takes the same way out.
    if (!ok || coder_failed || file->stickyError != kOktNoErr || !commit_output_file()) {
        discard_output_file();
        free_io_buffer_pool();
        // A packing, conversion or table failure is reported as lack of memory, and whatever else
        // went wrong as a full disk.
        alert_message(coder_failed ? kAlertDocNoMemory : kAlertDocDiskFull);
        return 1;
    }
    free_io_buffer_pool();
    return 0;
}
