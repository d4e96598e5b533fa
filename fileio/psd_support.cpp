/*
 * Lets lengths and row counts be written ahead of data whose coded size is not yet known.
 * psd_length_table_prepare ties a table to an output stream; the add and record calls then grow
 * totals in memory and, when first asked to place one, write a placeholder and remember its
 * position. Row tables need a fixed order: psd_length_prepare_rows, psd_length_place_rows with
 * `place` set, then psd_length_record_row. psd_length_table_flush overwrites the placed fields
 * with the final values, so it belongs after the last row. The PackBits coder, the name converter
 * and the swappers keep no state of their own.
 */
#include "fileio/psd_support.h"

#include <algorithm>
#include <new>

#include "platform/okt_files.h"
#include "platform/plat_codepage.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/byte_order.h"

namespace {

// A PackBits header is one signed byte: 0 to 127 announces a literal of header + 1 bytes, -1 to
// -127 a repeat of 1 - header bytes. Both kinds therefore stop at 128.
constexpr int32_t kPsdMaxRepeat = 128;
constexpr int32_t kPsdMaxLiteral = 128;

// Writes n bytes at `position` straight through the stream's parameter
// block, leaving the stream's own write position where it was. The stream
// must have been flushed (its slot empty) so the buffered bytes cannot land
// over the patch later.
bool psd_write_at(BufferedFile* file, int32_t position, const void* bytes, int32_t n)
{
    if (n <= 0)
        return true;
    const int32_t saved = file->pb.posOffset;
    file->pb.buffer = const_cast<void*>(bytes);
    file->pb.reqCount = n;
    file->pb.posMode = kOktFromStart;
    file->pb.posOffset = position;
    const OktErr err = OktPBWriteSync(&file->pb);
    const bool ok = err == kOktNoErr && file->pb.actCount == n;
    file->pb.posOffset = saved;
    // A short write that reports no error is recorded as a full disk. An error already on the
    // stream is kept, so the first failure is the one reported.
    if (!ok && file->stickyError == kOktNoErr)
        file->stickyError = err != kOktNoErr ? err : OktErr(kOktDiskFull);
    return ok;
}

// The total grows on every call, placed or not, so amounts added before the field has a position
// still count. The position is taken once; later calls with `place` set only add.
void psd_place_slot(PsdLengthTable* table, PsdLengthSlot* slot, int32_t amount, bool place)
{
    slot->total += amount;
    if (!place || slot->position >= 0 || !table->file)
        return;
    slot->position = table->file->Position();
    uint8_t placeholder[4];
    store_be32(placeholder, uint32_t(slot->total));
    table->file->Write(placeholder, 4);
}

// The slots lie in one flat array, six to a layer: layer 2, channel 3 is slot 2 * 6 + 3 = 15.
PsdLengthSlot* psd_channel_slot(PsdLengthTable* table, int32_t layer, int32_t channel)
{
    if (layer < 0 || layer >= table->layerCount || channel < 0 || channel >= kPsdChannelSlotsPerLayer)
        return nullptr;
    return &table->channelSlots[size_t(layer) * kPsdChannelSlotsPerLayer + size_t(channel)];
}

// The channel is checked against the layer's own array, which is empty until
// psd_length_prepare_rows has run, so an unprepared layer gives null.
PsdRowCounts* psd_row_counts(PsdLengthTable* table, int32_t layer, int32_t channel)
{
    if (layer < 0 || layer >= table->layerCount || channel < 0)
        return nullptr;
    std::vector<PsdRowCounts>& rows = table->layerRows[size_t(layer)];
    if (size_t(channel) >= rows.size())
        return nullptr;
    return &rows[size_t(channel)];
}

bool psd_write_counts_at(BufferedFile* file, const PsdRowCounts& rows)
{
    std::vector<uint8_t> bytes(rows.counts.size() * 2);
    for (size_t i = 0; i < rows.counts.size(); ++i)
        store_be16(&bytes[i * 2], rows.counts[i]);
    return psd_write_at(file, rows.position, bytes.data(), int32_t(bytes.size()));
}

bool psd_write_total_at(BufferedFile* file, const PsdLengthSlot& slot)
{
    // An unplaced slot has no field in the file to patch. It counts as success so that it does not
    // stop the flush.
    if (slot.position < 0)
        return true;
    uint8_t bytes[4];
    store_be32(bytes, uint32_t(slot.total));
    return psd_write_at(file, slot.position, bytes, 4);
}

// Length of the run of bytes equal to source[i] starting at i (at least 1).
inline int32_t psd_run_length(const uint8_t* source, int32_t i, int32_t count)
{
    const uint8_t v = source[i];
    int32_t k = 1;
    while (i + k < count && source[i + k] == v)
        ++k;
    return k;
}

// True when three equal bytes start at i: worth a repeat item.
inline bool psd_run_starts(const uint8_t* source, int32_t i, int32_t count)
{
    return i + 2 < count && source[i] == source[i + 1] && source[i] == source[i + 2];
}

} // namespace

