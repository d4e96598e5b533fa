/*
 * Buffers sequential file reading and writing through memory slots cut from one shared pool. The
 * pool has to exist before a file is begun, because the slot's place and size are worked out then
 * and kept. Writing gathers bytes in the slot and sends it out when full or flushed; reading
 * consumes bytes from the slot and loads the next aligned window when it runs dry. Both directions
 * share the cursor, the sticky error and the room count, which means free space when writing and
 * unread bytes when reading.
 */
#include "toolkit/buffered_file.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_memory.h"

namespace {

constexpr int32_t kAlignment = 1024;
constexpr int32_t kPoolGranule = 512;
constexpr int32_t kPoolMinimum = 1024;
constexpr int32_t kPoolMaximum = 65536;
constexpr int32_t kPoolSlack = 4096;
constexpr char kCR = '\r';
constexpr char kLF = '\n';

char* g_ioPool = nullptr;
int32_t g_ioPoolSize = 0;

bool is_real_error(int16_t err)
{
    return err != kOktNoErr && err != kOktEndOfFile;
}

} // namespace

// A negative reserve asks for that many bytes outright; otherwise the size comes from free memory
// less the reserve. An existing pool is kept as it is, whatever the argument.
bool alloc_io_buffer_pool(int32_t reserve)
{
    if (g_ioPool)
        return true;
    int64_t size = 0;
    if (reserve < 0) {
        size = -int64_t(reserve);
    } else {
        int32_t grow = 0;
        OktMaxMem(&grow);
        size = std::min<int64_t>(int64_t(OktFreeMem()) - reserve + grow - kPoolSlack, kPoolMaximum);
    }
    // Rounds down to 512 and lifts to the minimum: a reserve of -3000 gives 2560. The loop then
    // tries 2560, 1536 and 512 before giving up.
    size = std::max<int64_t>(size / kPoolGranule * kPoolGranule, kPoolMinimum);
    size = std::min<int64_t>(size, INT32_MAX / kPoolGranule * kPoolGranule);
    for (; size > 0; size -= kAlignment) {
        g_ioPool = OktNewPtr(int32_t(size));
        if (g_ioPool) {
            g_ioPoolSize = int32_t(size);
            return true;
        }
    }
    return false;
}

void free_io_buffer_pool()
{
    // Begun files still hold slotStart and current pointers into this block, so they need a new
    // begin before further use.
    OktDisposePtr(g_ioPool);
    g_ioPool = nullptr;
    g_ioPoolSize = 0;
}

int32_t io_buffer_pool_size()
{
    return g_ioPoolSize;
}

// Sticky rule: end of file never hides an earlier real error.
void BufferedFile::NoteError(OktErr err)
{
    if (err == kOktEndOfFile && is_real_error(stickyError))
        return;
    stickyError = err;
}

int32_t BufferedFile::AlignDown(int32_t position) const
{
    // Rounds toward lower positions on both sides of origin, where plain division would round
    // toward zero. Offset 1500 gives origin + 1024, offset -1 gives origin - 1024.
    const int32_t offset = position - origin;
    const int32_t blocks = offset >= 0 ? offset / kAlignment : -((-offset + kAlignment - 1) / kAlignment);
    return origin + blocks * kAlignment;
}

void BufferedFile::Consume(int32_t n)
{
    current += n;
    room -= n;
    remaining -= n;
}

// Slot geometry shared by both directions; no pool (or more slots than it
// holds) leaves a slot of 0 bytes, which transfers nothing.
static void place_slot(BufferedFile* f, int16_t index, int16_t count)
{
    f->slotIndex = index;
    f->slotCount = count;
    // A pool of 65536 shared by 3 gives 21845, cut to 21504, so slot 2 starts at byte 43008.
    const int32_t perSlot = count > 0 ? g_ioPoolSize / count : 0;
    f->slotSize = perSlot / kAlignment * kAlignment;
    const bool inPool = index >= 0 && index < count && g_ioPool;
    f->slotStart = inPool ? g_ioPool + int64_t(index) * f->slotSize : nullptr;
    if (!inPool)
        f->slotSize = 0;
    f->current = f->slotStart;
}

void BufferedFile::BeginWrite(int16_t index, int16_t count)
{
    place_slot(this, index, count);
    room = slotSize;
    pb.posMode = kOktFromStart;
    pb.posOffset = 0;
    origin = 0;
    stickyError = 0;
    // Cleared on every begin, so a handler has to be set after BeginWrite.
    handler = nullptr;
}

void BufferedFile::Write(const void* bytes, int32_t n)
{
    const char* source = static_cast<const char*>(bytes);
    if (slotSize == 0) {
        // Without a slot every byte would loop forever; report memory instead.
        NoteError(kOktMemFull);
        return;
    }
    if (n <= 0)
        return; // an empty write may come with no bytes at all (a null pointer)
    // Each pass fills the slot to the brim before sending it. With a 1024-byte slot, 24 bytes of
    // room and n = 100, 24 bytes complete the slot, 1024 are written and 76 start the next one.
    while (n >= room && !is_real_error(stickyError)) {
        std::memcpy(current, source, size_t(room));
        source += room;
        n -= room;
        WriteChunk(slotSize);
        current = slotStart;
        room = slotSize;
    }
    if (is_real_error(stickyError))
        return;
    std::memcpy(current, source, size_t(n));
    current += n;
    room -= n;
}

