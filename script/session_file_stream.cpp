// Streams over one entry of a session file: the writer with its two block
// buffers, the reader, and the live reader that follows the automatic
// recording while it is being written.
#include "script/session_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "script/session_file_internal.h"
#include "shell/alerts.h"

using namespace session_file_internal;

namespace {

// Computed afresh from the entry table's offset at each call, so no pointer into the index area is
// kept between calls.
uint32_t stream_entry(const SessionFileStream* s)
{
    return entry_at(*s->file, s->entry);
}

int32_t entry_length(const SessionFileStream* s)
{
    return int32_t(get32(*s->file, stream_entry(s) + kEntLength));
}

// The reader follows the automatic recording while it is written.
bool is_live_reader(const SessionFileStream* s)
{
    // Both links must agree and the writer must be automatic. Once either end is cut, by
    // session_file_end or by another reader attaching, this stream reads like an ordinary one.
    const SessionFileStream* w = s->followed_writer;
    return w && w->attached_reader == s && (w->flags & kStreamAutomatic);
}

// Bytes left to read in the buffer once the cursor stands where it does.
void settle_available_bytes(SessionFileStream* s)
{
    // A block with a successor counts as full, so the block size bounds it; the last one is
    // bounded by the entry's length. With 70000 bytes in two blocks, position 10 leaves 65526
    // available, and position 65536, at cursor 0 of the second block, leaves 4464.
    if (s->next_element != 0) {
        s->flags = uint16_t(s->flags & ~kStreamLastBlock);
        s->available = kSessionBlockSize - s->cursor;
    } else {
        s->flags |= kStreamLastBlock;
        s->available = std::max(0, entry_length(s) - s->position);
    }
}

// Reads the block of `element` into the buffer and makes it current.
bool load_element(SessionFileStream* s, uint16_t element)
{
    const uint16_t block = element_block(*s->file, element);
    // The bookkeeping below changes only after the read succeeded. The product fits a signed
    // 32-bit value because blocks stay below 32768, which also leaves -1 free in current_block to
    // mean that no block is held.
    if (!read_at(*s->file, int32_t(block) * kSessionBlockSize, s->buffer, kSessionBlockSize))
        return false;
    s->current_block = int16_t(block);
    s->element = element;
    s->next_element = element_next(*s->file, element);
    s->cursor = 0;
    return true;
}

bool stop_writing(SessionFileStream* s)
{
    // The failure is sticky: later writes are refused until session_file_new_entry clears the
    // mark. It returns false so that callers can end with it directly.
    s->write_failed = true;
    return false;
}

// Hands the full buffer to the write slot being filled and goes on filling
// the other slot's buffer. The transfer completes before the call returns,
// and the swap happens only once it succeeded: a block that could not be
// written stays in the session's buffer instead of being dropped while the
// failure waits, unseen, for the slot's next turn.
bool write_session_data_async(SessionFileStream* s, int16_t block, int32_t size)
{
    SessionWriteSlot& slot = s->slots[size_t(s->slot_in_use)];
    slot.result = 1;
    const bool written = write_at(*s->file, int32_t(block) * kSessionBlockSize, slot.buffer, size);
    slot.result = written ? kOktNoErr : kOktIOError;
    if (!written)
        return false;
    // The slot index toggles between 0 and 1. The buffer taken up still holds whatever was in it
    // before, so next_block_for_writing has to load or zero it before use.
    s->slot_in_use ^= 1;
    s->buffer = s->slots[size_t(s->slot_in_use)].buffer;
    return true;
}

// Writes the full buffer to its block, and then the index. A failure stops
// the stream: nothing after a lost block is written.
bool write_block_out(SessionFileStream* s, bool through_slots)
{
    // The dirty bit stays set when the block cannot be written, and is cleared before the index
    // flush, since by then the data itself is out. Callers need a valid current_block, and after a
    // write through the slots s->buffer is a different buffer.
    if (s->write_failed)
        return false;
    const bool written = through_slots ? write_session_data_async(s, s->current_block, kSessionBlockSize)
                                       : write_at(*s->file, int32_t(s->current_block) * kSessionBlockSize,
                                                  s->buffer, kSessionBlockSize);
    if (!written)
        return stop_writing(s);
    s->flags = uint16_t(s->flags & ~kStreamBufferDirty);
    return session_file_flush(s->file) || stop_writing(s);
}

// Moves a writer on to the next block of its chain, or to a new block at
// the end of it.
bool next_block_for_writing(SessionFileStream* s)
{
    // A successor exists when the writer had moved back into the chain; its block is loaded
    // because the coming write may replace only part of it.
    if (s->next_element != 0) {
        if (!load_element(s, s->next_element))
            return stop_writing(s);
    } else {
        // The free element is checked before a block is allocated; otherwise a block would be
        // marked as taken with no element to link it to the entry.
        if (get32(*s->file, kHdrFreeElement) == 0) {
            alert_script_message(kSfNoFreeElement);
            return stop_writing(s);
        }
        const int32_t block = allocate_block(*s->file);
        if (block < 0)
            return stop_writing(s);
        s->element = append_block(*s->file, s->entry, uint16_t(block));
        s->next_element = 0;
        s->current_block = int16_t(block);
        s->cursor = 0;
        // Whole blocks are written, so without this the bytes behind the entry's end would be left
        // over from an earlier block.
        std::memset(s->buffer, 0, size_t(kSessionBlockSize));
    }
    ++s->block_ordinal;
    s->room = kSessionBlockSize;
    settle_available_bytes(s);
    return true;
}

// Copies k bytes at the cursor (and into the attached reader's buffer when
// it holds the same block) and moves on.
void copy_into_block(SessionFileStream* s, const uint8_t* data, int32_t k)
{
    // Marked even when k is 0; only the copying and the counters are skipped then. The caller
    // keeps k within s->room, as nothing here checks it.
    s->flags |= kStreamBufferDirty;
    if (k == 0)
        return;
    std::memcpy(s->buffer + s->cursor, data, size_t(k));
    // The lock keeps the reader from changing its block between the comparison and the copy. Both
    // buffers use the same offset within the block, so the writer's cursor serves for both, and
    // the reader's available count grows by what arrived.
    if (SessionFileStream* r = s->attached_reader) {
        std::lock_guard<std::recursive_mutex> lock(net_queue_lock());
        if (r->current_block == s->current_block) {
            std::memcpy(r->buffer + s->cursor, data, size_t(k));
            r->available += k;
        }
    }
    s->cursor += k;
    s->position += k;
    s->room -= k;
    s->available = std::max(0, s->available - k);
    // Only writing past the old end lengthens the entry. Writing 100 bytes at position 950 of a
    // 1000-byte entry takes available from 50 to 0 and sets the length to 1050; the same write at
    // position 100 leaves the length alone.
    if (s->position > entry_length(s)) {
        put32(*s->file, stream_entry(s) + kEntLength, uint32_t(s->position));
        s->file->dirty = true;
        s->available = 0;
    }
}

void take_from_buffer(SessionFileStream* s, uint8_t*& out, int32_t k)
{
    // A null destination skips the bytes: the counters move and nothing is copied. The pointer is
    // passed by reference so that a read spanning several blocks goes on where the last piece
    // ended.
    if (out) {
        std::memcpy(out, s->buffer + s->cursor, size_t(k));
        out += k;
    }
    s->cursor += k;
    s->position += k;
    s->available -= k;
    s->room -= k;
}

bool write_back_direct(SessionFileStream* s)
{
    // A clean buffer needs no write and counts as success. Going past the slots means the buffers
    // are not swapped, so s->buffer still holds the same block afterwards.
    return !(s->flags & kStreamBufferDirty) || write_block_out(s, false);
}

// Takes the writer's block over: the bytes it has written so far are copied
// from its buffer, and what it writes next arrives through copy_into_block.
void join_writer_block(SessionFileStream* r, const SessionFileStream* w)
{
    // Called with the lock held, so the writer's cursor cannot move between this copy and the
    // available count below. The reader starts at the front of the block, with exactly the bytes
    // copied here to read.
    std::memcpy(r->buffer, w->buffer, size_t(w->cursor));
    r->block_ordinal = w->block_ordinal;
    r->current_block = w->current_block;
    r->element = w->element;
    r->next_element = w->next_element;
    r->flags |= kStreamLastBlock;
    r->cursor = 0;
    r->available = w->cursor;
}

// Moves a reader on to the next block. The live reader holds the lock
// through `lock` and gives it up while it touches the file.
bool next_block_for_reading(SessionFileStream* s, std::unique_lock<std::recursive_mutex>& lock)
{
    // Owning the lock is what marks a live reader here. It takes the successor from the index,
    // because the writer may have extended the chain since this element was loaded and the cached
    // next_element would still be 0.
    const bool live = lock.owns_lock();
    const uint16_t next = live ? element_next(*s->file, s->element) : s->next_element;
    if (next == 0 || (!live && (s->flags & kStreamLastBlock)))
        return false;
    // The writer's current block may exist only in its buffer, so it is taken from memory and not
    // from the file.
    if (live && element_block(*s->file, next) == uint16_t(s->followed_writer->current_block)) {
        join_writer_block(s, s->followed_writer);
        return true;
    }
    if (live) {
        // With -1 here copy_into_block finds no matching block, so the writer cannot copy into
        // this buffer while the file read fills it without the lock.
        s->current_block = -1;
        lock.unlock();
    }
    // The buffer is about to be reused, so unwritten changes go out first; if that fails, nothing
    // is loaded and the old contents stay.
    const bool loaded = write_back_direct(s) && load_element(s, next);
    if (live)
        lock.lock();
    if (!loaded)
        return false;
    ++s->block_ordinal;
    settle_available_bytes(s);
    return true;
}

} // namespace

