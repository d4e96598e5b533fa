/*
 * Writes and reads the blocks of a document file: a header, planes of pixel rows and a list of
 * chunks, each block giving the offset of the next. A writer is opened, puts out a provisional
 * header and slot table, then planes and chunks, noting their offsets in memory; closing it
 * rewrites the header and table in place. A reader is opened from the header, selects a plane,
 * then takes its rows in order, or looks up chunks by type and id. Compressed rows pass through
 * batches, which the writer empties before other output so that recorded positions are right.
 * Offsets count from the block's base.
 */
#include "fileio/doc_container.h"

#include <algorithm>
#include <cstring>

#include "fileio/doc_container_batch.h"
#include "fileio/doc_row_codec.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/plat_mapped_read.h"
#include "raster/tile_store.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

namespace {

// One field list serves both directions: with a DocFixedWriter it stores the header, with a
// BeReader it loads it. The order and widths here are the file format itself, so inserting or
// widening a field moves all those after it.
template <class Io, class H> constexpr void doc_transfer_header(Io& io, H& h)
{
    io.u32(h.version);
    io.u16(h.height);
    io.u16(h.width);
    io.u16(h.flags);
    io.u16(h.pixel_kind);
    io.u16(h.levels);
    for (auto& offset : h.plane_offset)
        io.u32(offset);
    io.u32(h.slot_table_offset);
    io.i32(h.resolution);
    io.u16(h.code_count);
    io.i16(h.top);
    io.i16(h.left);
    io.f32(h.aux_float);
    for (auto& v : h.plane1_rect)
        io.i16(v);
    io.u32(h.chunk_area_offset);
    io.u32(h.next_block_offset);
    io.u32(h.aux_long);
}

// The fields add up to 18 bytes. As with the header, storing and loading share this list and so
// cannot drift apart.
template <class Io, class E> constexpr void doc_transfer_chunk_entry(Io& io, E& e)
{
    io.u32(e.entry_size);
    io.u32(e.type);
    io.i16(e.id);
    io.i16(e.head_size);
    io.u32(e.data_length);
    io.i16(e.name_field);
}

// A BeWriter over a fixed array, in the form the transfer templates call.
struct DocFixedWriter {
    // There is no bounds check, so the array must be as large as the transfer that fills it.
    uint8_t* out;
    size_t at = 0;
    template <class T> void put(T v)
    {
        using U = std::make_unsigned_t<T>;
        U bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Bytes are filled from the last to the first while the value shifts down: 0x1234 puts
        // 0x34 at at + 1, then 0x12 at at. The result is big-endian on any machine.
        for (size_t i = sizeof(U); i-- > 0; bits = U(bits >> 8))
            out[at + i] = uint8_t(bits);
        at += sizeof(U);
    }
    void u16(uint16_t v) { put(v); }
    void i16(int16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put(bits);
    }
};

// The test is on the position in the file, not on the offset from a block's base. Offsets come out
// even only when the base is even, which the padding in doc_file_close_write provides for a
// following block.
void doc_pad_to_even(BufferedFile* file)
{
    if (file->Position() & 1) {
        const uint8_t zero = 0;
        file->Write(&zero, 1);
    }
}

} // namespace

// Works on a copy of the parameter block, so the file's own position and buffer stay as they are
// and buffered writing can go on. The first error is kept; a later one does not replace it.
void doc_write_at(BufferedFile* file, int32_t position, const void* bytes, int32_t n)
{
    OktParamBlock pb = file->pb;
    pb.buffer = const_cast<void*>(bytes);
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    pb.posOffset = position;
    const OktErr err = OktPBWriteSync(&pb);
    if (err < 0 && file->stickyError == 0)
        file->stickyError = err;
}

namespace {

// The length of -1 given on failure makes each later doc_read_at refuse, since no position plus
// count is that small.
int64_t doc_file_length_of(BufferedFile* file)
{
    OktParamBlock pb = file->pb;
    pb.misc = 0;
    if (OktPBGetEOFSync(&pb) != kOktNoErr)
        return -1;
    return pb.misc;
}

// Reads n bytes at `position`; false unless they all lie in the file and
// arrive.
bool doc_read_at(DocBlockReader& reader, int64_t position, void* bytes, int32_t n)
{
    // The range is tested in 64 bits before the position is narrowed for Seek.
    if (position < 0 || n < 0 || position + n > reader.file_length)
        return false;
    reader.file->Seek(int32_t(position));
    return reader.file->Read(bytes, n) == kBufferedReadOk;
}

size_t doc_row_length(int kind, int32_t width)
{
    return size_t(doc_kind_bytes(kind)) * size_t(width);
}

} // namespace

void store_doc_file_header(const DocFileHeader& header, uint8_t bytes[kDocHeaderSize])
{
    DocFixedWriter w{bytes};
    doc_transfer_header(w, header);
}