// Hands out n contiguous bytes of the slot for the caller to fill in place, flushing first if they
// do not fit. They must be filled before the next Write, Claim or Flush, which may send the slot
// out.
char* BufferedFile::Claim(int32_t n)
{
    if (n < 1 || n > slotSize || is_real_error(stickyError))
        return nullptr;
    if (n > room) {
        Flush();
        if (is_real_error(stickyError))
            return nullptr;
    }
    char* at = current;
    current += n;
    room -= n;
    return at;
}

void BufferedFile::Flush()
{
    if (current == slotStart)
        return;
    WriteChunk(int32_t(current - slotStart));
    current = slotStart;
    room = slotSize;
}

int32_t BufferedFile::Position() const
{
    // The writing code does not advance posOffset itself, so this relies on OktPBWriteSync moving
    // it past what was written.
    return pb.posOffset + int32_t(current - slotStart);
}

void BufferedFile::WriteChunk(int32_t n)
{
    int32_t written = 0;
    for (;;) {
        pb.buffer = slotStart + written;
        pb.reqCount = n - written;
        pb.posMode = kOktFromStart;
        const OktErr err = OktPBWriteSync(&pb);
        written += pb.actCount;
        // A handler returning 0 asks for a retry, which resumes after the bytes already out: with
        // n = 4096 and 1000 written, the next request is 3096 bytes from slotStart + 1000. Another
        // answer records the full disk, and the handler is not asked again while that error
        // stands.
        if (err == kOktDiskFull && handler && stickyError != kOktDiskFull) {
            if (handler(this) == 0) {
                if (written < n)
                    continue;
                return;
            }
            stickyError = kOktDiskFull;
            return;
        }
        if (err < 0)
            NoteError(err);
        return;
    }
}

// Returns the file length but loads no data: room is 0, so the first read goes through Refill.
int32_t BufferedFile::BeginRead(int16_t index, int16_t count, int32_t start)
{
    place_slot(this, index, count);
    stickyError = 0;
    room = 0;
    slotFilePos = start;
    origin = 0;
    handler = nullptr;
    pb.posMode = kOktFromStart;
    pb.misc = 0;
    OktPBGetEOFSync(&pb);
    remaining = pb.misc - start;
    return pb.misc;
}

int32_t BufferedFile::ReadWindow(int32_t windowStart)
{
    pb.buffer = slotStart;
    pb.reqCount = slotSize;
    pb.posMode = kOktFromStart;
    pb.posOffset = windowStart;
    OktPBReadSync(&pb);
    return pb.actCount;
}

// Everything from the slot start up to current + room is file data: Seek
// gives the consumed part back on that promise. So a window that ends at or
// before the wanted position (or starts after it) leaves an empty slot
// there, never a cursor outside the bytes that arrived.
void BufferedFile::PlaceCursor(int32_t wanted, int32_t windowStart, int32_t got)
{
    // For wanted 5000 in a window at 4096, distance is 904. With 4096 bytes read the cursor sits
    // 904 into the slot with 3192 left; with only 500 read the slot is left empty at 5000.
    const int32_t distance = wanted - windowStart;
    if (distance < 0 || got <= distance) {
        slotFilePos = wanted;
        current = slotStart;
        room = 0;
        return;
    }
    slotFilePos = windowStart;
    current = slotStart + distance;
    room = got - distance;
}

int16_t BufferedFile::Refill(bool partial)
{
    // Folds the consumed part into slotFilePos before the cursor is reset, so Tell() gives the
    // same position throughout.
    slotFilePos += int32_t(current - slotStart);
    current = slotStart;
    room = 0;
    if (slotSize == 0)
        return partial ? kBufferedReadPartial : kBufferedReadNothing;
    const int32_t wanted = slotFilePos;
    // distance is at most 1023 and a nonempty slot holds at least 1024 bytes, so a full window
    // reaches the wanted byte.
    const int32_t windowStart = AlignDown(wanted);
    const int32_t distance = wanted - windowStart;
    int32_t got = 0;
    for (;;) {
        got = ReadWindow(windowStart);
        const OktErr err = pb.result;
        // The last window of a file is normally short; end of file counts only when no byte at or
        // after the wanted one arrived.
        if (err == kOktEndOfFile && got > distance)
            break;
        if (err == kOktEndOfFile) {
            // A handler returning 0 has the same window read again. Otherwise end of file becomes
            // sticky, which stops further asking until a Seek or a new begin clears it.
            if (stickyError == 0 && handler) {
                if (handler(this) == 0)
                    continue;
                NoteError(kOktEndOfFile);
            }
            break;
        }
        if (err < 0)
            NoteError(err);
        break;
    }
    PlaceCursor(wanted, windowStart, got);
    if (room > 0)
        return kBufferedReadOk;
    return partial ? kBufferedReadPartial : kBufferedReadNothing;
}

