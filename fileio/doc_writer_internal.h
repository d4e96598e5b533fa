// fileio/doc_writer_internal.h: the state of one save and the steps the
// writer's files share. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct BufferedFile;
struct DocBlockWriter;
struct DocioExtras;
struct FloaterRecord;

namespace docio {

struct PlaneRows;

// String list 1 items: progress titles of building the codes and of saving.
constexpr int16_t kStringBuildingCodes = 16;
constexpr int16_t kStringSaving = 2;
// Names of chunks.
inline constexpr uint8_t kNoteChunkName[] = "\x09Note Text";
inline constexpr uint8_t kPaperColorChunkName[] = "\x0BPaper Color";
inline constexpr uint8_t kAnnotationsChunkName[] = "\x0B"
                                                   "Annotations";
inline constexpr uint8_t kFrisketsChunkName[] = "\x08"
                                                "Friskets";

struct SaveRun {
    BufferedFile* file = nullptr;
    bool raw = false;
    bool ok = true;          // no alert given yet
    bool tiles_lost = false; // a plane's tile could not be read: the save fails
    bool progress_open = false;
    std::vector<uint32_t> row; // one row of the widest block
    int64_t rows_done = 0, rows_total = 1;

    void row_done();
    // Alert 11 (once) and false.
    bool fail_no_memory();
};
// The save in progress (null outside a save).
extern SaveRun* g_save;

int16_t assign_codes_root(const uint32_t counts[256]);
// Unless the block is uncompressed, counts the rows of `counted`, writes the
// decode table and fills the header's table fields; fills the slot-table and
// first-plane offsets in any case.
void write_block_codes(DocBlockWriter& writer, const PlaneRows& counted, int32_t rows, bool level_map,
                       int16_t slots);
void write_block_planes(DocBlockWriter& writer, const std::vector<PlaneRows>& planes, int32_t rows);
// Chunk writers: false when a chunk's data cannot be had.
bool write_mask_chunks(DocBlockWriter& writer, const FloaterRecord* record);
bool write_kept_chunk(DocBlockWriter& writer, const DocioExtras* extras, uint32_t type, int16_t id);
// The record's paths as its 'QWKT' chunk ("Friskets"), when it has any; false
// when memory runs out.
bool write_paths_chunk(DocBlockWriter& writer, FloaterRecord* record);
// The kept chunks of block `block` (KeptChunk::block) whose types are not in `known`.
bool write_unknown_chunks(DocBlockWriter& writer, const DocioExtras* extras, std::span<const uint32_t> known,
                          uint8_t block = 0);
bool write_note_chunk(DocBlockWriter& writer, const FloaterRecord* record);
// The record's annotations as an 'ANNO' chunk (of no data for none), with
// the counted `name` (null for none); false when memory runs out.
bool write_annotation_chunk(DocBlockWriter& writer, const FloaterRecord* record, const uint8_t* name);
// The blocks of one floater of the walk (and the blocks that go with it).
bool write_floater_blocks(FloaterRecord* floater, bool more_follow);

} // namespace docio