DocFileHeader load_doc_file_header(const uint8_t bytes[kDocHeaderSize])
{
    BeReader r(bytes, kDocHeaderSize);
    DocFileHeader h;
    doc_transfer_header(r, h);
    return h;
}

void store_doc_chunk_entry(const DocChunkEntry& entry, uint8_t bytes[kDocChunkEntrySize])
{
    DocFixedWriter w{bytes};
    doc_transfer_chunk_entry(w, entry);
}

DocChunkEntry load_doc_chunk_entry(const uint8_t bytes[kDocChunkEntrySize])
{
    BeReader r(bytes, kDocChunkEntrySize);
    DocChunkEntry e;
    doc_transfer_chunk_entry(r, e);
    return e;
}

int32_t doc_resolution_fixed(double pixels_per_inch)
{
    // Adding 0.5 rounds to the nearest step for values that are not negative: 72 gives 4718592.
    // The upper bound used by stored_resolution gives 2147483647.5, which is cut to the largest
    // int32_t, so callers must not pass more.
    return int32_t(pixels_per_inch * 65536.0 + 0.5);
}

// A resolution of zero means that none was stored and reads as 72. With the per-centimetre flag a
// stored 100 gives 254 pixels per inch.
double doc_header_resolution(const DocFileHeader& header)
{
    if (header.resolution == 0)
        return 72.0;
    const double value = header.resolution / 65536.0;
    return header.flags & kDocFlagPerCentimetre ? value * 2.54 : value;
}

// ---- Writing

std::unique_ptr<DocBlockWriter> doc_file_open_write(BufferedFile* file, int32_t rows, int32_t width,
                                                    int16_t pixel_kind, int16_t slot_count, bool uncompressed,
                                                    int32_t base)
{
    // Rows and width both zero make a block without pixels, which can still carry chunks. If just
    // one of them is zero the range test below refuses the call.
    const bool has_rows = rows != 0 || width != 0;
    if (has_rows &&
        (rows < 1 || rows > 0xFFFF || width < 1 || width > 0xFFFF || doc_kind_bytes(pixel_kind) == 0))
        return nullptr;
    if (slot_count < 0)
        return nullptr;
    auto w = std::make_unique<DocBlockWriter>();
    w->file = file;
    // A base of -1 means that the block starts at the current position. The base is then fixed,
    // and the offsets in the header and slot table are taken from it.
    w->base = base == -1 ? file->Position() : base;
    w->row_count = rows;
    w->width = width;
    w->pixel_kind = pixel_kind;
    // Any plane may hold 4-byte pixels; a row that no packet can hold makes
    // the whole block uncompressed.
    const size_t widest = size_t(width) * 4;
    w->uncompressed = uncompressed || widest > kDocMaxPackedRow;
    w->raw_packet = doc_raw_packet_length(doc_row_length(pixel_kind, width));
    w->slots.assign(size_t(slot_count), DocPlaneSlot{});
    DocFileHeader& h = w->header;
    // The version tells a reader whether there is a slot table; doc_file_find_plane looks for
    // planes from 3 on only if the version allows it.
    h.version = slot_count > 0 ? kDocVersionSlots : kDocVersionPlain;
    h.height = uint16_t(rows);
    h.width = uint16_t(width);
    h.pixel_kind = uint16_t(pixel_kind);
    h.levels = 256;
    h.flags = w->uncompressed ? kDocFlagUncompressed : 0;
    if (has_rows) {
        // A filled `current` also serves as the mark of a block with rows: the row functions do
        // nothing when it is empty.
        w->current.assign(widest + 16, 0);
        if (!w->uncompressed)
            w->batches = std::make_unique<DocWriteBatches>(widest, rows);
    }
    return w;
}

// The header goes out now mainly to hold its place at the base. Plane, chunk and next-block
// offsets are mostly unknown at this point and reach the file when doc_file_close_write stores the
// header again.
void doc_file_write_header(DocBlockWriter& writer)
{
    uint8_t bytes[kDocHeaderSize];
    store_doc_file_header(writer.header, bytes);
    writer.file->Write(bytes, kDocHeaderSize);
}

// The map is the identity, each level standing for itself. A reader steps over it to find the code
// table, so a block written without it needs the kDocFlagNoLevelMap flag.
void doc_file_write_level_map(DocBlockWriter& writer)
{
    uint8_t map[kDocLevelMapSize];
    for (int i = 0; i < kDocLevelMapSize; ++i)
        map[i] = uint8_t(i);
    writer.file->Write(map, kDocLevelMapSize);
}