int16_t BufferedFile::Read(void* destination, int32_t n)
{
    // With a handler set, running out of counted bytes is not yet the end, since Refill may ask it
    // for more.
    if (remaining <= 0 && !handler)
        return kBufferedReadNothing;
    if (n <= 0)
        return kBufferedReadOk; // nothing asked, nothing touched
    char* out = static_cast<char*>(destination);
    int32_t copied = 0;
    for (;;) {
        // With no slot there is never room, and no pointer to copy from.
        if (const int32_t take = std::min(n - copied, room); take > 0) {
            std::memcpy(out + copied, current, size_t(take));
            Consume(take);
            copied += take;
        }
        if (copied == n)
            return kBufferedReadOk;
        // Relies on kBufferedReadOk being zero: only then does the loop go on to copy from the new
        // window.
        if (const int16_t code = Refill(copied > 0))
            return code;
    }
}

// Gives a pointer into the slot instead of a copy, good until the slot is reloaded. It refills
// only an empty slot, so 20 bytes asked with 10 left return null and consume nothing; Read can
// still fetch them across windows.
const char* BufferedFile::Take(int32_t n)
{
    if (n <= 0 || n > remaining || (room == 0 && Refill(false) != kBufferedReadOk) || room < n)
        return nullptr;
    const char* at = current;
    Consume(n);
    return at;
}

int16_t BufferedFile::ReadLine(char* destination, int32_t* count, int32_t n)
{
    *count = 0;
    if (remaining <= 0 && !handler)
        return kBufferedReadNothing;
    // Not even the NUL fits: the line stays for a call with room.
    if (n <= 0)
        return kBufferedLineTooLong;
    int32_t stored = 0;
    for (;;) {
        if (room <= 0) {
            if (const int16_t code = Refill(stored > 0)) {
                destination[stored] = '\0';
                *count = stored;
                return code;
            }
        }
        // Keeps the last place for the NUL and is tested before the next character is seen. With n
        // = 4 and "abc" then CR, this call returns "abc" as too long and the next one returns the
        // CR alone.
        if (stored >= n - 1) {
            destination[stored] = '\0';
            *count = stored;
            return kBufferedLineTooLong;
        }
        const char c = *current;
        if (c != kCR && c != kLF) {
            destination[stored++] = c;
            Consume(1);
            continue;
        }
        *current = kCR;
        destination[stored++] = kCR;
        Consume(1);
        destination[stored] = '\0';
        *count = stored;
        // The other line-end character right after belongs to this line end.
        if (room <= 0 && Refill(true) != kBufferedReadOk)
            return kBufferedReadOk;
        const char next = *current;
        // CR LF and LF CR count as one line end, while CR CR stays two, the second giving an empty
        // line.
        if ((c == kCR && next == kLF) || (c == kLF && next == kCR))
            Consume(1);
        return kBufferedReadOk;
    }
}

void BufferedFile::Seek(int32_t position)
{
    // Gives back the consumed bytes first, so room and remaining are counted from slotFilePos and
    // the target can be measured from there.
    const int32_t consumed = int32_t(current - slotStart);
    current = slotStart;
    room += consumed;
    remaining += consumed;
    stickyError = 0;
    if (room > 0 && position >= slotFilePos && position - slotFilePos < room) {
        Consume(position - slotFilePos);
        return;
    }
    remaining -= position - slotFilePos;
    if (position >= slotFilePos) {
        // A forward seek past the slot only records the position; the next Refill does the
        // reading.
        slotFilePos = position;
        room = 0;
        return;
    }
    // Backwards: keep three quarters of a slot before the target, for the
    // readers' small back-and-forth moves.
    const int32_t windowStart = AlignDown(std::max(position - 3 * slotSize / 4, 0));
    // With a 4096-byte slot and position 10000, the window starts at 6144 and leaves 240 bytes to
    // read after the target. In slots under 4096 the target may fall beyond the window, and
    // PlaceCursor then leaves the slot empty for Refill.
    const int32_t got = ReadWindow(windowStart);
    if (pb.result != kOktNoErr && !(pb.result == kOktEndOfFile && got > 0))
        NoteError(pb.result);
    PlaceCursor(position, windowStart, got);
}

bool BufferedFile::Skip(int32_t n)
{
    // A step back leaves the slot like a step past it: Consume only moves forward.
    if (n >= 0 && n <= room) {
        Consume(n);
    } else {
        // Tell() adds the consumed part, so it has to be called before current is reset.
        slotFilePos = Tell() + n;
        current = slotStart;
        room = 0;
        remaining -= n;
    }
    return remaining <= 0 && !handler;
}

// For reading only: BeginWrite does not set slotFilePos, and writers use Position().
int32_t BufferedFile::Tell() const
{
    return slotFilePos + int32_t(current - slotStart);
}
