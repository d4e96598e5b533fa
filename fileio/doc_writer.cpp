// fileio/doc_writer.cpp: saving a document as a native layered document
// file: the document block, then every floater's blocks in tree order.
#include "fileio/doc_writer.h"

#include <algorithm>
#include <sys/statvfs.h>
#include <vector>

#include "effects/annotations.h"
#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_masks.h"
#include "fileio/doc_writer_internal.h"
#include "fileio/docio_services.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_resource.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"

namespace docio {

// Saves a document by streaming blocks into one output file through a shared SaveRun.
// write_native_document counts the rows, lists the floaters, opens the output and points g_save at
// its own run; the block writers then draw on g_save for the file, a spare row buffer, progress
// and the failure state. Inside a block the order is fixed: header, code table, slot table, plane
// rows, chunks, end of block. A failure is recorded rather than repaired, and the save ends in
// either a commit or a discard of the output.
SaveRun* g_save = nullptr;

// Counts one finished row and moves the bar in 65536ths: 50 of 200 rows give 16384. At the last
// row the fraction is 65536, which would wrap to 0 in 16 bits, so it is held at 0xFFFF; the same
// limit covers more rows than were counted. A total of 0 is taken as 1 to avoid dividing by zero.
void SaveRun::row_done()
{
    ++rows_done;
    stream_output_file();
    const int64_t fraction = rows_done * 65536 / std::max<int64_t>(rows_total, 1);
    progress_update(uint16_t(std::min<int64_t>(fraction, 0xFFFF)), 0);
}

// Gives the alert on the first call of a run and stays silent afterwards, so nested writers may
// all report the same failure. The cleared `ok` also tells write_native_document that the user has
// already been told. It returns false so that callers can return it directly.
bool SaveRun::fail_no_memory()
{
    if (ok)
        alert_message(kAlertDocNoMemory);
    ok = false;
    return false;
}

namespace {

// Rows are fetched straight into the writer's own buffer when it has one.
void* save_row_buffer(DocBlockWriter& writer)
{
    void* buffer = doc_file_row_buffer(writer);
    // The spare row is sized for the widest block of the whole save, so a row of any block in the
    // run fits.
    return buffer != nullptr ? buffer : g_save->row.data();
}

} // namespace

// Makes the code table of a compressed block by a first pass over the rows of `counted`, then
// works out where the slot table and the first plane begin. A raw block has no table and skips the
// pass. The callers pass their first plane, and write_block_planes reads its rows a second time to
// write them.
void write_block_codes(DocBlockWriter& writer, const PlaneRows& counted, int32_t rows, bool level_map,
                       int16_t slots)
{
    int32_t table_at = kDocHeaderSize + (level_map ? kDocLevelMapSize : 0);
    if (!writer.uncompressed) {
        uint32_t counts[256] = {};
        writer.rows_written = 0;
        for (int32_t row = 0; row < rows; ++row) {
            void* pixels = save_row_buffer(writer);
            // The result is not needed in this pass: the same row is fetched again by
            // write_block_planes, which records a lost one.
            fetch_plane_row(counted, row, writer.width, pixels);
            doc_file_count_row(writer, pixels, counts);
        }
        const int16_t n = build_decode_table(assign_codes_root(counts));
        write_decode_table(writer.file, n);
        writer.header.code_count = uint16_t(n);
        // A table entry takes four bytes, so 200 entries push the slot table 800 bytes further on.
        table_at += 4 * n;
    }
    // Both offsets depend on the table's length and are known only now, after the callers have
    // already written the header once. With no slots the two are equal.
    writer.header.slot_table_offset = uint32_t(table_at);
    writer.header.plane_offset[0] = uint32_t(table_at + kDocSlotSize * slots);
}

// The codes have to be assigned while the tree is fresh; the root is handed back because
// build_decode_table starts from it.
int16_t assign_codes_root(const uint32_t counts[256])
{
    const int16_t root = build_code_tree(counts);
    assign_codes(root);
    return root;
}

void write_block_planes(DocBlockWriter& writer, const std::vector<PlaneRows>& planes, int32_t rows)
{
    for (const PlaneRows& plane : planes) {
        doc_file_begin_plane(writer, plane.kind, plane.index);
        for (int32_t row = 0; row < rows; ++row) {
            // Raw pixel rows go from the tiles straight into the file's buffer.
            bool fetched = true;
            // The direct path is for pixel planes alone; byte and grey planes need fetch_plane_row
            // to form their rows. The callback delivers `count` pixels from column `first`, so
            // with plane.left 20 a piece starting at column 64 is read from tile column 84. When
            // the writer does not take the row this way, the buffered path below does the whole
            // row.
            const bool stored =
                !plane.bytes && !plane.grey &&
                doc_file_write_stored_row(writer, [&](int32_t first, int32_t count, uint8_t* out) {
                    if (!tile_grid_get_row_clipped_big_endian(plane.grid, int16_t(plane.top + row),
                                                              int16_t(plane.left + first), int16_t(count),
                                                              out))
                        fetched = false;
                });
            if (!stored) {
                void* pixels = save_row_buffer(writer);
                fetched = fetch_plane_row(plane, row, writer.width, pixels);
                doc_file_write_row(writer, pixels);
            }
            // A row that could not be read does not stop the loop, so the block keeps its full
            // number of rows; the flag makes write_native_document refuse the commit at the end.
            if (!fetched)
                g_save->tiles_lost = true;
            g_save->row_done();
        }
    }
}

// The masks are numbered from 1 in the order user_masks_of gives them. A record without masks
// writes nothing and succeeds.
bool write_mask_chunks(DocBlockWriter& writer, const FloaterRecord* record)
{
    int16_t id = 1;
    for (const MaskRecord* mask : user_masks_of(record)) {
        uint8_t data[kMaskChunkSize];
        encode_mask_chunk(mask_chunk_attributes(*mask), data);
        if (!write_file_order_chunk(writer, kChunkMask, id++, nullptr, data))
            return false;
    }
    return true;
}

// Writes back a chunk held in the extras. Having no such chunk is a success, not a failure.
bool write_kept_chunk(DocBlockWriter& writer, const DocioExtras* extras, uint32_t type, int16_t id)
{
    const KeptChunk* chunk = extras != nullptr ? extras->find(type, id) : nullptr;
    if (chunk == nullptr)
        return true;
    return write_file_order_chunk(writer, type, id, chunk->name.empty() ? nullptr : chunk->name.data(),
                                  chunk->data);
}

// An empty path list leaves the chunk out and succeeds, whereas a list that cannot be converted
// returns false and so fails the save.
bool write_paths_chunk(DocBlockWriter& writer, FloaterRecord* record)
{
    if (list_is_empty(&record->paths))
        return true;
    std::vector<uint8_t> data;
    if (!write_path_list_file_form(&record->paths, 0, &data))
        return false;
    return write_file_order_chunk(writer, kChunkPaths, 0, kFrisketsChunkName, data);
}

// Writes the kept chunks that belong to `block`, in their kept order. Types in `known` are passed
// over because the caller writes them itself; without that test they would appear twice in the
// block.
bool write_unknown_chunks(DocBlockWriter& writer, const DocioExtras* extras, std::span<const uint32_t> known,
                          uint8_t block)
{
    if (extras == nullptr)
        return true;
    for (const KeptChunk& chunk : extras->kept) {
        if (chunk.block != block || std::find(known.begin(), known.end(), chunk.type) != known.end())
            continue;
        if (!write_file_order_chunk(writer, chunk.type, chunk.id,
                                    chunk.name.empty() ? nullptr : chunk.name.data(), chunk.data))
            return false;
    }
    return true;
}

// The handle made here belongs to this function and is disposed of once the chunk is written. A
// null handle fails the save instead of dropping the annotations.
bool write_annotation_chunk(DocBlockWriter& writer, const FloaterRecord* record, const uint8_t* name)
{
    OktHandle handle = annotations_record_handle(record);
    if (handle == nullptr)
        return false;
    doc_file_write_chunk(writer, handle, kChunkAnnotations, 0, name);
    OktDisposeHandle(handle);
    return true;
}

// A null text, or one whose first byte is 0, has no chunk and still counts as success.
bool write_note_chunk(DocBlockWriter& writer, const FloaterRecord* record)
{
    if (record->link_text == nullptr || record->link_text[0] == 0)
        return true;
    uint8_t data[kNoteChunkSize];
    encode_note_chunk(record->link_text, data);
    return write_file_order_chunk(writer, kChunkNote, 0, kNoteChunkName, data);
}

} // namespace docio

