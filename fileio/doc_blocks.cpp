// fileio/doc_blocks.cpp: planes and chunks as the document reader and
// writer share them.
#include "fileio/doc_blocks.h"

#include <algorithm>
#include <cstring>

#include "fileio/doc_container.h"
#include "fileio/docio_services.h"
#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/buffered_file.h"

namespace docio {

namespace {
// The largest resolution header offset 30 holds (32767 + 65535 / 65536).
constexpr double kLargestResolution = 32767.0 + 65535.0 / 65536.0;
} // namespace

bool read_exact(BufferedFile& file, void* out, size_t n)
{
    return n == 0 || file.Read(out, int32_t(n)) == kBufferedReadOk;
}

// Image, water-colour and liquid-ink floaters count as one group here; a record of another type
// gives false whatever planes it holds, since only the type is looked at.
bool is_image_like(const FloaterRecord* floater)
{
    return floater->type == kFloaterImage || floater->type == kFloaterWaterColor ||
           floater->type == kFloaterLiquidInk;
}

// The highest slot in use decides the count. Planes 0 to 2 are fixed, the user masks follow from
// 3, one slot stays absent and the third plane comes after it. With two masks and a valid third
// plane, the masks take 3 and 4, slot 5 is empty, the third plane takes 6 and the count is 8. It
// must stay in step with the indexes given by record_planes.
int16_t plane_slot_count(const FloaterRecord* record)
{
    const int32_t masks = list_count(&record->user_masks);
    return int16_t(masks + 5 + (record->third_plane.valid != 0 ? 1 : 0));
}

float readable_resolution(double stored)
{
    // Written as a negated comparison so that a NaN, which compares false with everything, also
    // reads as 72.
    if (!(stored >= 0.2))
        return 72.0f;
    return float(std::min(stored, kLargestResolution));
}

int32_t stored_resolution(float pixels_per_inch)
{
    // The clamp is needed even for a value from readable_resolution. Floats just below 32768 lie
    // 1/512 apart, so its upper bound rounds to 32768.0f, and 32768 * 65536 does not fit an
    // int32_t.
    return doc_resolution_fixed(std::clamp(double(pixels_per_inch), 0.0, kLargestResolution));
}

bool block_needs_raw_rows(const FloaterRecord* record, int32_t width)
{
    return width == 1 && !list_is_empty(&record->user_masks);
}

// The grids in the result point into the record and its masks, so the list is good only while
// those live and the mask list is unchanged. With `document` set, the second plane is left out
// even when it is valid.
std::vector<PlaneRows> record_planes(FloaterRecord* record, int16_t top, int16_t left, bool document)
{
    std::vector<PlaneRows> planes;
    auto pixels = [&](int16_t kind, int16_t index, TileGrid* grid) {
        PlaneRows plane;
        plane.kind = kind;
        plane.index = index;
        plane.grid = grid;
        plane.top = top;
        plane.left = left;
        planes.push_back(plane);
    };
    pixels(kDocKindColor, kPlaneColor, &record->color_plane);
    if (!document && record->second_plane.valid != 0)
        pixels(kDocKindColor, kPlaneSecond, &record->second_plane);
    if (record->fourth_plane.valid != 0)
        pixels(kDocKindColor, kPlaneMask, &record->fourth_plane);
    // Indexes follow the order of the mask list, and a reader finds a mask by this number alone.
    // The planes keep top and left at 0, so mask rows are read from the mask grid's own origin.
    int16_t index = kPlaneFirstUserMask;
    for (MaskRecord* mask : user_masks_of(record)) {
        PlaneRows plane;
        plane.kind = kDocKindMask8;
        plane.index = index++;
        plane.grid = &mask->mask_pixels;
        plane.bytes = true;
        plane.invert = mask->viewMasked == 0;
        planes.push_back(plane);
    }
    // The slot after the user masks stays absent: it ends a reader's walk.
    if (record->third_plane.valid != 0)
        pixels(kDocKindDepth, int16_t(index + 1), &record->third_plane);
    return planes;
}

// `out` must hold width * 4 bytes unless the plane is read as bytes, where width bytes are enough.
// Row numbers count from the block's row 0; plane.top moves them into the grid.
bool fetch_plane_row(const PlaneRows& plane, int32_t row, int32_t width, void* out)
{
    if (plane.grey) {
        // The bytes land in the last quarter of the row and spread forwards:
        // each byte is read before its pixel's four bytes overwrite it.
        auto* pixels = static_cast<uint32_t*>(out);
        auto* bytes = reinterpret_cast<uint8_t*>(pixels) + 3 * size_t(width);
        const bool had = tile_grid_get_byte_row(plane.grid, int16_t(plane.top + row), plane.left,
                                                int16_t(width), bytes, 0);
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t v = bytes[i];
            // The multiplication copies the byte into the three lower bytes: 0x80 becomes
            // 0xFF808080.
            pixels[i] = 0xFF000000u + v * 0x010101u;
        }
        return had;
    }
    if (plane.bytes)
        return tile_grid_get_byte_row(plane.grid, int16_t(plane.top + row), plane.left, int16_t(width),
                                      static_cast<uint8_t*>(out), plane.invert ? 1 : 0);
    return tile_grid_get_row_clipped(plane.grid, int16_t(plane.top + row), plane.left, int16_t(width),
                                     static_cast<uint32_t*>(out));
}

