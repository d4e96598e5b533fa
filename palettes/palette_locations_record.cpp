// The palette-locations record's stored bytes, field by field big-endian.
#include "palettes/palette_locations.h"

#include <algorithm>

#include "platform/okt_memory.h"
#include "toolkit/be_io.h"

template <class Io> constexpr void transfer_rect(Io& io, OktRect& r)
{
    io.i16(r.top);
    io.i16(r.left);
    io.i16(r.bottom);
    io.i16(r.right);
}

template <class Io> constexpr void transfer(Io& io, PaletteCardRow& row)
{
    io.i32(row.palette_number);
    io.u8(row.open);
    io.u8(row.shown);
    io.i16(row.menu_id);
    io.i16(row.content_height);
}

template <class Io> constexpr void transfer(Io& io, PaletteLocationsHeader& h)
{
    io.u16(h.version);
    io.u16(h.count);
    transfer_rect(io, h.frame);
    transfer_rect(io, h.color_set);
    io.u8(h.color_set_shown);
    io.u8(h.reserved_21);
    transfer_rect(io, h.frame_stack);
    io.u8(h.palettes_hidden);
    io.u8(h.compact_colors);
    io.u16(h.reserved_32);
}

// Every field but the card rows, which reading takes as stored and writing
// ends after at most kPaletteSavedCardLimit cards.
template <class Io> constexpr void transfer_entry_head(Io& io, PaletteLocationEntry& e)
{
    io.i16(e.palette_number);
    io.i16(e.kind);
    io.u8(e.closed);
    io.u8(e.reserved_5);
    io.u8(e.shown);
    io.u8(e.shown_before_hide);
    io.i16(e.state);
    transfer_rect(io, e.content);
}

template <class Io> constexpr void transfer(Io& io, PaletteLocationEntry& e)
{
    transfer_entry_head(io, e);
    for (PaletteCardRow& row : e.rows)
        transfer(io, row);
    io.i16(e.scroll_offset);
}

// These checks tie the field lists to the size constants that the encoder and decoder calculate
// with. The header adds up to 34 bytes and a card row to 10. An entry takes 420: 18 before the
// rows, 400 of rows and 2 for the scroll offset. Adding a field to one of the lists without
// changing its constant stops the build.
static_assert(wire_size<PaletteLocationsHeader>() == kLocationsHeaderSize);
static_assert(wire_size<PaletteCardRow>() == kPaletteCardRowSize);
static_assert(wire_size<PaletteLocationEntry>() == kPaletteEntrySize);
static_assert(kPaletteCardRowSlots * kPaletteCardRowSize == 400);

namespace {

// Writes an entry at its full size however few cards it holds. With 3 cards, 30 bytes of rows are
// followed by 37 * 10 = 370 bytes of padding, so the scroll offset keeps its fixed place.
void write_entry(BeWriter& out, const PaletteLocationEntry& entry)
{
    // The transfer templates take non-const references because they also serve reading, hence the
    // copy.
    PaletteLocationEntry e = entry;
    transfer_entry_head(out, e);
    const int cards = std::min(palette_card_row_count(e), kPaletteSavedCardLimit);
    for (int i = 0; i < cards; ++i)
        transfer(out, e.rows[i]);
    // The ending row and the slots after it.
    out.pad(size_t(kPaletteCardRowSlots - cards) * kPaletteCardRowSize);
    out.i16(e.scroll_offset);
}

} // namespace

// Counts up to the first row whose palette number is 0. The slot limit is tested first, so a full
// table without an ending row gives 40 and is never read past its end.
int palette_card_row_count(const PaletteLocationEntry& entry)
{
    int count = 0;
    while (count < kPaletteCardRowSlots && entry.rows[count].palette_number != 0)
        ++count;
    return count;
}

void encode_palette_entry(const PaletteLocationEntry& entry, uint8_t* out)
{
    BeWriter writer(std::span<uint8_t>(out, kPaletteEntrySize));
    write_entry(writer, entry);
}

PaletteLocationEntry decode_palette_entry(const uint8_t* bytes)
{
    BeReader reader(bytes, kPaletteEntrySize);
    PaletteLocationEntry entry;
    transfer(reader, entry);
    return entry;
}

// The stored count comes from the entries; whatever count the caller's header holds is ignored.
std::vector<uint8_t> encode_palette_locations(const PaletteLocations& record)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kLocationsHeaderSize + kPaletteEntrySize * record.entries.size());
    BeWriter writer(bytes);
    PaletteLocationsHeader header = record.header;
    header.count = uint16_t(record.entries.size());
    transfer(writer, header);
    for (const PaletteLocationEntry& entry : record.entries)
        write_entry(writer, entry);
    return bytes;
}

// Fills *out only on success; every failure leaves it as it was.
bool decode_palette_locations(const uint8_t* bytes, size_t size, PaletteLocations* out)
{
    if (bytes == nullptr || size < kLocationsHeaderSize)
        return false;
    BeReader reader(bytes, size);
    PaletteLocations record;
    transfer(reader, record.header);
    // The size must match exactly: a count of 2 needs 34 + 2 * 420 = 874 bytes. Checking this
    // before the resize keeps a wrong count from sizing the vector.
    if (!reader.ok() || record.header.version != kPaletteLocationsVersion ||
        reader.remaining() != kPaletteEntrySize * record.header.count)
        return false;
    record.entries.resize(record.header.count);
    for (PaletteLocationEntry& entry : record.entries)
        transfer(reader, entry);
    if (!reader.ok())
        return false;
    *out = std::move(record);
    return true;
}

// No handle counts as a good state, while an existing one must decode completely. The decoded
// record is thrown away.
bool palette_state_ok(OktHandle handle)
{
    if (handle == nullptr)
        return true;
    PaletteLocations record;
    return decode_palette_locations(reinterpret_cast<const uint8_t*>(*handle),
                                    size_t(OktGetHandleSize(handle)), &record);
}