using namespace docio;

namespace {

// The canvas and everything the document block holds.
bool write_document_block(DocumentRecord* document, bool raw, bool chunks, bool more_follow)
{
    const int16_t slots = plane_slot_count(document);
    auto writer = doc_file_open_write(g_save->file, document->height, document->width, kDocKindColor, slots,
                                      raw || block_needs_raw_rows(document, document->width), 0);
    if (writer == nullptr)
        return g_save->fail_no_memory();
    DocFileHeader& header = writer->header;
    header.version = kDocVersionSlots;
    // The raw flag follows the writer and not `raw`, because block_needs_raw_rows can make this
    // block raw in a compressed save.
    header.flags = uint16_t(kBlockDocument | (writer->uncompressed ? kBlockRaw : 0));
    header.pixel_kind = uint16_t(kDocKindColor);
    header.levels = 256;
    header.resolution = stored_resolution(document->resolution);
    header.aux_float = kDocumentAuxFloat;
    doc_file_write_header(*writer);
    doc_file_write_level_map(*writer);
    const std::vector<PlaneRows> planes = record_planes(document, 0, 0, true);
    const uint8_t* title = nullptr;
    uint8_t text[256];
    // A raw block has no counting pass, so the separate progress bar for building codes is shown
    // for compressed blocks alone.
    if (!writer->uncompressed) {
        OktGetIndString(text, kGeneralMessagesList, kStringBuildingCodes);
        title = text;
        progress_begin(title);
        write_block_codes(*writer, planes.front(), document->height, true, slots);
        progress_end();
    } else {
        write_block_codes(*writer, planes.front(), document->height, true, slots);
    }
    doc_file_write_slot_table(*writer);
    OktGetIndString(text, kGeneralMessagesList, kStringSaving);
    progress_begin(text);
    // This bar stays open across the floaters' blocks; the flag lets write_native_document close
    // it on success and on failure alike.
    g_save->progress_open = true;
    write_block_planes(*writer, planes, document->height);
    // write_document_chunks has already given its alert when it fails, and the second
    // fail_no_memory call here adds none.
    if (!write_mask_chunks(*writer, document) || (chunks && !write_document_chunks(document, writer.get())))
        return g_save->fail_no_memory();
    doc_file_end_chunks(*writer);
    doc_file_close_write(std::move(writer), more_follow);
    return true;
}

// Writing estimate: the rows of every plane, a third of that when compressed.
int32_t size_estimate(const DocumentRecord* document, bool raw)
{
    // For 1000 by 800 pixels this gives 4003 * 800 + 320 = 3202720 bytes, or 1067573 when
    // compressed. The sum is made in 64 bits and limited before it is narrowed.
    int64_t estimate = (int64_t(document->width) * 4 + 3) * document->height + 320;
    if (!raw)
        estimate /= 3;
    return int32_t(std::min<int64_t>(estimate, INT32_MAX));
}

// Gathers the list before anything is written, so that the save can tell for any floater whether
// another follows and no walk is open while blocks are made.
std::vector<FloaterRecord*> floaters_in_order(DocumentRecord* document)
{
    std::vector<FloaterRecord*> list;
    NestedFloaterWalk nested;
    floater_walk_begin(&document->floaters, 1);
    while (FloaterRecord* floater = floater_walk_next()) {
        // A plug-in is left out when it has neither height nor width; one with no height but a
        // width of 5 stays in the list.
        const bool empty_plugin = floater->type == kFloaterPlugin &&
                                  floater->bounds.bottom <= floater->bounds.top &&
                                  floater->bounds.right <= floater->bounds.left;
        if (!empty_plugin)
            list.push_back(floater);
    }
    return list;
}

// Uses the same limits as the width of an image or mask block, so the row buffer agrees with the
// blocks: an empty rectangle counts as 1.
int32_t bounds_width(const OktRect& bounds)
{
    return std::clamp(bounds.right - bounds.left, 1, kMaxBlockSide);
}

// The widest block the save writes: the document's, a floater's, or one of
// the blocks that go with a floater.
int32_t widest_block(const DocumentRecord* document, const std::vector<FloaterRecord*>& floaters)
{
    int32_t widest = document->width;
    for (const FloaterRecord* floater : floaters) {
        widest = std::max(widest, bounds_width(floater->bounds));
        if (const auto* mask = static_cast<const LayerMaskRecord*>(floater->layer_mask))
            widest = std::max(widest, bounds_width(mask->GetBounds()));
        // These parts are reached through the extras and written as image blocks of their own, so
        // a part wider than its floater has to enlarge the row buffer too.
        if (const DocioExtras* extras = docio_extras_of(floater)) {
            for (const FloaterRecord* part : {extras->reference_layer, extras->plugin_source})
                if (part != nullptr)
                    widest = std::max(widest, bounds_width(part->bounds));
        }
    }
    return widest;
}

} // namespace

