#include "fileio/doc_container_batch.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <thread>

#include "fileio/doc_container.h"
#include "fileio/doc_huffman.h"
#include "fileio/doc_row_codec.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

int16_t doc_read_failure(const BufferedFile* file)
{
    return file->stickyError < 0 ? file->stickyError : int16_t(kOktEndOfFile);
}

namespace {

// About a megabyte of rows a batch: enough rows for every thread, few
// enough that the caller's next batch is ready while this one is coded.
constexpr size_t kDocBatchBytes = size_t(1) << 20;
constexpr size_t kDocPacketSlack = 32;

// Rows a batch holds: about kDocBatchBytes of them, and no more than a
// quarter of the plane, so that a short plane still fills one batch while
// the threads code another.
size_t doc_batch_rows(size_t widest, int32_t rows)
{
    const size_t by_size = std::clamp<size_t>(kDocBatchBytes / std::max<size_t>(widest, 1), 16, 256);
    const size_t quarter = (size_t(std::max(rows, 1)) + kDocBatchRing - 1) / kDocBatchRing;
    return std::min(by_size, quarter);
}

// The buffers of batches of blocks gone, kept for the next blocks: a save
// or an open goes through many blocks, and fresh buffers cost a page fault
// a page. One ring's worth is kept.
struct DocSpareBuffers {
    std::vector<uint8_t> rows;
    std::vector<DocBatchRow> slots;
};

std::mutex& doc_spare_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<DocSpareBuffers>& doc_spares()
{
    static std::vector<DocSpareBuffers> spares;
    return spares;
}

// Buffers are given when a batch is first used: a short block uses one.
void doc_size_batch(DocRowBatch& batch, size_t widest, size_t rows, bool writing)
{
    if (!batch.slots.empty())
        return;
    {
        std::lock_guard lock(doc_spare_mutex());
        if (!doc_spares().empty()) {
            batch.rows = std::move(doc_spares().back().rows);
            batch.slots = std::move(doc_spares().back().slots);
            doc_spares().pop_back();
        }
    }
    // Every byte is written before it is read, so kept bytes need no clearing.
    batch.stride = widest + 16;
    batch.rows.resize((rows + 1) * batch.stride);
    batch.slots.resize(rows);
    for (DocBatchRow& slot : batch.slots) {
        slot.predicted.resize(widest + 16);
        slot.huffman.resize(doc_raw_packet_length(widest) + kDocPacketSlack);
        if (writing)
            slot.runs.resize(run_packed_bound(widest) + 16);
    }
}

void doc_release_batch(DocRowBatch& batch)
{
    doc_row_job_wait(batch.job);
    if (batch.slots.empty())
        return;
    std::lock_guard lock(doc_spare_mutex());
    if (doc_spares().size() < size_t(kDocBatchRing))
        doc_spares().push_back({std::move(batch.rows), std::move(batch.slots)});
}

void doc_count_bytes(const uint8_t* bytes, size_t length, uint32_t counts[256])
{
    // Four tables, so that runs of one value do not wait on one counter.
    uint32_t lanes[4][256] = {};
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++lanes[0][bytes[i]];
        ++lanes[1][bytes[i + 1]];
        ++lanes[2][bytes[i + 2]];
        ++lanes[3][bytes[i + 3]];
    }
    for (; i < length; ++i)
        ++lanes[0][bytes[i]];
    for (int v = 0; v < 256; ++v)
        counts[v] = lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v];
}