// Gives the stream both buffers or neither. This has to come before the other operations:
// session_file_new_entry and session_file_open_entry refuse a stream without a buffer, and an
// attached reader receives the writer's bytes in its own.
bool session_file_bind_session(SessionFileStream* stream, SessionFile* file)
{
    stream->block_a.reset(new (std::nothrow) uint8_t[size_t(kSessionBlockSize)]);
    stream->block_b.reset(new (std::nothrow) uint8_t[size_t(kSessionBlockSize)]);
    if (!stream->block_a || !stream->block_b) {
        stream->block_a.reset();
        stream->block_b.reset();
        return false;
    }
    stream->buffer = stream->block_a.get();
    // The slots only point into block_a and block_b, which own the memory. The buffer and
    // slot_in_use must name the same slot, because write_session_data_async writes the slot's
    // buffer.
    stream->slots[0] = SessionWriteSlot{stream->block_a.get(), 0};
    stream->slots[1] = SessionWriteSlot{stream->block_b.get(), 0};
    stream->slot_in_use = 0;
    stream->file = file;
    return true;
}

bool session_file_new_entry(SessionFile* file, SessionFileStream* stream)
{
    if (!stream->buffer || file->permission == kOktPermRead)
        return false;
    // Everything is found before anything changes, so a refusal leaves the index as it was.
    int16_t slot = 0;
    // A creation time of 0 marks a free slot, and the first one is reused. If slots 0 to 2 are in
    // use and slot 1 has time 0, slot 1 is taken; without a gap the search stops at 3, which is
    // accepted only below the capacity.
    while (slot < slots_in_use(*file) && get32(*file, entry_at(*file, slot) + kEntTime) != 0)
        ++slot;
    if (slot == slots_in_use(*file) && slot >= int16_t(get16(*file, kHdrCapacity)))
        return false;
    if (get32(*file, kHdrFreeElement) == 0) {
        alert_script_message(kSfNoFreeElement);
        return false;
    }
    const int32_t block = allocate_block(*file);
    if (block < 0)
        return false;
    if (slot == slots_in_use(*file))
        put16(*file, kHdrSlotsInUse, uint16_t(slot + 1));
    const uint32_t entry = entry_at(*file, slot);
    // Clearing the entry also zeroes its first and last element, so it has to happen before
    // append_block links the first block into the chain.
    std::memset(&file->index[entry], 0, kEntrySize);
    put16(*file, entry + kEntInUse, 1);
    put16(*file, entry + kEntFlags, kEntryOpenForWriting);
    put32(*file, entry + kEntTime, seconds_since_1904());
    ++file->users;
    stream->file = file;
    stream->entry = slot;
    stream->element = append_block(*file, slot, uint16_t(block));
    stream->next_element = 0;
    stream->current_block = int16_t(block);
    stream->block_ordinal = 0;
    stream->cursor = 0;
    stream->position = 0;
    stream->available = 0;
    stream->room = kSessionBlockSize;
    // The bits are added, so a flag the caller set beforehand, such as kStreamAutomatic, survives.
    stream->flags |= kStreamWriting | kStreamLastBlock;
    stream->write_failed = false;
    std::memset(stream->buffer, 0, size_t(kSessionBlockSize));
    return true;
}

