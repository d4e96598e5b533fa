// fileio/doc_reader_planes.cpp: the planes of a block into a record, and the
// user masks' attributes.
#include <algorithm>
#include <memory>
#include <vector>

#include "fileio/band_claims.h"
#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_masks.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_reader_internal.h"
#include "fileio/doc_row_codec.h"
#include "fileio/doc_writer.h"
#include "fileio/docio_services.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"
#include "toolkit/user_abort.h"

namespace docio {
namespace {

// User masks a record can have.
// The depth plane's value for flat paint.
constexpr uint32_t kFlatDepth = 0x8000;

BlockResult row_error()
{
    alert_message(kAlertDocReadError);
    return BlockResult::Failed;
}

// Reads every row of the selected plane: `step` (row) reads the row and
// stores it, false on failure; `plane` is the 32-bit plane it fills, or null.
template <class Step>
BlockResult read_rows(ReadRun& run, DocBlockReader& reader, TileGrid* plane, Step&& step)
{
    BandClaims claims(plane, reader.header.width, reader.header.height);
    for (int32_t row = 0; row < reader.header.height; ++row) {
        claims.before_row(row);
        if (!step(row)) {
            claims.stop_at(row);
            return row_error();
        }
        // Asking for the user's stop takes in pending input, which is not
        // free for every row: once a band of tile rows.
        if ((row + 1) % kTileSide != 0 && row + 1 != reader.header.height)
            continue;
        run.progress(reader);
        if (user_cancelled) {
            claims.stop_at(row + 1);
            return BlockResult::Stop;
        }
    }
    return BlockResult::Ok;
}

// Reads the next row into run.row.
bool read_row(ReadRun& run, DocBlockReader& reader)
{
    return doc_file_read_row(reader, run.row.data()) == kDocRowOk;
}

// Puts the next row, where the file reader holds it, into row `row` of
// `grid` (doc_file_gives_pixel_rows). With `top_bytes`, sets it when one of
// the row's pixels has a non-zero top byte, in the same pass where it can.
bool put_pixel_row(DocBlockReader& reader, TileGrid* grid, int32_t row, bool* top_bytes = nullptr)
{
    DocPixelRow pixels;
    if (doc_file_read_pixel_row(reader, &pixels) != kDocRowOk)
        return false;
    const auto width = int16_t(reader.header.width);
    if (!pixels.file_order) {
        if (top_bytes != nullptr && pixel_row_has_top_bytes(pixels.bytes, width))
            *top_bytes = true;
        return tile_grid_put_row(grid, int16_t(row), 0, width,
                                 reinterpret_cast<const uint32_t*>(pixels.bytes));
    }
    uint32_t ored = 0;
    const bool put =
        tile_grid_put_row_big_endian(grid, int16_t(row), 0, width, pixels.bytes, top_bytes ? &ored : nullptr);
    if (top_bytes != nullptr && (ored & 0xFF000000u) != 0)
        *top_bytes = true;
    return put;
}

// A 32-bit plane of the block's size, made when missing.
bool ensure_plane(FloaterRecord* record, TileGrid* grid, int32_t width, int32_t height, uint32_t fill,
                  int32_t type)
{
    return grid->valid != 0 ||
           tile_grid_init(grid, record, int16_t(width), int16_t(height), fill, type, 1, 0.0, 0.0);
}

// Pixel rows go from where the file reader holds them to the tiles in one pass.
BlockResult read_pixel_plane(ReadRun& run, DocBlockReader& reader, TileGrid* grid)
{
    const auto width = int16_t(reader.header.width);
    if (doc_file_gives_pixel_rows(reader))
        return read_rows(run, reader, grid, [&](int32_t row) { return put_pixel_row(reader, grid, row); });
    return read_rows(run, reader, grid, [&](int32_t row) {
        return read_row(run, reader) && tile_grid_put_row(grid, int16_t(row), 0, width, run.row.data());
    });
}

BlockResult read_canvas(ReadRun& run, DocBlockReader& reader, FloaterRecord* document)
{
    const auto width = int16_t(reader.header.width);
    TileGrid* canvas = &document->color_plane;
    const bool clear = clear_canvas_mask_bytes();
    if (!clear && doc_file_gives_pixel_rows(reader))
        return read_rows(run, reader, canvas, [&](int32_t row) {
            bool top_bytes = false;
            const bool put = put_pixel_row(reader, canvas, row, &top_bytes);
            if (top_bytes)
                note_canvas_mask_bytes();
            return put;
        });
    return read_rows(run, reader, canvas, [&](int32_t row) {
        if (!read_row(run, reader))
            return false;
        uint32_t* pixels = run.row.data();
        if (row_has_top_bytes(pixels, width, clear))
            note_canvas_mask_bytes();
        return tile_grid_put_row(canvas, int16_t(row), 0, width, pixels);
    });
}

// Which planes an optional plane's slot may hold.
enum class PlaneRule {
    AnyPixels, // 32-bit pixels of any kind; a mask there is damage
    DepthOnly, // the depth plane: a slot of another kind is not it
};

// An optional 32-bit plane of the block: nothing when absent, else `grid`
// made (when missing) with `fill` and read.
BlockResult read_optional_plane(ReadRun& run, DocBlockReader& reader, FloaterRecord* record, int16_t index,
                                TileGrid* grid, uint32_t fill, int32_t element, PlaneRule rule)
{
    const DocPlane plane = doc_file_find_plane(reader, index);
    if (plane == DocPlane::Damaged)
        return row_error();
    if (plane == DocPlane::Absent || (rule == PlaneRule::DepthOnly && reader.pixel_kind != kDocKindDepth))
        return BlockResult::Ok;
    if (reader.pixel_kind == kDocKindMask8)
        return row_error();
    if (!ensure_plane(record, grid, reader.header.width, reader.header.height, fill, element)) {
        alert_message(kAlertDocCannotMake);
        return BlockResult::Failed;
    }
    return read_pixel_plane(run, reader, grid);
}

} // namespace

BlockResult read_block_planes(ReadRun& run, DocBlockReader& reader, FloaterRecord* record, bool document)
{
    const int32_t height = reader.header.height, width = reader.header.width;
    // Every block with rows holds its colour plane; one whose plane or slot
    // leads outside the file cannot be read whole, and reading on would open
    // another picture.
    if (doc_file_find_plane(reader, kPlaneColor) != DocPlane::Selected || reader.pixel_kind == kDocKindMask8)
        return row_error();
    BlockResult result =
        document ? read_canvas(run, reader, record) : read_pixel_plane(run, reader, &record->color_plane);
    // A document's plane 1 is an older file's water-colour layer, which this
    // build cannot convert; it is not read.
    if (result == BlockResult::Ok && !document)
        result = read_optional_plane(run, reader, record, kPlaneSecond, &record->second_plane, 0xFFFFFFFF,
                                     kElementPacked, PlaneRule::AnyPixels);
    if (result == BlockResult::Ok)
        result = read_optional_plane(run, reader, record, kPlaneMask, &record->fourth_plane, 0,
                                     kElementPacked, PlaneRule::AnyPixels);
    int16_t index = kPlaneFirstUserMask;
    DocPlane walk = DocPlane::Absent;
    for (; result == BlockResult::Ok && (walk = doc_file_find_plane(reader, index)) == DocPlane::Selected;
         ++index) {
        if (reader.pixel_kind != kDocKindMask8 || record->width < width || record->height < height)
            return row_error();
        if (list_count(&record->user_masks) >= kMaxUserMasks) {
            run.masks_left_out = true; // no further mask can be added; the rest are passed over
            continue;
        }
        // Named by its 'MASK' chunk, which comes after the rows.
        const uint8_t no_name[1] = {0};
        MaskRecord* mask = add_user_mask(nullptr, record, no_name);
        if (mask == nullptr) {
            alert_message(kAlertDocCannotMake);
            return BlockResult::Failed;
        }
        TileGrid* grid = &mask->mask_pixels;
        result = read_rows(run, reader, nullptr, [&](int32_t row) {
            return read_row(run, reader) &&
                   tile_grid_put_byte_row(grid, int16_t(row), 0, int16_t(width),
                                          reinterpret_cast<const uint8_t*>(run.row.data()));
        });
    }
    if (result != BlockResult::Ok)
        return result;
    if (walk == DocPlane::Damaged)
        return row_error();
    // The slot after the first absent one holds the depth plane.
    if (reader.header.version < kDocVersionSlots)
        return result;
    return read_optional_plane(run, reader, record, int16_t(index + 1), &record->third_plane, kFlatDepth,
                               kElementInt32, PlaneRule::DepthOnly);
}

namespace {

void invert_mask_values(MaskRecord* mask, int16_t width, int16_t height, std::vector<uint8_t>& bytes)
{
    bytes.resize(size_t(width));
    for (int16_t row = 0; row < height; ++row) {
        tile_grid_get_byte_row(&mask->mask_pixels, row, 0, width, bytes.data(), 1);
        tile_grid_put_byte_row(&mask->mask_pixels, row, 0, width, bytes.data());
    }
}

} // namespace

void apply_mask_chunks(FloaterRecord* record, const std::vector<KeptChunk>& chunks)
{
    std::vector<uint8_t> bytes;
    int16_t id = 1;
    for (MaskRecord* mask : user_masks_of(record)) {
        const KeptChunk* chunk = find_chunk(chunks, kChunkMask, id++);
        UserMaskAttributes attributes;
        if (chunk == nullptr || !decode_mask_chunk(chunk->data, &attributes))
            break;
        apply_mask_chunk_attributes(attributes, mask);
        if (mask->viewMasked != 0)
            continue;
        // Stored inverted: turn the values back.
        invert_mask_values(mask, record->width, record->height, bytes);
    }
    if (record->is_document) {
        auto* document = static_cast<DocumentRecord*>(record);
        for (MaskRecord* mask : user_masks_of(record))
            (void)add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
    }
}

void keep_unknown_chunks(DocioExtras* extras, const std::vector<KeptChunk>& chunks,
                         std::span<const uint32_t> known, uint8_t block)
{
    for (const KeptChunk& chunk : chunks)
        if (std::find(known.begin(), known.end(), chunk.type) == known.end()) {
            extras->kept.push_back(chunk);
            extras->kept.back().block = block;
        }
}

} // namespace docio