// Picks the row's packet. The shortest is kept, the Huffman one on a tie,
// then the runs. Huffman goes first (at least one bit a byte, so only tried
// when that can fit): the runs then matter only while strictly shorter than
// it, and their packing stops as soon as they are not.
void doc_choose_packet(DocBatchRow& slot, size_t length, size_t raw, const RowCodes& codes)
{
    const uint8_t* payload = slot.predicted.data() + 1;
    const size_t n = length - 1;
    size_t huffman = SIZE_MAX;
    if (doc_even(4 + (n + 7) / 8) <= raw)
        huffman = pack_huffman(payload, n, codes, slot.huffman.data() + 4, raw - 4);
    const size_t huffman_total = huffman == SIZE_MAX ? SIZE_MAX : doc_even(4 + huffman);
    const bool huffman_fits = huffman_total <= raw;
    // doc_even(4 + runs) < huffman_total, both even: runs <= huffman_total - 6.
    size_t runs = SIZE_MAX;
    if (!huffman_fits)
        runs = pack_runs(payload, n, slot.runs.data() + 4, raw - 4);
    else if (huffman_total >= 6)
        runs = pack_runs(payload, n, slot.runs.data() + 4, huffman_total - 6);
    if (runs != SIZE_MAX) {
        slot.method = kDocMethodRuns;
        slot.payload = runs;
    } else if (huffman_fits) {
        slot.method = kDocMethodHuffman;
        slot.payload = huffman;
    } else {
        slot.method = kDocMethodRaw;
        slot.payload = length - 1;
    }
}

// A row task: predicts slot `i` from its row and the one above, then counts
// its bytes or picks its packet.
void doc_code_row(DocRowBatch& batch, size_t i, const RowCodes& codes)
{
    DocBatchRow& slot = batch.slots[i];
    const uint8_t* row = batch.row(ptrdiff_t(i));
    const uint8_t* above = batch.first_row + int32_t(i) == 0 ? nullptr : batch.row(ptrdiff_t(i) - 1);
    if (batch.pixels) {
        // Pixels are split into planes here rather than by the caller's thread.
        uint8_t* planes = slot.huffman.data();
        split_pixel_difference(reinterpret_cast<const uint32_t*>(row),
                               reinterpret_cast<const uint32_t*>(above), int(batch.length / 4), planes);
        predict_row_from(planes, nullptr, slot.predicted.data(), batch.length);
    } else {
        predict_row_from(row, above, slot.predicted.data(), batch.length);
    }
    if (batch.counting)
        doc_count_bytes(slot.predicted.data(), batch.length, slot.counts);
    else
        doc_choose_packet(slot, batch.length, batch.raw_packet, codes);
}

void doc_write_slot(BufferedFile* file, DocBatchRow& slot, size_t length, size_t raw_packet)
{
    if (slot.method == kDocMethodRaw) {
        uint8_t head[4] = {kDocMethodRaw, slot.predicted[0], 0, 0};
        store_be16(head + 2, uint16_t(raw_packet));
        file->Write(head, 4);
        file->Write(slot.predicted.data() + 1, int32_t(length - 1));
        if (raw_packet > length + 3) {
            const uint8_t zero = 0;
            file->Write(&zero, 1);
        }
        return;
    }
    uint8_t* packet = slot.method == kDocMethodRuns ? slot.runs.data() : slot.huffman.data();
    const size_t total = doc_even(4 + slot.payload);
    packet[0] = slot.method;
    packet[1] = slot.predicted[0];
    store_be16(packet + 2, uint16_t(total));
    if (total > 4 + slot.payload)
        packet[4 + slot.payload] = 0;
    file->Write(packet, int32_t(total));
}

// Reads the next packet of the plane into slot.huffman: kDocRowOk, or why not.
int16_t doc_read_packet(DocBlockReader& reader, DocBatchRow& slot)
{
    uint8_t* packet = slot.huffman.data();
    if (reader.file->Read(packet, 4) != kBufferedReadOk)
        return doc_read_failure(reader.file);
    const size_t total = load_be16(packet + 2);
    if (total < reader.smallest_packet || total > reader.largest_packet)
        return kDocRowBadLength;
    if (reader.file->Read(packet + 4, int32_t(total - 4)) != kBufferedReadOk && total > 4)
        return doc_read_failure(reader.file);
    slot.method = packet[0];
    slot.head = packet[1];
    slot.payload = total - 4;
    return kDocRowOk;
}

