// The colour formula engine: fetch and store of operand rows, one
// instruction over a row, and the run over every row of an area.
#include "color/kromble_engine.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_state.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine_internal.h"
#include "fileio/separations.h"
#include "platform/okt_fixmath.h"
#include "raster/pixel_colour.h"

namespace {

// Where an image channel operand's byte lies in the pixel, and whether it
// reads inverted: kinds 1-7.
struct KrombleChannel {
    // The right shift that brings the channel into the low byte of a 32-bit pixel.
    int shift;
    bool inverted;
};
// Indexed by kind minus kKrombleRed, so the order has to follow the kind values. Kind 5 gives
// entry 4, the inverted blue.
constexpr KrombleChannel kKrombleChannels[] = {
    {16, false}, {8, false}, {0, false}, {24, false}, // red, green, blue, top byte
    {0, true},   {8, true},  {16, true},              // 255 minus blue, green, red
};

bool kromble_is_channel(uint8_t kind)
{
    // Guards the table lookup: a kind outside this range would index past kKrombleChannels.
    return kind >= kKrombleRed && kind <= kKrombleInvertedRed;
}

// The pixel row a channel operand refers to, or null.
uint32_t* kromble_pixel_row(const KrombleContext* context, const KrombleOperand* operand)
{
    // Image A wins if both flags are set. Null comes back for an operand of neither image and for
    // a row the run did not provide; a fetch then reads 0 and a store does nothing.
    if ((operand->flags & kKrombleImageA) != 0)
        return context->image_a_row;
    if ((operand->flags & kKrombleImageB) != 0)
        return context->image_b_row;
    return nullptr;
}

void kromble_fill(int16_t* row, int16_t value, int32_t width)
{
    std::fill(row, row + width, value);
}

void kromble_copy(int16_t* row, const int16_t* from, int32_t width)
{
    // A missing source row reads as 0. A row copied onto itself is skipped, since memcpy must not
    // be given overlapping blocks.
    if (from == nullptr)
        kromble_fill(row, 0, width);
    else if (from != row)
        std::memcpy(row, from, size_t(width) * 2);
}

void kromble_bytes_to_row(const KrombleContext* context, const uint8_t* bytes, int16_t* row)
{
    if (bytes == nullptr) {
        kromble_fill(row, 0, context->width);
        return;
    }
    for (int32_t i = 0; i < context->width; ++i)
        row[i] = context->byte_table[bytes[i]];
}

// Byte `shift` of the packed HLS word of each pixel (24 hue, 16 saturation,
// 8 lightness).
void kromble_hls_to_row(const KrombleContext* context, const uint32_t* pixels, int shift, int16_t* row)
{
    for (int32_t i = 0; i < context->width; ++i)
        row[i] = context->byte_table[uint8_t(rgb_to_hls(pixels[i]) >> shift)];
}

// Component `index` of a paint colour: red, green, blue, top byte, the three
// inverted, hue, saturation, lightness; times 16, so 255 reads 4080.
int16_t kromble_color_component(uint32_t color, int index)
{
    constexpr int kShifts[] = {16, 8, 0, 24};
    int32_t byte = 0;
    // The inverted components run red, green, blue here, while kKrombleChannels has them blue,
    // green, red, so the two numberings cannot be swapped. Index 5 is 255 minus green. From index
    // 7 on the shifts are 24, 16 and 8 for hue, saturation and lightness.
    if (index < 4)
        byte = (color >> kShifts[index]) & 0xFF;
    else if (index < 7)
        byte = 255 - ((color >> kShifts[index - 4]) & 0xFF);
    else
        byte = (rgb_to_hls(color) >> (24 - 8 * (index - 7))) & 0xFF;
    // Scaled by 16 and not through byte_table, so a paint colour and a pixel with the same byte
    // differ slightly: 255 gives 4080 here and 4096 from a channel.
    return int16_t(byte * 16);
}

int16_t kromble_noise()
{
    // The mask keeps the low 12 bits, so a negative random number also lands in 0 to 4095; -1
    // gives 4095.
    return int16_t(OktRandom() & 0xFFF);
}

void kromble_separation_to_row(KrombleContext* context, const uint32_t* pixels, int16_t plate, int16_t* row)
{
    // One buffer serves every plate, so its bytes hold only until the next plate is fetched. They
    // are turned into row values before this function returns.
    uint8_t* bytes = context->separation_bytes;
    if (pixels == nullptr || bytes == nullptr) {
        kromble_fill(row, 0, context->width);
        return;
    }
    // A conversion that gives nothing (no tables, a plug-in chosen) reads 0
    // rather than the plate of an earlier row.
    if (!internal_to_separations(pixels, bytes, context->width, plate))
        std::memset(bytes, 0, size_t(context->width));
    kromble_bytes_to_row(context, bytes, row);
}

// Each pixel through packed HLS and back, with one of its bytes changed.
template <class Change>
void kromble_change_hls(uint32_t* pixels, const int16_t* row, int32_t width, Change change)
{
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t hls = rgb_to_hls(pixels[i]);
        // The byte handed to the change is not limited yet: 4096 gives 255, but 5000 gives 311 and
        // -100 gives -6. Each change has to wrap or clamp it itself.
        pixels[i] = hls_to_rgb(change(hls, kromble_value_byte(row[i])));
    }
}