namespace {

// Pixels put in file order by `fetch` straight into the file's buffer, as
// many whole pixels as fit its rest each time; a pixel across the buffer's
// end goes through Write, so the buffer still goes out whole (the file's
// writes stay aligned to its size).
void doc_write_stored_pixels(DocBlockWriter& writer, const DocStoredPixels& fetch)
{
    BufferedFile* file = writer.file;
    for (int32_t at = 0; at < writer.width;) {
        // With 18 bytes of room, four pixels are placed directly and the fifth, which would cross
        // the end, is written by itself; then whole runs continue. A Claim that gives null takes
        // the same single-pixel way.
        const int32_t fit = std::min(writer.width - at, file->room / 4);
        if (char* to = fit > 0 ? file->Claim(fit * 4) : nullptr) {
            fetch(at, fit, reinterpret_cast<uint8_t*>(to));
            at += fit;
            continue;
        }
        uint8_t one[4];
        fetch(at, 1, one);
        file->Write(one, 4);
        if (file->stickyError != 0)
            return;
        ++at;
    }
}

void doc_write_uncompressed_row(DocBlockWriter& writer, const void* row)
{
    // Single-byte rows need no change of order and go out as they are; 4-byte pixels are turned to
    // file order while being copied, so the caller's row is not altered.
    if (doc_kind_bytes(writer.pixel_kind) == 1) {
        writer.file->Write(row, writer.width);
        return;
    }
    const auto* pixels = static_cast<const uint8_t*>(row);
    doc_write_stored_pixels(writer, [pixels](int32_t first, int32_t count, uint8_t* out) {
        swap_pixel_words(pixels + 4 * size_t(first), out, count);
    });
}

} // namespace

// Defaulted here, where doc_container_batch.h supplies the full type that the batches pointer must
// delete.
DocBlockWriter::~DocBlockWriter() = default;

// Uses the same batches as doc_file_write_row, but passes a table of counts where that passes
// null. An uncompressed block has no batches, so its counts are left as they were.
void doc_file_count_row(DocBlockWriter& writer, const void* row, uint32_t counts[256])
{
    if (writer.batches == nullptr || doc_kind_bytes(writer.pixel_kind) == 0)
        return;
    writer.batches->push(writer, row, counts);
}

// Gives null for an uncompressed block or one without pixels, so a caller must have a row buffer
// of its own for those.
void* doc_file_row_buffer(DocBlockWriter& writer)
{
    return writer.batches != nullptr ? writer.batches->next_row() : nullptr;
}

namespace {

// Rows still waiting go to the file before anything else does.
void doc_finish_rows(DocBlockWriter& writer)
{
    if (writer.batches != nullptr)
        writer.batches->finish(writer);
}

} // namespace

// Only zeros are written, to reserve the space, because the offsets are known once the planes
// begin. The table's place is not recorded here: header.slot_table_offset has to be set by the
// caller before closing. A table of three slots or fewer stays zero in the file, planes 0 to 2
// being found through the header.
void doc_file_write_slot_table(DocBlockWriter& writer)
{
    doc_finish_rows(writer);
    if (writer.slots.empty())
        return;
    const std::vector<uint8_t> zeros(writer.slots.size() * kDocSlotSize, 0);
    writer.file->Write(zeros.data(), int32_t(zeros.size()));
}

void doc_file_begin_plane(DocBlockWriter& writer, int16_t pixel_kind, int16_t index)
{
    // Waiting rows belong to the previous plane. They must go out before the position is taken and
    // before pixel_kind changes, or the new plane's offset would point into the old one's rows.
    doc_finish_rows(writer);
    doc_pad_to_even(writer.file);
    // With a base of 1000 and the file at 1601, one pad byte moves it to 1602 and the offset is
    // 602.
    const uint32_t offset = uint32_t(writer.file->Position() - writer.base);
    if (index >= 0 && index < 3)
        writer.header.plane_offset[index] = offset;
    writer.pixel_kind = pixel_kind;
    writer.raw_packet = doc_raw_packet_length(doc_row_length(pixel_kind, writer.width));
    writer.rows_written = 0;
    // An index beyond the table is not recorded, so slot_count has to cover the highest plane
    // number used.
    if (index >= 0 && size_t(index) < writer.slots.size())
        writer.slots[size_t(index)] = DocPlaneSlot{pixel_kind, offset};
    // Codes built for this block (none when the caller built no table).
    if (!writer.uncompressed && g_code_nodes)
        collect_row_codes(&writer.codes);
}

// An uncompressed row is handed to the file at once and counted here. A compressed row goes to the
// batches and may reach the file later, at the latest when doc_finish_rows runs, so an error in
// writing it may also show only then.
void doc_file_write_row(DocBlockWriter& writer, const void* row)
{
    if (writer.current.empty() || doc_kind_bytes(writer.pixel_kind) == 0)
        return;
    if (writer.uncompressed) {
        doc_write_uncompressed_row(writer, row);
        ++writer.rows_written;
        return;
    }
    writer.batches->push(writer, row, nullptr);
}

