// fileio/doc_reader_internal.h: the state of one read and the steps the
// reader's files share. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "fileio/doc_chunks.h"
#include "fileio/docio_services.h"

struct DocBlockReader;
struct DocumentRecord;
struct FloaterRecord;

namespace docio {

// The record's note (its link text) from the block's 'NOTE' chunk; none
// without one or when it is empty.
void read_note_chunk(FloaterRecord* record, const std::vector<KeptChunk>& chunks);
// The record's annotations from its 'ANNO' chunk (whole 40-byte records).
void read_annotation_chunk(FloaterRecord* record, const KeptChunk& chunk);

// Results of reading one block.
enum class BlockResult {
    Ok,
    Stop,   // the reading ends here; the document keeps what was read
    Failed, // the read fails (its alert given); the document is discarded
};

struct ReadRun {
    DocumentRecord* document = nullptr;
    std::vector<uint32_t> row; // one row of the widest block read so far
    // The container stack: the document at the bottom (depth 0).
    std::vector<FloaterRecord*> stack;
    FloaterRecord* last_floater = nullptr;    // a layer-mask block goes to it
    FloaterRecord* reference_owner = nullptr; // the next image block is its reference layer
    // A plug-in floater waiting for its own pixels or its source image.
    FloaterRecord* plugin = nullptr;
    bool plugin_pixels_pending = false, plugin_source_pending = false, plugin_placed = false;
    int64_t file_length = 1;
    // What an open that goes on leaves out, to be told once it ends: user
    // masks past the most a record holds; the layers from a block that
    // stopped the reading on.
    bool masks_left_out = false;
    bool layers_left_out = false;

    // Appends `floater` at `depth` (1 = top level): pops containers until it
    // fits, appends it to the container then on top.
    void place(FloaterRecord* floater, int32_t depth);
    // Makes `container` the top of the stack (while the tree stays within
    // the levels the floater walks follow).
    void push(FloaterRecord* container);
    // Makes a floater of a block saved selected the document's current one.
    void make_current(FloaterRecord* floater);
    void progress(const DocBlockReader& reader);
};

// Reads the planes of a block into `record` (planes sized to the block):
// plane 0 into the colour plane, 1 into the second plane (not for the
// document), 2 into the mask plane, the user masks, then the depth plane.
// A document block's canvas rows are checked for mask bytes. Failed after
// alert 17 (a row error) or 73 (a plane not made).
BlockResult read_block_planes(ReadRun& run, DocBlockReader& reader, FloaterRecord* record, bool document);
// Applies 'MASK' chunks id 1, 2 ... to the record's user masks in order.
void apply_mask_chunks(FloaterRecord* record, const std::vector<KeptChunk>& chunks);
// Keeps the chunks of types not in `known` on the record's extras, marked
// as chunks of block `block` (KeptChunk::block).
void keep_unknown_chunks(DocioExtras* extras, const std::vector<KeptChunk>& chunks,
                         std::span<const uint32_t> known, uint8_t block = 0);
// A floater block (not a layer mask).
BlockResult read_floater_block(ReadRun& run, DocBlockReader& reader);
// A layer-mask block into the floater read last.
BlockResult read_mask_block(ReadRun& run, DocBlockReader& reader);
// The canvas rules of the read in progress: clear every canvas pixel's top
// byte; note that a canvas held mask bytes.
bool clear_canvas_mask_bytes();
void note_canvas_mask_bytes();
// Frees what a failed read made that is not yet in the document's tree.
void free_pending(ReadRun& run);

} // namespace docio