// ---- length table ----

void psd_length_table_init(PsdLengthTable* table)
{
    table->section = {};
    table->layerInfo = {};
    table->channelSlots.clear();
    table->layerRows.clear();
    table->file = nullptr;
    table->layerCount = 0;
    table->currentLayer = -1;
    table->currentChannel = -1;
    table->prepared = false;
}

bool psd_length_table_prepare(PsdLengthTable* table, int32_t layers, BufferedFile* file)
{
    // Resetting first drops the totals and positions of any earlier save, even when the arguments
    // are then refused.
    psd_length_table_init(table);
    if (layers < 0 || !file)
        return false;
    try {
        table->channelSlots.assign(size_t(layers) * kPsdChannelSlotsPerLayer, PsdLengthSlot{});
        table->layerRows.assign(size_t(layers), {});
    } catch (const std::bad_alloc&) {
        psd_length_table_init(table);
        return false;
    }
    table->file = file;
    table->layerCount = layers;
    table->prepared = true;
    return true;
}

void psd_length_add_section(PsdLengthTable* table, int32_t amount, bool place)
{
    psd_place_slot(table, &table->section, amount, place);
}

void psd_length_add_layer_info(PsdLengthTable* table, int32_t amount, bool place)
{
    psd_place_slot(table, &table->layerInfo, amount, place);
}

bool psd_length_add_channel(PsdLengthTable* table, int32_t layer, int32_t channel, int32_t amount, bool place)
{
    PsdLengthSlot* slot = psd_channel_slot(table, layer, channel);
    if (!slot)
        return false;
    table->currentLayer = layer;
    table->currentChannel = channel;
    psd_place_slot(table, slot, amount, place);
    return true;
}