bool session_file_open_entry(SessionFile* file, SessionFileStream* stream, int16_t index, uint8_t* name)
{
    if (!entry_in_use(*file, index)) {
        alert_script_message(kSfBadEntryIndex);
        return false;
    }
    if (!stream->buffer)
        return false;
    stream->file = file;
    stream->entry = index;
    const uint16_t first = get16(*file, entry_at(*file, index) + kEntFirst);
    if (first != 0 && !load_element(stream, first))
        return false;
    // An entry without blocks has no element to load; -1 makes the first seek look the chain up
    // again instead of trusting the buffer.
    if (first == 0) {
        stream->current_block = -1;
        stream->element = stream->next_element = 0;
    }
    ++file->users;
    if (name)
        session_file_copy_entry_name(file, index, name);
    stream->block_ordinal = 0;
    stream->cursor = 0;
    stream->position = 0;
    stream->room = kSessionBlockSize;
    // Comes last because it works from next_element, the cursor and the position set above.
    settle_available_bytes(stream);
    return true;
}

void session_attach_to(SessionFileStream* reader, SessionFileStream* writer)
{
    std::lock_guard<std::recursive_mutex> lock(net_queue_lock());
    // Attaching the same reader again skips this part and only moves it to the writer's present
    // place, so it is counted once in the file's users. A different reader displaces the earlier
    // one, whose link is cut.
    if (writer->attached_reader != reader) {
        if (writer->attached_reader)
            writer->attached_reader->followed_writer = nullptr;
        writer->attached_reader = reader;
        reader->followed_writer = writer;
        reader->file = writer->file;
        reader->entry = writer->entry;
        ++writer->file->users;
    }
    // The reader starts level with the writer and with nothing available, so it sees only what is
    // written from now on. Its cursor equals the writer's, which makes the bytes mirrored by
    // copy_into_block land where it will read next.
    reader->block_ordinal = writer->block_ordinal;
    reader->current_block = writer->current_block;
    reader->element = writer->element;
    reader->next_element = writer->next_element;
    reader->position = writer->position;
    reader->flags |= kStreamLastBlock;
    reader->available = 0;
    reader->cursor = writer->cursor;
}