// Rows are decoded two to a task: two Huffman packets unpack together.
constexpr size_t kDocRowsPerTask = 2;

bool doc_is_huffman(const DocBatchRow& slot)
{
    return slot.result == kDocRowOk && slot.method == kDocMethodHuffman;
}

// Where a Huffman packet's codes are and where its bytes after the first go.
HuffmanRow doc_huffman_row(DocRowBatch& batch, DocBatchRow& slot)
{
    return {slot.huffman.data() + 4, slot.payload, slot.predicted.data() + 1, batch.length - 1};
}

// Expands the packet of a slot into its predicted bytes after the first;
// false when it does not decode.
bool doc_expand_packet(DocRowBatch& batch, DocBatchRow& slot, const RowDecoder& decoder)
{
    if (slot.result != kDocRowOk)
        return false;
    const size_t length = batch.length;
    const uint8_t* payload = slot.huffman.data() + 4;
    const size_t size = slot.payload;
    uint8_t* out = slot.predicted.data();
    switch (slot.method) {
    case kDocMethodRaw:
        if (size < length - 1)
            return false;
        std::memcpy(out + 1, payload, length - 1);
        return true;
    case kDocMethodHuffman:
        return decoder.entries > 0 && unpack_huffman(decoder, payload, size, out + 1, length - 1);
    case kDocMethodRuns:
        return unpack_runs(payload, size, out + 1, length - 1);
    default:
        return false;
    }
}

// A decoded row summed across and (pixels) joined, ready for the row above;
// a row that did not decode is marked so and has nothing ready.
void doc_finish_row(DocRowBatch& batch, DocBatchRow& slot, bool decoded)
{
    slot.ready = nullptr;
    if (!decoded) {
        if (slot.result == kDocRowOk)
            slot.result = kDocRowUndecodable;
        return;
    }
    uint8_t* out = slot.predicted.data();
    out[0] = slot.head;
    sum_row_differences(out, batch.length);
    slot.ready = out;
    if (batch.pixels) {
        slot.ready = slot.huffman.data(); // the packet is done with
        join_pixel_planes(out, int(batch.length / 4), reinterpret_cast<uint32_t*>(slot.ready));
    }
}

} // namespace

// ---- Writing

DocWriteBatches::DocWriteBatches(size_t widest, int32_t rows)
    : widest_(widest), batch_rows_(doc_batch_rows(widest, rows))
{
    doc_size_batch(batches_[0], widest_, batch_rows_, true);
}

DocWriteBatches::~DocWriteBatches()
{
    for (DocRowBatch& batch : batches_)
        doc_release_batch(batch);
}

void DocWriteBatches::push(DocBlockWriter& writer, const void* row, uint32_t* counts)
{
    const int bytes = doc_kind_bytes(writer.pixel_kind);
    const size_t length = size_t(bytes) * size_t(writer.width);
    if (batches_[filling_].filled > 0 && batches_[filling_].counting != (counts != nullptr)) {
        // Counting and writing do not share a batch. A row built in place is
        // kept aside while the batch it sits in is finished.
        if (row == next_row()) {
            staging_.assign(static_cast<const uint8_t*>(row), static_cast<const uint8_t*>(row) + length);
            row = staging_.data();
        }
        finish(writer);
    }
    DocRowBatch& batch = batches_[filling_];
    if (batch.filled == 0) {
        batch.first_row = writer.rows_written;
        batch.length = length;
        batch.raw_packet = writer.raw_packet;
        batch.counting = counts != nullptr;
        batch.pixels = bytes == 4;
        if (writer.rows_written > 0 && last_row_ != nullptr)
            std::memcpy(batch.row(-1), last_row_, length);
    }
    uint8_t* slot = batch.row(ptrdiff_t(batch.filled));
    if (row != slot)
        std::memcpy(slot, row, length);
    last_row_ = slot;
    counts_ = counts;
    ++batch.filled;
    ++writer.rows_written;
    if (batch.filled == batch.slots.size())
        submit(writer);
    // The caller reads the counts after the plane's last row.
    if (counts != nullptr && writer.rows_written >= writer.row_count)
        finish(writer);
}