// False means that nothing was written. The caller can then build the row in memory and give it to
// doc_file_write_row.
bool doc_file_write_stored_row(DocBlockWriter& writer, const DocStoredPixels& fetch)
{
    if (!writer.uncompressed || writer.current.empty() || doc_kind_bytes(writer.pixel_kind) != 4)
        return false;
    doc_write_stored_pixels(writer, fetch);
    ++writer.rows_written;
    return true;
}

// An entry is its head, an optional name field, the data and a pad byte if the data length is odd.
// A null handle gives an entry without data. The data is converted inside the caller's handle for
// the write and turned back afterwards, so the handle must not be used elsewhere meanwhile.
void doc_file_write_chunk(DocBlockWriter& writer, OktHandle data, uint32_t type, int16_t id,
                          const uint8_t* name)
{
    const int32_t size = data ? std::max(OktGetHandleSize(data), 0) : 0;
    const size_t name_length = name ? name[0] : 0;
    // The field holds the count byte and the characters, rounded up to even: a 4-character name
    // takes 1 + 4 = 5, so 6 bytes. No name, or an empty one, takes no field at all.
    const size_t name_field = name_length == 0 ? 0 : doc_even(1 + name_length);
    doc_finish_rows(writer);
    // The first chunk fixes the start of the area. Later entries must follow without a gap, since
    // readers step from one to the next by entry_size; even entry sizes make further padding
    // unnecessary.
    if (!writer.chunks_written) {
        doc_pad_to_even(writer.file);
        writer.header.chunk_area_offset = uint32_t(writer.file->Position() - writer.base);
        writer.chunks_written = true;
    }
    DocChunkEntry entry;
    // The padding is counted in entry_size but not in data_length. With the 6-byte name field, 5
    // bytes of data give 18 + 6 + 6 = 30 for the entry while data_length stays 5.
    entry.entry_size = uint32_t(kDocChunkEntrySize + name_field + doc_even(size_t(size)));
    entry.type = type;
    entry.id = id;
    entry.head_size = int16_t(kDocChunkEntrySize + name_field);
    entry.data_length = uint32_t(size);
    entry.name_field = int16_t(name_field);
    uint8_t head[kDocChunkEntrySize];
    store_doc_chunk_entry(entry, head);
    writer.file->Write(head, kDocChunkEntrySize);
    if (name_field > 0) {
        uint8_t field[256] = {};
        std::memcpy(field, name, 1 + name_length);
        writer.file->Write(field, int32_t(name_field));
    }
    if (size == 0)
        return;
    const int type_index = resource_type_index(type);
    if (type_index >= 0)
        convert_resource_byte_order(kToFileOrder, type_index, size, *data);
    writer.file->Write(*data, size);
    if (size & 1) {
        const uint8_t zero = 0;
        writer.file->Write(&zero, 1);
    }
    // Turns the handle back to machine order, so that the caller gets its data as it was before
    // the call.
    if (type_index >= 0)
        convert_resource_byte_order(kToMachineOrder, type_index, size, *data);
}

// The zero stands where the next entry's size would be and stops a reader's walk. Without chunks
// nothing is written, and a chunk_area_offset of 0 tells readers that there is no area.
void doc_file_end_chunks(DocBlockWriter& writer)
{
    doc_finish_rows(writer);
    if (!writer.chunks_written)
        return;
    const uint8_t zero[4] = {};
    writer.file->Write(zero, 4);
}

// Takes the writer over and destroys it, but leaves the file open. Waiting rows go out first,
// since the next block's offset comes from the position after them.
void doc_file_close_write(std::unique_ptr<DocBlockWriter> writer, bool more)
{
    BufferedFile* file = writer->file;
    doc_finish_rows(*writer);
    if (more) {
        // The padding puts the next block at an even position, which doc_file_next_block requires.
        // The caller must start that block right here, where the offset points.
        doc_pad_to_even(file);
        writer->header.next_block_offset = uint32_t(file->Position() - writer->base);
    }
    // The header and the slot table are rewritten in place beside the
    // buffer; only when they are still in it must it go out first (a flush
    // in the middle of the file would leave every later write unaligned).
    const int64_t rewritten_end =
        int64_t(writer->base) +
        std::max<int64_t>(kDocHeaderSize, writer->slots.size() > 3
                                              ? int64_t(writer->header.slot_table_offset) +
                                                    int64_t(writer->slots.size()) * kDocSlotSize
                                              : 0);
    if (rewritten_end > file->pb.posOffset)
        file->Flush();
    uint8_t head[kDocHeaderSize];
    store_doc_file_header(writer->header, head);
    doc_write_at(file, writer->base, head, kDocHeaderSize);
    // The offset must be the one where the zeros were reserved. Left at 0, it would put the table
    // over the header just written.
    if (writer->slots.size() > 3) {
        std::vector<uint8_t> table(writer->slots.size() * kDocSlotSize, 0);
        for (size_t i = 0; i < writer->slots.size(); ++i) {
            store_be16(&table[i * kDocSlotSize], uint16_t(writer->slots[i].kind));
            store_be32(&table[i * kDocSlotSize + 4], writer->slots[i].offset);
        }
        doc_write_at(file, writer->base + int32_t(writer->header.slot_table_offset), table.data(),
                     int32_t(table.size()));
    }
}