bool session_file_write(SessionFileStream* stream, const void* data, int32_t n, bool use_write_slots)
{
    if (!(stream->flags & kStreamWriting)) {
        alert_script_message(kSfNotOpenForWriting);
        return false;
    }
    if (stream->write_failed || n < 0)
        return false;
    const bool through_slots = use_write_slots || (stream->flags & kStreamAutomatic);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A block filled exactly is kept until another byte arrives, so no empty block is added at the
    // end. From an empty block, 70000 bytes become 65536, then a move to the next block, then
    // 4464; exactly 65536 bytes never enter the loop and leave room at 0.
    while (n > stream->room) {
        const int32_t k = stream->room;
        copy_into_block(stream, bytes, k);
        bytes += k;
        n -= k;
        if (!write_block_out(stream, through_slots) || !next_block_for_writing(stream))
            return false;
    }
    copy_into_block(stream, bytes, n);
    return true;
}

bool session_file_read(SessionFileStream* stream, void* destination, int32_t n)
{
    if (n < 0 || !stream->file || stream->entry < 0)
        return false;
    std::unique_lock<std::recursive_mutex> lock(net_queue_lock(), std::defer_lock);
    if (is_live_reader(stream)) {
        lock.lock();
        // Nothing is consumed until the writer has passed every byte asked
        // for: a token is never taken apart by a read that comes too early.
        if (stream->followed_writer->position - stream->position < n)
            return false;
    }
    auto* out = static_cast<uint8_t*>(destination);
    // Each pass empties the current buffer before moving on. The count is reduced first because
    // take_from_buffer brings available down to 0. A live reader's lock may be released and taken
    // again inside next_block_for_reading.
    while (stream->available < n) {
        n -= stream->available;
        take_from_buffer(stream, out, stream->available);
        stream->room = kSessionBlockSize;
        if (!next_block_for_reading(stream, lock))
            return false;
    }
    take_from_buffer(stream, out, n);
    return true;
}