int16_t write_native_document(DocumentRecord* document, bool write_chunks)
{
    SaveRun run;
    const bool raw = (document->save_option & kSaveOptionRawRows) != 0;
    // Counting first brings every floater's bounds up to date.
    run.rows_total = int64_t(document->height) *
                         (1 + plane_slot_count(document) - 5 + (document->fourth_plane.valid != 0 ? 1 : 0)) +
                     count_floater_rows(document);
    // This comes after the count because widest_block relies on the bounds which that count has
    // just refreshed.
    std::vector<FloaterRecord*> floaters = floaters_in_order(document);
    run.row.resize(size_t(widest_block(document, floaters)) + 16);
    if (!create_output_file(document, size_estimate(document, raw), kNativeFileType, kNativeFileCreator))
        return 1;
    // From here on the temporary file exists, so each way out that fails has to discard it.
    if (!alloc_io_buffer_pool(0)) {
        discard_output_file();
        alert_message(kAlertDocNoMemory);
        return 1;
    }
    run.file = output_file();
    run.file->BeginWrite(0, 1);
    run.raw = raw;
    // g_save points at a local object: it must be set before the first block is written and
    // cleared before this function returns.
    g_save = &run;
    bool ok = write_document_block(document, raw, write_chunks, !floaters.empty());
    for (size_t i = 0; ok && i < floaters.size(); ++i)
        ok = write_floater_blocks(floaters[i], i + 1 < floaters.size());
    if (run.progress_open)
        progress_end();
    g_save = nullptr;
    // The order of the tests matters: the commit is tried only when all blocks were written and no
    // row was lost, so the old file is never replaced by a partial one.
    if (!ok || run.tiles_lost || !commit_output_file()) {
        discard_output_file();
        free_io_buffer_pool();
        // run.ok is still true when fail_no_memory was not called, as after a lost row or a failed
        // commit; those cases get their alert here.
        if (run.ok)
            alert_message(kAlertDocDiskFull);
        if (output_replaces_same_kind())
            alert_message(kAlertDocReplaceFailed);
        return 1;
    }
    free_io_buffer_pool();
    return 0;
}