bool psd_length_prepare_rows(PsdLengthTable* table, int32_t layer, int32_t channels, int32_t rows)
{
    if (layer < 0 || layer >= table->layerCount || channels < 0 || channels > kPsdChannelSlotsPerLayer ||
        rows < 0)
        return false;
    try {
        std::vector<PsdRowCounts>& list = table->layerRows[size_t(layer)];
        list.assign(size_t(channels), PsdRowCounts{});
        // Only the expected number of rows is noted here; `counts` stays empty until the table is
        // placed, and until then psd_length_record_row refuses every row.
        for (PsdRowCounts& r : list)
            r.rowCount = rows;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool psd_length_place_rows(const PsdRowPlacement& placement, PsdLengthTable* table)
{
    PsdRowCounts* rows = psd_row_counts(table, placement.layer, placement.channel);
    if (!rows || placement.rowCount < 0 || !table->file)
        return false;
    if (placement.place) {
        try {
            // The counts restart at zero, so placing must come before the channel's first row is
            // recorded.
            rows->counts.assign(size_t(placement.rowCount), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        rows->rowCount = placement.rowCount;
        rows->position = table->file->Position();
        const std::vector<uint8_t> room(size_t(placement.rowCount) * 2, 0);
        table->file->Write(room.data(), int32_t(room.size()));
        return table->file->stickyError == kOktNoErr;
    }
    if (rows->position < 0)
        return false;
    // The stream's buffered bytes must reach the file first; written later, they could cover the
    // counts patched in below.
    table->file->Flush();
    return psd_write_counts_at(table->file, *rows);
}

bool psd_length_record_row(PsdLengthTable* table, int32_t layer, int32_t channel, int32_t row,
                           int32_t coded_length)
{
    PsdRowCounts* rows = psd_row_counts(table, layer, channel);
    // A count is stored as 16 bits, so a coded row over 65535 bytes is refused. The checks come
    // before the total is touched, so a refused row leaves it unchanged.
    if (!rows || row < 0 || size_t(row) >= rows->counts.size() || coded_length < 0 || coded_length > 0xFFFF)
        return false;
    // Record each row once: a second call replaces the count but adds to the total again. If the
    // slot is still unplaced, its four-byte placeholder goes out at the current position, so a
    // length field that belongs earlier in the file must be placed beforehand.
    if (!psd_length_add_channel(table, layer, channel, coded_length, true))
        return false;
    rows->counts[size_t(row)] = uint16_t(coded_length);
    return true;
}

bool psd_length_table_flush(PsdLengthTable* table)
{
    if (!table->prepared || !table->file)
        return false;
    BufferedFile* file = table->file;
    file->Flush();
    bool ok = file->stickyError == kOktNoErr;
    // After the first failure nothing more is written, because `ok` guards every later step. Row
    // tables that were never placed are skipped.
    for (const std::vector<PsdRowCounts>& layer : table->layerRows)
        for (const PsdRowCounts& rows : layer)
            if (ok && rows.position >= 0)
                ok = psd_write_counts_at(file, rows);
    for (const PsdLengthSlot& slot : table->channelSlots)
        ok = ok && psd_write_total_at(file, slot);
    ok = ok && psd_write_total_at(file, table->section);
    ok = ok && psd_write_total_at(file, table->layerInfo);
    return ok;
}

void psd_length_table_free(PsdLengthTable* table)
{
    psd_length_table_init(table);
    // Clearing a vector keeps its capacity; this asks for the memory back.
    table->channelSlots.shrink_to_fit();
    table->layerRows.shrink_to_fit();
}

// ---- coders and converters ----

// Runs of two equal bytes inside a literal stay in it: ending the literal
// there would cost a header per pair (one and a half times the row for
// "aabbcc..."), past the room callers give the destination.
bool psd_pack_bits(const uint8_t* source, uint8_t* destination, int32_t count, int32_t* coded_length)
{
    if (!source || !destination || !coded_length || count < 0)
        return false;
    uint8_t* out = destination;
    int32_t i = 0;
    while (i < count) {
        int32_t literal_start = i;
        int32_t literal_length = 0;
        const int32_t k = psd_run_length(source, i, count);
        if (k >= 2) {
            const uint8_t v = source[i];
            int32_t r = k;
            // Long runs are cut into repeats of 128 and the rest is handled by size: 300 equal
            // bytes give 128, 128 and a repeat of 44, 129 leave a single byte coded as a literal
            // of one, and 130 leave a pair that opens a literal.
            while (r > kPsdMaxRepeat) {
                *out++ = 0x81;
                *out++ = v;
                r -= kPsdMaxRepeat;
                i += kPsdMaxRepeat;
            }
            if (r == 1) {
                *out++ = 0;
                *out++ = v;
                i += 1;
                continue;
            }
            // With r between 3 and 128 the header 1 - r runs from -2 to -127, so it never becomes
            // -128, which PackBits decoders skip as a no-op.
            if (r >= 3) {
                *out++ = uint8_t(1 - r);
                *out++ = v;
                i += r;
                continue;
            }
            literal_start = i; // two left: they start a literal
            literal_length = 2;
            i += 2;
        }
        // A literal shorter than 128 bytes ends only at the end of the source or before three
        // equal bytes, whose repeat item saves at least the byte the literal's header cost; this
        // keeps the output within psd_pack_bits_bound. For "aabbbb" the pair becomes 01 a a, the
        // loop stops at the b's, and they become FD b: five bytes.
        while (literal_length < kPsdMaxLiteral && i < count && !psd_run_starts(source, i, count)) {
            ++literal_length;
            ++i;
        }
        if (literal_length == 0)
            continue;
        *out++ = uint8_t(literal_length - 1);
        std::copy(source + literal_start, source + literal_start + literal_length, out);
        out += literal_length;
    }
    *coded_length = int32_t(out - destination);
    return true;
}

int16_t name_utf16_length(const uint8_t* name)
{
    if (!name)
        return 0;
    // The first byte of the name is its length; a name of 40 characters is cut to its first 32.
    return int16_t(std::min<int>(name[0], kPsdNameUtf16Max));
}

// Every character of the program's set lies in the basic plane, so each
// byte is one UTF-16 unit.
bool name_to_utf16(const uint8_t* name, PsdUtf16Name* out)
{
    *out = PsdUtf16Name{};
    // A null name gives 0 here, so the loop never reads through it.
    const int16_t n = name_utf16_length(name);
    for (int16_t i = 0; i < n; ++i)
        out->chars[i] = uint16_t(plat_mac_roman_to_unicode(name[1 + i]));
    out->count = uint16_t(n);
    return n > 0;
}

// ---- swappers ----

void swap_psd_header(PsdFileHeader* r)
{
    // The reserved bytes are left alone, having no byte order.
    swap_be32_in_place(&r->signature);
    swap_be16_in_place(&r->version);
    swap_be16_in_place(&r->channels);
    swap_be32_in_place(&r->rows);
    swap_be32_in_place(&r->columns);
    swap_be16_in_place(&r->depth);
    swap_be16_in_place(&r->mode);
}

void swap_psd_resource_head(PsdResourceHead* r)
{
    swap_be32_in_place(&r->signature);
    swap_be16_in_place(&r->id);
    swap_be16_in_place(&r->emptyName);
    swap_be32_in_place(&r->size);
}

void swap_psd_resource_id(PsdResourceId* r)
{
    swap_be32_in_place(&r->signature);
    swap_be16_in_place(&r->id);
    swap_be32_in_place(&r->value);
}

void swap_psd_resolution_info(PsdResolutionInfo* r)
{
    swap_be32_in_place(&r->hRes);
    swap_be16_in_place(&r->hResUnit);
    swap_be16_in_place(&r->widthUnit);
    swap_be32_in_place(&r->vRes);
    swap_be16_in_place(&r->vResUnit);
    swap_be16_in_place(&r->heightUnit);
}

void swap_psd_path_record(PsdPathRecord* r)
{
    swap_be16_in_place(&r->selector);
    // Length records go through the same swap: file bytes 00 05 00 00 in the first point's
    // vertical become 0x00050000, whose top half is the knot count 5.
    for (PsdPathPoint& p : r->points) {
        swap_be32_in_place(&p.vertical);
        swap_be32_in_place(&p.horizontal);
    }
}

void swap_psd_channel_info(PsdChannelInfo* r)
{
    swap_be16_in_place(&r->id);
    swap_be32_in_place(&r->length);
}

void swap_psd_display_info(PsdDisplayInfo* r)
{
    swap_be16_in_place(&r->colorSpace);
    for (uint16_t& c : r->color)
        swap_be16_in_place(&c);
    // `kind` and `padding` are single bytes and need no swap.
    swap_be16_in_place(&r->opacity);
}