// ---- Reading

namespace {

constexpr OktResType kDocBuiltInTableType = OktFourCC("FHUF");

bool doc_load_built_in_table(int16_t* entries)
{
    OktHandle table = OktGetResource(kDocBuiltInTableType, 0);
    if (!table || !*table)
        return false;
    const int32_t size = OktGetHandleSize(table);
    const int32_t n = size / int32_t(sizeof(DecodeEntry));
    bool ok = false;
    // The resource must hold whole entries, and between one and kDecodeEntryMax of them, before
    // anything is copied. On failure the resource is still released below.
    if (size % int32_t(sizeof(DecodeEntry)) == 0 && n >= 1 && n <= kDecodeEntryMax) {
        // Resource data stay as stored (big-endian); the table is in index form.
        std::vector<DecodeEntry> copy(static_cast<size_t>(n));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*table);
        for (size_t i = 0; i < copy.size(); ++i)
            copy[i] = {load_be16(bytes + 4 * i), load_be16(bytes + 4 * i + 2)};
        ok = load_decode_table_entries(copy.data(), int16_t(n));
        *entries = int16_t(n);
    }
    OktReleaseResource(table);
    return ok;
}

// Sizes the row buffers and packet limits for rows of `width` pixels.
void doc_size_rows(DocBlockReader& reader, int32_t width)
{
    reader.row_width = width;
    reader.largest_packet = doc_raw_packet_length(doc_row_length(reader.header.pixel_kind, width));
    // The lower limit is held to the upper one, so a row too short for a 6-byte packet still
    // leaves a range that its packet can meet.
    reader.smallest_packet = std::min<size_t>(6, reader.largest_packet);
    // Four bytes a pixel are kept whatever the header's kind, since a plane from the slot table
    // can have another kind.
    reader.current.assign(size_t(width) * 4 + 16, 0);
    // The mapping and the batches were made for the former row size, so they are dropped and the
    // batches built again.
    reader.mapped.reset();
    reader.batches.reset();
    if (!reader.uncompressed)
        reader.batches = std::make_unique<DocReadBatches>(size_t(width) * 4, reader.row_count);
}

} // namespace

void DocMappedRowsEnd::operator()(PlatMappedView* view) const
{
    plat_unmap_read(view);
}

DocBlockReader::~DocBlockReader() = default;

std::unique_ptr<DocBlockReader> doc_file_open_read(BufferedFile* file, int16_t levels_wanted, int32_t base)
{
    if (levels_wanted < 2 || levels_wanted > 256 || base < 0)
        return nullptr;
    auto reader = std::make_unique<DocBlockReader>();
    DocBlockReader& r = *reader;
    r.file = file;
    r.base = base;
    r.file_length = doc_file_length_of(file);
    uint8_t head[kDocHeaderSize];
    if (!doc_read_at(r, base, head, kDocHeaderSize))
        return nullptr;
    r.header = load_doc_file_header(head);
    const DocFileHeader& h = r.header;
    r.row_count = h.height;
    r.row_width = h.width;
    r.levels = int16_t(h.levels);
    r.pixel_kind = int16_t(h.pixel_kind);
    r.resolution = float(doc_header_resolution(h));
    // A block without pixels is still a good one: the reader comes back with has_rows false, so
    // plane and row calls refuse while chunks and the next block can be read.
    if (h.height == 0 || h.width == 0 || (h.flags & kDocFlagNoPixels))
        return reader;
    if (doc_kind_bytes(h.pixel_kind) == 0 || h.levels < 2 || h.levels > 256)
        return nullptr;
    r.has_rows = true;
    r.uncompressed = h.flags & kDocFlagUncompressed;
    for (int i = 0; i < 256; ++i)
        r.remap_table[i] = uint8_t(i);
    // Works out where the code table starts. The level map is stepped over and not read: 256
    // levels take 256 bytes, or 1024 for the kDocKindGrey4 kind.
    int64_t at = int64_t(base) + kDocHeaderSize;
    if (!(h.flags & kDocFlagNoLevelMap))
        at += int64_t(h.levels) * (h.pixel_kind == kDocKindGrey4 ? 4 : 1);
    if (levels_wanted != h.levels) {
        r.remap = true;
        // Spreads the file's levels over the wanted range, rounding down: level 5 of 16 becomes 5
        // * 255 / 15 = 85 of 256. The earlier test for at least two levels keeps the divisor from
        // being zero.
        for (int i = 0; i < h.levels; ++i)
            r.remap_table[i] = uint8_t(i * (levels_wanted - 1) / (h.levels - 1));
    }
    int16_t entries = 0;
    // A count of zero means that the block relies on the built-in table, which is loaded only for
    // compressed rows. The upper limit is tested before the count is narrowed to int16_t.
    if (h.code_count > 0) {
        if (h.code_count > kDecodeEntryMax)
            return nullptr;
        std::vector<uint8_t> table(size_t(h.code_count) * 4);
        if (!doc_read_at(r, at, table.data(), int32_t(table.size())) ||
            !load_decode_table(table.data(), int16_t(h.code_count)))
            return nullptr;
        entries = int16_t(h.code_count);
    } else if (!r.uncompressed && !doc_load_built_in_table(&entries)) {
        return nullptr;
    }
    // The decoder is built from the table loaded last, which is not passed as an argument, so no
    // other table may be loaded in between.
    if (entries > 0 && !build_row_decoder(&r.decoder, entries))
        return nullptr;
    // Comes last because the batches depend on the row count and the uncompressed mark set above.
    doc_size_rows(r, h.width);
    return reader;
}