void DocWriteBatches::submit(DocBlockWriter& writer)
{
    DocRowBatch& batch = batches_[filling_];
    const RowCodes& codes = writer.codes;
    doc_row_job_start(batch.job, batch.filled, [&batch, &codes](size_t i) { doc_code_row(batch, i, codes); });
    batch.pending = true;
    filling_ = (filling_ + 1) % kDocBatchRing;
    emit(writer, batches_[filling_]);
    doc_size_batch(batches_[filling_], widest_, batch_rows_, true);
}

void DocWriteBatches::finish(DocBlockWriter& writer)
{
    if (batches_[filling_].filled > 0)
        submit(writer);
    // The oldest batch follows the one being filled.
    for (int k = 1; k < kDocBatchRing; ++k)
        emit(writer, batches_[(filling_ + k) % kDocBatchRing]);
}

void DocWriteBatches::emit(DocBlockWriter& writer, DocRowBatch& batch)
{
    if (!batch.pending)
        return;
    doc_row_job_wait(batch.job);
    batch.pending = false;
    for (size_t i = 0; i < batch.filled; ++i) {
        DocBatchRow& slot = batch.slots[i];
        if (!batch.counting)
            doc_write_slot(writer.file, slot, batch.length, batch.raw_packet);
        else if (counts_ != nullptr)
            for (int v = 0; v < 256; ++v)
                counts_[v] += slot.counts[v];
    }
    batch.filled = 0;
}

// ---- Reading

DocReadBatches::DocReadBatches(size_t widest, int32_t rows)
    : widest_(widest), batch_rows_(doc_batch_rows(widest, rows)), above_(widest + 16),
      decoded_(new std::atomic<int32_t>[kDocBatchRing * batch_rows_])
{
    forget_decoded();
}

DocReadBatches::~DocReadBatches()
{
    // Every task first: a task may add rows of any batch of the ring.
    for (DocRowBatch& batch : batches_)
        doc_row_job_wait(batch.job);
    for (DocRowBatch& batch : batches_)
        doc_release_batch(batch);
}

void DocReadBatches::forget_decoded()
{
    for (size_t i = 0; i < kDocBatchRing * batch_rows_; ++i)
        decoded_[i].store(-1, std::memory_order_relaxed);
}

std::atomic<int32_t>& DocReadBatches::decoded_mark(int32_t row)
{
    return decoded_[size_t(row) % (kDocBatchRing * batch_rows_)];
}

void DocReadBatches::decode(DocRowBatch& batch, size_t task, const RowDecoder& decoder)
{
    const size_t first = task * kDocRowsPerTask;
    const size_t count = std::min(kDocRowsPerTask, batch.filled - first);
    DocBatchRow* slots[kDocRowsPerTask] = {&batch.slots[first],
                                           count > 1 ? &batch.slots[first + 1] : nullptr};
    bool decoded[kDocRowsPerTask] = {};
    if (count == 2 && decoder.entries > 0 && doc_is_huffman(*slots[0]) && doc_is_huffman(*slots[1]))
        unpack_huffman_pair(decoder, doc_huffman_row(batch, *slots[0]), doc_huffman_row(batch, *slots[1]),
                            decoded);
    else
        for (size_t k = 0; k < count; ++k)
            decoded[k] = doc_expand_packet(batch, *slots[k], decoder);
    for (size_t k = 0; k < count; ++k) {
        doc_finish_row(batch, *slots[k], decoded[k]);
        const int32_t row = batch.first_row + int32_t(first + k);
        decoded_mark(row).store(row);
    }
    add_rows_above();
}

