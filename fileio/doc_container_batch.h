// fileio/doc_container_batch.h: the rows of a block coded and decoded in
// batches on the row threads (doc_container_threads.h), so that the
// user-interface thread only fetches pixels and moves bytes while the
// threads predict, count, pack and unpack. Each row's bytes depend on that
// row and the one above it alone, and batches are emitted in row order, so
// the file is the same whatever the number of threads. Private to the
// block container.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/doc_container_threads.h"

struct BufferedFile;
struct DocBlockReader;
struct DocBlockWriter;
struct RowCodes;
struct RowDecoder;

constexpr size_t doc_even(size_t n)
{
    return n + (n & 1);
}
// A packet of raw bytes for a row of `length` bytes: the head, the bytes
// after the first, padded to even.
constexpr size_t doc_raw_packet_length(size_t length)
{
    return doc_even(length + 3);
}
// The file's error for a read that came up short.
int16_t doc_read_failure(const BufferedFile* file);

// One row of a batch: its packet, chosen or read, and its decoded bytes.
struct DocBatchRow {
    std::vector<uint8_t> predicted; // writing: the predicted row; reading: the decoded row
    std::vector<uint8_t> huffman;   // writing: split planes, then a Huffman packet; reading: the packet read
    std::vector<uint8_t> runs;      // writing: a run packet
    uint32_t counts[256] = {};      // counting: the row's predicted bytes
    uint8_t method = 0;
    uint8_t head = 0;         // reading: the packet's first byte of the row
    size_t payload = 0;       // packet bytes after the 4-byte head
    int16_t result = 0;       // reading: the row's doc_file_read_row result
    uint8_t* ready = nullptr; // reading: the decoded row, summed (and joined for pixels)
};

struct DocRowBatch {
    std::vector<uint8_t> rows; // slot -1 (the row above slot 0) then the rows, `stride` apart
    std::vector<DocBatchRow> slots;
    size_t stride = 0;
    size_t filled = 0;
    int32_t first_row = 0; // the plane row of slot 0
    size_t length = 0;     // bytes of each row
    size_t raw_packet = 0;
    bool counting = false;
    bool pixels = false;  // rows of 32-bit pixels, split into planes when coded
    bool pending = false; // writing: coded or being coded, not yet written
    DocRowJob job;        // last, so that it waits before the buffers go

    uint8_t* row(ptrdiff_t slot) { return rows.data() + size_t(slot + 1) * stride; }
};

// Batches in a ring: one filled (or served) while the others are coded, so
// that the caller seldom waits for the threads, nor they for it.
constexpr int kDocBatchRing = 4;

// The writer's batches: the caller fills one while the others are coded.
class DocWriteBatches {
  public:
    // Batches of rows of up to `widest` bytes, for planes of `rows` rows.
    DocWriteBatches(size_t widest, int32_t rows);
    // Waits for the rows in coding (those not yet written are dropped) and
    // keeps the buffers for the next block.
    ~DocWriteBatches();
    // Where the caller may build the next row: push takes it without a copy.
    void* next_row() { return batches_[filling_].row(ptrdiff_t(batches_[filling_].filled)); }
    // Takes the next row of the current plane (predicted and counted into
    // `counts` when `counts` is given, else coded and written).
    void push(DocBlockWriter& writer, const void* row, uint32_t* counts);
    // Codes, counts and writes every row taken so far.
    void finish(DocBlockWriter& writer);

  private:
    // Starts coding the batch being filled and moves on to the next, whose
    // rows are written first if it still holds some.
    void submit(DocBlockWriter& writer);
    void emit(DocBlockWriter& writer, DocRowBatch& batch);

    size_t widest_ = 0, batch_rows_ = 0;
    DocRowBatch batches_[kDocBatchRing];
    int filling_ = 0;
    const uint8_t* last_row_ = nullptr; // the row taken last, for the next batch's slot -1
    uint32_t* counts_ = nullptr;
    std::vector<uint8_t> staging_; // a row built in place while its batch had to go first
};

// The reader's batches: one served row by row while the rows after it are
// read ahead and decoded.
class DocReadBatches {
  public:
    DocReadBatches(size_t widest, int32_t rows);
    ~DocReadBatches();
    // The next row of the plane: its result, and on kDocRowOk its bytes in
    // *bytes, valid until the next call (pixels in machine order for 4-byte
    // kinds).
    int16_t next(DocBlockReader& reader, uint8_t** bytes);
    // Forgets every row read ahead (a plane was selected or resized).
    void reset();

  private:
    void read_ahead(DocBlockReader& reader, DocRowBatch& batch);
    // A row task: decodes the batch's rows of task `task`, then adds the
    // rows above to as many decoded rows in turn as this thread can (the one
    // step from row to row, which never waits: another thread may be adding
    // already).
    void decode(DocRowBatch& batch, size_t task, const RowDecoder& decoder);
    void add_rows_above();
    std::atomic<int32_t>& decoded_mark(int32_t row);
    void forget_decoded();

    size_t widest_ = 0, batch_rows_ = 0;
    std::vector<uint8_t> above_;      // the last row made whole
    std::atomic<int32_t> chained_{0}; // rows of the plane made whole
    std::atomic_flag adding_;         // held by the thread adding rows
    // Per row of the ring (plane row modulo its size): the plane row decoded
    // there last, -1 for none since the plane began.
    std::unique_ptr<std::atomic<int32_t>[]> decoded_;
    DocRowBatch batches_[kDocBatchRing];
    int serving_ = 0;
    size_t served_ = 0;
    bool primed_ = false;      // every batch was read ahead once
    int32_t rows_fetched_ = 0; // rows of the plane whose packets were read
    bool stopped_ = false;     // a packet could not be read: nothing after it is
};