// Tells a plane that is not there from one that cannot be read, so that a caller walking the user
// masks can stop at the first and report the second. The reader's current plane changes only when
// the result is Selected.
DocPlane doc_file_find_plane(DocBlockReader& reader, int16_t index)
{
    if (!reader.has_rows || index < 0)
        return DocPlane::Absent;
    uint32_t offset = 0;
    // Planes 0 to 2 hold the block's kind, whatever plane was read before.
    int16_t kind = int16_t(reader.header.pixel_kind);
    if (index < 3) {
        offset = reader.header.plane_offset[index];
    } else {
        if (reader.header.slot_table_offset == 0 || reader.header.version < kDocVersionSlotsRead)
            return DocPlane::Absent;
        uint8_t slot[kDocSlotSize];
        const int64_t at =
            int64_t(reader.base) + reader.header.slot_table_offset + int64_t(index) * kDocSlotSize;
        // The table has no count: a walk that leaves the file never met its end.
        if (!doc_read_at(reader, at, slot, kDocSlotSize))
            return DocPlane::Damaged;
        kind = int16_t(load_be16(slot));
        offset = load_be32(slot + 4);
        // The kind matters only for a slot with an offset; an empty slot is absent whatever its
        // other bytes hold.
        if (offset != 0 && doc_kind_bytes(kind) == 0)
            return DocPlane::Damaged;
    }
    if (offset == 0)
        return DocPlane::Absent;
    const int64_t start = int64_t(reader.base) + offset;
    if (start >= reader.file_length)
        return DocPlane::Damaged;
    // Batches and mapping may still hold rows of the plane read before, so both are cleared before
    // the new position is set.
    if (reader.batches != nullptr)
        reader.batches->reset();
    reader.mapped.reset();
    reader.pixel_kind = kind;
    reader.plane_start = start;
    reader.file->Seek(int32_t(start));
    reader.rows_read = 0;
    return DocPlane::Selected;
}

bool doc_file_select_plane(DocBlockReader& reader, int16_t index)
{
    return doc_file_find_plane(reader, index) == DocPlane::Selected;
}

// For a plane whose size differs from the header's. Call it before the plane's first row is read:
// the buffers are made anew while rows_read and the file position stay as they are. The size holds
// for later planes too, until it is set again.
bool doc_file_set_plane_size(DocBlockReader& reader, int32_t rows, int32_t width)
{
    if (!reader.has_rows || rows < 1 || rows > 0xFFFF || width < 1 || width > 0xFFFF)
        return false;
    reader.row_count = rows;
    doc_size_rows(reader, width);
    return true;
}