void DocReadBatches::add_rows_above()
{
    // Whoever holds the flag adds every row that is ready in turn; a row
    // decoded meanwhile is seen once the flag is let go (every step here is
    // sequentially consistent, so that one of the two threads sees the other).
    for (;;) {
        if (adding_.test_and_set())
            return;
        int32_t row = chained_.load(std::memory_order_relaxed);
        for (; decoded_mark(row).load() == row; ++row) {
            // Batches follow each other in the ring, batch_rows_ rows each.
            DocRowBatch& batch = batches_[size_t(row) / batch_rows_ % kDocBatchRing];
            uint8_t* ready = batch.slots[size_t(row) % batch_rows_].ready;
            // A row that failed ends the plane's reading: the rows after it
            // are never given out, so what they add up to does not matter.
            if (ready != nullptr)
                add_row_above(ready, above_.data(), batch.length, row == 0);
            chained_.store(row + 1, std::memory_order_release);
        }
        adding_.clear();
        if (decoded_mark(row).load() != row)
            return;
    }
}

int16_t DocReadBatches::next(DocBlockReader& reader, uint8_t** bytes)
{
    if (served_ == batches_[serving_].filled) {
        if (!primed_) {
            for (DocRowBatch& batch : batches_)
                read_ahead(reader, batch);
            primed_ = true;
        } else {
            // The batch just served takes the rows after the last one read.
            read_ahead(reader, batches_[serving_]);
            serving_ = (serving_ + 1) % kDocBatchRing;
        }
        served_ = 0;
        doc_row_job_wait(batches_[serving_].job);
    }
    DocRowBatch& batch = batches_[serving_];
    // Rows remain (the caller checks) and a batch stops only at a failed row,
    // which is never passed: the batch holds the row.
    assert(served_ < batch.filled);
    DocBatchRow& slot = batch.slots[served_];
    if (slot.result != kDocRowOk)
        return slot.result;
    // The row is decoded; the thread adding rows may still be on its way.
    const int32_t row = batch.first_row + int32_t(served_);
    while (chained_.load(std::memory_order_acquire) <= row) {
        add_rows_above();
        std::this_thread::yield();
    }
    ++served_;
    *bytes = slot.ready;
    return kDocRowOk;
}

void DocReadBatches::reset()
{
    for (DocRowBatch& batch : batches_) {
        doc_row_job_wait(batch.job);
        batch.filled = 0;
    }
    chained_.store(0, std::memory_order_relaxed);
    forget_decoded();
    serving_ = 0;
    served_ = 0;
    primed_ = false;
    rows_fetched_ = 0;
    stopped_ = false;
}

void DocReadBatches::read_ahead(DocBlockReader& reader, DocRowBatch& batch)
{
    batch.filled = 0;
    if (stopped_ || rows_fetched_ >= reader.row_count)
        return;
    doc_size_batch(batch, widest_, batch_rows_, false);
    batch.first_row = rows_fetched_;
    batch.length = size_t(doc_kind_bytes(reader.pixel_kind)) * size_t(reader.row_width);
    batch.pixels = doc_kind_bytes(reader.pixel_kind) == 4;
    const size_t count = std::min(batch.slots.size(), size_t(reader.row_count - rows_fetched_));
    while (batch.filled < count) {
        DocBatchRow& slot = batch.slots[batch.filled++];
        slot.result = doc_read_packet(reader, slot);
        if (slot.result != kDocRowOk) {
            stopped_ = true; // the next packet's place is unknown
            break;
        }
        ++rows_fetched_;
    }
    const RowDecoder& decoder = reader.decoder;
    doc_row_job_start(batch.job, (batch.filled + kDocRowsPerTask - 1) / kDocRowsPerTask,
                      [this, &batch, &decoder](size_t task) { decode(batch, task, decoder); });
}