int32_t count_floater_rows(FloaterRecord* container)
{
    int64_t rows = 0;
    for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next) {
        auto* floater = static_cast<FloaterRecord*>(node);
        if (is_image_like(floater)) {
            if (floater->bounds_dirty)
                layer_update_bounds(floater, 0);
            const int32_t height = std::max(floater->bounds.bottom - floater->bounds.top, 0);
            // An image block writes one colour plane, one for each slot beyond five, and the
            // second and fourth planes when valid. With 7 slots, a valid second plane and a height
            // of 100 that is 4 planes, or 400 rows.
            const int32_t planes = plane_slot_count(floater) - 5 + 1 + (floater->second_plane.valid != 0) +
                                   (floater->fourth_plane.valid != 0);
            rows += int64_t(height) * planes;
        } else if (floater->type == kFloaterPlugin) {
            rows += std::max(floater->bounds.bottom - floater->bounds.top, 0);
            if (const DocioExtras* extras = docio_extras_of(floater); extras && extras->plugin_source)
                rows += std::max(extras->plugin_source->bounds.bottom - extras->plugin_source->bounds.top, 0);
        }
        // Children are counted whatever the type of their parent, so floaters inside groups are
        // included.
        rows += count_floater_rows(floater);
    }
    return int32_t(std::min<int64_t>(rows, INT32_MAX));
}