namespace {

// Hands the row's bytes (changed in place) to destination.
void doc_deliver_row(DocBlockReader& r, uint8_t* bytes, void* destination)
{
    const size_t length = doc_row_length(r.pixel_kind, r.row_width);
    // Grey is stored reversed and is turned round before the remap, whose table is indexed by the
    // file's own levels. With 16 levels remapped to 256, a stored 5 becomes 15 - 5 = 10, then 170,
    // and the pixel is 0xFFAAAAAA.
    if (r.pixel_kind == kDocKindGrey)
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(r.levels - 1 - bytes[i]);
    if (r.remap)
        for (size_t i = 0; i < length; ++i)
            bytes[i] = r.remap_table[bytes[i]];
    switch (r.pixel_kind) {
    case kDocKind32a:
    case kDocKindColor:
    case kDocKindDepth:
        if (r.uncompressed) {
            swap_pixel_words(bytes, destination, r.row_width);
        } else {
            std::memcpy(destination, bytes, length); // joined by the row threads
        }
        break;
    case kDocKindGrey: {
        uint32_t* out = static_cast<uint32_t*>(destination);
        for (size_t i = 0; i < length; ++i)
            out[i] = 0xFF000000u | uint32_t(bytes[i]) * 0x010101u;
        break;
    }
    case kDocKindMask8:
        std::memcpy(destination, bytes, length);
        break;
    default:
        break;
    }
}

// Planes smaller than this are read through the file's buffer: a mapping
// costs more than it saves.
constexpr int64_t kDocMapLeast = int64_t(256) << 10;

// Maps the rows of an uncompressed plane about to be read, from its first
// row to the one before its last (the last is read through the file, so that
// a file shortened while mapped is found after every row read in place),
// as far as the file holds them. Without a mapping they are read as before.
void doc_map_plane_rows(DocBlockReader& r, int32_t length)
{
    const int64_t rows_bytes = int64_t(r.row_count - 1) * length;
    // The division and multiplication keep whole rows only. With 4000-byte rows and 1000500 bytes
    // left in the file, at most 250 rows, or 1000000 bytes, are mapped.
    const int64_t mapped = std::min(rows_bytes, (r.file_length - r.plane_start) / length * length);
    PlatMappedView* view = nullptr;
    if (mapped >= kDocMapLeast &&
        OktMapForReading(r.file->pb.refNum, r.plane_start, mapped, &view) == kOktNoErr)
        r.mapped.reset(view);
}

// The next row in place in the mapping; null where the mapping ends, the
// reading then going on through the file (positioned at the row). A view
// the file no longer fills gives the file's end (*failed).
const uint8_t* doc_mapped_row(DocBlockReader& r, int32_t length, int16_t* failed)
{
    PlatMappedView* view = r.mapped.get();
    if (view == nullptr)
        return nullptr;
    // Asked again for each row, because the file can be shortened by others while it is mapped.
    if (plat_mapped_view_damaged(view)) {
        *failed = kOktEndOfFile;
        return nullptr;
    }
    const auto at = size_t(r.rows_read) * size_t(length);
    if (at + size_t(length) <= plat_mapped_view_length(view))
        return plat_mapped_view_bytes(view) + at;
    // The file position did not move while rows came from the mapping, so it is set to the row now
    // due before reading goes on through the file.
    r.mapped.reset();
    r.file->Seek(int32_t(r.plane_start + int64_t(at)));
    return nullptr;
}

} // namespace

// Holds when rows are 4-byte pixels whose bytes need no remap, so they can be handed out without a
// copy. It is the condition for calling doc_file_read_pixel_row, which does not test it itself.
bool doc_file_gives_pixel_rows(const DocBlockReader& reader)
{
    return reader.has_rows && !reader.remap && doc_kind_bytes(reader.pixel_kind) == 4;
}

// The row is only lent: it may lie in the mapping, in the file's buffer or in the reader's own, so
// use it before the next call on the reader or file. row->file_order says whether the pixels still
// have to be swapped.
int16_t doc_file_read_pixel_row(DocBlockReader& reader, DocPixelRow* row)
{
    if (!reader.has_rows || reader.rows_read >= reader.row_count)
        return kDocRowPlaneDone;
    uint8_t* bytes = reader.current.data();
    const uint8_t* at = bytes;
    if (!reader.uncompressed) {
        // Joined into pixels by the row threads.
        if (const int16_t result = reader.batches->next(reader, &bytes); result != kDocRowOk)
            return result;
        at = bytes;
    } else {
        const auto length = int32_t(doc_row_length(reader.pixel_kind, reader.row_width));
        // Tried at the first row only, when the plane's start and row size are settled. If no
        // mapping comes of it, the rows are taken from the file as usual.
        if (reader.rows_read == 0)
            doc_map_plane_rows(reader, length);
        int16_t failed = kDocRowOk;
        if (const uint8_t* mapped = doc_mapped_row(reader, length, &failed))
            at = mapped;
        else if (failed != kDocRowOk)
            return failed;
        // Straight out of the file's buffer where the row lies whole in it.
        else if (const char* stored = reader.file->Take(length))
            at = reinterpret_cast<const uint8_t*>(stored);
        else if (reader.file->Read(bytes, length) != kBufferedReadOk)
            return doc_read_failure(reader.file);
    }
    // Counted only after success, so a failed read does not move the row number on.
    ++reader.rows_read;
    *row = DocPixelRow{at, reader.uncompressed};
    return kDocRowOk;
}

int64_t doc_file_position(const DocBlockReader& reader)
{
    // With a mapping in use the file's own position stands still, so the place is worked out
    // instead: a plane at 2048 with three rows of 4000 bytes read gives 14048.
    if (reader.mapped == nullptr)
        return reader.file->Tell();
    return reader.plane_start +
           int64_t(reader.rows_read) * int64_t(doc_row_length(reader.pixel_kind, reader.row_width));
}