uint32_t kromble_clamp_byte(int32_t c)
{
    return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
}

} // namespace

// A slot operand returns the live slot row without copying. The other kinds are built in the row
// of the operand's own slot, overwriting what it held. The result can therefore be the same row as
// an instruction's destination, which kromble_execute has to allow for.
int16_t* kromble_fetch(KrombleContext* context, const KrombleOperand* operand)
{
    int16_t* row = context->slot_rows[operand->slot];
    const uint8_t kind = operand->kind;
    if (kind == kKrombleSlot) {
        // Reading an unwritten slot is reported as an error, because its row holds no value
        // computed in this run.
        if (context->written[operand->slot] == 0) {
            kromble_report_error(kKrombleMessageUnsetSlot);
            return nullptr;
        }
        return row;
    }
    if (row == nullptr)
        return nullptr;
    const int32_t width = context->width;
    const uint32_t* pixels = kromble_pixel_row(context, operand);
    if (kromble_is_channel(kind)) {
        const KrombleChannel channel = kKrombleChannels[kind - kKrombleRed];
        if (pixels == nullptr)
            kromble_fill(row, 0, width);
        else
            kromble_channel_to_row(pixels, channel.shift, channel.inverted, row, width);
    } else if (kind >= kKrombleHue && kind <= kKrombleLightness) {
        // Hue, saturation and lightness are consecutive kinds, giving shifts of 24, 16 and 8.
        if (pixels == nullptr)
            kromble_fill(row, 0, width);
        else
            kromble_hls_to_row(context, pixels, 24 - 8 * (kind - kKrombleHue), row);
    } else if (kind >= kKrombleCyan && kind <= kKrombleBlack) {
        // The plate number is the distance from cyan, so cyan is plate 0.
        kromble_separation_to_row(context, pixels, int16_t(kind - kKrombleCyan), row);
    } else if (kind == kKrombleConstant) {
        kromble_fill(row, operand->value, width);
    } else if (kind == kKrombleXRow) {
        // Copied instead of returned directly, because the position row is made once per run and
        // later work in this slot must not change it. The fixed noise, distance and angle rows are
        // copied likewise.
        kromble_copy(row, context->x_position_row, width);
    } else if (kind == kKrombleYRow) {
        // The vertical position is the same for every pixel of a row, so one value fills it.
        kromble_fill(row, context->y_position, width);
    } else if (kind == kKrombleNoisePixel) {
        // Draws a new number for each pixel. The fixed noise repeats one set of numbers on every
        // row, and the row noise draws one number for the whole row.
        for (int32_t i = 0; i < width; ++i)
            row[i] = kromble_noise();
    } else if (kind == kKrombleNoiseFixedRow) {
        kromble_copy(row, context->fixed_noise_row, width);
    } else if (kind == kKrombleNoiseRow) {
        kromble_fill(row, kromble_noise(), width);
    } else if (kind >= kKromblePrimaryFirst && kind <= kKromblePrimaryLast) {
        // The paint colour is read from the global at every fetch, and its component fills the
        // row.
        kromble_fill(row, kromble_color_component(primary_color, kind - kKromblePrimaryFirst), width);
    } else if (kind >= kKrombleSecondaryFirst && kind <= kKrombleSecondaryLast) {
        kromble_fill(row, kromble_color_component(secondary_color, kind - kKrombleSecondaryFirst), width);
    } else if (kind == kKrombleGrainKind) {
        kromble_bytes_to_row(context, context->grain_bytes, row);
    } else if (kind == kKrombleDistanceKind) {
        kromble_copy(row, context->distance_row, width);
    } else if (kind == kKrombleAngleKind) {
        kromble_copy(row, context->angle_row, width);
    }
    return row;
}