OktHandle chunk_handle(uint32_t type, std::span<const uint8_t> file_order)
{
    OktHandle handle = OktNewHandle(int32_t(file_order.size()));
    if (handle == nullptr)
        return nullptr;
    if (!file_order.empty())
        std::memcpy(*handle, file_order.data(), file_order.size());
    // The chunk writer turns typed data to file order as it writes it; the
    // conversion is its own inverse, so the bytes written are these.
    if (const int index = resource_type_index(type); index >= 0)
        convert_resource_byte_order(kToMachineOrder, index, int32_t(file_order.size()), *handle);
    return handle;
}

// The chunk writer only borrows the handle, so it is disposed of here. True means that the handle
// was made and passed on; a failed write is not reported through this result.
bool write_file_order_chunk(DocBlockWriter& writer, uint32_t type, int16_t id, const uint8_t* name,
                            std::span<const uint8_t> file_order)
{
    OktHandle handle = chunk_handle(type, file_order);
    if (handle == nullptr)
        return false;
    doc_file_write_chunk(writer, handle, type, id, name);
    OktDisposeHandle(handle);
    return true;
}

// Unlike doc_file_read_chunk, this leaves the data in file order, ready for
// write_file_order_chunk.
bool read_all_chunks(DocBlockReader& reader, std::vector<KeptChunk>* out)
{
    if (reader.header.chunk_area_offset == 0)
        return true;
    BufferedFile& file = *reader.file;
    int64_t position = int64_t(reader.base) + reader.header.chunk_area_offset;
    for (;;) {
        uint8_t head[kDocChunkEntrySize] = {};
        // Only four bytes are asked for first, because the zero that ends the area may be the last
        // thing in the file.
        if (position + 4 > reader.file_length)
            return false;
        file.Seek(int32_t(position));
        if (!read_exact(file, head, 4))
            return false;
        if (head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0)
            return true;
        if (position + kDocChunkEntrySize > reader.file_length ||
            !read_exact(file, head + 4, kDocChunkEntrySize - 4))
            return false;
        const DocChunkEntry entry = load_doc_chunk_entry(head);
        const int64_t name_field = entry.name_field;
        // These tests come before the buffers are sized, so no length larger than the file is
        // allocated. Since an accepted entry is at least as long as its head, the walk moves
        // forward each time.
        if (name_field < 0 || entry.head_size != kDocChunkEntrySize + name_field ||
            int64_t(entry.entry_size) < entry.head_size + int64_t(entry.data_length) ||
            position + int64_t(entry.entry_size) > reader.file_length)
            return false;
        KeptChunk chunk;
        chunk.type = entry.type;
        chunk.id = entry.id;
        std::vector<uint8_t> name(size_t(name_field), 0);
        chunk.data.resize(entry.data_length);
        if (!read_exact(file, name.data(), name.size()) ||
            !read_exact(file, chunk.data.data(), chunk.data.size()))
            return false;
        if (!name.empty()) {
            // The stored length is held to the field: a 6-byte field whose first byte says 9 gives
            // a 5-character name with its count set to 5. An entry without a name field leaves
            // chunk.name as it was made.
            const size_t length = std::min<size_t>(name[0], name.size() - 1);
            chunk.name.assign(name.begin(), name.begin() + 1 + long(length));
            chunk.name[0] = uint8_t(length);
        }
        out->push_back(std::move(chunk));
        // The step is the entry's own size, not the bytes read, so padding after odd-sized data is
        // passed over.
        position += entry.entry_size;
    }
}

// The first match wins when type and id occur twice. The pointer goes stale when the vector
// changes.
const KeptChunk* find_chunk(const std::vector<KeptChunk>& chunks, uint32_t type, int16_t id)
{
    for (const KeptChunk& chunk : chunks)
        if (chunk.type == type && chunk.id == id)
            return &chunk;
    return nullptr;
}

} // namespace docio