// A null destination passes over a row: it is read and counted but not delivered. Rows must be
// taken in order from the plane selected last, and kDocRowPlaneDone comes back once row_count of
// them are read.
int16_t doc_file_read_row(DocBlockReader& reader, void* destination)
{
    if (!reader.has_rows || reader.rows_read >= reader.row_count)
        return kDocRowPlaneDone;
    if (destination != nullptr && doc_file_gives_pixel_rows(reader)) {
        DocPixelRow row;
        const int16_t result = doc_file_read_pixel_row(reader, &row);
        if (result != kDocRowOk)
            return result;
        if (row.file_order)
            swap_pixel_words(row.bytes, destination, reader.row_width);
        else
            std::memcpy(destination, row.bytes, size_t(reader.row_width) * 4);
        return kDocRowOk;
    }
    const size_t length = doc_row_length(reader.pixel_kind, reader.row_width);
    uint8_t* bytes = reader.current.data();
    if (reader.uncompressed) {
        if (reader.file->Read(bytes, int32_t(length)) != kBufferedReadOk)
            return doc_read_failure(reader.file);
    } else {
        if (const int16_t result = reader.batches->next(reader, &bytes); result != kDocRowOk)
            return result;
    }
    ++reader.rows_read;
    if (destination)
        doc_deliver_row(reader, bytes, destination);
    return kDocRowOk;
}

// Returns a new handle that the caller disposes of, its data in machine order. Null covers a
// missing chunk, a damaged entry, a failed read and lack of memory alike. `name`, if given, needs
// room for 256 bytes. The call moves the file position, so select the plane again before reading
// more of its rows.
OktHandle doc_file_read_chunk(DocBlockReader& reader, uint32_t type, int16_t id, uint8_t* name,
                              int32_t* position)
{
    if (name)
        name[0] = 0;
    if (reader.header.chunk_area_offset == 0)
        return nullptr;
    int64_t at = int64_t(reader.base) + reader.header.chunk_area_offset;
    DocChunkEntry entry;
    for (;;) {
        uint8_t head[kDocChunkEntrySize];
        // The area ends with a 4-byte zero, shorter than an entry.
        uint8_t size_bytes[4];
        if (!doc_read_at(reader, at, size_bytes, 4) || load_be32(size_bytes) == 0)
            return nullptr;
        if (!doc_read_at(reader, at, head, kDocChunkEntrySize))
            return nullptr;
        entry = load_doc_chunk_entry(head);
        // An entry shorter than its own head is refused, which also keeps a zero step from holding
        // the walk in place.
        if (entry.entry_size < uint32_t(kDocChunkEntrySize) || at + entry.entry_size > reader.file_length)
            return nullptr;
        if (entry.type == type && entry.id == id)
            break;
        at += entry.entry_size;
    }
    const int64_t room = int64_t(entry.entry_size) - kDocChunkEntrySize;
    // Checked for the matching entry only. An entry of 30 bytes leaves 12 after its head; a 6-byte
    // name field then allows up to 6 bytes of data.
    if (entry.name_field < 0 || entry.name_field > room || entry.data_length > room - entry.name_field)
        return nullptr;
    if (entry.name_field > 0) {
        uint8_t field[256] = {};
        const int32_t take = std::min<int32_t>(entry.name_field, 256);
        if (reader.file->Read(field, take) != kBufferedReadOk)
            return nullptr;
        if (name) {
            const uint8_t length = std::min<uint8_t>(field[0], uint8_t(take - 1));
            name[0] = length;
            std::memcpy(name + 1, field + 1, length);
        }
        // At most 256 bytes of the field were read, so the start of the data is set explicitly.
        // Without a name field the file already stands there after the head.
        reader.file->Seek(int32_t(at + kDocChunkEntrySize + entry.name_field));
    }
    const int32_t size = int32_t(entry.data_length);
    tile_cache_make_room(size);
    OktHandle data = OktNewHandle(size);
    if (!data)
        return nullptr;
    if (position)
        *position = reader.file->Tell();
    if (size > 0 && reader.file->Read(*data, size) != kBufferedReadOk) {
        OktDisposeHandle(data);
        return nullptr;
    }
    if (const int type_index = resource_type_index(type); type_index >= 0)
        convert_resource_byte_order(kToMachineOrder, type_index, size, *data);
    return data;
}

// The offset must be even, lie past this block's header and leave room for another. Because it is
// at least a header's length, each base is greater than the last, so following the chain cannot
// loop. *next_base is set only for DocChain::Next.
DocChain doc_file_next_block(const DocBlockReader& reader, int32_t* next_base)
{
    const uint32_t offset = reader.header.next_block_offset;
    if (offset == 0)
        return DocChain::End;
    const int64_t next = int64_t(reader.base) + offset;
    if ((offset & 1) || offset < uint32_t(kDocHeaderSize) || next + kDocHeaderSize > reader.file_length)
        return DocChain::Damaged;
    *next_base = int32_t(next);
    return DocChain::Next;
}

// Destroying the reader releases its buffers, batches and mapping; the file itself stays open and
// belongs to the caller.
void doc_file_close_read(std::unique_ptr<DocBlockReader> reader)
{
    reader.reset();
}