void kromble_store(KrombleContext* context, const int16_t* row, const KrombleOperand* operand)
{
    uint32_t* pixels = kromble_pixel_row(context, operand);
    // An operand that belongs to no image, or an instruction without a result row, ends here with
    // the pixels unchanged.
    if (pixels == nullptr || row == nullptr)
        return;
    const uint8_t kind = operand->kind;
    const int32_t width = context->width;
    if (kromble_is_channel(kind)) {
        const KrombleChannel channel = kKrombleChannels[kind - kKrombleRed];
        // The inversion applies on storing as well, so a value read through an inverted channel
        // and stored through the same one gives back its byte.
        kromble_row_to_channel(row, channel.shift, channel.inverted, pixels, width);
    } else if (kind == kKrombleHue) {
        // Hue goes round the circle: it wraps instead of stopping at the ends.
        kromble_change_hls(pixels, row, width, [](uint32_t hls, int32_t c) {
            // Only the low eight bits are kept, so 311 becomes hue 55 and -6 becomes 250.
            return (hls & 0x00FFFFFFu) | (uint32_t(c & 0xFF) << 24);
        });
    } else if (kind == kKrombleSaturation || kind == kKrombleLightness) {
        const int shift = kind == kKrombleSaturation ? 16 : 8;
        kromble_change_hls(pixels, row, width, [shift](uint32_t hls, int32_t c) {
            // The byte is limited before it is shifted. Unlimited, 311 shifted by 16 would spill
            // into the hue above the saturation.
            return (hls & ~(uint32_t(0xFF) << shift)) | (kromble_clamp_byte(c) << shift);
        });
    }
}

// Fetches the sources as whole rows, computes into the destination's slot row and then, if the
// opcode stores, writes that row into the image. False stops the work at this instruction.
bool kromble_execute(KrombleContext* context, const KrombleInstruction* instruction)
{
    const int16_t opcode = instruction->opcode;
    const uint8_t attribute = kromble_opcode_attribute(opcode);
    const KrombleOperand& destination = instruction->destination;
    int16_t* result = nullptr;
    if ((attribute & kKrombleComputes) != 0) {
        // The result is made in the destination's slot row even when the destination is an image
        // channel; the store at the end reads it from there.
        result = context->slot_rows[destination.slot];
        if (result == nullptr)
            return false;
        context->written[destination.slot] = 1;
    }
    const int sources = kromble_opcode_source_count(opcode);
    // Entries past the opcode's source count stay null; the kernels do not read sources their
    // opcode does not take.
    int16_t* rows[3] = {};
    for (int i = 0; i < sources; ++i) {
        rows[i] = kromble_fetch(context, &instruction->sources[i]);
        if (rows[i] == nullptr)
            return false;
    }
    const int32_t width = context->width;
    if (opcode == kKrombleOpMove) {
        // A move to an image channel writes the fetched row straight into the pixels and needs no
        // slot row for the destination.
        if (destination.kind != kKrombleSlot) {
            kromble_store(context, rows[0], &destination);
            return true;
        }
        int16_t* slot_row = context->slot_rows[destination.slot];
        if (slot_row == nullptr)
            return false;
        // Moving a slot onto itself leaves the row as it is, since kromble_copy skips identical
        // rows.
        kromble_copy(slot_row, rows[0], width);
        context->written[destination.slot] = 1;
        return true;
    }
    if (opcode == kKrombleOpSwap) {
        // Both rows were fetched before either store, so the channels exchange.
        kromble_store(context, rows[0], &instruction->sources[1]);
        // This relies on the two sources having been fetched into different slot rows; in a shared
        // row the second fetch would have replaced the first.
        kromble_store(context, rows[1], &instruction->sources[0]);
    } else if (result != nullptr && opcode == kKrombleOpRemap) {
        // Remap reads the whole source row for every output: a result that is
        // one of its own sources is made beside it first.
        if (result != rows[0] && result != rows[1]) {
            kromble_remap_row(rows[0], rows[1], result, width);
        } else if (context->scratch_row != nullptr) {
            // Written in place, early outputs would overwrite source values or positions that
            // later outputs still need. Copying back keeps the result in the slot row, where the
            // store below expects it.
            kromble_remap_row(rows[0], rows[1], context->scratch_row, width);
            kromble_copy(result, context->scratch_row, width);
        }
    } else if (result != nullptr) {
        // The kernels work value by value and may write over one of their sources, so they need no
        // scratch row. Opcodes without a kernel return null here.
        if (KrombleRowKernel kernel = kromble_row_kernel(opcode))
            kernel(rows[0], rows[1], rows[2], result, width);
    }
    // Runs after the computation, so the pixels receive the finished row.
    if ((attribute & kKrombleStores) != 0)
        kromble_store(context, result, &destination);
    return true;
}