// Looks ahead: copies the next n bytes without moving the cursor, the position or the current
// block. With 100 bytes available and n at 300, 100 come from the buffer and 200 from the start of
// the next block. Only that one block is consulted, hence the limit on the rest.
bool session_file_read_direct(SessionFileStream* reader, void* destination, int32_t n)
{
    if (n < 0 || !reader->file || reader->entry < 0)
        return false;
    const int32_t have = std::min(reader->available, n);
    const int32_t rest = n - have;
    auto* out = static_cast<uint8_t*>(destination);
    if (rest > 0) {
        if (rest > kSessionBlockSize)
            return false;
        std::unique_lock<std::recursive_mutex> lock(net_queue_lock(), std::defer_lock);
        const bool live = is_live_reader(reader);
        if (live)
            lock.lock();
        const uint16_t next = live ? element_next(*reader->file, reader->element) : reader->next_element;
        if (next == 0 || (!live && (reader->flags & kStreamLastBlock)))
            return false;
        const uint16_t block = element_block(*reader->file, next);
        const SessionFileStream* w = reader->followed_writer;
        // The writer's block is read from its buffer, and only its first w->cursor bytes count as
        // written.
        if (live && block == uint16_t(w->current_block)) {
            if (w->cursor < rest)
                return false;
            std::memcpy(out + have, w->buffer, size_t(rest));
        } else {
            // A block with a successor is full; only the last can be short, so the entry's length
            // is checked for it alone.
            const bool last = element_next(*reader->file, next) == 0;
            if (last && entry_length(reader) - (reader->position + have) < rest)
                return false;
            if (!read_at(*reader->file, int32_t(block) * kSessionBlockSize, out + have, rest))
                return false;
        }
    }
    // Copied only once the rest has been obtained, so a refusal leaves this front part of the
    // destination untouched.
    std::memcpy(out, reader->buffer + reader->cursor, size_t(have));
    return true;
}

int32_t session_bytes_remaining(const SessionFileStream* reader)
{
    if (!reader->file || reader->entry < 0)
        return 0;
    // For a live reader the distance to the writer's position counts, taken under the lock;
    // otherwise it is the distance to the entry's recorded end.
    if (is_live_reader(reader)) {
        std::lock_guard<std::recursive_mutex> lock(net_queue_lock());
        return reader->followed_writer->position - reader->position;
    }
    return entry_length(reader) - reader->position;
}

bool session_file_seek(SessionFileStream* stream, int32_t position)
{
    if (position < 0 || !stream->file || stream->entry < 0)
        return false;
    const int32_t length = entry_length(stream);
    // Past the end a writer fills the gap with zeros, a reader is refused. From length 1000 to
    // position 1600 it writes 256, 256 and 88 bytes. The inner seek goes to the length itself, so
    // it does not come back into this branch.
    if (position > length) {
        if (!(stream->flags & kStreamWriting)) {
            alert_script_message(kSfSeekPastEnd);
            return false;
        }
        static const uint8_t zeros[256] = {};
        if (!session_file_seek(stream, length))
            return false;
        while (stream->position < position)
            if (!session_file_write(stream, zeros, std::min<int32_t>(256, position - stream->position),
                                    false))
                return false;
        return true;
    }
    int32_t ordinal = position / kSessionBlockSize;
    int32_t offset = position % kSessionBlockSize;
    // An end on a block boundary is placed behind the last byte of the last block, as a following
    // block need not exist. For length 131072 this gives ordinal 1 and offset 65536 instead of
    // ordinal 2 and offset 0; room becomes 0, and the next write moves on.
    if (position == length && length != 0 && offset == 0) {
        --ordinal;
        offset = kSessionBlockSize;
    }
    // Within the block already held only the counters change. Otherwise a dirty buffer is written
    // before the chain is walked from its first element, since load_element overwrites it.
    if (ordinal != stream->block_ordinal || stream->current_block < 0) {
        if (!write_back_direct(stream))
            return false;
        uint16_t e = get16(*stream->file, stream_entry(stream) + kEntFirst);
        for (int32_t i = 0; i < ordinal && e != 0; ++i)
            e = element_next(*stream->file, e);
        if (e == 0) {
            // Only an entry without blocks gets here, at position 0.
            stream->current_block = -1;
            stream->element = stream->next_element = 0;
        } else if (!load_element(stream, e)) {
            return false;
        }
        stream->block_ordinal = int16_t(ordinal);
    }
    stream->cursor = offset;
    stream->room = kSessionBlockSize - offset;
    stream->position = position;
    settle_available_bytes(stream);
    return true;
}

bool session_file_truncate(SessionFileStream* stream)
{
    if (!(stream->flags & kStreamWriting)) {
        alert_script_message(kSfNotOpenForWriting);
        return false;
    }
    // Already at the end, so there is nothing to cut and no flush is made.
    if (stream->position == entry_length(stream))
        return true;
    put32(*stream->file, stream_entry(stream) + kEntLength, uint32_t(stream->position));
    // The current block stays even if the position is at its start; the blocks after it are given
    // back. Old bytes behind the cursor remain in the buffer, but the new length keeps them out of
    // reach for reads.
    free_chain_after(*stream->file, stream->entry, stream->element);
    stream->next_element = 0;
    stream->flags |= kStreamLastBlock;
    stream->available = 0;
    return session_file_flush(stream->file) || stop_writing(stream);
}

bool session_file_write_back(SessionFileStream* stream)
{
    if (!stream->file)
        return true;
    // The index is flushed even when the buffer was clean, as the entry's length or chain may have
    // changed without it.
    return write_back_direct(stream) && (session_file_flush(stream->file) || stop_writing(stream));
}

bool session_file_end(SessionFileStream* stream, bool finish_writing)
{
    bool ok = true;
    {
        // The links are cut under the lock before the buffers are released: a writer copies into
        // its reader's buffer, and a live reader copies from its writer's.
        std::lock_guard<std::recursive_mutex> lock(net_queue_lock());
        if (stream->attached_reader)
            stream->attached_reader->followed_writer = nullptr;
        if (stream->followed_writer && stream->followed_writer->attached_reader == stream)
            stream->followed_writer->attached_reader = nullptr;
    }
    if (SessionFile* file = stream->file; file && stream->entry >= 0) {
        ok = write_back_direct(stream);
        // The entry may no longer be in use by now, and then its flags are left alone. The open
        // mark is otherwise removed even if the last block could not be written; that failure is
        // reported through the result.
        if (finish_writing && entry_in_use(*file, stream->entry)) {
            const uint32_t at = stream_entry(stream) + kEntFlags;
            put16(*file, at, uint16_t(get16(*file, at) & ~kEntryOpenForWriting));
            file->dirty = true;
        }
        // The flush stands before the && so that it runs even after a failed write.
        ok = session_file_flush(file) && ok;
        --file->users;
    }
    stream->block_a.reset();
    stream->block_b.reset();
    stream->buffer = nullptr;
    // The slots pointed into the buffers just released. With file null and entry -1, later reads
    // and seeks are refused, and a second call finds no file to write to or to count down.
    stream->slots = {};
    stream->file = nullptr;
    stream->entry = -1;
    stream->current_block = -1;
    stream->attached_reader = nullptr;
    stream->followed_writer = nullptr;
    stream->flags = uint16_t(stream->flags & ~(kStreamWriting | kStreamBufferDirty | kStreamLastBlock));
    return ok;
}
